// The reduced layout of auto mode: the manual controls hidden, the texts and the
// progress bar placed for a 600 x 400 window.
#include "ui/model/dialog_model.h"

namespace zeq::ui {

void DialogModel::ApplyAutoModeLayout() {
    store_.Change([&](Edit& e, Deferred&) {
        for (const ControlRow& row : ControlTable()) {
            switch (row.auto_mode) {
                case AutoMode::kKeep:
                    break;
                case AutoMode::kHide:
                    e.PutVisible(row.id, false);
                    break;
                case AutoMode::kMove:
                    e.PutPosition(row.id, *row.auto_position);
                    break;
                case AutoMode::kShowAndMove:
                    e.PutVisible(row.id, true);
                    e.PutPosition(row.id, *row.auto_position);
                    break;
            }
        }
        e.PutWindowSize(PixelSize{kAutoModeWindowWidth, kAutoModeWindowHeight});
        ProgressState progress = e.Progress();
        progress.minimum = 0;
        progress.maximum = kProgressFull;
        progress.step = 1;
        progress.position = 0;
        progress.colour = kProgressRunningColour;
        e.PutProgress(progress);
    });
}

}  // namespace zeq::ui
