// The file windows start in the program directory with the filter of their purpose.
#include "ui/qt/file_dialogs.h"

#include <gtest/gtest.h>

#include <QDir>

#include "tests/support/temp_dir.h"

namespace zeq::ui::qt::test {
namespace {

struct FileCase {
    FileChoice choice;
    const char* filter;
    QFileDialog::AcceptMode accept;
    QFileDialog::FileMode mode;
};

TEST(FileDialogs, StartInTheProgramDirectoryWithTheFilterOfTheirPurpose) {
    zeq::test::TempDir program_dir;
    const std::vector<FileCase> cases = {
        {FileChoice::kSaveIni, "(*.ini)", QFileDialog::AcceptSave, QFileDialog::AnyFile},
        {FileChoice::kLoadIni, "(*.ini)", QFileDialog::AcceptOpen, QFileDialog::ExistingFile},
        {FileChoice::kFirmware, "(*.*)", QFileDialog::AcceptOpen, QFileDialog::ExistingFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        const auto dialog = MakeFileDialog(c.choice, program_dir.path(), nullptr);
        EXPECT_EQ(dialog->nameFilters(), QStringList{c.filter});
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(),
                  QDir(QString::fromStdString(program_dir.path())).canonicalPath());
        EXPECT_EQ(dialog->acceptMode(), c.accept);
        EXPECT_EQ(dialog->fileMode(), c.mode);
    }
}

}  // namespace
}  // namespace zeq::ui::qt::test
