// "Set" and "READ SN" on simulated machines through the real libzeqio.so: the message
// area's text compared exactly, the link registers read back through physical memory.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/fake_clock.h"
#include "hw/physical_memory.h"
#include "image/serial_stamp.h"
#include "ops/link_mode_setting.h"
#include "ops/serial_number_report.h"
#include "spi/spi_registers.h"
#include "tests/ops/sim_controllers.h"

namespace zeq {
namespace {

// The message area as the dialog keeps it: one text.
class RecordingText final : public MessageArea, public MessageText {
  public:
    // Starts as "Message:", like the dialog's own text. AddMessage puts "\r\n" before each line,
    // SetMessageText replaces the whole text and AppendMessageText adds raw text.
    std::string text = "Message:";
    void AddMessage(std::string_view line) override { text.append("\r\n").append(line); }
    void ScrollMessagesToEnd() override {}
    void SetMessageText(std::string_view t) override { text = t; }
    void AppendMessageText(std::string_view t) override { text.append(t); }
};

// Each string describes one controller, in slot order; an empty list gives a machine with no
// controller.
std::string Machine(const std::vector<std::string>& members) {
    return test::SimControllers(members);
}

// Link registers in a known state: settled, both ports flagged, every bit set elsewhere.
const std::string kLinkRegisters =
    R"("mmio": { "0xD54": "0x03", "0x829": "0xFF", "0xD56": "0xF0", "0xEFE": "0x07", "0xF32": "0x00", "0xF45": "0xFF" })";

// Each test writes flash<index>.bin into machine_ before Load when that slot's contents matter.
std::string Flash(size_t index) {
    return test::SimFlash("MX25L4006E", index);
}

class DialogCommands : public test::SimControllersTest {
  protected:
    // The register byte at `offset` of controller `slot`'s register space.
    int Register(int slot, uint32_t offset) {
        // Finds the controller's memory base in PCI config space and masks off the flag bits. It
        // then reads a dword at base plus offset from physical memory and returns its first byte.
        // A failed read returns -1, which no byte value can equal.
        const ControllerRecord& r = utility_.record(slot);
        const uint32_t base =
            DriverIo().PCI_Read_DWORD(r.bus, r.device, r.function, spi_reg::kCfgMemoryBase) &
            ~spi_reg::kMemoryBaseFlags;
        uint8_t dword[4] = {};
        if (ReadPhysical(DriverIo(), dword, sizeof dword, base + offset) != 0) return -1;
        return dword[0];
    }
    // 0xD54 is set in kLinkRegisters but is not among the compared offsets.
    std::map<uint32_t, int> LinkRegisters(int slot) {
        std::map<uint32_t, int> bytes;
        for (uint32_t offset : {0x829u, 0xD56u, 0xEFEu, 0xF32u, 0xF45u})
            bytes[offset] = Register(slot, offset);
        return bytes;
    }
    // text_ serves as both the MessageArea and the MessageText that SetLinkMode writes to.
    void Set(int port, uint8_t generation, uint8_t mode) {
        SetLinkMode(Access(), LinkModeChoice{port, generation, mode}, text_, text_, {});
    }
    ControllerAccess Access() {
        return ControllerAccess{spi_,           flash_,     utility_, spi_records_,
                                flash_records_, DriverIo(), clock_,   nullptr};
    }

