#include "ui/qt/file_dialogs.h"

#include "ui/model/control_ids.h"
#include "ui/model/control_table.h"
#include "ui/qt/qt_text.h"

namespace zeq::ui::qt {
namespace {

// The button that opens the window.
ControlId OpeningButton(FileKind kind) {
    switch (kind) {
        case FileKind::kLoadIni:
            return id::kLoadIni;
        case FileKind::kSaveIni:
            return id::kSaveIni;
        case FileKind::kFirmware:
            return id::kLoadFw;
    }
    return id::kLoadIni;
}

}  // namespace

QStringList ToNameFilters(std::string_view filter) {
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString& pattern = parts[i + 1];
        if (description.isEmpty() && pattern.isEmpty()) break;  // the closing "||"
        // The toolkit reads the patterns from the last parentheses of the text.
        const QString in_parentheses = QLatin1Char('(') + pattern + QLatin1Char(')');
        filters << (description.endsWith(in_parentheses)
                        ? description
                        : description + QLatin1Char(' ') + in_parentheses);
    }
    return filters;
}

std::unique_ptr<QFileDialog> MakeFileDialog(FileKind kind, const std::string& start_directory,
                                            std::string_view filter, QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setWindowTitle(ToQString(TemplateText(OpeningButton(kind))));
    // The same window on every desktop (and under test): the toolkit's own.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(ToQString(start_directory));
    dialog->setNameFilters(ToNameFilters(filter));
    const bool saving = kind == FileKind::kSaveIni;
    dialog->setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A settings file may be named that does not exist (loading it then does nothing).
    dialog->setFileMode(kind == FileKind::kFirmware ? QFileDialog::ExistingFile
                                                    : QFileDialog::AnyFile);
    // Replacing a file is asked first (the toolkit's question, on by default).
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    return dialog;
}

std::optional<std::string> ChooseFile(FileKind kind, const std::string& start_directory,
                                      std::string_view filter, QWidget* parent) {
    const auto dialog = MakeFileDialog(kind, start_directory, filter, parent);
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return ToStdString(files.front());
}

}  // namespace zeq::ui::qt
