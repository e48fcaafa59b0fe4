// The progress bar (1031) and timer 1 that steps it during an automatic job.
#include "ui/model/dialog_model.h"

namespace zeq::ui {

void DialogModel::StartProgressTimer() {
    store_.Change([&](Edit& e, Deferred&) {
        ProgressState progress = e.Progress();
        progress.timer_running = true;
        e.PutProgress(progress);
    });
}

void DialogModel::KillProgressTimer() {
    store_.Change([&](Edit& e, Deferred&) {
        ProgressState progress = e.Progress();
        progress.timer_running = false;
        e.PutProgress(progress);
    });
}

void DialogModel::Tick() {
    store_.Change([&](Edit& e, Deferred&) {
        // A red bar is the run's verdict: it stays full while the job goes on with
        // the other controllers, instead of wrapping round as if nothing had failed.
        if (!e.Progress().timer_running || e.Progress().colour == kProgressFailedColour) return;
        ProgressState progress = e.Progress();
        progress.position = progress.position < kProgressFull ? progress.position + 1 : 0;
        e.PutProgress(progress);
    });
}

void DialogModel::SetProgressFull() {
    store_.Change([&](Edit& e, Deferred&) {
        ProgressState progress = e.Progress();
        progress.position = progress.maximum;
        e.PutProgress(progress);
    });
}

void DialogModel::SetProgressFailed() {
    store_.Change([&](Edit& e, Deferred&) {
        ProgressState progress = e.Progress();
        progress.colour = kProgressFailedColour;
        progress.position = kProgressFull;
        e.PutProgress(progress);
    });
}

}  // namespace zeq::ui
