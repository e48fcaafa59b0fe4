#include "ui/qt/file_dialogs.h"

#include "ui/qt/qt_text.h"

namespace zeq::ui::qt {

std::unique_ptr<QFileDialog> MakeFileDialog(FileChoice choice, const std::string& program_dir,
                                            QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    // The same window on every desktop (and under test): the toolkit's own.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(ToQString(program_dir));
    const bool ini = choice != FileChoice::kFirmware;
    dialog->setNameFilter(ini ? QStringLiteral("(*.ini)") : QStringLiteral("(*.*)"));
    if (choice == FileChoice::kSaveIni) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    return dialog;
}

std::optional<std::string> ChooseFile(FileChoice choice, const std::string& program_dir,
                                      QWidget* parent) {
    const auto dialog = MakeFileDialog(choice, program_dir, parent);
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return ToStdString(files.front());
}

}  // namespace zeq::ui::qt
