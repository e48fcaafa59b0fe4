#include "ui/headless/serial_number_entry.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "ui/model/serial_entry_rule.h"

namespace zeq {
namespace {

// Wakes a poll() when the stop is requested. The callback runs on the thread that
// asks for the stop (or at once, when it was asked before). Members go in reverse
// order: the callback's destructor waits for a running callback, and only then is
// the descriptor closed.
class StopWake {
  public:
    explicit StopWake(const std::stop_token& stop)
        : fd_{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)}, callback_(stop, Signal{fd_.fd}) {}
    int fd() const { return fd_.fd; }

  private:
    struct Descriptor {
        int fd;
        ~Descriptor() {
            if (fd >= 0) ::close(fd);
        }
    };
    struct Signal {
        int fd;
        void operator()() const noexcept {
            const uint64_t one = 1;
            if (fd >= 0) [[maybe_unused]]
                const ssize_t n = ::write(fd, &one, sizeof one);
        }
    };
    Descriptor fd_;
    std::stop_callback<Signal> callback_;
};

constexpr size_t kLineKeptMax = 1024;

constexpr const char* kSerialEntryNotTextLine =
    "Serial Number Entering: entry refused: it holds control characters or bytes that are not text "
    "(binary data), which no keyboard or scanner types";

enum class Next { kByte, kEnd, kStopped };

// Waits for the next byte of input or for the stop request, whichever comes first.
Next ReadByte(int fd, const StopWake& wake, const std::stop_token& stop, char& c) {
    if (fd < 0) return Next::kEnd;  // poll() would ignore it and wait for ever
    for (;;) {
        if (stop.stop_requested()) return Next::kStopped;
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake.fd(), POLLIN, 0}};
        const nfds_t count = wake.fd() >= 0 ? 2 : 1;
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            return Next::kEnd;
        }
        if (count == 2 && (fds[1].revents & POLLIN) != 0) return Next::kStopped;
        if ((fds[0].revents & POLLNVAL) != 0) return Next::kEnd;
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        const ssize_t n = ::read(fd, &c, 1);
        if (n == 1) return Next::kByte;
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return Next::kEnd;  // end of input, or input that cannot be read
    }
}

void WritePrompt(std::FILE* out, const std::string& prompt) {
    if (out == nullptr) return;
    std::fwrite(prompt.data(), 1, prompt.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

}  // namespace

std::string SerialEntryPrompt(const ui::SerialEntryBoard& board, int32_t sn_numbers) {
    const std::string controller = ui::SerialEntryController(board);
    std::string prompt = ui::kSerialEntryTitle;
    if (!controller.empty()) prompt += " for " + controller;
    const int32_t needed = ui::SerialEntryRequiredLength(sn_numbers);
    prompt += ": type or scan at least " + std::to_string(needed) +
              (needed == 1 ? " hexadecimal digit" : " hexadecimal digits") + ", then Enter";
    return prompt;
}

bool ReadSerialNumberLines(int fd, int32_t sn_numbers, std::string& serial, std::stop_token stop,
                           std::FILE* prompt_out, const std::string& prompt) {
    const StopWake wake(stop);
    WritePrompt(prompt_out, prompt);
    std::string line;
    char c = 0;
    for (;;) {
        if (ReadByte(fd, wake, stop, c) != Next::kByte) return false;
        if (c != '\n' && c != '\r') {
            // The entry box reads only the start of a line; a line that never ends
            // must not grow without bound.
            if (line.size() < kLineKeptMax) line += c;
            continue;
        }
        if (line.empty()) continue;
        // A window only ever receives typed text. Binary data on the input (a wrong
        // device, a file piped in by mistake) is refused whole: its bytes that happen
        // to be hexadecimal digits are no drive's serial number.
        const bool typed = ui::SerialEntryIsTypedText(line);
        const std::string entry = typed ? ui::FilterSerialEntry(line) : std::string();
        line.clear();
        if (typed && ui::SerialEntryComplete(entry, sn_numbers)) {
            serial = entry;
            return true;
        }
        if (!typed) WritePrompt(prompt_out, kSerialEntryNotTextLine);
        WritePrompt(prompt_out, prompt);
    }
}

}  // namespace zeq
