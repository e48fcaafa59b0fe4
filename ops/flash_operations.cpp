#include "ops/flash_operations.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "common/file_util.h"
#include "image/image_dialog.h"
#include "image/image_file.h"
#include "image/image_layout.h"
#include "image/image_messages.h"
#include "image/image_validation.h"
#include "image/serial_stamp.h"
#include "image/show_versions.h"
#include "image/subsystem_ids.h"
#include "ops/flash_write_gate.h"
#include "ops/image_settings_view.h"

namespace zeq {
namespace {

// Regions of an image that an update can keep from the flash.
constexpr uint32_t kCustomerTableOffset = 0x300;
constexpr uint32_t kCustomerTableLength = 0x100;
constexpr uint32_t kRecordTableOffset = 0x1000;
constexpr uint32_t kRecordTableLength = 0x1000;
constexpr uint32_t kRegisterTableArea = 0x100;  // what a register-table-only update replaces

// A whole-flash buffer; empty when the memory cannot be had.
std::vector<uint8_t> Buffer(size_t size) {
    try {
        return std::vector<uint8_t>(size);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace

void FlashOperations::Say(const char* text) { d_.messages.AddMessage(text); }

void FlashOperations::Sayf(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    d_.messages.AddMessage(text);
}

uint32_t FlashOperations::CapacityBytes(int slot) const {
    return uint32_t{d_.flash_records[static_cast<size_t>(slot)].part.capacity_kb} * 1024;
}

bool FlashOperations::CommonStart(int slot, const StartTexts& t, std::stop_token stop) {
    SpiControllerRecord& spi = d_.spi_records[static_cast<size_t>(slot)];
    FlashPartRecord& part = d_.flash_records[static_cast<size_t>(slot)];
    SpiContext context{&d_.io, &d_.clock, std::move(stop), d_.console};
    context.progress = FlashProgressTarget{d_.progress, slot};
    auto say = [&](const char* text) {
        if (t.with_slot) {
            Sayf(text, slot);
        } else {
            Say(text);
        }
    };

    if (d_.spi.SpiControllerInit(spi, slot, d_.utility.record(slot), context) != kStatusOk) {
        say(t.init_fail);
    } else if (t.init_pass != nullptr) {
        say(t.init_pass);
    }

    bool granted = true;
    for (int attempt = 0; attempt < 3 && granted; ++attempt) granted = d_.spi.SpiGetGrant(spi) == kStatusOk;
    if (!granted) {
        say(t.grant_fail);
    } else if (t.grant_pass != nullptr) {
        say(t.grant_pass);
    }

    part.spi = &spi;
    if (d_.flash.IdentifyFlash(part) != kStatusOk) {
        d_.spi.SpiReleaseGrant(spi);
        say(t.no_flash);
        return false;
    }
    if (t.flash_found != nullptr) say(t.flash_found);

    const auto& id = part.part.jedec_id;
    if (part.not_in_list == kPartNotInList) {
        if (t.with_slot) {
            Sayf(t.not_in_list, slot, id[0], id[1], id[2]);
        } else {
            Sayf(t.not_in_list, id[0], id[1], id[2]);
        }
        Say(t.try_text);
    } else {
        const std::string name(PartName(part.part));
        if (t.with_slot) {
            Sayf(t.part_found, slot, name.c_str(), int{part.part.capacity_kb});
        } else {
            Sayf(t.part_found, name.c_str(), int{part.part.capacity_kb});
        }
    }
    return true;
}

Status FlashOperations::ReadWholeFlash(int slot, std::vector<uint8_t>& rom) {
    rom = Buffer(CapacityBytes(slot));
    if (rom.empty()) {
        Say(kMsgAllocFail);
        d_.spi.SpiReleaseGrant(d_.spi_records[static_cast<size_t>(slot)]);
        return kStatusNoMemory;
    }
    return d_.flash.ReadFlash(d_.flash_records[static_cast<size_t>(slot)], 0, rom);
}

Status FlashOperations::ReadSpiRom(int slot, std::stop_token stop) {
    Say(kMsgBeginRead);
    if (!CommonStart(slot, kReadTexts, stop)) return kStatusFail;
    const SpiControllerRecord& spi = d_.spi_records[static_cast<size_t>(slot)];
    std::vector<uint8_t> rom;
    const Status read = ReadWholeFlash(slot, rom);
    if (read == kStatusNoMemory) return read;
    if (read != kStatusOk) {
        Say(kMsgReadFail);
        d_.spi.SpiReleaseGrant(spi);
        return kStatusFail;
    }
    Say(kMsgReadPass);
    d_.spi.SpiReleaseGrant(spi);
    d_.messages.ScrollMessagesToEnd();

    char name[32];
    std::snprintf(name, sizeof name, kSavedRomFormat, slot);
    const std::string path = d_.utility.ProgramFile(name);
    // Written whole and renamed into place: an earlier save survives a failed one.
    if (!WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(rom.data()), rom.size()))) {
        Sayf(kMsgCantOpenFormat, path.c_str());
        d_.messages.ScrollMessagesToEnd();
        return kStatusFileError;
    }
    Sayf(kMsgSavedFormat, path.c_str());
    d_.messages.ScrollMessagesToEnd();
    return kStatusOk;
}

Status FlashOperations::EraseSpiRom(int slot, std::stop_token stop) {
    Say(kMsgBeginErase);
    if (!CommonStart(slot, kEraseTexts, stop)) return kStatusFail;
    SpiControllerRecord& spi = d_.spi_records[static_cast<size_t>(slot)];
    bool erased = false;
    {
        const FlashWriteScope write(d_.write_gate, slot, stop, spi.context);
        erased = write.entered() && d_.flash.EraseAndVerify(d_.flash_records[static_cast<size_t>(slot)]) == kStatusOk;
    }
    Say(erased ? kMsgErasePass : kMsgEraseFail);
    d_.spi.SpiReleaseGrant(spi);
    d_.messages.ScrollMessagesToEnd();
    return erased ? kStatusOk : kStatusFail;
}

Status FlashOperations::ApplyCustomisation(int slot, std::vector<uint8_t>& image, const std::stop_token& stop) {
    const image::ImageSettings view = ImageSettingsFrom(d_.settings);
    if (d_.settings.subsys_enable == 1) {
        const Status added = image::AddSubsystemIds(image, view, d_.boxes);
        if (added != kStatusOk) return added;
    }
    if (d_.settings.serialnumber_enable == 1) {
        // A production line relies on the stamp: a controller that cannot get it fails
        // here, before its flash is touched, rather than pass unstamped or carry the
        // previous controller's serial number.
        if (!image::HoldsSerialStamp(image)) {
            Sayf(kMsgSerialNoRoomFormat, d_.settings.load_fw.c_str());
            return kStatusInvalid;
        }
        // The stamp lives at 0x300, outside the register table: an update of the table
        // alone would leave the flash's old serial number behind.
        if (d_.settings.update_rom == 0 && d_.settings.register_table_only == 1) {
            Say(kMsgSerialNotInRegisterTable);
            return kStatusInvalid;
        }
        if (d_.settings.BarCode_enable == 1) {
            std::string serial;
            if (!d_.serial_dialog.EnterSerialNumber(slot, d_.settings.SN_Numbers, serial, stop)) {
                d_.boxes.ShowOkUnlessStopped(kBoxScanFailed, stop);
                Say(kMsgSerialNotScanned);
                return kStatusFail;
            }
            d_.settings.ATA_Serial = serial;
            d_.serial_dialog.ShowSerialNumber(d_.settings.ATA_Serial.str());
        }
        image::StampSerialNumber(image, d_.settings.ATA_Serial.str());
        Sayf(kMsgSerialAddedFormat, d_.settings.ATA_Serial.c_str());
    }
    return kStatusOk;
}

// Update mode: keep the tables asked for, then erase, program and verify.
Status FlashOperations::WriteFlash(int slot, std::vector<uint8_t>& image, const std::stop_token& stop) {
    FlashPartRecord& part = d_.flash_records[static_cast<size_t>(slot)];
    const bool register_table_only = d_.settings.update_rom == 0 && d_.settings.register_table_only == 1;
    // Keeping the rest of the chip needs its real size: a part known only by the
    // defaults may be smaller, and reading it whole would wrap around its start.
    if (register_table_only && part.not_in_list == kPartNotInList) {
        Say(kMsgRegisterTableUnknownCapacity);
        return kStatusFail;
    }
    const auto keep = [&](uint32_t offset, uint32_t length, const char* fail_text) {
        if (offset >= image.size()) return;  // the image has no such table to fill
        const auto span = std::span(image).subspan(offset, std::min<size_t>(length, image.size() - offset));
        if (d_.flash.ReadFlash(part, offset, span) != kStatusOk) Say(fail_text);
    };
    if (d_.settings.skip_customer_config_table == 1) {
        keep(kCustomerTableOffset, kCustomerTableLength, kMsgReadCustomerTableFail);
    }
    if (d_.settings.skip_firmware_record_table == 1) {
        keep(kRecordTableOffset, kRecordTableLength, kMsgReadRecordTableFail);
    }

    std::span<const uint8_t> to_write = image;
    std::vector<uint8_t> whole;
    if (register_table_only) {
        // Only the register table changes. A chip erase takes everything, so the rest
        // of the flash is read first and written back around the new table.
        whole = Buffer(CapacityBytes(slot));
        if (whole.empty()) {
            Say(kMsgAllocFail);
            return kStatusNoMemory;
        }
        if (d_.flash.ReadFlash(part, 0, whole) != kStatusOk) {
            Say(kMsgReadFail);
            return kStatusFail;
        }
        std::copy_n(image.begin(), std::min<size_t>(kRegisterTableArea, image.size()), whole.begin());
        to_write = whole;
    }
    bool ok = false;
    {
        const FlashWriteScope write(d_.write_gate, slot, stop, d_.spi_records[static_cast<size_t>(slot)].context);
        ok = write.entered() && d_.flash.UpdateFlash(part, to_write) == kStatusOk;
    }
    Say(ok ? kMsgUpdatePass : kMsgUpdateFail);
    return ok ? kStatusOk : kStatusFail;
}

Status FlashOperations::UpdateFirmware(int slot, UpdateMode mode, std::stop_token stop) {
    const char* what = mode == UpdateMode::kUpdate ? "update" : "check";
    Sayf(kMsgBeginFirmwareFormat, what);
    const std::string path = d_.settings.load_fw.str();
    std::vector<uint8_t> image;
    const Status read = image::ReadImageFile(path, image);
    if (read == kStatusNoMemory) {
        Say(kMsgAllocFail);
        return kStatusNoMemory;
    }
    if (read != kStatusOk) {
        Sayf(kMsgCantOpenFormat, path.c_str());
        return kStatusFileError;
    }
    if (image::ValidateImage(image) != kStatusOk) {
        Sayf(kMsgNotValidFormat, path.c_str());
        return kStatusFail;
    }
    if (mode == UpdateMode::kUpdate) {
        const Status customised = ApplyCustomisation(slot, image, stop);
        if (customised != kStatusOk) return customised;
    }
    Sayf(kMsgStartFormat, what);
    const ControllerRecord& controller = d_.utility.record(slot);
    Sayf(kMsgControllerFormat, slot, controller.bus, controller.device, controller.function);

    if (!CommonStart(slot, kUpdateTexts, stop)) return kStatusFail;
    const SpiControllerRecord& spi = d_.spi_records[static_cast<size_t>(slot)];
    // Checked for a part known only by its defaults too: writing past the end of
    // the chip would wrap around and overwrite its start.
    if (CapacityBytes(slot) < image.size()) {
        d_.spi.SpiReleaseGrant(spi);
        Say(kMsgTooSmall);
        return kStatusFail;
    }
    Status status;
    if (mode == UpdateMode::kUpdate) {
        status = WriteFlash(slot, image, stop);
    } else {
        const bool same = d_.flash.CompareFlash(d_.flash_records[static_cast<size_t>(slot)], image) == kStatusOk;
        Say(same ? kMsgComparePass : kMsgCompareFail);
        status = same ? kStatusOk : kStatusFail;
    }
    d_.spi.SpiReleaseGrant(spi);
    d_.messages.ScrollMessagesToEnd();
    return status;
}

Status FlashOperations::ReportSpiRomVersion(int slot, std::stop_token stop) {
    Say(kMsgBeginReport);
    ControllerRecord& controller = d_.utility.record(slot);
    if (!CommonStart(slot, kReportTexts, stop)) {
        controller.fw_version = image::kVersionNotAvailable;
        controller.oprom_version = image::kVersionNotAvailable;
        return kStatusFail;
    }
    const SpiControllerRecord& spi = d_.spi_records[static_cast<size_t>(slot)];
    std::vector<uint8_t> rom;
    if (ReadWholeFlash(slot, rom) == kStatusNoMemory) return kStatusNoMemory;
    controller.fw_version = image::kVersionNotAvailable;
    controller.oprom_version = image::kVersionNotAvailable;
    image::ImageDialog dialog{d_.messages, d_.device_box, d_.labels, d_.boxes, d_.utility.records(), d_.silent};
    image::ShowImageVersions(rom, dialog, image::VersionTarget::kFlash, slot);
    Sayf(kMsgReportDoneFormat, slot);
    d_.spi.SpiReleaseGrant(spi);
    d_.messages.ScrollMessagesToEnd();
    return kStatusOk;
}

}  // namespace zeq
