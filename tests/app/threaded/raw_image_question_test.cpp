// A run in the window with an image file that has no image header but is a whole
// chip's contents: Start asks (No by default) before anything is written. No leaves
// every flash as it was; Yes writes the file to each selected controller.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/main_dialog.h"
#include "image/image_builder.h"
#include "tests/app/threaded/dialog_wait.h"
#include "tests/support/sim_machine_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/control_reading.h"

namespace zeq {
namespace {

using test::WaitUntilIdle;

// Bytes in each simulated flash part (64 × 1024 = 65536); the raw file and the old flash contents
// are both made this long, so the raw file fills a whole chip exactly.
constexpr size_t kChipBytes = 64 * 1024;  // MX25L512E

// Answers the questions asked with No as their default with `answer`; any other
// question or box is only recorded.
class AnsweringFrontEnd final : public ui::FrontEnd {
  public:
    // Only AskQuestionDefaultNo returns `answer`; every other question the dialog asks is
    // declined.
    explicit AnsweringFrontEnd(bool answer) : answer_(answer) {}
    void ShowMessage(std::string_view text, std::stop_token) override { Record(boxes_, text); }
    // Ordinary questions go into boxes_ and are declined, so they never appear in Questions(); the
    // test expects Questions() to hold exactly one entry after Start.
    bool AskQuestion(std::string_view text, std::stop_token) override {
        Record(boxes_, text);
        return false;
    }
    // Each default-No question is recorded before it is answered, so the test can check both the
    // exact wording and that the question was asked only once.
    bool AskQuestionDefaultNo(std::string_view text, std::stop_token) override {
        Record(questions_, text);
        return answer_;
    }
    // The remaining overrides decline, return nothing or do nothing, so no step of the dialog
    // waits on a person; in particular no file is ever chosen here, and the raw file comes only
    // from the settings.
    bool EnterSerialNumber(const ui::SerialEntryRequest&, std::string&) override { return false; }
    ui::UnlockLevels RunLogin() override { return {true, false}; }
    std::optional<std::string> ChooseFile(const ui::FileRequest&) override { return std::nullopt; }
    void Attach(ui::DialogModel&, bool) override {}
    void RunEventLoop(bool, std::function<void()>) override {}

    // Returns a copy taken under the lock, because the dialog's work thread may still be recording
    // while the test thread reads.
    std::vector<std::string> Questions() {
        std::lock_guard lock(mutex_);
        return questions_;
    }
    std::vector<std::string> Boxes() {
        std::lock_guard lock(mutex_);
        return boxes_;
    }

  private:
    // Both lists share one mutex, so a reader never sees a vector while it is being grown.
    void Record(std::vector<std::string>& to, std::string_view text) {
        std::lock_guard lock(mutex_);
        to.emplace_back(text);
    }
    const bool answer_;
    std::mutex mutex_;
    std::vector<std::string> questions_;
    std::vector<std::string> boxes_;
};

// Fills `size` bytes by advancing `seed` with a linear congruential step (wrapping as uint32_t)
// and keeping bits 16 to 23 of each new value. The same seed always gives the same bytes, so the
// flash can be compared byte for byte with the file.
std::string Pattern(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

TEST(RawImageQuestion, StartAsksAndOnlyYesWritesAWholeChipWithoutHeader) {
    const std::string raw = Pattern(kChipBytes, 3);
    // The old flash holds a built image padded with 0xFF to the chip size, so it differs from the
    // raw pattern and a No run can show that nothing was written.
    const image::Bytes built = image::BuildImage({});
    std::string old(built.begin(), built.end());
    old.resize(kChipBytes, '\xFF');
    // Each answer gets its own simulated machine and program folder, so the No pass leaves nothing
    // behind that the Yes pass could see.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // Two controllers on different buses, each with its own flash file; "instant" timing lets
        // the write finish without waiting on simulated flash time.
        test::SimMachineDir machine(R"({ "controllers": [
            { "bus": 1, "device": 0, "function": 0, "device_id": "0x0742",
              "flash": { "part": "MX25L512E", "contents": "flash0.bin", "timing": "instant" } },
            { "bus": 2, "device": 0, "function": 0, "device_id": "0x0742",
              "flash": { "part": "MX25L512E", "contents": "flash1.bin", "timing": "instant" } }] })");
        // Both flashes are given the old contents before the dialog starts, so the final
        // comparison shows exactly what the run changed.
        for (const char* flash : {"flash0.bin", "flash1.bin"})
            test::WriteFileBytes(machine.file(flash), old);
        test::TempDir program_dir;
        const std::string path = program_dir.file("saved.rom");
        test::WriteFileBytes(path, raw);
        // The settings enable the update and name the raw file as the one to load, so the dialog
        // picks the file up when it starts.
        CIni ini;
        ini.ver = 24;
        ini.fw_update_enable = 1;
        ini.update_rom = 1;
        ini.load_fw = path;
        ASSERT_TRUE(ini.SaveIni(program_dir.file("742XRTORVELIN.ini")));

        ProgramObjects program(program_dir.path());
        AnsweringFrontEnd front_end(yes);
        CMy742BTORVELINDlg dialog(program, front_end);
        ui::DialogModel& model = dialog.model();
        model.InitialiseControls();
        dialog.StartSession(CommandOptions{});
        // Waiting until idle lets the start-up work finish before the message area is read.
        ASSERT_TRUE(WaitUntilIdle(model));
        // Chosen with the settings, the file is named as one that Start asks about.
        EXPECT_NE(model.Text(ui::id::kMessageArea)
                      .find(path + " has no image header: Start asks before it is used as a whole "
                                   "chip's contents"),
                  std::string::npos)
            << model.Text(ui::id::kMessageArea);
        // Loading the file only reports it; the question is held back until Start.
        EXPECT_TRUE(front_end.Questions().empty());

        model.Click(ui::id::kLockButton);  // level 1: the update may be started
        ASSERT_TRUE(IsEnabled(model, ui::id::kStart));
        model.Click(ui::id::kStart);
        ASSERT_TRUE(WaitUntilIdle(model));
        // JoinWork follows the idle wait so the work thread has finished every flash write before
        // the files are read.
        dialog.JoinWork();

        EXPECT_EQ(front_end.Questions(),
                  std::vector<std::string>{
                      path + " has no image header.\r\nUse it in this run as a whole chip's "
                             "contents (a raw image)?"});
        const std::string messages = model.Text(ui::id::kMessageArea);
        for (const char* flash : {"flash0.bin", "flash1.bin"}) {
            // Comparing to a bool keeps a failure message down to the flash name instead of two 64
            // KB strings.
            EXPECT_EQ(test::ReadFileBytes(machine.file(flash)) == (yes ? raw : old), true) << flash;
        }
        if (yes) {
            EXPECT_NE(messages.find("Update SPI flash ROM......PASS!!!"), std::string::npos)
                << messages;
        } else {
            EXPECT_NE(
                messages.find(
                    path + " is not a valid ZEQ742X/R SPI ROM file!!!\r\nNo image header signature "
                           "at 0x200: a whole chip's contents (64 KB) is used only when asked for"),
                std::string::npos)
                << messages;
            // After No, no update line of any kind appears, not even a failing one.
            EXPECT_EQ(messages.find("Update SPI flash ROM"), std::string::npos) << messages;
        }
        // Each pass ends by unloading through DriverIo before the next pass builds a new machine.
        DriverIo().UnloadZeqIODriver();
    }
}

}  // namespace
}  // namespace zeq
