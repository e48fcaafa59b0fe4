// Carries the model's change notices from whichever thread made them to the GUI thread,
// in their order. Any thread pushes; the first push into an empty queue posts one call
// to the GUI thread, which then takes what is queued, in batches. A flood of notices
// from a worker thus costs the GUI one pass per batch, not one per notice.
#pragma once

#include <QObject>
#include <functional>
#include <mutex>
#include <vector>

#include "ui/model/model_change.h"

namespace zeq::ui::qt {

class NoticeRelay {
  public:
    // `drain` runs on `target`'s thread with the batch, in order.
    NoticeRelay(QObject* target, std::function<void(std::vector<ModelChange>&)> drain);

    void Push(ModelChange change);
    // After this, pushes are dropped. The target calls it before it is destroyed.
    void Detach();

    // Hands the queued notices to `drain` (a batch; the rest follow in later passes);
    // on the target's thread only. True when more are left for a later pass.
    bool Drain();

  private:
    std::mutex mutex_;
    QObject* target_;  // cleared by Detach(), which the target calls before it goes
    std::function<void(std::vector<ModelChange>&)> drain_;
    std::vector<ModelChange> queue_;
};

}  // namespace zeq::ui::qt
