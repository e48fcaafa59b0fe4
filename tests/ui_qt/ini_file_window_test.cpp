// "Load ini" and "Save ini" through the window: a settings file the tool refuses to
// read leaves the station's settings, every control and the path box as they were; a
// save that cannot write says so, naming the file and the reason, and the path box
// keeps the file the settings came from.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "common/file_checks.h"
#include "settings/ini_layout.h"
#include "tests/support/temp_dir.h"
#include "tests/ui_qt/window_fixture.h"

namespace zeq::ui::qt::test {
namespace {

class IniFileWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        controllers = 4;
        StartUp();
        LogIn(zeq::ui::test::kLevel1);
        Show();
        // The station's own file, loaded through the window: the update chosen, two of
        // four boards, an image, the log on.
        CIni station;
        station.ver = kIniVersionCurrent;
        station.fw_update_enable = 1;
        station.update_rom = 1;
        station.device_select = {1, 0, 1, 0};
        station.load_fw = dir.file("station.rom");
        station.savelog_enable = 1;
        station.svid = "1D42";
        zeq::test::WriteFileBytes(dir.file("station.rom"), "image");
        ASSERT_TRUE(station.SaveIni(station_ini()));
        next_file = station_ini();
        ClickOn(id::kLoadIni);
        ASSERT_EQ(W<QLineEdit>(id::kIniPath)->text(), ToQString(station_ini()));
        ASSERT_EQ(model.Settings().device_select, (std::array<uint8_t, 4>{1, 0, 1, 0}));
        boxes.shown.clear();
    }

    std::string station_ini() const { return dir.file("station.ini"); }

    // Everything the operator sees and everything the record holds.
    struct Snapshot {
        CIni record;
        std::map<ControlId, ControlState> controls;
        QString path_box;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() {
        window.ApplyPendingNotices();
        Snapshot snapshot{model.Settings(), {}, W<QLineEdit>(id::kIniPath)->text()};
        for (const ControlRow& row : ControlTable())
            snapshot.controls[row.id] = *model.Control(row.id);
        return snapshot;
    }

    zeq::test::TempDir dir;
};

struct RefusedLoad {
    const char* name;
    std::function<void(const std::string& path)> make;
    bool said;  // a message box names the file
};

TEST_F(IniFileWindowTest, ARefusedLoadIniChangesNoSettingNoControlAndNotThePathBox) {
    const std::vector<RefusedLoad> cases = {
        {"over 1 MiB",
         [](const std::string& path) {
             zeq::test::WriteFileBytes(path, "ver=24\n" + std::string(kIniMaxFileBytes, '\n'));
         },
         true},
        {"a line over 64 KiB",
         [](const std::string& path) {
             zeq::test::WriteFileBytes(path,
                                       "ver=24\nsvid=" + std::string(kIniMaxLineBytes, 'A') + "\n");
         },
         true},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); },
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("refused" + std::to_string(n++) + ".ini");
        c.make(path);
        const Snapshot before = Take();
        boxes.shown.clear();
        next_file = path;
        ClickOn(id::kLoadIni);
        EXPECT_TRUE(Take() == before);
        EXPECT_TRUE(ShowsModel(window, model));
        EXPECT_EQ(W<QLineEdit>(id::kIniPath)->text(), ToQString(station_ini()));
        EXPECT_TRUE(W<QCheckBox>(id::kDevice1)->isChecked());
        EXPECT_FALSE(W<QCheckBox>(id::kDevice2)->isChecked());
        if (c.said) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_NE(boxes.shown[0].find(path + " was not read"), std::string::npos)
                << boxes.shown[0];
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
        // A save afterwards writes the station's settings, not cleared ones.
        next_file = station_ini();
        ClickOn(id::kSaveIni);
        CIni saved;
        saved.LoadIni(station_ini(), dir.path(), {});
        EXPECT_EQ(saved.device_select, (std::array<uint8_t, 4>{1, 0, 1, 0}));
        EXPECT_EQ(saved.fw_update_enable, 1);
        EXPECT_EQ(saved.savelog_enable, 1);
        EXPECT_EQ(saved.load_fw.str(), dir.file("station.rom"));
    }
}

struct FailedSave {
    const char* name;
    std::function<std::string(const std::string& dir)> make;  // the chosen path
    const char* reason;
};

TEST_F(IniFileWindowTest, ASaveIniThatCannotWriteSaysSoAndKeepsThePathBox) {
    std::vector<FailedSave> cases = {
        {"a read-only file, replacing it answered Yes",
         [](const std::string& d) {
             const std::string path = d + "/read-only.ini";
             zeq::test::WriteFileBytes(path, "ver=24\n");
             ::chmod(path.c_str(), 0444);
             return path;
         },
         "is read-only"},
        // Root writes into any folder; a folder that is a regular file stops it too.
        {"a folder that cannot be written",
         [](const std::string& d) {
             zeq::test::WriteFileBytes(d + "/plain", "");
             return d + "/plain/new.ini";
         },
         "Not a directory"},
        {"a symbolic link",
         [](const std::string& d) {
             zeq::test::WriteFileBytes(d + "/target.ini", "ver=24\n");
             EXPECT_EQ(::symlink((d + "/target.ini").c_str(), (d + "/link.ini").c_str()), 0);
             return d + "/link.ini";
         },
         "is a symbolic link"},
    };
    if (::geteuid() != 0) {
        cases.push_back({"a folder without write permission",
                         [](const std::string& d) {
                             ::mkdir((d + "/closed").c_str(), 0555);
                             return d + "/closed/new.ini";
                         },
                         "Permission denied"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make(dir.path());
        const std::string target_before = PathExists(path) ? zeq::test::ReadFileBytes(path) : "";
        const Snapshot before = Take();
        boxes.shown.clear();
        next_file = path;
        ClickOn(id::kSaveIni);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0], "The settings file " + path + " was not saved: " + c.reason);
        EXPECT_TRUE(Take() == before);
        EXPECT_EQ(W<QLineEdit>(id::kIniPath)->text(), ToQString(station_ini()));
        EXPECT_EQ(model.Settings().ini_file_path.str(), station_ini());
        if (PathExists(path)) {
            EXPECT_EQ(zeq::test::ReadFileBytes(path), target_before);
        }
    }
    // A save that writes says nothing and makes its file the settings path.
    boxes.shown.clear();
    next_file = dir.file("new.ini");
    ClickOn(id::kSaveIni);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(W<QLineEdit>(id::kIniPath)->text(), ToQString(dir.file("new.ini")));
    CIni saved;
    saved.LoadIni(dir.file("new.ini"), dir.path(), {});
    EXPECT_EQ(model.Settings().ini_file_path.str(), dir.file("new.ini"));
    EXPECT_EQ(saved.device_select, (std::array<uint8_t, 4>{1, 0, 1, 0}));
}

}  // namespace
}  // namespace zeq::ui::qt::test
