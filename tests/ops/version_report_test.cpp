// The version report reads only the bytes the versions come from. Run on simulated
// flashes through the real libzeqio.so, it must show and store exactly what the rule
// gives over the whole chip read into memory, and cost the same on any capacity.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "image/image_builder.h"
#include "image/image_layout.h"
#include "image/le_bytes.h"
#include "ops/flash_operations.h"
#include "ops/show_versions.h"
#include "tests/ops/recording_dialog.h"
#include "tests/ops/sim_controllers.h"
#include "zeqio/sim/sim_inspector.h"

namespace {

using namespace zeq;
using image::Bytes;
using Lines = std::vector<std::string>;

constexpr const char* kPart512 = "MX25L4006E";
constexpr const char* kPart64 = "MX25L512E";

class NoSerialDialog final : public SerialNumberDialog {
  public:
    bool EnterSerialNumber(int, int32_t, std::string&, std::stop_token) override { return false; }
    void ShowSerialNumber(std::string_view) override {}
};

Bytes Image(size_t firmware_size = 0x3000) {
    image::ImageParts parts;
    parts.option_rom = image::MakeOptionRom(1, 0x07);
    parts.firmware = Bytes(firmware_size, 0x5A);
    parts.firmware_version = image::FirmwareVersionBytes{0x12, 0x09, 0x21, 0x00, 0x00, 0x01};
    return image::BuildImage(parts);
}

// The image with one header word changed, then resealed (CRCs, length, sum) so that
// only that word decides.
Bytes WithHeaderWord(size_t at, uint32_t value) {
    Bytes img = Image();
    image::WriteU32(img, at, value);
    image::SealImage(img);
    return img;
}

// The image whose option ROM points at its PCI data structure with `pointer`.
Bytes WithPciDataPointer(uint16_t pointer, size_t firmware_size = 0x3000) {
    Bytes img = Image(firmware_size);
    image::WriteU16(img, image::kOptionRomOffset + image::kPciDataPointerOffset, pointer);
    img[image::kOptionRomOffset] = 0x42;  // the revision's low byte when the pointer wraps to 0
    image::SealImage(img);
    return img;
}

struct Row {
    const char* name;
    const char* part;
    size_t kb;
    std::function<Bytes()> contents;  // the flash's first bytes; the rest reads erased
};

const Row kRows[] = {
    {"Blank", kPart512, 512, [] { return Bytes{}; }},
    {"HeaderLessPattern", kPart512, 512,
     [] {
         Bytes b(0x4000);
         for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
         return b;
     }},
    {"Valid", kPart512, 512, [] { return Image(); }},
    {"ValidOn64K", kPart64, 64, [] { return Image(); }},
    {"FirmwareOffset0", kPart512, 512, [] { return WithHeaderWord(image::kHdrFwOffset, 0); }},
    {"OptionRomOffset0", kPart512, 512, [] { return WithHeaderWord(image::kHdrOpromOffset, 0); }},
    {"FirmwareOffsetErased", kPart512, 512,
     [] { return WithHeaderWord(image::kHdrFwOffset, image::kErasedWord); }},
    {"OptionRomOffsetErased", kPart512, 512,
     [] { return WithHeaderWord(image::kHdrOpromOffset, image::kErasedWord); }},
    {"FirmwareOffsetAtTheCapacity", kPart64, 64,
     [] { return WithHeaderWord(image::kHdrFwOffset, 0x10000); }},
    {"FirmwareOffsetPastTheCapacity", kPart64, 64,
     [] { return WithHeaderWord(image::kHdrFwOffset, 0x10010); }},
    {"FirmwareVersionAtTheCapacity", kPart64, 64,
     [] { return WithHeaderWord(image::kHdrFwOffset, 0xFFF0); }},
    {"ImageLengthPastTheCapacity", kPart64, 64,
     [] {
         Bytes img = Image();
         image::WriteU32(img, image::kHdrImageLength, 0x10001);
         image::SealHeaderSum(img);
         return img;
     }},
    {"ImageLengthShorterThanTheHeader", kPart512, 512,
     [] {
         Bytes img = Image();
         image::WriteU32(img, image::kHdrImageLength, 0x100);
         image::SealHeaderSum(img);
         return img;
     }},
    {"HeaderSumWrong", kPart512, 512,
     [] {
         Bytes img = Image();
         img[image::kHdrSum] ^= 1;
         return img;
     }},
    {"HalfWritten", kPart512, 512,
     [] {
         Bytes img = Image();
         std::fill(img.begin() + 0x3000, img.end(), 0xFF);
         return img;
     }},
    {"PciDataPointerWrapsAt65536", kPart512, 512, [] { return WithPciDataPointer(0xFFEE); }},
    {"PciDataPointerWrapsOn64K", kPart64, 64, [] { return WithPciDataPointer(0xFFEE); }},
    {"PciDataPastTheEnd", kPart64, 64, [] { return WithPciDataPointer(0xFFD0); }},
    {"PciDataInsideALargerChip", kPart512, 512, [] { return WithPciDataPointer(0xFFD0); }},
};

class VersionReport : public test::SimControllersTest, public testing::WithParamInterface<Row> {
  protected:
    // The slot's report through the flash: device lines and the record's versions.
    struct Shown {
        Lines lines;
        std::string fw, oprom;
        bool operator==(const Shown&) const = default;
    };
    Shown Report(const std::string& part, const std::string& flash) {
        test::WriteFileBytes(machine_.file("flash0.bin"), flash);
        Load(test::SimControllers({test::SimFlash(part, 0)}));
        utility_.record(0).fw_version = "earlier";
        utility_.record(0).oprom_version = "earlier";
        test::RecordingDialog ui;
        NoSerialDialog serial;
        const ControllerAccess access{spi_,           flash_,     utility_,      spi_records_,
                                      flash_records_, DriverIo(), SystemClock(), nullptr};
        FlashOperations ops(FlashOperationsDeps{access, ui, ui, ui, ui, serial});
        accesses_before_ = Accesses();
        EXPECT_EQ(ops.ReportSpiRomVersion(0, {}), kStatusOk);
        accesses_ = Accesses() - accesses_before_;
        return {ui.device_lines, utility_.record(0).fw_version, utility_.record(0).oprom_version};
    }
    // The rule over the whole chip in memory, as the record stands after identification.
    static Shown WholeChip(const std::string& flash) {
        test::RecordingDialog ui;
        ui.records[0].fw_version = "NA";
        ui.records[0].oprom_version = "NA";
        ImageDialog dialog = ui.dialog();
        const Bytes bytes(flash.begin(), flash.end());
        ShowImageVersions(bytes, dialog, image::VersionSource::kFlash, 0);
        return {ui.device_lines, ui.records[0].fw_version, ui.records[0].oprom_version};
    }
    static uint64_t Accesses() {
        const auto c = zeqio::sim::inspect::ConfigAccesses(0);
        return c ? c->config_reads + c->config_writes : 0;
    }
    static std::string Flash(const Bytes& contents, size_t kb) {
        std::string bytes(contents.begin(), contents.end());
        bytes.resize(kb * 1024, '\xFF');
        return bytes;
    }
    uint64_t accesses_before_ = 0;
    uint64_t accesses_ = 0;
};

TEST_P(VersionReport, ShowsAndStoresWhatTheWholeChipGives) {
    const Row& row = GetParam();
    const std::string flash = Flash(row.contents(), row.kb);
    const Shown expected = WholeChip(flash);
    const Shown shown = Report(row.part, flash);
    EXPECT_EQ(shown.lines, expected.lines);
    EXPECT_EQ(shown.fw, expected.fw);
    EXPECT_EQ(shown.oprom, expected.oprom);
}

INSTANTIATE_TEST_SUITE_P(Flashes, VersionReport, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& param_info) {
                             return param_info.param.name;
                         });

