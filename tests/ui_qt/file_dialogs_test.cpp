// The file windows start in the program directory with the filter they are given;
// "Save ini" is a save window that asks before it replaces a file.
#include "ui/qt/file_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "common/whole_file_write.h"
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
    FileKind kind;
    const char* filter;
    const char* title;
    QFileDialog::AcceptMode accept;
    QFileDialog::FileMode mode;
};

TEST(FileDialogs, OpenInTheProgramDirectoryTitledWithTheirButton) {
    zeq::test::TempDir program_dir;
    const std::vector<FileCase> cases = {
        {FileKind::kSaveIni, "(*.ini)|*.ini||", "Save ini", QFileDialog::AcceptSave,
         QFileDialog::AnyFile},
        {FileKind::kLoadIni, "(*.ini)|*.ini||", "Load ini", QFileDialog::AcceptOpen,
         QFileDialog::AnyFile},
        {FileKind::kFirmware, "(*.*)|*.*||", "Load FW", QFileDialog::AcceptOpen,
         QFileDialog::ExistingFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto dialog = MakeFileDialog(c.kind, program_dir.path(), c.filter, nullptr);
        EXPECT_EQ(dialog->windowTitle(), c.title);
        EXPECT_EQ(dialog->nameFilters(), ToNameFilters(c.filter));
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(),
                  QDir(QString::fromStdString(program_dir.path())).canonicalPath());
        EXPECT_EQ(dialog->acceptMode(), c.accept);
        EXPECT_EQ(dialog->fileMode(), c.mode);
        EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    }
}

// Plays the operator at the modal windows that open, one step per window in turn. A
// step that recognises the window returns what to do there, which runs from a fresh
// event: a window that its action opens runs an event loop of its own.
class Operator {
  public:
    using Action = std::function<void()>;
    using Step = std::function<Action(QWidget* modal)>;
    explicit Operator(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (next_ >= steps_.size() || modal == nullptr) return;
            if (Action act = steps_[next_](modal)) {
                ++next_;
                QTimer::singleShot(0, std::move(act));
            }
        });
        timer_.start(5);
    }
    size_t done() const { return next_; }

  private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    QTimer timer_;
};

Operator::Step TypeNameAndSave(const char* name) {
    return [name](QWidget* modal) -> Operator::Action {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* edit = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (edit == nullptr) return {};
        return [edit, name] {
            edit->setText(name);
            QTest::keyClick(edit, Qt::Key_Return);
        };
    };
}

Operator::Step Answer(QMessageBox::StandardButton answer, QString* asked) {
    return [answer, asked](QWidget* modal) -> Operator::Action {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return {};
        return [box, answer, asked] {
            *asked = box->text();
            box->button(answer)->click();
        };
    };
}

TEST(FileDialogs, SaveIniAsksBeforeReplacingAFileAndTakesANewNameAtOnce) {
    zeq::test::TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.file("old.ini"), "[Version]\r\n"));
    QString asked_first;
    QString asked_again;
    Operator at_the_windows({
        TypeNameAndSave("old.ini"),
        Answer(QMessageBox::No, &asked_first),  // the save window stays open
        TypeNameAndSave("old.ini"),
        Answer(QMessageBox::Yes, &asked_again),
    });
    const auto replaced = ChooseFile(FileKind::kSaveIni, dir.path(), "(*.ini)|*.ini||", nullptr);
    EXPECT_EQ(at_the_windows.done(), 4u);
    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(QDir(QString::fromStdString(*replaced)).canonicalPath(),
              QDir(QString::fromStdString(dir.file("old.ini"))).canonicalPath());
    EXPECT_TRUE(asked_first.contains("old.ini")) << asked_first.toStdString();
    EXPECT_EQ(asked_again, asked_first);

    Operator for_a_new_name({TypeNameAndSave("new.ini")});
    const auto created = ChooseFile(FileKind::kSaveIni, dir.path(), "(*.ini)|*.ini||", nullptr);
    EXPECT_EQ(for_a_new_name.done(), 1u);
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(QFileInfo(QString::fromStdString(*created)).fileName(), "new.ini");
}

}  // namespace
}  // namespace zeq::ui::qt::test
