#include "app/out_of_resources.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>

#include "app/program_texts.h"
#include "common/status.h"

namespace zeq {

bool IsResourceShortage(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return true;
    const auto* system = dynamic_cast<const std::system_error*>(&e);
    if (system == nullptr) return false;
    const int code = system->code().value();
    return code == EAGAIN || code == ENOMEM;
}

void EndOnUncaughtException(std::exception_ptr e, ToolkitRuntimeDir* runtime_dir) {
    bool shortage = false;
    const char* what = "an unknown exception";
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& caught) {
        shortage = IsResourceShortage(caught);
        what = caught.what();
    } catch (...) {
    }
    std::fflush(nullptr);
    std::fprintf(stderr, shortage ? kNoResourcesFormat : kInternalErrorFormat, what);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    if (runtime_dir != nullptr) runtime_dir->Remove();
    if (shortage) ::_exit(ExitStatusOf(kStatusNoMemory));
    std::abort();
}

}  // namespace zeq
