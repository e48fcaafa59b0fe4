// The four operations on one controller's flash: save it to Dev_<slot>.rom, erase
// it, update it from the image file (or compare it with the image), and report
// the versions it holds. Each narrates its steps in the message area.
#pragma once

#include <ostream>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/dialog_sinks.h"
#include "hw/io_library.h"
#include "hw/utility.h"
#include "ops/device_operations.h"
#include "ops/flash_write_gate.h"
#include "ops/operation_messages.h"
#include "ops/serial_number_dialog.h"
#include "settings/ini.h"
#include "spi/flash_part_record.h"
#include "spi/flash_progress.h"
#include "spi/spi_ctrl.h"
#include "spi/spi_flash.h"

namespace zeq {

// The program-wide objects and the dialog faces the operations work with.
struct FlashOperationsDeps {
    CSPICtrl& spi;
    CSPIFlash& flash;
    CUtility& utility;
    SpiControllerRecords& spi_records;
    FlashPartRecords& flash_records;
    CIni& settings;
    IoLibrary& io;
    Clock& clock;
    MessageArea& messages;
    DeviceBox& device_box;
    VersionLabels& labels;
    MessageBoxes& boxes;
    SerialNumberDialog& serial_dialog;
    std::ostream* console = nullptr;  // SPI time-out lines; nullptr: not shown
    bool silent = false;
    // Erases and writes pass through it (nullptr: none; a stop request still keeps a
    // chip from being started).
    FlashWriteGate* write_gate = nullptr;
    FlashProgress* progress = nullptr;  // the steps of erase, update and compare; nullptr: nobody
};

class FlashOperations final : public DeviceOperations {
public:
    explicit FlashOperations(FlashOperationsDeps deps) : d_(deps) {}

    Status ReadSpiRom(int slot, std::stop_token stop) override;
    Status EraseSpiRom(int slot, std::stop_token stop) override;
    Status UpdateFirmware(int slot, UpdateMode mode, std::stop_token stop) override;
    Status ReportSpiRomVersion(int slot, std::stop_token stop) override;

private:
    // Controller init, grant, identification. False when no flash answered: the
    // grant is released and the no-flash text shown.
    bool CommonStart(int slot, const StartTexts& texts, std::stop_token stop);
    void Say(const char* text);
    void Sayf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    uint32_t CapacityBytes(int slot) const;
    // The whole chip into `rom`. Without memory for it: the message, the grant
    // released, -8. Otherwise ReadFlash's status.
    Status ReadWholeFlash(int slot, std::vector<uint8_t>& rom);
    Status ApplyCustomisation(int slot, std::vector<uint8_t>& image, const std::stop_token& stop);
    Status WriteFlash(int slot, std::vector<uint8_t>& image, const std::stop_token& stop);

    FlashOperationsDeps d_;
};

}  // namespace zeq