    FakeClock clock_{5};
    RecordingText text_;
};

// The five compared offsets exactly as kLinkRegisters sets them.
const std::map<uint32_t, int> kUntouched = {
    {0x829, 0xFF}, {0xD56, 0xF0}, {0xEFE, 0x07}, {0xF32, 0x00}, {0xF45, 0xFF}};

TEST_F(DialogCommands, SetAppliesTheChosenPairToEveryControllerInTurn) {
    Load(Machine({kLinkRegisters, kLinkRegisters}));
    Set(0, 2, 4);  // GEN3, SSOP
    // The text is rebuilt from "Message:", with an empty line before the begin line and one
    // Success line per controller, in slot order.
    EXPECT_EQ(text_.text,
              "Message:\r\n\r\nBegin to SetMode Port[0]SATA Gen[3] Mode : SSOP"
              "\r\nSetModeTest Port 0 [0] Success!!\r\nSetModeTest Port 0 [1] Success!!");
    // Test settings off (0x829 bit 2), both flagged ports re-enabled, port 0 selected,
    // generation 3 in the high nibble and mode 5's bits.
    const std::map<uint32_t, int> expected = {
        {0x829, 0xFB}, {0xD56, 0xF3}, {0xEFE, 0x00}, {0xF32, 0xCC}, {0xF45, 0xFF}};
    // Both controllers end with the same bytes, so the same pair is applied to each.
    EXPECT_EQ(LinkRegisters(0), expected);
    EXPECT_EQ(LinkRegisters(1), expected);

    // The text is set to "old", yet the result starts with "Message:", so Set replaces the whole
    // text before writing.
    text_.text = "old";
    Set(1, 0, 1);  // GEN1, MFTP
    EXPECT_EQ(text_.text,
              "Message:\r\n\r\nBegin to SetMode Port[1]SATA Gen[1] Mode : MFTP"
              "\r\nSetModeTest Port 1 [0] Success!!\r\nSetModeTest Port 1 [1] Success!!");
    // With port 1 chosen, 0xEFE reads 1 where port 0 gave 0, and 0xF45 no longer keeps its 0xFF.
    EXPECT_EQ(Register(0, 0xEFE), 0x01);
    EXPECT_EQ(Register(0, 0xF32), 0x96);
    EXPECT_EQ(Register(0, 0xF45), 0xFD);
}

TEST_F(DialogCommands, SetWithoutAControllerSaysSoOnTheFirstLine) {
    Load(Machine({}));
    Set(0, 0, 0);
    // With no controller there is no empty line or begin line, only the one line and a trailing
    // line break.
    EXPECT_EQ(text_.text, "Message:\r\nThere is not any 742x controller be found!!\r\n");
}

TEST_F(DialogCommands, SetRefusesAnIndexOutsideItsListBeforeTouchingAnyController) {
    struct Case {
        uint8_t generation, mode;
        std::string begin;
    };
    // The begin line prints the generation index plus one, so 255 shows as Gen[256] and 3 as
    // Gen[4]. Modes 5 and 255 both print " Unknowned". Each case fails with -10 at controller 0,
    // and neither controller's registers change.
    const Case cases[] = {
        {255, 0, "Begin to SetMode Port[0]SATA Gen[256] Mode : HFTP"},  // no selection
        {3, 0, "Begin to SetMode Port[0]SATA Gen[4] Mode : HFTP"},
        {0, 5, "Begin to SetMode Port[0]SATA Gen[1] Mode :  Unknowned"},
        {0, 255, "Begin to SetMode Port[0]SATA Gen[1] Mode :  Unknowned"},
    };
    Load(Machine({kLinkRegisters, kLinkRegisters}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.begin);
        Set(0, c.generation, c.mode);
        EXPECT_EQ(text_.text, "Message:\r\n\r\n" + c.begin + "\r\nSetModeTest [0] Failed [-10]");
        EXPECT_EQ(LinkRegisters(0), kUntouched);
        EXPECT_EQ(LinkRegisters(1), kUntouched);
    }
}

TEST_F(DialogCommands, AFailingControllerEndsTheSetAndLeavesTheLaterOnesAlone) {
    // The middle controller's register access fails; the controllers on either side are normal.
    Load(Machine({kLinkRegisters, kLinkRegisters + R"(, "mmio_fail": true)", kLinkRegisters}));
    Set(1, 1, 3);
    // Controller 0 succeeds, controller 1 fails at its disable step with code 2, and the run stops
    // there.
    EXPECT_EQ(text_.text,
              "Message:\r\n\r\nBegin to SetMode Port[1]SATA Gen[2] Mode : LBP"
              "\r\nSetModeTest Port 1 [0] Success!!\r\nSetModeTest Disable [1] Failed [2]");
    EXPECT_EQ(Register(0, 0xEFE), 0x01);
    EXPECT_EQ(LinkRegisters(2), kUntouched);
}

// A flash holding `serial` stamped into an otherwise erased chip.
std::string StampedFlash(const std::string& serial) {
    // A 512 KB chip with every byte 0xFF, the erased state, before the stamp is applied.
    std::vector<uint8_t> bytes(512 * 1024, 0xFF);
    EXPECT_EQ(image::StampSerialNumber(bytes, serial), kStatusOk);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(DialogCommands, ReadSnReportsEachControllersStampBelowTheMessagesShown) {
    std::string bad_sum = StampedFlash("ABC123");
    // Changing byte 0x3FF of a stamped chip makes Dev[3] report no serial number.
    bad_sum[0x3FF] = static_cast<char>(bad_sum[0x3FF] + 1);
    test::WriteFileBytes(machine_.file("flash0.bin"), StampedFlash("ABC123"));
    test::WriteFileBytes(machine_.file("flash1.bin"), std::string(512 * 1024, '\xFF'));
    test::WriteFileBytes(machine_.file("flash2.bin"),
                         StampedFlash("0123456789ABCDEFGHIJ"));  // no zero byte
    test::WriteFileBytes(machine_.file("flash3.bin"), bad_sum);
    Load(Machine({Flash(0), Flash(1), Flash(2), Flash(3)}));
    // Earlier text is kept: ReadSerialNumbers appends to the text rather than replacing it.
    text_.text = "Message:\r\nearlier";
    ReadSerialNumbers(Access(), text_, {});

    const std::string preamble =
        "\r\nBegin to read SPI rom....\r\nInitialize SPI controller pass!!!\r\nGet SPI control "
        "Grant pass!!!"
        "\r\nDetect SPI flash ROM normally!!!\r\nFind a SPI flash ROM: MX25L4006E, Capacity = 512 "
        "Kbytes";
    // Each controller's block repeats the full preamble before its Dev line, and each Dev line
    // ends with a line break.
    EXPECT_EQ(text_.text, "Message:\r\nearlier" + preamble +
                              "\r\nDev[0] Serial Number: ABC123\r\n" + preamble +
                              "\r\nDev[1] No Serial Number!!\r\n" + preamble +
                              "\r\nDev[2] Serial Number: 0123456789ABCDEFGHIJ\r\n" + preamble +
                              "\r\nDev[3] No Serial Number!!\r\n");
}

TEST_F(DialogCommands, ReadSnWithoutTheGrantReportsTheReadFailureAndGoesOn) {
    test::WriteFileBytes(machine_.file("flash1.bin"), StampedFlash("XYZ"));
    Load(Machine({R"("grant": "never", )" + Flash(0), Flash(1)}));
    // The slot still describes a flash identified earlier: it must not be read anyway.
    flash_records_[0].part.capacity_kb = 512;
    text_.text = "Message:";
    ReadSerialNumbers(Access(), text_, {});
    // "Message:" is 8 characters, so the first "\r\nBegin" is at 8. Searching from 9 finds the
    // start of controller 1's block, so only controller 0's part is compared.
    EXPECT_EQ(text_.text.substr(0, text_.text.find("\r\nBegin", 9)),
              "Message:\r\nBegin to read SPI rom....\r\nInitialize SPI controller pass!!!"
              "\r\nGet SPI control Grant fail!!!\r\nCan't detect SPI flash ROM!!!\r\nRead SPI "
              "flash ROM FAIL!!!");
    // The refused grant on controller 0 does not stop controller 1 from being read.
    EXPECT_NE(text_.text.find("\r\nDev[1] Serial Number: XYZ\r\n"), std::string::npos);
}

TEST_F(DialogCommands, ReadSnWithoutAControllerAddsNothing) {
    Load(Machine({}));
    ReadSerialNumbers(Access(), text_, {});
    // With no controller the text gets nothing, not even a line break.
    EXPECT_EQ(text_.text, "Message:");
}

}  // namespace
}  // namespace zeq
