// A run that ends with a failed controller, as the window shows it: the message area's
// last line, in view, names the failed board (slot, PCI place, what failed, its serial
// quoted), and that board's device box says FAIL ("1st FAIL") until the next run. The real job
// threads over four scanned controllers, with scripted operations that narrate as the
// real ones do; and the error box keeps its caption and icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>

#include "common/fake_clock.h"
#include "hw/io_library.h"
#include "hw/utility.h"
#include "ops/job_control.h"
#include "ops/job_messages.h"
#include "tests/ops/job_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/ui_qt/window_fixture.h"
#include "ui/qt/qt_front_end.h"

namespace zeq::ui::qt::test {
namespace {

// Configuration space with four supported controllers, on buses 1 to 4.
class FourControllers final : public IoLibrary {
  public:
    uint32_t LoadZeqIODriver() override { return 1; }
    uint32_t UnloadZeqIODriver() override { return 1; }
    uint32_t PCI_Read_DWORD(uint32_t bus, uint32_t device, uint32_t function,
                            uint32_t offset) override {
        if (bus < 1 || bus > 4 || device != 0 || function != 0) return 0xFFFFFFFF;
        return offset == 0 ? 0x07421D42 : 0x2A051D42;
    }
    uint32_t PCI_Write_DWORD(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {
        return 1;
    }
    uint32_t PCI_Read_BYTE(uint32_t, uint32_t, uint32_t, uint32_t) override { return 0; }
    uint32_t MapZeqIO(uint32_t, uint32_t) override { return 0; }
    uint32_t UnmapZeqIO(uint32_t, uint32_t) override { return 1; }
    uint32_t ReadMEM(uint32_t, uint32_t, void*) override { return 1; }
    uint32_t WriteMEM(uint32_t, uint32_t, const void*) override { return 1; }
};

// The job's view of the dialog, as the program's dialog gives it: the model's message
// area and device boxes.
class ModelHost final : public JobHost, public RunView, public MessageBoxes {
  public:
    explicit ModelHost(DialogModel& model) : model_(model) {}
    RunView& view() override { return *this; }
    void ListControllers() override {}
    CIni RunSettings() override { return {}; }
    Status CheckImageFile(const CIni&) override { return kStatusOk; }
    void WriteResultLog(const CIni&) override {}
    void FinishJob(Status) override {}
    bool AskToRestart() override { return false; }
    void SetStartupControlsEnabled(bool) override {}
    void UnlockRunControls() override { model_.UnlockRunControls(); }
    void StartProgressTimer() override {}
    void KillProgressTimer() override {}
    void SetProgressFailed() override {}
    void SetProgressFull() override {}
    void ShowResultPicture(bool pass) override { model_.ShowResultPicture(pass); }
    void ResetMessages() override { model_.ResetMessages(); }
    void AddMessageAndConsoleLine(std::string_view text) override { model_.AddMessage(text); }
    void MarkDeviceBox(int slot, std::string_view mark) override {
        model_.MarkDeviceBox(slot, mark);
    }
    MessageArea& messages() override { return model_; }
    MessageBoxes& boxes() override { return *this; }
    void ShowError(std::string_view, std::string_view) override {}
    void RestartMachine(bool) override {}
    void ShowOk(std::string_view) override {}
    bool AskYesNo(std::string_view) override { return false; }

  private:
    DialogModel& model_;
};

struct FailedRunCase {
    const char* name;
    int failing_slot;
    const char* serial;  // stamped into the failing board before its write failed ("": none)
    const char* last_line;
};

class FailedRun : public WindowTest, public ::testing::WithParamInterface<FailedRunCase> {
  protected:
    void SetUp() override {
        controllers = 4;
        StartUp();
        Show();
        ASSERT_EQ(utility_.ScanPciBus(), kStatusOk);
        ASSERT_EQ(utility_.controller_count(), 4);
        settings_.fw_update_enable = 1;
        settings_.update_rom = 1;
        settings_.Show_result_PIC = 1;
        settings_.device_select = {1, 1, 1, 1};
        clock_.set_real_sleep_us(200);
    }
    // One run; each update narrates a screenful, as a real one does.
    void Run(int failing_slot, const std::string& serial) {
        ops_.update = {};
        if (failing_slot >= 0) ops_.update[static_cast<size_t>(failing_slot)] = kStatusFail;
        ops_.on_run = [&, failing_slot](const std::string&, int slot) {
            for (int i = 0; i < 12; ++i) model.AddMessage("Update SPI flash ROM......PASS!!!");
            if (slot == failing_slot) utility_.record(slot).stamped_serial = serial;
        };
        JobControl jobs(host_, ops_, utility_, clock_, JobMode{});
        jobs.JobThread(settings_);
        window.ApplyPendingNotices();
        QApplication::processEvents();
    }
    QString LastLine() {
        const QString text = W<LogView>(id::kMessageArea)->toPlainText();
        return text.mid(text.lastIndexOf(QLatin1Char('\n')) + 1);
    }

