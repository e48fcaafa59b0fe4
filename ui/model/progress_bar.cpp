// The progress bar (1031) and timer 1 that steps it during an automatic job.
#include <algorithm>

#include "ui/model/dialog_model.h"

namespace zeq::ui {

void DialogModel::StartProgressTimer() {
    Mutate([&](Deferred&) {
        ProgressState progress = progress_;
        progress.timer_running = true;
        PutProgress(progress);
    });
}

void DialogModel::KillProgressTimer() {
    Mutate([&](Deferred&) {
        ProgressState progress = progress_;
        progress.timer_running = false;
        PutProgress(progress);
    });
}

void DialogModel::Tick() {
    Mutate([&](Deferred&) {
        // A red bar is the run's verdict: it stays full while the job goes on with
        // the other controllers, instead of wrapping round as if nothing had failed.
        if (!progress_.timer_running || progress_.colour == kProgressFailedColour) return;
        ProgressState progress = progress_;
        progress.position = progress.position < kProgressFull ? progress.position + 1 : 0;
        PutProgress(progress);
    });
}

// Like the bar itself, a position outside the range is taken as its nearer end.
void DialogModel::SetProgressPosition(int position) {
    Mutate([&](Deferred&) {
        ProgressState progress = progress_;
        progress.position = std::clamp(position, progress.minimum, progress.maximum);
        PutProgress(progress);
    });
}

void DialogModel::SetProgressFull() { SetProgressPosition(kProgressFull); }

void DialogModel::SetProgressFailed() {
    Mutate([&](Deferred&) {
        ProgressState progress = progress_;
        progress.colour = kProgressFailedColour;
        progress.position = kProgressFull;
        PutProgress(progress);
    });
}

}  // namespace zeq::ui
