#include "common/console_fd_sink.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace zeq {

void FdConsoleSink::Write(ConsoleStream stream, std::string_view text) {
    const int fd = stream == ConsoleStream::kOut ? out_fd_ : err_fd_;
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor shared with a program that made it non-blocking.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, -1);
        } else {
            return;
        }
    }
}

}  // namespace zeq
