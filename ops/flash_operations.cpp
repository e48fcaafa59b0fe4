#include "ops/flash_operations.h"

#include <algorithm>
#include <new>

#include "common/string_printf.h"
#include "common/whole_file_write.h"
#include "image/byte_source.h"
#include "image/image_layout.h"
#include "image/image_validation.h"
#include "image/serial_stamp.h"
#include "ops/flash_write_gate.h"
#include "ops/image_loader.h"
#include "ops/image_settings_view.h"
#include "ops/operation_messages.h"
#include "ops/raw_image.h"
#include "ops/show_versions.h"
#include "ops/subsystem_ids_box.h"

namespace zeq {
namespace {

// A whole-flash buffer; empty when the memory cannot be had.
std::vector<uint8_t> Buffer(size_t size) {
    try {
        return std::vector<uint8_t>(size);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// A slot's flash as image bytes, read a range at a time through the controller and
// bounded by the part's capacity. Every byte costs register accesses, so the version
// rules read only what they look at.
class FlashBytes final : public image::ByteSource {
  public:
    FlashBytes(const CSPIFlash& flash, const SpiSlotSession& session)
        : flash_(flash), session_(session) {}
    uint64_t size() const override { return session_.CapacityBytes(); }
    bool Read(uint64_t offset, std::span<uint8_t> out) override {
        return image::SpanFits(offset, out.size(), size()) &&
               flash_.ReadFlashExact(session_.context(), session_.part(),
                                     static_cast<uint32_t>(offset), out) == kStatusOk;
    }

  private:
    const CSPIFlash& flash_;
    const SpiSlotSession& session_;
};

}  // namespace

void FlashOperations::Say(std::string_view text) {
    d_.messages.AddMessage(text);
}

SpiSlotSession FlashOperations::Start(int slot, const StartTexts& texts, std::stop_token stop) {
    return SpiSlotSession(d_.access, d_.messages, slot, texts, GrantPolicy::kUseFlashAnyway,
                          std::move(stop), FlashProgressTarget{d_.progress, slot});
}

Status FlashOperations::ReadWholeFlash(const SpiSlotSession& session, std::vector<uint8_t>& rom) {
    rom = Buffer(session.CapacityBytes());
    if (rom.empty()) {
        Say(kMsgAllocFail);
        return kStatusNoMemory;
    }
    return d_.access.flash.ReadFlash(session.context(), session.part(), 0, rom);
}

Status FlashOperations::ReadSpiRom(int slot, std::stop_token stop) {
    Say(kMsgBeginRead);
    SpiSlotSession session = Start(slot, kReadTexts, std::move(stop));
    if (!session.identified()) return kStatusFail;
    std::vector<uint8_t> rom;
    const Status read = ReadWholeFlash(session, rom);
    if (read == kStatusNoMemory) return read;
    if (read != kStatusOk) {
        Say(kMsgReadFail);
        return kStatusFail;
    }
    Say(kMsgReadPass);
    session.Release();  // the file is written without holding the controller's bus
    d_.messages.ScrollMessagesToEnd();

    const std::string path = d_.access.utility.ProgramFile(StringPrintf(kSavedRomFormat, slot));
    // Written whole and renamed into place: an earlier save survives a failed one.
    if (!WriteWholeFile(path,
                        std::string_view(reinterpret_cast<const char*>(rom.data()), rom.size()))) {
        Say(StringPrintf(kMsgCantOpenFormat, path.c_str()));
        d_.messages.ScrollMessagesToEnd();
        return kStatusFileError;
    }
    Say(StringPrintf(kMsgSavedFormat, path.c_str()));
    d_.messages.ScrollMessagesToEnd();
    return kStatusOk;
}

Status FlashOperations::EraseSpiRom(int slot, std::stop_token stop) {
    Say(kMsgBeginErase);
    SpiSlotSession session = Start(slot, kEraseTexts, stop);
    if (!session.identified()) return kStatusFail;
    bool erased = false;
    {
        FlashWriteScope write(d_.write_gate, session, stop);
        erased = write.entered() &&
                 d_.access.flash.EraseAndVerify(write.context(), session.part()) == kStatusOk;
    }
    Say(erased ? kMsgErasePass : kMsgEraseFail);
    session.Release();
    d_.messages.ScrollMessagesToEnd();
    return erased ? kStatusOk : kStatusFail;
}

Status FlashOperations::ApplyCustomisation(int slot, const CIni& settings,
                                           std::vector<uint8_t>& image,
                                           const std::stop_token& stop) {
    const image::ImageSettings view = ImageSettingsFrom(settings);
    if (settings.subsys_enable == 1) {
        const Status added = CustomiseSubsystemIds(image, view, d_.boxes);
        if (added != kStatusOk) return added;
    }
    if (settings.serialnumber_enable == 1) {
        // A production line relies on the stamp: a controller that cannot get it fails
        // here, before its flash is touched, rather than pass unstamped or carry the
        // previous controller's serial number.
        if (!image::HoldsSerialStamp(image)) {
            Say(StringPrintf(kMsgSerialNoRoomFormat, settings.load_fw.c_str()));
            return kStatusInvalid;
        }
        // The stamp lives at 0x300, outside the register table: an update of the table
        // alone would leave the flash's old serial number behind.
        if (settings.update_rom == 0 && settings.register_table_only == 1) {
            Say(kMsgSerialNotInRegisterTable);
            return kStatusInvalid;
        }
        std::string serial = settings.ATA_Serial.str();
        if (settings.BarCode_enable == 1) {
            if (!d_.serial_dialog.EnterSerialNumber(slot, settings.SN_Numbers, serial, stop)) {
                d_.boxes.ShowOkUnlessStopped(kBoxScanFailed, stop);
                const ControllerRecord& board = d_.access.utility.record(slot);
                Say(StringPrintf(kMsgSerialNotScannedFormat, slot, board.bus, board.device,
                                 board.function));
                return kStatusFail;
            }
            d_.serial_dialog.ShowSerialNumber(serial);
        }
        image::StampSerialNumber(image, serial);
        d_.access.utility.record(slot).stamped_serial = serial;
        Say(StringPrintf(kMsgSerialAddedFormat, serial.c_str()));
    }
    return kStatusOk;
}

// Update mode: keep the tables asked for, then erase, program and verify.
Status FlashOperations::WriteFlash(const SpiSlotSession& session, const CIni& settings,
                                   std::vector<uint8_t>& image, const std::stop_token& stop) {
    FlashPartRecord& part = session.part();
    const bool register_table_only = settings.update_rom == 0 && settings.register_table_only == 1;
    // Keeping the rest of the chip needs its real size: a part known only by the
    // defaults may be smaller, and reading it whole would wrap around its start.
    if (register_table_only && part.not_in_list == kPartNotInList) {
        Say(kMsgRegisterTableUnknownCapacity);
        return kStatusFail;
    }
    const auto keep = [&](size_t offset, size_t length, const char* fail_text) {
        if (offset >= image.size()) return;  // the image has no such table to fill
        const auto span =
            std::span(image).subspan(offset, std::min<size_t>(length, image.size() - offset));
        if (d_.access.flash.ReadFlash(session.context(), part, static_cast<uint32_t>(offset),
                                      span) != kStatusOk) {
            Say(fail_text);
        }
    };
    if (settings.skip_customer_config_table == 1) {
        keep(image::kCustomerConfigOffset, image::kCustomerConfigSize, kMsgReadCustomerTableFail);
    }
    if (settings.skip_firmware_record_table == 1) {
        keep(image::kFirmwareRecordOffset, image::kFirmwareRecordSize, kMsgReadRecordTableFail);
    }

    std::span<const uint8_t> to_write = image;
    std::vector<uint8_t> whole;
    if (register_table_only) {
        // Only the register table changes. A chip erase takes everything, so the rest
        // of the flash is read first and written back around the new table.
        whole = Buffer(session.CapacityBytes());
        if (whole.empty()) {
            Say(kMsgAllocFail);
            return kStatusNoMemory;
        }
        if (d_.access.flash.ReadFlash(session.context(), part, 0, whole) != kStatusOk) {
            Say(kMsgReadFail);
            return kStatusFail;
        }
        std::copy_n(image.begin(), std::min<size_t>(image::kRegisterAreaSize, image.size()),
                    whole.begin());
        to_write = whole;
    }
    bool ok = false;
    {
        FlashWriteScope write(d_.write_gate, session, stop);
        ok = write.entered() &&
             d_.access.flash.UpdateFlash(write.context(), part, to_write) == kStatusOk;
    }
    Say(ok ? kMsgUpdatePass : kMsgUpdateFail);
    return ok ? kStatusOk : kStatusFail;
}

Status FlashOperations::UpdateFirmware(int slot, UpdateMode mode, const CIni& settings,
                                       std::stop_token stop) {
    const char* what = mode == UpdateMode::kUpdate ? "update" : "check";
    Say(StringPrintf(kMsgBeginFirmwareFormat, what));
    const std::string path = settings.load_fw.str();
    std::vector<uint8_t> image;
    if (const Status read = LoadImageFile(path, d_.messages, image); read != kStatusOk) return read;
    // A file without the header is written only as a whole chip's contents, when the
    // run was allowed to (--raw-image, or the operator's Yes as the run started).
    if (image::ValidateImage(image, RawImageOf(settings)) != kStatusOk) {
        SayNotValidImage(d_.messages, path, image);
        return kStatusInvalid;
    }
    if (mode == UpdateMode::kUpdate) {
        const Status customised = ApplyCustomisation(slot, settings, image, stop);
        if (customised != kStatusOk) return customised;
    }
    Say(StringPrintf(kMsgStartFormat, what));
    const ControllerRecord& controller = d_.access.utility.record(slot);
    Say(StringPrintf(kMsgControllerFormat, slot, controller.bus, controller.device,
                     controller.function));

    SpiSlotSession session = Start(slot, kUpdateTexts, stop);
    if (!session.identified()) return kStatusFail;
    // Checked for a part known only by its defaults too: writing past the end of
    // the chip would wrap around and overwrite its start.
    if (session.CapacityBytes() < image.size()) {
        session.Release();
        Say(kMsgTooSmall);
        return kStatusFail;
    }
    Status status;
    if (mode == UpdateMode::kUpdate) {
        status = WriteFlash(session, settings, image, stop);
    } else {
        // The controller keeps its own firmware record table: it is not the image's.
        const FlashRange record_table{image::kFirmwareRecordOffset, image::kFirmwareRecordSize};
        const bool same = d_.access.flash.CompareFlash(session.context(), session.part(), image,
                                                       record_table) == kStatusOk;
        Say(same ? kMsgComparePass : kMsgCompareFail);
        status = same ? kStatusOk : kStatusFail;
    }
    session.Release();
    d_.messages.ScrollMessagesToEnd();
    return status;
}

Status FlashOperations::ReportSpiRomVersion(int slot, std::stop_token stop) {
    Say(kMsgBeginReport);
    ControllerRecord& controller = d_.access.utility.record(slot);
    SpiSlotSession session = Start(slot, kReportTexts, std::move(stop));
    controller.fw_version = kVersionNotAvailable;
    controller.oprom_version = kVersionNotAvailable;
    if (!session.identified()) return kStatusFail;
    FlashBytes flash(d_.access.flash, session);
    ImageDialog dialog{d_.messages, d_.device_box, d_.labels, d_.boxes,
                       d_.access.utility.records()};
    ShowImageVersions(flash, dialog, image::VersionSource::kFlash, slot);
    Say(StringPrintf(kMsgReportDoneFormat, slot));
    session.Release();
    d_.messages.ScrollMessagesToEnd();
    return kStatusOk;
}

}  // namespace zeq
