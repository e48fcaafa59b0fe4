// Waits, in real time but bounded (a minute), until the dialog's work has ended:
// the work runs on the dialog's own threads, which a fake clock does not drive.
#pragma once

#include <chrono>
#include <thread>

#include "ui/model/dialog_model.h"

namespace zeq::test {

inline bool WaitUntilIdle(ui::DialogModel& model) {
    for (int i = 0; i < 12000 && model.Busy(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !model.Busy();
}

}  // namespace zeq::test
