// The production window through its real widgets: clicks and typing reach the model's
// handlers, and after every step each widget shows the model's state; the template's
// geometry; the auto mode layout, the progress bar and the result pictures; Enter,
// Escape and closing.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <functional>

#include "tests/ui_qt/window_fixture.h"
#include "ui/model/dialog_texts.h"
#include "ui/qt/dialog_base.h"
#include "ui/qt/result_pictures.h"

namespace zeq::ui::qt::test {
namespace {

class ProductionWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        StartUp();
        Show();
    }
};

struct Step {
    const char* what;
    std::function<void()> act;
    std::function<void()> expect;
};

TEST_F(ProductionWindowTest, ClicksAndTypingChangeTheModelAndEveryWidgetFollowsIt) {
    int starts = 0;
    model.SetButtonAction(id::kStart, [&] { ++starts; });
    const std::vector<Step> steps = {
        {"the disabled Start ignores a click", [this] { ClickOn(id::kStart); },
         [&] {
             EXPECT_EQ(starts, 0);
             EXPECT_FALSE(IsEnabled(model, id::kStart));
         }},
        {"Unlock with the level 2 password",
         [this] {
             next_login = zeq::ui::test::kLevel2;
             ClickOn(id::kLockButton);
         },
         [this] {
             EXPECT_EQ(model.Text(id::kLockButton), "Lock ");
             EXPECT_TRUE(IsVisible(model, id::kSaveFwImage));
         }},
        {"FW Update Enable unlocks the run controls", [this] { ClickOn(id::kFwUpdateEnable); },
         [this] {
             EXPECT_EQ(ini.fw_update_enable, 1);
             EXPECT_TRUE(IsEnabled(model, id::kStart));
         }},
        {"FW Check Enable unchecks FW Update Enable", [this] { ClickOn(id::kFwCheckEnable); },
         [this] {
             EXPECT_FALSE(IsChecked(model, id::kFwUpdateEnable));
             EXPECT_EQ(ini.fw_check_enable, 1);
             EXPECT_EQ(ini.fw_update_enable, 0);
         }},
        {"Save FW Image unchecks both and keeps Start usable",
         [this] { ClickOn(id::kSaveFwImage); },
         [this] {
             EXPECT_FALSE(IsChecked(model, id::kFwCheckEnable));
             EXPECT_EQ(ini.save_fw_image, 1);
             EXPECT_TRUE(IsEnabled(model, id::kStart));
         }},
        {"FW Update Enable again unchecks Save FW Image", [this] { ClickOn(id::kFwUpdateEnable); },
         [this] {
             EXPECT_FALSE(IsChecked(model, id::kSaveFwImage));
             EXPECT_EQ(ini.save_fw_image, 0);
         }},
        {"the erase box", [this] { ClickOn(id::kEraseBox); },
         [this] { EXPECT_EQ(ini.erase_all_content_of_spi_flash_rom_only, 1); }},
        {"the update box unchecks the erase box", [this] { ClickOn(id::kUpdateBox); },
         [this] {
             EXPECT_FALSE(IsChecked(model, id::kEraseBox));
             EXPECT_EQ(ini.update_rom, 1);
             EXPECT_EQ(ini.erase_all_content_of_spi_flash_rom_only, 0);
         }},
        {"Sub_Sys opens the ID boxes", [this] { ClickOn(id::kSubSys); },
         [this] { EXPECT_FALSE(IsReadOnly(model, id::kSsidBox)); }},
        {"an SSID with a letter x is refused", [this] { TypeInto(id::kSsidBox, "12x"); },
         [this] {
             EXPECT_EQ(boxes.shown, std::vector<std::string>{"Invalid SSID\r\n"});
             EXPECT_EQ(model.Text(id::kSsidBox), "");
             EXPECT_EQ(ini.ssid.str(), "");
         }},
        {"a fifth SVID digit cannot be typed", [this] { TypeInto(id::kSvidBox, "abcd9"); },
         [this] {
             EXPECT_EQ(W<QLineEdit>(id::kSvidBox)->text(), "abcd");
             EXPECT_EQ(ini.svid.str(), "abcd");
         }},
        {"Port 0 enables its lists", [this] { ClickOn(id::kPort0); },
         [this] { EXPECT_TRUE(IsEnabled(model, id::kGenPort0)); }},
        {"two steps down the SATA Gen list pick GEN3",
         [this] {
             W<QComboBox>(id::kGenPort0)->setFocus();
             QTest::keyClick(W<QComboBox>(id::kGenPort0), Qt::Key_Down);
             QTest::keyClick(W<QComboBox>(id::kGenPort0), Qt::Key_Down);
             window.ApplyPendingNotices();
         },
         [this] {
             EXPECT_EQ(ini.setmode_gen_port0, 2);
             EXPECT_EQ(model.Text(id::kGenPort0), "GEN3");
         }},
        {"SerialNumber Enable opens the serial box", [this] { ClickOn(id::kSerialNumberEnable); },
         [this] { EXPECT_TRUE(IsEnabled(model, id::kSerialBox)); }},
        {"a 21st serial character empties the box",
         [this] { TypeInto(id::kSerialBox, "ABCDEFGHIJKLMNOPQRSTU"); },
         [this] {
             EXPECT_EQ(boxes.shown.back(), "Type Too Much Character\r\n");
             EXPECT_EQ(W<QLineEdit>(id::kSerialBox)->text(), "");
             EXPECT_EQ(ini.ATA_Serial.str(), "");
         }},
        {"unchecking the first device box", [this] { ClickOn(id::kDevice1); },
         [this] { EXPECT_EQ(ini.device_select[0], 0); }},
        {"Start runs its action", [this] { ClickOn(id::kStart); },
         [&] {
             EXPECT_EQ(starts, 1);
             EXPECT_FALSE(IsEnabled(model, id::kStart));
         }},
        {"Lock locks at once", [this] { ClickOn(id::kLockButton); },
         [this] {
             EXPECT_EQ(model.Text(id::kLockButton), "Unlock");
             EXPECT_FALSE(IsVisible(model, id::kSaveFwImage));
             EXPECT_FALSE(IsEnabled(model, id::kFwUpdateEnable));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        step.expect();
        EXPECT_TRUE(ShowsModel(window, model));
    }
}

TEST_F(ProductionWindowTest, ChangesMadeByTheModelItselfReachTheWidgets) {
    model.SetFirmwareVersionLabel("FW Version: 120921_00_00_01");
    model.ShowResultPicture(true);
    model.SetText(id::kIniPath, "/opt/tool/742XRTORVELIN.ini");
    model.SetCaption("742XRTORVELIN (2.5.3.2)");
    EXPECT_TRUE(ShowsModel(window, model));
    EXPECT_EQ(window.windowTitle(), "742XRTORVELIN (2.5.3.2)");
    EXPECT_FALSE(W<QLabel>(id::kPassPicture)->isHidden());
    EXPECT_TRUE(W<QLabel>(id::kFailPicture)->isHidden());
}

// --- Geometry -----------------------------------------------------------------------

// The controls' canvas is the template; the window is that size as far as the screen
// allows (the offscreen screen is 800 x 600) and scrolls over the rest.
TEST_F(ProductionWindowTest, TheWindowIsTheTemplateInTheFontsDialogUnits) {
    const DialogBase base = MeasureDialogBase(window.font());
    const QSize template_size =
        ToQRect(ToPixels({0, 0, kTemplateWidth, kTemplateHeight}, base)).size();
    EXPECT_EQ(window.ScrollArea()->widget()->size(), template_size);
    EXPECT_EQ(window.size(), template_size.boundedTo(window.screen()->availableGeometry().size()));
    EXPECT_EQ(window.maximumSize(), template_size);
    for (const ControlRow& row : ControlTable()) {
        const QRect place = ToQRect(ToPixels(row.rect, base));
        if (row.kind == ControlKind::kPicture) {
            EXPECT_EQ(window.Control(row.id)->pos(), place.topLeft()) << row.id;
        } else {
            EXPECT_EQ(window.Control(row.id)->geometry(), place) << row.id;
        }
    }
}

// A caption wider than its control would be cut off: every text the template gives
// (and the longest version label a run writes) must fit the width it is given, and
// the font's line the height.
TEST_F(ProductionWindowTest, NoCaptionIsClippedAtTheDefaultFont) {
    model.SetFirmwareVersionLabel("FW Version: 120921_00_00_01");
    model.SetOptionRomVersionLabel("OPROM Version: 1.07");
    window.ApplyPendingNotices();
    const int line = window.fontMetrics().height();
    for (const ControlRow& row : ControlTable()) {
        QWidget* widget = window.Control(row.id);
        switch (row.kind) {
            case ControlKind::kButton:
            case ControlKind::kDefaultButton: {
                // The style's minimum button width is no clipping: the text and a margin.
                const QString text = static_cast<QPushButton*>(widget)->text();
                EXPECT_LE(window.fontMetrics().horizontalAdvance(text) + 8, widget->width())
                    << row.id;
                EXPECT_LE(line, widget->height()) << row.id;
                break;
            }
            case ControlKind::kCheckBox:
            case ControlKind::kStatic:
            case ControlKind::kComboBox:
                EXPECT_LE(widget->sizeHint().width(), widget->width()) << row.id;
                EXPECT_LE(line, widget->height()) << row.id;
                break;
            case ControlKind::kGroupBox: {
                const QString title = static_cast<QGroupBox*>(widget)->title();
                EXPECT_LE(window.fontMetrics().horizontalAdvance(title) + line, widget->width())
                    << row.id;
                break;
            }
            default:
                break;
        }
    }
}

// --- Auto mode, progress bar, pictures --------------------------------------------------

QColor ColourAt(QWidget* widget, QPoint point) {
    return widget->grab().toImage().pixelColor(point);
}

TEST_F(ProductionWindowTest, AutoModeShowsTheReducedLayoutInSixHundredByFourHundred) {
    model.ApplyAutoModeLayout();
    window.ApplyPendingNotices();
    EXPECT_EQ(window.size(), QSize(600, 400));
    for (const ControlRow& row : ControlTable()) {
        QWidget* widget = window.Control(row.id);
        if (row.auto_mode == AutoMode::kHide) {
            EXPECT_TRUE(widget->isHidden()) << row.id;
        }
        if (row.auto_mode == AutoMode::kMove || row.auto_mode == AutoMode::kShowAndMove) {
            EXPECT_FALSE(widget->isHidden()) << row.id;
            EXPECT_EQ(widget->pos(), QPoint(row.auto_position->x, row.auto_position->y)) << row.id;
        }
    }
    EXPECT_TRUE(ShowsModel(window, model));
    QProgressBar* bar = window.ProgressBar();
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(ProductionWindowTest, TimerOneRunsOnlyWhileTheModelSaysSo) {
    model.ApplyAutoModeLayout();
    model.StartProgressTimer();
    window.ApplyPendingNotices();
    EXPECT_TRUE(window.ProgressTimer()->isActive());
    EXPECT_EQ(window.ProgressTimer()->interval(), 100);
    model.KillProgressTimer();
    window.ApplyPendingNotices();
    EXPECT_FALSE(window.ProgressTimer()->isActive());
}

TEST_F(ProductionWindowTest, TheProgressBarIsGreenWhileRunningAndRedAndFullWhenAControllerFailed) {
    model.ApplyAutoModeLayout();
    model.StartProgressTimer();
    for (int tick = 0; tick < 50; ++tick) model.Tick();
    model.KillProgressTimer();
    window.ApplyPendingNotices();
    QProgressBar* bar = window.ProgressBar();
    const QPoint inside_chunk(bar->width() / 4, bar->height() / 2);
    EXPECT_EQ(ColourAt(bar, inside_chunk), QColor(0, 150, 75));
    model.SetProgressFailed();
    window.ApplyPendingNotices();
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(ColourAt(bar, inside_chunk), QColor(255, 50, 50));
    EXPECT_EQ(ColourAt(bar, QPoint(bar->width() * 3 / 4, bar->height() / 2)), QColor(255, 50, 50));
}

struct PictureCase {
    const char* name;
    const ResultPicture& look;
    QSize size;
    QColor word;
    QColor plate;
};

TEST(ResultPictures, AreTheWordInItsColourOnAPlateOfTheStatedSize) {
    const std::vector<PictureCase> cases = {
        {"PASS", kPassPicture, QSize(194, 66), QColor(0, 128, 128), QColor(255, 255, 0)},
        {"FAIL", kFailPicture, QSize(166, 65), QColor(255, 0, 0), QColor(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = DrawResultPicture(c.look);
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.pixelColor(0, 0), c.plate);
        EXPECT_EQ(image.pixelColor(c.size.width() - 1, c.size.height() - 1), c.plate);
        // The word is large: a good share of the plate is in its colour.
        int word_pixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                word_pixels += image.pixelColor(x, y) == c.word ? 1 : 0;
        }
        EXPECT_GT(word_pixels, image.width() * image.height() / 8);
    }
}

// --- Keys and closing -------------------------------------------------------------------

std::vector<ControlState> Snapshot(const DialogModel& model) {
    std::vector<ControlState> states;
    for (const ControlRow& row : ControlTable()) states.push_back(*model.Control(row.id));
    return states;
}

TEST_F(ProductionWindowTest, EnterAndEscapeDoNothingWhereverTheFocusIs) {
    next_login = zeq::ui::test::kLevel2;
    ClickOn(id::kLockButton);
    ClickOn(id::kFwUpdateEnable);
    int actions = 0;
    for (ControlId button : {id::kStart, id::kCreateNewFile, id::kReScan, id::kLockButton}) {
        model.SetButtonAction(button, [&] { ++actions; });
    }
    const auto before = Snapshot(model);
    for (ControlId focus :
         {id::kStart, id::kCreateNewFile, id::kIniPath, id::kFwUpdateEnable, id::kMessageArea}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            SCOPED_TRACE(testing::Message() << "focus " << focus << " key " << key);
            window.Control(focus)->setFocus();
            QTest::keyClick(window.Control(focus), key);
            window.ApplyPendingNotices();
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(actions, 0);
            EXPECT_EQ(Snapshot(model), before);
        }
    }
}

TEST_F(ProductionWindowTest, TheCloseBoxAsksTheProgramInsteadOfClosing) {
    int asked = 0;
    window.SetCloseHandler([&] { ++asked; });
    window.close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace zeq::ui::qt::test
