// The device operations on simulated machines through the real libzeqio.so, with
// the message texts compared exactly and the flash files compared byte for byte.
#include "ops/flash_operations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include "common/fake_clock.h"
#include "common/file_checks.h"
#include "image/image_builder.h"
#include "image/serial_stamp.h"
#include "image/subsystem_ids.h"
#include "ops/check_image_file.h"
#include "ops/image_settings_view.h"
#include "tests/ops/sim_controllers.h"

namespace {

using namespace zeq;
using Lines = std::vector<std::string>;

// Stands in for every dialog interface FlashOperations uses. It records message lines, device
// lines and box texts, ignores the version labels, and plays back scanned serial numbers.
class RecordingDialog final : public MessageArea,
                              public DeviceBox,
                              public VersionLabels,
                              public MessageBoxes,
                              public SerialNumberDialog {
  public:
    Lines messages, device_lines, boxes;
    std::vector<std::string> scanned;  // serial numbers the scanner will deliver, in order
    std::vector<int> asked_slots;      // the controller each scan was asked for
    // The last serial number the operation showed.
    std::string serial_box;

    void AddMessage(std::string_view t) override { messages.emplace_back(t); }
    void ScrollMessagesToEnd() override {}
    void AddDeviceLine(std::string_view t) override { device_lines.emplace_back(t); }
    void SetFirmwareVersionLabel(std::string_view) override {}
    void SetOptionRomVersionLabel(std::string_view) override {}
    void ShowOk(std::string_view t) override { boxes.emplace_back(t); }
    // Records the question and always answers No.
    bool AskYesNo(std::string_view t) override {
        boxes.emplace_back(t);
        return false;
    }
    // Records which slot is asked for, then hands out the next scanned serial in order. Once the
    // list is empty it returns false, as a cancelled scan.
    bool EnterSerialNumber(int slot, int32_t, std::string& serial, std::stop_token) override {
        asked_slots.push_back(slot);
        if (scanned.empty()) return false;
        serial = scanned.front();
        scanned.erase(scanned.begin());
        return true;
    }
    void ShowSerialNumber(std::string_view s) override { serial_box = s; }
};

// Builds an image with an empty register table, option ROM (1, 0x07), firmware_size bytes of
// `fill`, and fixed version bytes. A later test reads these back as "120921_00_00_01" and "1.07".
image::Bytes MakeImage(size_t firmware_size = 0x6000, uint8_t fill = 0x5A) {
    image::ImageParts parts;
    parts.registers = {};
    parts.option_rom = image::MakeOptionRom(1, 0x07);
    parts.firmware = image::Bytes(firmware_size, fill);
    parts.firmware_version = image::FirmwareVersionBytes{0x12, 0x09, 0x21, 0x00, 0x00, 0x01};
    return image::BuildImage(parts);
}

std::string Controllers(const std::vector<std::string>& flashes) {
    return test::SimControllers(flashes);
}

std::string Flash(const std::string& part, size_t index) {
    return test::SimFlash(part, index);
}

class Operations : public test::SimControllersTest {
  protected:
    // flash<index>.bin in machine_ holds that simulated chip's contents. Tests write it before
    // Load and read it after an operation.
    void WriteFlashFile(size_t index, const std::string& bytes) {
        test::WriteFileBytes(machine_.file("flash" + std::to_string(index) + ".bin"), bytes);
    }
    std::string FlashFile(size_t index) {
        return test::ReadFileBytes(machine_.file("flash" + std::to_string(index) + ".bin"));
    }
    // Writes the image as fw.rom in the program folder and points load_fw at it.
    void UseImage(const image::Bytes& image) {
        test::WriteFileBytes(program_dir_.file("fw.rom"), std::string(image.begin(), image.end()));
        settings_.load_fw = program_dir_.file("fw.rom");
    }
    // Built on the first call only, so a test that swaps clock_ must do it before then. Every
    // later call in the test reuses the same FlashOperations.
    FlashOperations& Ops() {
        if (!ops_) {
            const ControllerAccess access{spi_,           flash_,     utility_, spi_records_,
                                          flash_records_, DriverIo(), *clock_,  nullptr};
            ops_ = std::make_unique<FlashOperations>(
                FlashOperationsDeps{access, dialog_, dialog_, dialog_, dialog_, dialog_});
        }
        return *ops_;
    }

