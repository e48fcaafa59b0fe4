#include "app/background_work.h"

#include <utility>

namespace zeq {

BackgroundWork::~BackgroundWork() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void BackgroundWork::Start(std::function<void(std::stop_token)> task) {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) thread_.join();
    thread_ = std::jthread([task = std::move(task)](std::stop_token stop) { task(stop); });
}

void BackgroundWork::Join() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) thread_.join();
}

}  // namespace zeq
