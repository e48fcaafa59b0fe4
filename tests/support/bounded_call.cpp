/*
 * Forks a child to run the call and sends its returned text back through a pipe, which the parent
 * reads until end of file or a steady-clock deadline. Unless end of file was reached, the child is
 * killed; it is always reaped, and text is returned only when it exited with status 0.
 */
#include "tests/support/bounded_call.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace zeq::test {

std::optional<std::string> RunInChildWithin(int limit_ms,
                                            const std::function<std::string()>& call) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        // The child never returns into the test framework: whatever happens, it exits.
        ::close(fds[0]);
        std::string text;
        try {
            text = call();
        } catch (...) {
            ::_exit(1);
        }
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0) ::_exit(1);
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    std::string text;
    bool finished = false;
    for (;;) {
        // The time left is recomputed on each pass, so retries after EINTR and partial reads never
        // push the deadline back.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 means the child's write end was closed by its exit; a read error counts as
        // unfinished.
        if (n <= 0) {
            finished = n == 0;
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (!finished) ::kill(pid, SIGKILL);
    int status = 0;
    // Retried on EINTR so that a killed or finished child is always reaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

}  // namespace zeq::test
