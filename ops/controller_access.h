// What the dialog's own hardware commands ("Set", "READ SN") reach the controllers
// through: the program-wide SPI objects and records, the scan's controller records,
// the I/O library and the clock their waits run on.
#pragma once

#include <ostream>

#include "common/clock.h"
#include "hw/io_library.h"
#include "hw/utility.h"
#include "spi/flash_part_record.h"
#include "spi/spi_controller_record.h"
#include "spi/spi_ctrl.h"
#include "spi/spi_flash.h"

namespace zeq {

struct ControllerAccess {
    CSPICtrl& spi;
    CSPIFlash& flash;
    CUtility& utility;
    SpiControllerRecords& spi_records;
    FlashPartRecords& flash_records;
    IoLibrary& io;
    Clock& clock;
    std::ostream* console = nullptr;  // SPI time-out lines; nullptr: not shown
};

}  // namespace zeq
