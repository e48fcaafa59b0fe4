// The four operations on one controller's flash: save it to Dev_<slot>.rom, erase
// it, update it from the image file (or compare it with the image), and report
// the versions it holds. Each narrates its steps in the message area.
#pragma once

#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "common/dialog_sinks.h"
#include "ops/controller_access.h"
#include "ops/device_operations.h"
#include "ops/flash_write_gate.h"
#include "ops/serial_number_dialog.h"
#include "ops/spi_slot_session.h"
#include "settings/ini.h"
#include "spi/flash_progress.h"

namespace zeq {

// The program-wide objects and the dialog faces the operations work with.
struct FlashOperationsDeps {
    ControllerAccess access;
    MessageArea& messages;
    DeviceBox& device_box;
    VersionLabels& labels;
    MessageBoxes& boxes;
    SerialNumberDialog& serial_dialog;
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
    // The settings are only read: a scanned serial number goes to the controller's
    // record and the dialog's box, never back into them.
    Status UpdateFirmware(int slot, UpdateMode mode, const CIni& settings,
                          std::stop_token stop) override;
    Status ReportSpiRomVersion(int slot, std::stop_token stop) override;

  private:
    // The slot's session with the operations' grant policy.
    SpiSlotSession Start(int slot, const StartTexts& texts, std::stop_token stop);
    void Say(std::string_view text);
    // The whole chip into `rom`. Without memory for it: the message and -8.
    // Otherwise ReadFlash's status.
    Status ReadWholeFlash(const SpiSlotSession& session, std::vector<uint8_t>& rom);
    Status ApplyCustomisation(int slot, const CIni& settings, std::vector<uint8_t>& image,
                              const std::stop_token& stop);
    Status WriteFlash(const SpiSlotSession& session, const CIni& settings,
                      std::vector<uint8_t>& image, const std::stop_token& stop);

    FlashOperationsDeps d_;
};

}  // namespace zeq
