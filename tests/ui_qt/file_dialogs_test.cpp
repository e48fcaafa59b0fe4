// The file windows start in the program directory with the filter they are given.
#include "ui/qt/file_dialogs.h"

#include <gtest/gtest.h>

#include <QDir>

#include "tests/support/temp_dir.h"

namespace zeq::ui::qt::test {
namespace {

struct FilterCase {
    const char* system;
    QStringList toolkit;
};

TEST(FileDialogs, TheSystemsFilterTextBecomesTheToolkitsNameFilters) {
    const std::vector<FilterCase> cases = {
        {"(*.ini)|*.ini||", {"(*.ini)"}},
        {"(*.*)|*.*||", {"(*.*)"}},
        {"Images|*.rom|All|*||", {"Images (*.rom)", "All (*)"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ToNameFilters(c.system), c.toolkit) << c.system;
}

struct FileCase {
    FileChoice choice;
    const char* filter;
    QFileDialog::FileMode mode;
};

TEST(FileDialogs, OpenInTheProgramDirectoryAndLetANewSettingsFileBeNamed) {
    zeq::test::TempDir program_dir;
    const std::vector<FileCase> cases = {
        {FileChoice::kIni, "(*.ini)|*.ini||", QFileDialog::AnyFile},
        {FileChoice::kFirmware, "(*.*)|*.*||", QFileDialog::ExistingFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        const auto dialog = MakeFileDialog(c.choice, program_dir.path(), c.filter, nullptr);
        EXPECT_EQ(dialog->nameFilters(), ToNameFilters(c.filter));
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(),
                  QDir(QString::fromStdString(program_dir.path())).canonicalPath());
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->fileMode(), c.mode);
    }
}

}  // namespace
}  // namespace zeq::ui::qt::test
