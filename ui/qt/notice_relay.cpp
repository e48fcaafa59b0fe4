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

void NoticeRelay::Drain() {
    std::vector<ModelChange> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
    }
    if (!batch.empty()) drain_(batch);
}

}  // namespace zeq::ui::qt
