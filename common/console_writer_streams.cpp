#include "common/console_writer_streams.h"

#include <sys/types.h>

namespace zeq {
namespace {

struct FileCookie {
    ConsoleWriter* writer;
    ConsoleStream stream;
};

ssize_t CookieWrite(void* cookie, const char* data, size_t size) {
    const auto* c = static_cast<FileCookie*>(cookie);
    c->writer->Text(c->stream, std::string(data, size));
    return static_cast<ssize_t>(size);
}

int CookieClose(void* cookie) {
    delete static_cast<FileCookie*>(cookie);
    return 0;
}

}  // namespace

UniqueFile OpenConsoleWriterFile(ConsoleWriter& writer, ConsoleStream stream) {
    auto* cookie = new FileCookie{&writer, stream};
    std::FILE* file = ::fopencookie(
        cookie, "w", cookie_io_functions_t{nullptr, CookieWrite, nullptr, CookieClose});
    if (file == nullptr) {
        delete cookie;
        return nullptr;
    }
    // Each fprintf and fwrite reaches the writer at once, in the order they were made.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return UniqueFile(file);
}

ConsoleWriterStream::ConsoleWriterStream(ConsoleWriter& writer, ConsoleStream stream)
    : std::ostream(nullptr), buffer_(writer, stream) {
    rdbuf(&buffer_);
}

ConsoleWriterStream::Buffer::int_type ConsoleWriterStream::Buffer::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        pending_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

std::streamsize ConsoleWriterStream::Buffer::xsputn(const char* s, std::streamsize n) {
    pending_.append(s, static_cast<size_t>(n));
    return n;
}

int ConsoleWriterStream::Buffer::sync() {
    writer_.Text(stream_, std::move(pending_));
    pending_.clear();
    return 0;
}

}  // namespace zeq
