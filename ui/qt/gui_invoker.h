// Lets a worker thread run a piece of GUI work (a message box, the serial-number
// window) on the GUI thread and wait for its answer. The wait gives up when the
// worker's stop is requested (the job's time limit), so a stopped job never hangs on
// a window nobody answers; the work itself gets the same stop token to close its window.
#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace zeq::ui::qt {

class GuiInvoker {
  public:
    // Created on the GUI thread; every call's work runs there.
    GuiInvoker();
    ~GuiInvoker();
    GuiInvoker(const GuiInvoker&) = delete;
    GuiInvoker& operator=(const GuiInvoker&) = delete;

    bool OnGuiThread() const;

    // Runs `work` on the GUI thread and returns its result; on the GUI thread it runs at
    // once. Nothing when the stop was requested before the answer came: the work then
    // never starts, or its late result is dropped. `work` is copied: it must not refer
    // to the caller's stack.
    template <typename Result>
    std::optional<Result> Call(std::function<Result(std::stop_token)> work,
                               std::stop_token stop = {});

  private:
    template <typename Result>
    struct Pending {
        std::mutex mutex;
        std::condition_variable_any answered;
        bool abandoned = false;
        std::optional<Result> result;
    };

    void Post(std::function<void()> task);

    std::unique_ptr<QObject> anchor_;  // lives on the GUI thread; posted work runs in its context
};

template <typename Result>
std::optional<Result> GuiInvoker::Call(std::function<Result(std::stop_token)> work,
                                       std::stop_token stop) {
    if (stop.stop_requested()) return std::nullopt;
    if (OnGuiThread()) {
        Result result = work(stop);
        if (stop.stop_requested()) return std::nullopt;
        return result;
    }
    auto pending = std::make_shared<Pending<Result>>();
    Post([pending, work = std::move(work), stop] {
        {
            std::lock_guard lock(pending->mutex);
            if (pending->abandoned) return;
        }
        Result result = work(stop);
        std::lock_guard lock(pending->mutex);
        pending->result = std::move(result);
        pending->answered.notify_all();
    });
    std::unique_lock lock(pending->mutex);
    if (!pending->answered.wait(lock, stop, [&] { return pending->result.has_value(); })) {
        pending->abandoned = true;
        return std::nullopt;
    }
    return std::move(pending->result);
}

}  // namespace zeq::ui::qt
