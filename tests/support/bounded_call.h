// Runs a call that must never block in a child process, so that a regression that
// makes it block (an open() waiting for a FIFO's writer, say) fails the test
// instead of hanging the suite.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zeq::test {

// The text `call` returns, or nullopt when the child did not finish within
// `limit_ms` (it is then killed) or did not exit normally. The limit is only a
// backstop against a hang: a call that works returns at once.
std::optional<std::string> RunInChildWithin(int limit_ms, const std::function<std::string()>& call);

}  // namespace zeq::test
