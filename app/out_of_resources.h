// How the program ends when an exception reaches the top of a thread: memory that
// cannot be had (std::bad_alloc) or a thread that cannot be started (std::system_error
// from std::thread: the memory limit, or the limit on processes) ends it with one line
// and 248, never with an abort; the private runtime folder goes as on any other end.
#pragma once

#include <exception>

#include "app/runtime_dir.h"

namespace zeq {

// Whether `e` says that memory or a thread could not be had.
bool IsResourceShortage(const std::exception& e);

// Says what happened on standard error and ends the process: 248 for a resource
// shortage, otherwise an abort (a fault of the program). `runtime_dir` may be null.
// For std::set_terminate and for main's own catch.
[[noreturn]] void EndOnUncaughtException(std::exception_ptr e, ToolkitRuntimeDir* runtime_dir);

}  // namespace zeq
