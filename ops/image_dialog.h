// The parts of the production dialog that the image checks report to, bundled so an
// operation takes one argument for "the dialog".
#pragma once

#include "common/dialog_sinks.h"
#include "hw/controller_record.h"

namespace zeq {

struct ImageDialog {
    MessageArea& messages;
    DeviceBox& device_box;
    VersionLabels& labels;
    MessageBoxes& boxes;
    ControllerRecords& records;
    bool silent = false;  // /S: no message box for an invalid image file
};

}  // namespace zeq
