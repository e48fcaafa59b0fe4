// The reduced layout of auto mode: the manual controls hidden, the texts and the
// progress bar placed for a 600 x 400 window.
#include "ui/model/dialog_model.h"

namespace zeq::ui {

void DialogModel::ApplyAutoModeLayout() {
    Mutate([&](Deferred&) {
        for (const ControlRow& row : ControlTable()) {
            switch (row.auto_mode) {
                case AutoMode::kKeep:
                    break;
                case AutoMode::kHide:
                    PutVisible(row.id, false);
                    break;
                case AutoMode::kMove:
                    PutPosition(row.id, *row.auto_position);
                    break;
                case AutoMode::kShowAndMove:
                    PutVisible(row.id, true);
                    PutPosition(row.id, *row.auto_position);
                    break;
            }
        }
        const PixelSize size{kAutoModeWindowWidth, kAutoModeWindowHeight};
        if (window_.size != size) {
            window_.size = size;
            Notify(kWindowId);
        }
        ProgressState progress = progress_;
        progress.minimum = 0;
        progress.maximum = kProgressFull;
        progress.step = 1;
        progress.position = 0;
        progress.colour = kProgressRunningColour;
        PutProgress(progress);
    });
}

}  // namespace zeq::ui
