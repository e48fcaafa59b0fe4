// A test's own mount of the simulated sysfs tree (zeq_sim_sysfs) under a temporary
// folder: started by the constructor, always stopped and unmounted by Stop() or the
// destructor, whatever the test did in between.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace zeq::test {

// Why FUSE cannot be used here ("" when it can): no /dev/fuse to open, or no fusermount3.
std::string FuseUnavailable();

class SysfsMount {
  public:
    // Serves `machine_dir` with the server options `server_args` (--fault, --delay-us).
    SysfsMount(const std::string& machine_dir, const std::vector<std::string>& server_args = {});
    ~SysfsMount();
    SysfsMount(const SysfsMount&) = delete;
    SysfsMount& operator=(const SysfsMount&) = delete;

    bool mounted() const { return mounted_; }
    // Set when the mount could not be made: `skip` says whether it was the kernel or
    // the platform refusing the mount (FUSE unavailable) rather than the server failing.
    const std::string& problem() const { return problem_; }
    bool skip() const { return skip_; }
    const std::string& root() const { return mount_point_; }

    // Ends the server (which unmounts) and returns its access counts ("config_reads N\n...").
    std::string Stop();

  private:
    TempDir dir_;
    std::string mount_point_;
    pid_t server_ = -1;
    bool mounted_ = false;
    bool skip_ = false;
    std::string problem_;
};

}  // namespace zeq::test