// The table holds both kinds of answer, so the equality above is not a matter of NA.
TEST_F(VersionReport, TheTableCoversShownAndMissingVersions) {
    EXPECT_EQ(WholeChip(Flash(Image(), 512)).lines,
              (Lines{"OPROM Version: 1.07", "FW Version: 120921_00_00_01"}));
    EXPECT_EQ(WholeChip(Flash(WithPciDataPointer(0xFFEE), 512)).lines.front(),
              "OPROM Version: aa.42");
    EXPECT_EQ(WholeChip(Flash(WithPciDataPointer(0xFFD0), 64)).lines.front(), "OPROM Version: NA");
    EXPECT_EQ(WholeChip(Flash(Bytes{}, 512)).lines, (Lines{"OPROM Version: NA", "FW Version: NA"}));
}

TEST_F(VersionReport, CostsTheSameOnA512KAndA64KPart) {
    const Bytes img = Image(0x8000);
    Report(kPart512, Flash(img, 512));
    const uint64_t on_512k = accesses_;
    Report(kPart64, Flash(img, 64));
    EXPECT_EQ(on_512k, accesses_);
    // The header, the image's sections for their CRCs and the version bytes: about
    // 2.5 accesses a byte over the image, against a whole 512 KB chip's 1.3 million.
    EXPECT_LT(on_512k, 3 * img.size());
}

// The controller's start, the identification and the 16-byte signature (about 110).
TEST_F(VersionReport, ABlankChipCostsLittleMoreThanItsSignature) {
    Report(kPart512, Flash(Bytes{}, 512));
    EXPECT_LT(accesses_, 300u);
}

}  // namespace
