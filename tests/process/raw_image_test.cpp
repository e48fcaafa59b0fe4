// Only real images are written. A file without the image header (empty, a byte, random
// bytes, a good image whose header signature was overwritten) is refused by an automatic
// run, named with the reason, and no flash is touched; a whole chip's contents without a
// header (a saved flash) is written only when --raw-image asks for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/process/tool_fixtures.h"
#include "tests/process/tool_run.h"

namespace {

using zeq::test::ToolFolder;
using zeq::test::ToolResult;

// Four controllers, each with a flash file, so every case can check that no flash of any
// controller was changed.
constexpr int kControllers = 4;
constexpr size_t kChipBytes = 64 * 1024;  // MX25L512E

// Makes `size` bytes that are the same for the same seed: each step advances `seed` by a linear
// congruential update and keeps bits 16 to 23 of the new state as the next byte.
std::string Bytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

struct ImageCase {
    const char* name;
    std::string bytes;
    // The expected error text is `path + " is not a valid ZEQ742X/R SPI ROM file!!!\n" + reason +
    // "\n"`.
    std::string reason;  // the line after "is not a valid"
    // Only a case whose length is a flash part's size can be written, and then only with
    // --raw-image.
    bool whole_chip;
};

std::vector<ImageCase> Cases() {
    // A real image whose byte at 0x200 is zeroed, so the signature check fails there; its length
    // is that of an image, not of a chip, so the reason names that length.
    std::string broken = zeq::test::ImageBytes(0x08);
    broken[0x200] = '\0';
    const std::string broken_reason = "No image header signature at 0x200, and " +
                                      std::to_string(broken.size()) +
                                      " bytes is no flash part's size";
    // Sizes 0, 1, 1000, an image's length and kChipBytes. Only the last matches the part and is
    // marked `whole_chip`.
    return {
        {"empty", "", "No image header signature at 0x200: the file is empty", false},
        {"one byte", "\x5A",
         "No image header signature at 0x200, and 1 byte is no flash part's size", false},
        {"random 1000 bytes", Bytes(1000, 7),
         "No image header signature at 0x200, and 1000 bytes is no flash part's size", false},
        {"signature broken", broken, broken_reason, false},
        {"whole chip", Bytes(kChipBytes, 11),
         "No image header signature at 0x200: a whole chip's contents (64 KB) is used only when "
         "asked for "
         "(--raw-image, or Yes to the question at Start)",
         true},
    };
}

class RawImageRun : public testing::Test {
  protected:
    RawImageRun()
        : folder_(zeq::test::MachineJson({.controllers = kControllers, .part = "MX25L512E"})) {
        for (int i = 0; i < kControllers; ++i) zeq::test::WriteFileBytes(Flash(i), old_);
        saved_ = zeq::test::SaveUpdateSettings(folder_.file("742XRTORVELIN.ini"));
    }
    std::string Flash(int i) const {
        return folder_.machine_file("flash" + std::to_string(i) + ".bin");
    }
    // How many flashes hold `bytes`; -1 when any holds something else than it or the old image.
    int FlashesHolding(const std::string& bytes) const {
        int holding = 0;
        for (int i = 0; i < kControllers; ++i) {
            const std::string flash = zeq::test::ReadFileBytes(Flash(i));
            // Compared with `bytes` before `old_`, so a case equal to the old contents would count
            // as holding. With `bytes` empty, the result is 0 when every flash is unchanged and -1
            // otherwise.
            if (flash == bytes) {
                ++holding;
            } else if (flash != old_) {
                return -1;
            }
        }
        return holding;
    }

    ToolFolder folder_;
    // The old image (version byte 0x07) padded with 0xFF to the full 64 KB, so each flash file is
    // a whole chip from the start.
    const std::string old_ = zeq::test::ImageBytes(0x07) +
                             std::string(kChipBytes - zeq::test::ImageBytes().size(), '\xFF');
    bool saved_ = false;
};

TEST_F(RawImageRun, AutomaticUpdateRefusesEveryFileWithoutHeaderAndRawImageTakesOnlyAWholeChip) {
    ASSERT_TRUE(saved_);
    for (const ImageCase& c : Cases()) {
        // Every case runs twice, without and with --raw-image: 5 cases give 10 runs.
        for (const bool raw : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (raw ? " with --raw-image" : ""));
            // Flashes are reset before each run so that a write from the whole-chip run cannot
            // carry into later checks.
            for (int i = 0; i < kControllers; ++i) zeq::test::WriteFileBytes(Flash(i), old_);
            folder_.Write("firmware.rom", c.bytes);
            std::vector<std::string> args{"/A"};
            if (raw) args.push_back("--raw-image");
            const ToolResult r = folder_.Run(args);
            if (raw && c.whole_chip) {
                EXPECT_EQ(r.exit_status, 0) << r.err;
                EXPECT_EQ(FlashesHolding(c.bytes), kControllers);
                EXPECT_EQ(r.err.find("is not a valid"), std::string::npos) << r.err;
                continue;
            }
            // Every refusal ends 246, and no flash may hold the refused bytes.
            EXPECT_EQ(r.exit_status, 246) << r.err;
            EXPECT_EQ(FlashesHolding(c.bytes), 0) << "a flash was touched";
            const std::string path = folder_.file("firmware.rom");
            EXPECT_NE(
                r.err.find(path + " is not a valid ZEQ742X/R SPI ROM file!!!\n" + c.reason + "\n"),
                std::string::npos)
                << r.err;
            EXPECT_EQ(r.err.find("Begin to update"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("ignored"), std::string::npos) << r.err;
        }
    }
}

// Asking for help never runs anything, wherever it stands.
TEST_F(RawImageRun, HelpAfterTheAutomaticUpdateOnlyPrintsTheHelp) {
    ASSERT_TRUE(saved_);
    folder_.Write("firmware.rom", zeq::test::ImageBytes(0x08));
    // The help option is placed last, after /A, /S or --raw-image, to check it still wins over
    // them.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/A", "--help"},
                                                 {"/A", "/S", "-h"},
                                                 {"/A", "--raw-image", "--help"}}) {
        SCOPED_TRACE(args.back());
        const ToolResult r = folder_.Run(args);
        EXPECT_EQ(r.exit_status, 0);
        // `rfind(..., 0) == 0` is a prefix test: the output must begin with the banner and usage.
        EXPECT_EQ(r.out.rfind("742xRTORVELIN.exe Ver 2.5.3.2\nUsage: ", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
        // Passing "" makes FlashesHolding return 0 only when every flash still holds `old_`.
        EXPECT_EQ(FlashesHolding(""), 0) << "a flash was touched";
        // A help run must not create a result log.
        EXPECT_EQ(folder_.LogFiles(), 0);
    }
}

}  // namespace