    FourControllers io_;
    zeq::test::TempDir dir_;
    CUtility utility_{io_, dir_.path()};
    CIni settings_;
    FakeClock clock_{0};
    ModelHost host_{model};
    zeq::test::ScriptedOperations ops_;
};

TEST_P(FailedRun, EndsWithTheFailedBoardInViewAndItsBoxMarked) {
    const FailedRunCase& c = GetParam();
    Run(c.failing_slot, c.serial);
    EXPECT_EQ(LastLine().toStdString(), c.last_line);
    // The last line is in view: the area is scrolled to its end.
    auto* area = W<LogView>(id::kMessageArea);
    EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);  // the narration is longer than the area

    for (int slot = 0; slot < 4; ++slot) {
        auto* box = W<QCheckBox>(id::kDevice1 + slot);
        const std::string name(TemplateText(id::kDevice1 + slot));
        EXPECT_EQ(box->text().toStdString(),
                  slot == c.failing_slot ? name.substr(0, 3) + " FAIL" : name)
            << slot;
        EXPECT_LE(box->sizeHint().width(), box->width())
            << box->text().toStdString();  // all of it shows
    }
    EXPECT_TRUE(ShowsModel(window, model));

    // The next run clears the marks; one that passes ends without a FAIL line.
    Run(-1, "");
    EXPECT_FALSE(LastLine().startsWith("FAIL:")) << LastLine().toStdString();
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(W<QCheckBox>(id::kDevice1 + slot)->text().toStdString(),
                  TemplateText(id::kDevice1 + slot));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedRun,
    ::testing::Values(
        FailedRunCase{"FirstOfFour", 0, "",
                      "FAIL: Controller 0 (PCI bus 01, device 00, function 00): update failed"},
        FailedRunCase{"LastOfFour", 3, "",
                      "FAIL: Controller 3 (PCI bus 04, device 00, function 00): update failed"},
        // A serial typed into the box may hold anything: it stays inside the one line.
        FailedRunCase{"WithASerialThatNeedsEscaping", 1, "AB\"\r\nC\t<b>\\",
                      "FAIL: Controller 1 (PCI bus 02, device 00, function 00, serial "
                      "\"AB\\\"\\r\\nC\\t<b>\\\\\"): "
                      "update failed"}),
    [](const ::testing::TestParamInfo<FailedRunCase>& p) { return std::string(p.param.name); });

// Every mark a run leaves on a device box shows whole, on each of the four boxes.
class DeviceBoxMarks : public WindowTest {};

TEST_F(DeviceBoxMarks, ShowWholeOnEveryBox) {
    controllers = 4;
    StartUp();
    Show();
    for (const char* mark : {kDeviceBoxFailed, kDeviceBoxNotStarted}) {
        for (int slot = 0; slot < 4; ++slot) {
            model.MarkDeviceBox(slot, mark);
            window.ApplyPendingNotices();
            auto* box = W<QCheckBox>(id::kDevice1 + slot);
            EXPECT_EQ(box->text().toStdString(),
                      std::string(TemplateText(id::kDevice1 + slot)).substr(0, 3) + " " + mark);
            EXPECT_LE(box->sizeHint().width(), box->width()) << box->text().toStdString();
        }
    }
}

// The automatic run's "Can't Find Firmware file !" keeps its caption and error icon in
// the window face, like any error box.
TEST(ErrorBox, KeepsItsCaptionAndTheErrorIcon) {
    QtFrontEnd front_end;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        }
    });
    timer->start(5);
    front_end.ShowErrorMessage("Can't Find Firmware file !", "Error", {});
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(text, "Can't Find Firmware file !");
    EXPECT_EQ(icon, QMessageBox::Critical);
}

}  // namespace
}  // namespace zeq::ui::qt::test