    CIni settings_;
    RecordingDialog dialog_;
    // The system clock unless a test points this at a FakeClock before the first Ops().
    Clock* clock_ = &SystemClock();
    std::unique_ptr<FlashOperations> ops_;
    // Never asked to stop, so every token passed is one that never stops.
    std::stop_source stop_;
};

// `kb` kilobytes of 0xFF, the erased state of a chip.
static std::string Blank(size_t kb) {
    return std::string(kb * 1024, '\xFF');
}

// Bytes that depend on position and seed, with i >> 9 adding one every 512 bytes. For example,
// seed 2 gives 14 at i = 0 and 145 at i = 1.
static std::string Pattern(size_t kb, unsigned seed) {
    std::string s(kb * 1024, '\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
    return s;
}

static std::string Str(const image::Bytes& b) {
    return std::string(b.begin(), b.end());
}

TEST_F(Operations, SaveOfSlotTwoWritesTheWholeFlashBesideTheProgram) {
    WriteFlashFile(2, Pattern(512, 2));
    Load(Controllers({Flash("MX25L4006E", 0), Flash("MX25L4006E", 1), Flash("MX25L4006E", 2)}));
    // Slot 2 is saved from the third of three controllers, so the file name follows the slot
    // number.
    EXPECT_EQ(Ops().ReadSpiRom(2, stop_.get_token()), kStatusOk);
    EXPECT_EQ(test::ReadFileBytes(program_dir_.file("Dev_2.rom")), Pattern(512, 2));
    EXPECT_EQ(dialog_.messages,
              (Lines{"Begin to read SPI rom....", "Initialize SPI controller pass!!!",
                     "Get SPI control Grant pass!!!", "Detect SPI flash ROM normally!!!",
                     "Find a SPI flash ROM: MX25L4006E, Capacity = 512 Kbytes",
                     "Read SPI flash ROM......PASS",
                     "Success Save file:[ " + program_dir_.file("Dev_2.rom") + "] "}));
}

// A Dev_ name made a link to another file (in a folder a group may write) is not
// written through: the save fails and says so, the link's target is untouched.
TEST_F(Operations, ASaveOverALinkIsRefusedAndItsTargetKept) {
    WriteFlashFile(0, Pattern(512, 3));
    Load(Controllers({Flash("MX25L4006E", 0)}));
    test::WriteFileBytes(program_dir_.file("root-only"), "root's");
    ASSERT_EQ(
        ::symlink(program_dir_.file("root-only").c_str(), program_dir_.file("Dev_0.rom").c_str()),
        0);
    // The save fails with the file-error status rather than writing through the link.
    EXPECT_EQ(Ops().ReadSpiRom(0, stop_.get_token()), kStatusFileError);
    EXPECT_EQ(dialog_.messages.back(),
              "Can't open file: " + program_dir_.file("Dev_0.rom") + "!!!");
    EXPECT_EQ(test::ReadFileBytes(program_dir_.file("root-only")), "root's");
}

TEST_F(Operations, EraseLeavesTheFlashBlank) {
    WriteFlashFile(0, Pattern(512, 1));
    Load(Controllers({Flash("W25X40CL", 0)}));
    EXPECT_EQ(Ops().EraseSpiRom(0, stop_.get_token()), kStatusOk);
    // The whole 512 KB is erased, not just the part the pattern differed in.
    EXPECT_EQ(FlashFile(0), Blank(512));
    EXPECT_EQ(dialog_.messages.front(), "Begin to erase SPI rom....");
    EXPECT_EQ(dialog_.messages.back(), "Erase SPI flash ROM......PASS");
}

// A whole chip's contents without an image header (a saved flash) is written, and
// compared, only by a run that accepted it; any other run refuses it before the flash.
TEST_F(Operations, ARawWholeChipIsUsedOnlyByARunThatAcceptedIt) {
    // The pattern has no image header, so it is taken as a whole chip's contents.
    const std::string raw = Pattern(512, 9);
    test::WriteFileBytes(program_dir_.file("fw.rom"), raw);
    settings_.load_fw = program_dir_.file("fw.rom");
    WriteFlashFile(0, Pattern(512, 4));
    Load(Controllers({Flash("MX25L4006E", 0)}));
    for (const UpdateMode mode : {UpdateMode::kUpdate, UpdateMode::kCheck}) {
        dialog_.messages.clear();
        // Both the update and the check refuse it as invalid and leave the flash as it was.
        EXPECT_EQ(Ops().UpdateFirmware(0, mode, settings_, stop_.get_token()), kStatusInvalid);
        EXPECT_EQ(dialog_.messages,
                  (Lines{mode == UpdateMode::kUpdate ? "Begin to update the firmware...."
                                                     : "Begin to check the firmware....",
                         settings_.load_fw.str() + " is not a valid ZEQ742X/R SPI ROM file!!!",
                         "No image header signature at 0x200: a whole chip's contents (512 KB) is "
                         "used only when asked "
                         "for (--raw-image, or Yes to the question at Start)"}));
        EXPECT_EQ(FlashFile(0), Pattern(512, 4));
    }
    // Once the run has accepted a raw image, the update writes it unchanged and the check compares
    // against it.
    settings_.raw_image_accepted = 1;
    EXPECT_EQ(Ops().UpdateFirmware(0, UpdateMode::kUpdate, settings_, stop_.get_token()),
              kStatusOk);
    EXPECT_EQ(FlashFile(0), raw);
    dialog_.messages.clear();
    EXPECT_EQ(Ops().UpdateFirmware(0, UpdateMode::kCheck, settings_, stop_.get_token()), kStatusOk);
    EXPECT_EQ(dialog_.messages.back(), "Compare SPI flash ROM......PASS!!!");
}

// An image larger than the largest flash part says the same and ends the same
// whichever operation reads it: one line naming its size, nothing of it read (the
// file is 40 GB), and the invalid-image status (246 for the shell).
TEST_F(Operations, AnOversizeImageIsRefusedByItsSizeAlikeByTheImageCheckTheUpdateAndTheFlashCheck) {
    const std::string path = program_dir_.file("big.rom");
    test::WriteFileBytes(path, "");
    // 40LL << 30 is 42949672960, the size named in the refusal; 524288 is 512 * 1024.
    ASSERT_EQ(::truncate(path.c_str(), 40LL << 30), 0);  // sparse: its size costs no disk
    settings_.load_fw = path;
    WriteFlashFile(0, Pattern(512, 4));
    Load(Controllers({Flash("MX25L4006E", 0)}));
    const std::string refused =
        path +
        " is not a valid ZEQ742X/R SPI ROM file: it is 42949672960 bytes, more than 524288, "
        "the size of the largest flash part!!!";
    struct Path {
        const char* name;
        std::function<Status()> run;
        const char* first_line;
    };
    image::ImageSettings image_settings;
    image_settings.load_fw = path;
    ControllerRecords records{};
    ImageDialog dialog{dialog_, dialog_, dialog_, dialog_, records, true};
    const Path paths[] = {
        {"image check", [&] { return CheckImageFile(image_settings, dialog); },
         "Begin to check the firmware bin file...."},
        {"update",
         [&] { return Ops().UpdateFirmware(0, UpdateMode::kUpdate, settings_, stop_.get_token()); },
         "Begin to update the firmware...."},
        {"flash check",
         [&] { return Ops().UpdateFirmware(0, UpdateMode::kCheck, settings_, stop_.get_token()); },
         "Begin to check the firmware...."},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        dialog_.messages.clear();
        EXPECT_EQ(p.run(), kStatusInvalid);
        // Each path gives only its own begin line and the same refusal line.
        EXPECT_EQ(dialog_.messages, (Lines{p.first_line, refused}));
    }
    // After all three refusals the flash still holds its earlier pattern.
    EXPECT_EQ(FlashFile(0), Pattern(512, 4));
}

TEST_F(Operations, UpdateWritesTheImageAndCheckComparesIt) {
    const image::Bytes img = MakeImage();
    UseImage(img);
    WriteFlashFile(0, Pattern(512, 3));
    Load(Controllers({Flash("MX25L4006E", 0)}));
    EXPECT_EQ(Ops().UpdateFirmware(0, UpdateMode::kUpdate, settings_, stop_.get_token()),
              kStatusOk);
    const std::string flash = FlashFile(0);
    EXPECT_EQ(flash.substr(0, img.size()), Str(img));
    // Everything past the image ends as 0xFF, although the chip held a pattern before the update.
    EXPECT_EQ(flash.substr(img.size()), std::string(512 * 1024 - img.size(), '\xFF'));
    EXPECT_EQ(dialog_.messages,
              (Lines{"Begin to update the firmware....", "update SPI flash ROM start:",
                     "Controller 0 : PCI bus 01, device 00 function 00 ...",
                     "Find a SPI flash ROM: MX25L4006E, Capacity = 512 Kbytes",
                     "Update SPI flash ROM......PASS!!!"}));

    dialog_.messages.clear();
    EXPECT_EQ(Ops().UpdateFirmware(0, UpdateMode::kCheck, settings_, stop_.get_token()), kStatusOk);
    EXPECT_EQ(dialog_.messages.back(), "Compare SPI flash ROM......PASS!!!");
}

TEST_F(Operations, CheckIgnoresTheFirmwareRecordTableOnly) {
    const image::Bytes img = MakeImage();
    UseImage(img);
    std::string flash = Str(img) + std::string(512 * 1024 - img.size(), '\xFF');
    // The range 0x1000 up to 0x2000 differs from the image, yet the check below passes.
    std::fill(flash.begin() + 0x1000, flash.begin() + 0x2000, '\x11');
    WriteFlashFile(0, flash);
    Load(Controllers({Flash("MX25L4006E", 0)}));
    EXPECT_EQ(Ops().UpdateFirmware(0, UpdateMode::kCheck, settings_, stop_.get_token()), kStatusOk);

    // One flipped bit at 0x2400, just past that range, makes the compare fail.
    flash[0x2400] ^= 0x01;
    WriteFlashFile(0, flash);
    Load(Controllers({Flash("MX25L4006E", 0)}));
    dialog_.messages.clear();
    EXPECT_EQ(Ops().UpdateFirmware(0, UpdateMode::kCheck, settings_, stop_.get_token()),
              kStatusFail);
    EXPECT_EQ(dialog_.messages.back(), "Compare SPI flash ROM......FAIL!!!");
}

TEST_F(Operations, UpdateStampsSubsystemIdsAndTheScannedSerialNumber) {
    const image::Bytes img = MakeImage();
    UseImage(img);
    Load(Controllers({Flash("MX25L4006E", 0)}));
    settings_.subsys_enable = 1;
    settings_.svid = "1d42";
    settings_.ssid = "2A05";
    settings_.serialnumber_enable = 1;
    settings_.BarCode_enable = 1;
    dialog_.scanned = {"0123456789AB"};
    EXPECT_EQ(Ops().UpdateFirmware(0, UpdateMode::kUpdate, settings_, stop_.get_token()),
              kStatusOk);

    // The expected flash is the image with the subsystem ids added first and then the scanned
    // serial stamped.
    image::Bytes expected = img;
    image::ImageSettings view = ImageSettingsFrom(settings_);
    ASSERT_EQ(image::AddSubsystemIds(expected, view), image::SubsystemIdsResult::kAdded);
    ASSERT_EQ(image::StampSerialNumber(expected, "0123456789AB"), kStatusOk);
    EXPECT_EQ(FlashFile(0).substr(0, expected.size()), Str(expected));
    // The scanned number goes to the controller's record and the dialog's box; the
    // run's settings are only read.
    EXPECT_EQ(utility_.record(0).stamped_serial, "0123456789AB");
    EXPECT_EQ(settings_.ATA_Serial.str(), "");
    EXPECT_EQ(dialog_.serial_box, "0123456789AB");
    EXPECT_NE(std::find(dialog_.messages.begin(), dialog_.messages.end(),
                        "Add ATA Serial Number[0123456789AB]"),
              dialog_.messages.end());
}

TEST_F(Operations, ACancelledScanFailsThatControllerBeforeItsFlashIsTouched) {
    const image::Bytes img = MakeImage();
    UseImage(img);
    WriteFlashFile(1, Pattern(512, 6));
    Load(Controllers({Flash("MX25L4006E", 0), Flash("MX25L4006E", 1)}));
    settings_.serialnumber_enable = 1;
    settings_.BarCode_enable = 1;
    dialog_.scanned = {"SN0000000001"};  // the second scan is cancelled
    ASSERT_EQ(Ops().UpdateFirmware(0, UpdateMode::kUpdate, settings_, stop_.get_token()),
              kStatusOk);

    dialog_.messages.clear();
    EXPECT_EQ(Ops().UpdateFirmware(1, UpdateMode::kUpdate, settings_, stop_.get_token()),
              kStatusFail);
    // The failure is shown in a box as well as in the message line.
    EXPECT_EQ(dialog_.boxes, Lines{"\r\n\r\nScan BarCode Failed!!!!!!\r\n\r\n"});
    EXPECT_EQ(dialog_.messages, (Lines{"Begin to update the firmware....",
                                       "Scan BarCode Failed, SPI flash ROM is not updated!!! "
                                       "Controller 1 : PCI bus 02, device 00 function 00"}));
    // The second controller's flash keeps its pattern.
    EXPECT_EQ(FlashFile(1), Pattern(512, 6));
    EXPECT_EQ(utility_.record(0).stamped_serial, "SN0000000001");
    EXPECT_EQ(utility_.record(1).stamped_serial, "");
    // The serial box still shows the first controller's number.
    EXPECT_EQ(dialog_.serial_box, "SN0000000001");
    EXPECT_EQ(dialog_.asked_slots, (std::vector<int>{0, 1}));  // the window names each controller
}

TEST_F(Operations, AnImageTooShortForTheSerialStampFailsBeforeTheScanAndTheFlash) {
    // A valid image of the header alone, ending inside 0x300-0x3FF.
    image::Bytes short_image = image::BuildImage({});
    // Cut to 0x3FF bytes, one short of 0x400, then sealed so it still passes validation.
    short_image.resize(0x3FF);
    image::SealImage(short_image);
    for (const uint8_t barcode : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(int{barcode});
        UseImage(short_image);
        WriteFlashFile(0, Pattern(512, 7));
        Load(Controllers({Flash("MX25L4006E", 0)}));
        settings_.serialnumber_enable = 1;
        // Runs once with the barcode scan off and once with it on. With the scan off, ATA_Serial
        // "HELD" supplies the number, so the image's length is checked in both cases.
        settings_.BarCode_enable = barcode;
        settings_.ATA_Serial = "HELD";
        dialog_.scanned = {"SN0000000002"};
        dialog_.messages.clear();
        EXPECT_EQ(Ops().UpdateFirmware(0, UpdateMode::kUpdate, settings_, stop_.get_token()),
                  kStatusInvalid);
        EXPECT_EQ(dialog_.messages,
                  (Lines{"Begin to update the firmware....",
                         settings_.load_fw.str() + " is too short to add ATA Serial Number!!!"}));
        EXPECT_EQ(dialog_.scanned.size(), 1u);  // nobody was asked to scan
        EXPECT_EQ(FlashFile(0), Pattern(512, 7));
    }
}

TEST_F(Operations, ARegisterTableOnlyUpdateThatShouldStampASerialFailsBeforeTheScanAndTheFlash) {
    const image::Bytes img = MakeImage();
    for (const uint8_t barcode : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(int{barcode});
        UseImage(img);
        WriteFlashFile(0, Pattern(512, 8));
        Load(Controllers({Flash("MX25L4006E", 0)}));
        // Only the register table is to be written, while a serial number is still asked for.
        settings_.update_rom = 0;
        settings_.register_table_only = 1;
        settings_.serialnumber_enable = 1;
        settings_.BarCode_enable = barcode;
        settings_.ATA_Serial = "HELD";
        dialog_.scanned = {"SN0000000003"};
        dialog_.messages.clear();
        EXPECT_EQ(Ops().UpdateFirmware(0, UpdateMode::kUpdate, settings_, stop_.get_token()),
                  kStatusInvalid);
        // The refusal comes before any scan or flash access.
        EXPECT_EQ(dialog_.messages,
                  (Lines{"Begin to update the firmware....",
                         "Updating the register table only can't add ATA Serial Number!!!"}));
        EXPECT_EQ(dialog_.scanned.size(), 1u);  // nobody was asked to scan
        EXPECT_EQ(FlashFile(0), Pattern(512, 8));
    }
}

TEST_F(Operations, SkippingTheCustomerTableKeepsTheFlashsOwn) {
    const image::Bytes img = MakeImage();
    UseImage(img);
    std::string old = Pattern(512, 4);
    WriteFlashFile(0, old);
    Load(Controllers({Flash("MX25L4006E", 0)}));
    // The customer table is skipped while a serial number is enabled.
    settings_.skip_customer_config_table = 1;
    settings_.serialnumber_enable = 1;
    settings_.ATA_Serial = "NEWSERIAL";
    EXPECT_EQ(Ops().UpdateFirmware(0, UpdateMode::kUpdate, settings_, stop_.get_token()),
              kStatusOk);
    std::string expected = Str(img);
    // Bytes 0x300 to 0x3FF keep the flash's old contents, so the new serial number is not written
    // there.
    std::copy(old.begin() + 0x300, old.begin() + 0x400, expected.begin() + 0x300);
    EXPECT_EQ(FlashFile(0).substr(0, expected.size()), expected);
}

TEST_F(Operations, RegisterTableOnlyUpdateKeepsTheRestOfTheFlash) {
    const image::Bytes old_image = MakeImage(0x6000, 0x11);
    const image::Bytes new_image = MakeImage(0x6000, 0x22);
    UseImage(new_image);
    const std::string old_flash =
        Str(old_image) + std::string(512 * 1024 - old_image.size(), '\xFF');
    WriteFlashFile(0, old_flash);
    Load(Controllers({Flash("MX25L4006E", 0)}));
    settings_.update_rom = 0;
    settings_.register_table_only = 1;
    EXPECT_EQ(Ops().UpdateFirmware(0, UpdateMode::kUpdate, settings_, stop_.get_token()),
              kStatusOk);
    std::string expected = old_flash;
    // Only the first 0x100 bytes take the new image. The old firmware, filled with 0x11, stays in
    // place of the new 0x22 bytes.
    std::copy_n(new_image.begin(), 0x100, expected.begin());
    EXPECT_EQ(FlashFile(0), expected);
}

TEST_F(Operations, RegisterTableOnlyUpdateOfAPartOfUnknownSizeIsRefusedBeforeErasing) {
    UseImage(MakeImage());
    // The unknown JEDEC id makes the defaults apply, and they assume 512 KB while the chip holds
    // 128 KB.
    WriteFlashFile(0, Pattern(128, 8));  // really 128 KB; the defaults say 512 KB
    Load(Controllers(
        {R"("flash": { "jedec_id": "12 34 56", "size_kb": 128, "contents": "flash0.bin" })"}));
    settings_.update_rom = 0;
    settings_.register_table_only = 1;
    EXPECT_EQ(Ops().UpdateFirmware(0, UpdateMode::kUpdate, settings_, stop_.get_token()),
              kStatusFail);
    EXPECT_EQ(dialog_.messages.back(),
              "The capacity of SPI flash ROM is unknown, can't update register table only!!!");
    // The refusal comes before erasing, so the 128 KB pattern is intact.
    EXPECT_EQ(FlashFile(0), Pattern(128, 8));
}

TEST_F(Operations, AnImageLargerThanTheFlashIsRefusedBeforeAnyWrite) {
    const image::Bytes img = MakeImage(0x12000);  // about 80 KB
    UseImage(img);
    WriteFlashFile(0, Pattern(64, 5));
    // This part's contents are 64 KB, smaller than the image.
    Load(Controllers({Flash("MX25L512E", 0)}));
    EXPECT_EQ(Ops().UpdateFirmware(0, UpdateMode::kUpdate, settings_, stop_.get_token()),
              kStatusFail);
    EXPECT_EQ(dialog_.messages.back(),
              "The capacity of SPI flash ROM is less than ZEQ742X/R SPI ROM file!!!");
    // The size check comes before any erase or write.
    EXPECT_EQ(FlashFile(0), Pattern(64, 5));
}

TEST_F(Operations, AnUnknownPartIsWrittenWithTheDefaults) {
    const image::Bytes img = MakeImage();
    UseImage(img);
    // The JEDEC id is not in the supported list, but the part is still programmed with the
    // defaults.
    Load(Controllers(
        {R"("flash": { "jedec_id": "12 34 56", "size_kb": 512, "contents": "flash0.bin" })"}));
    EXPECT_EQ(Ops().UpdateFirmware(0, UpdateMode::kUpdate, settings_, stop_.get_token()),
              kStatusOk);
    EXPECT_EQ(dialog_.messages,
              (Lines{"Begin to update the firmware....", "update SPI flash ROM start:",
                     "Controller 0 : PCI bus 01, device 00 function 00 ...",
                     "Find a SPI flash ROM ID : 12h, 34h, 56h is not in Supported List!!!",
                     "Try to program...", "Update SPI flash ROM......PASS!!!"}));
    EXPECT_EQ(FlashFile(0).substr(0, img.size()), Str(img));
}

TEST_F(Operations, NoFlashAnsweringEndsTheOperation) {
    UseImage(MakeImage());
    // No flash answers on this controller.
    Load(Controllers({R"("flash": null)"}));
    EXPECT_EQ(Ops().UpdateFirmware(0, UpdateMode::kUpdate, settings_, stop_.get_token()),
              kStatusFail);
    EXPECT_EQ(dialog_.messages.back(), "Can't detect SPI flash ROM on ZEQ742X/R!!!");
    dialog_.messages.clear();
    // Saving from the same controller fails too, with its own message, and creates no Dev_0.rom.
    EXPECT_EQ(Ops().ReadSpiRom(0, stop_.get_token()), kStatusFail);
    EXPECT_EQ(dialog_.messages.back(), "Can't detect SPI flash ROM!!!");
    EXPECT_FALSE(PathExists(program_dir_.file("Dev_0.rom")));
}

TEST_F(Operations, ARefusedGrantIsReportedAndTheOperationGoesOn) {
    FakeClock fake(5);
    // Set before the first Ops() call, so the operations use the fake clock.
    clock_ = &fake;
    Load(Controllers({R"("grant": "never", )" + Flash("MX25L4006E", 0)}));
    EXPECT_EQ(Ops().EraseSpiRom(0, stop_.get_token()), kStatusFail);
    EXPECT_EQ(dialog_.messages,
              (Lines{"Begin to erase SPI rom....", "Initialize SPI controller pass!!!",
                     "Get SPI control Grant fail!!!", "Can't detect SPI flash ROM!!!"}));
    // The wait for the refused grant ran on the fake clock, so it took no real time.
    EXPECT_GE(fake.peek_ms(), 1'000'000u + 3000u);
}

TEST_F(Operations, TheVersionReportFillsTheRecordAndTheDeviceBox) {
    const image::Bytes img = MakeImage();
    WriteFlashFile(1, Str(img) + std::string(512 * 1024 - img.size(), '\xFF'));
    // Slot 0 has no flash; slot 1 holds MakeImage's image followed by erased bytes.
    Load(Controllers({R"("flash": null)", Flash("MX25L4006E", 1)}));
    EXPECT_EQ(Ops().ReportSpiRomVersion(1, stop_.get_token()), kStatusOk);
    // The version bytes {0x12, 0x09, 0x21, 0x00, 0x00, 0x01} read back as "120921_00_00_01".
    EXPECT_EQ(utility_.record(1).fw_version, "120921_00_00_01");
    EXPECT_EQ(utility_.record(1).oprom_version, "1.07");
    EXPECT_EQ(dialog_.messages.front(), "Begin to read SPI ROM and show the meesages....");
    EXPECT_EQ(dialog_.messages.back(), "Get SPI controller dev 1 SPI ROM version done!!!");

    dialog_.messages.clear();
    // The slot with no flash fails, and its record shows "NA".
    EXPECT_EQ(Ops().ReportSpiRomVersion(0, stop_.get_token()), kStatusFail);
    EXPECT_EQ(dialog_.messages.back(), "Can't detect SPI flash ROM dev 0 on ZEQ742X/R!!!");
    EXPECT_EQ(utility_.record(0).fw_version, "NA");
}

// Programming runs upwards from address 0, so an update cut short leaves the header
// and the version bytes over a half-written image.
TEST_F(Operations, AFlashLeftHalfWrittenReportsNoVersion) {
    const image::Bytes img = MakeImage();
    std::string flash = Str(img) + std::string(512 * 1024 - img.size(), '\xFF');
    // Everything from 0x3000 on is erased; the header and version bytes stay.
    std::fill(flash.begin() + 0x3000, flash.end(), '\xFF');
    WriteFlashFile(0, flash);
    Load(Controllers({Flash("MX25L4006E", 0)}));
    utility_.record(0).fw_version = "120921_00_00_01";  // from an earlier listing
    EXPECT_EQ(Ops().ReportSpiRomVersion(0, stop_.get_token()), kStatusOk);
    // The version from the earlier listing is replaced with "NA" and not kept.
    EXPECT_EQ(utility_.record(0).fw_version, "NA");
    EXPECT_EQ(utility_.record(0).oprom_version, "NA");
    // The device box gets NA for both versions.
    EXPECT_EQ(dialog_.device_lines, (Lines{"OPROM Version: NA", "FW Version: NA"}));
}

}  // namespace
