#include "ui/qt/notice_relay.h"

#include <QMetaObject>

namespace zeq::ui::qt {

NoticeRelay::NoticeRelay(QObject* target, std::function<void(std::vector<ModelChange>&)> drain)
    : target_(target), drain_(std::move(drain)) {}

void NoticeRelay::Push(ModelChange change) {
    std::lock_guard lock(mutex_);
    if (target_ == nullptr) return;
    const bool first = queue_.empty();
    queue_.push_back(std::move(change));
    // Posted under the lock so that Detach() cannot slip between the check and the post;
    // a call still queued when the target is destroyed is dropped by Qt.
    if (first)
        QMetaObject::invokeMethod(
            target_, [this] { Drain(); }, Qt::QueuedConnection);
}

void NoticeRelay::Detach() {
    std::lock_guard lock(mutex_);
    target_ = nullptr;
    queue_.clear();
}

// At most kBatch notices per pass: under a flood the GUI thread comes back to its other
// events (painting, timers, input) between passes instead of freezing for the lot.
bool NoticeRelay::Drain() {
    constexpr std::size_t kBatch = 1000;
    std::vector<ModelChange> batch;
    bool more = false;
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() <= kBatch) {
            batch.swap(queue_);
        } else {
            const auto end = queue_.begin() + static_cast<std::ptrdiff_t>(kBatch);
            batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(end));
            queue_.erase(queue_.begin(), end);
            more = true;
            if (target_ != nullptr) {
                QMetaObject::invokeMethod(
                    target_, [this] { Drain(); }, Qt::QueuedConnection);
            }
        }
    }
    if (!batch.empty()) drain_(batch);
    return more;
}

}  // namespace zeq::ui::qt
