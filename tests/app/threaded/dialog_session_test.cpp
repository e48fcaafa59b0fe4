// The production dialog on a simulated machine while the start-up scan and a run go
// on in the background and the operator keeps clicking: the settings record has one
// writer at a time, the run works on what was chosen when it started, and nothing the
// run or the operator did is lost.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/main_dialog.h"
#include "image/image_builder.h"
#include "image/serial_stamp.h"
#include "tests/app/threaded/dialog_wait.h"
#include "tests/support/sim_machine_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/control_reading.h"

namespace zeq {
namespace {

using test::WaitUntilIdle;

class ScriptedFrontEnd final : public ui::FrontEnd {
  public:
    void ShowMessage(std::string_view text, std::stop_token) override {
        std::lock_guard lock(mutex_);
        boxes.emplace_back(text);
    }
    bool AskQuestion(std::string_view text, std::stop_token) override {
        ShowMessage(text, {});
        return false;
    }
    bool EnterSerialNumber(const ui::SerialEntryRequest&, std::string& serial) override {
        std::lock_guard lock(mutex_);
        if (scanned.empty()) return false;
        serial = scanned.front();
        scanned.pop_front();
        return true;
    }
    ui::UnlockLevels RunLogin() override { return {true, false}; }
    std::optional<std::string> ChooseFile(const ui::FileRequest&) override { return std::nullopt; }
    void Attach(ui::DialogModel&, bool) override {}
    void RunEventLoop(bool, std::function<void()>) override {}

    std::vector<std::string> Boxes() {
        std::lock_guard lock(mutex_);
        return boxes;
    }

    std::deque<std::string> scanned;

  private:
    std::mutex mutex_;
    std::vector<std::string> boxes;
};

std::string Machine() {
    std::string json = R"({ "controllers": [)";
    for (int i = 0; i < 2; ++i) {
        json +=
            std::string(i ? "," : "") + R"({ "bus": )" + std::to_string(i + 1) +
            R"(, "device": 0, "function": 0, "device_id": "0x0742", "flash": { "part": "MX25L512E", "contents": "flash)" +
            std::to_string(i) + R"(.bin", "timing": "instant" } })";
    }
    return json + "] }";
}

std::optional<std::string> StampIn(const std::string& flash) {
    return image::ReadSerialStamp(
        std::span(reinterpret_cast<const uint8_t*>(flash.data()), flash.size()));
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(DialogSession, ClicksDuringTheStartupScanAndARunLoseNothing) {
    test::SimMachineDir machine(Machine());
    test::TempDir program_dir;
    image::ImageParts parts;
    parts.option_rom = image::MakeOptionRom(1, 0x07);
    parts.firmware = image::Bytes(0x3000, 0x3C);
    const image::Bytes image = image::BuildImage(parts);
    test::WriteFileBytes(program_dir.file("fw.rom"), std::string(image.begin(), image.end()));
    {
        CIni ini;
        ini.ver = 24;
        ini.fw_update_enable = 1;
        ini.update_rom = 1;
        ini.load_fw = program_dir.file("fw.rom");
        ini.serialnumber_enable = 1;
        ini.BarCode_enable = 1;
        ini.SN_Numbers = 12;
        test::WriteFileBytes(program_dir.file("742XRTORVELIN.ini"), "");
        ASSERT_TRUE(ini.SaveIni(program_dir.file("742XRTORVELIN.ini")));
    }

    ProgramObjects program(program_dir.path());
    ScriptedFrontEnd front_end;
    front_end.scanned = {"0123456789AB", "BA9876543210"};
    CMy742BTORVELINDlg dialog(program, front_end);
    ui::DialogModel& model = dialog.model();
    model.InitialiseControls();
    dialog.StartSession(CommandOptions{});

    // The operator logs in and works the settings while the scan lists the controllers.
    model.Click(ui::id::kLockButton);
    for (int i = 0; i < 40; ++i) {
        model.Click(ui::id::kSaveLog);
        model.Click(ui::id::kDevice2);
        model.Click(ui::id::kDevice2);
        model.Click(ui::id::kSubSys);
        model.EditText(ui::id::kSsidBox, i % 2 ? "2A05" : "2A0");
        model.Click(ui::id::kSubSys);
        (void)model.Settings();
    }
    ASSERT_TRUE(WaitUntilIdle(model));
    EXPECT_NE(model.Text(ui::id::kDeviceBox).find("2nd - Bus[02]"), std::string::npos);
    ASSERT_TRUE(IsEnabled(model, ui::id::kStart));
    model.Click(ui::id::kSubSys);
    model.EditText(ui::id::kSvidBox, "1D42");
    model.Click(ui::id::kSubSys);

    model.Click(ui::id::kStart);
    // While the run goes on: the choice changes back and forth and the selection and
    // the link mode settings are worked; the work buttons never come back before the
    // run has ended.
    for (int i = 0; i < 40 && model.Busy(); ++i) {
        model.Click(ui::id::kFwUpdateEnable);
        model.Click(ui::id::kFwUpdateEnable);
        model.Click(ui::id::kSaveLog);
        model.Click(ui::id::kDevice1);
        model.Click(ui::id::kDevice1);
        model.Click(ui::id::kPort0);
        if (model.Busy()) {
            EXPECT_FALSE(IsEnabled(model, ui::id::kReScan));
        }
        model.Click(ui::id::kReadSn);  // ignored while busy
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(WaitUntilIdle(model));
    dialog.JoinWork();

    const std::string messages = model.Text(ui::id::kMessageArea);
    EXPECT_EQ(Count(messages, "\r\nUpdate SPI flash ROM......PASS!!!"), 2u) << messages;
    EXPECT_EQ(Count(messages, "\r\nAdd ATA Serial Number[0123456789AB]"), 1u);
    EXPECT_EQ(Count(messages, "\r\nAdd ATA Serial Number[BA9876543210]"), 1u);
    EXPECT_EQ(StampIn(test::ReadFileBytes(machine.file("flash0.bin"))), "0123456789AB");
    EXPECT_EQ(StampIn(test::ReadFileBytes(machine.file("flash1.bin"))), "BA9876543210");
    // The last scanned serial number came back to the dialog.
    const CIni settings = model.Settings();
    EXPECT_EQ(settings.ATA_Serial.str(), "BA9876543210");
    EXPECT_EQ(model.Text(ui::id::kSerialBox), "BA9876543210");
    EXPECT_EQ(settings.svid.str(), "1D42");
    EXPECT_EQ(settings.fw_update_enable, 1);
    EXPECT_EQ(settings.device_select[0], 1);
    EXPECT_TRUE(IsEnabled(model, ui::id::kStart));
    EXPECT_TRUE(IsEnabled(model, ui::id::kReadSn));
    EXPECT_TRUE(front_end.Boxes().empty());
    // The run counts as ended: with bar-code entry on, the Space key is taken (its
    // action replaced here, so that no second run starts).
    int space_runs = 0;
    model.SetSpaceAction([&] { ++space_runs; });
    EXPECT_TRUE(model.PressSpace());
    EXPECT_EQ(space_runs, 1);
    model.EndWork();
    DriverIo().UnloadZeqIODriver();
}

}  // namespace
}  // namespace zeq
