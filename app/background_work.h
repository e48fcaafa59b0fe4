// Work the dialog starts on the controllers (a rescan, a run, "Set", "READ SN") runs
// here, off the dialog's thread, so the window never waits for the hardware. One piece
// at a time: the dialog model's busy state admits the next only after the last one has
// said it ended.
#pragma once

#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace zeq {

class BackgroundWork {
  public:
    BackgroundWork() = default;
    // Asks a task still running to stop and waits for it.
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs `task` on a thread of its own, after the previous task's thread has ended
    // (it has reported its end by then and only returns).
    void Start(std::function<void(std::stop_token)> task);
    // Waits for the running task, if any.
    void Join();

  private:
    std::mutex mutex_;
    std::jthread thread_;
};

}  // namespace zeq
