/*
 * Lowers the calling thread's nice value; any failure to set it is ignored.
 */
#include "ops/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zeq {

void SetCurrentThreadPriority(ThreadPriority priority) {
    // kTimeCritical asks for nice -10 and kHighest for -5.
    const int nice_value = priority == ThreadPriority::kTimeCritical ? -10 : -5;
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, tid, nice_value);
}

}  // namespace zeq
