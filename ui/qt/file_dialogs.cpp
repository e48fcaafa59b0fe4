#include "ui/qt/file_dialogs.h"

#include "ui/qt/qt_text.h"

namespace zeq::ui::qt {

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

std::unique_ptr<QFileDialog> MakeFileDialog(FileChoice choice, const std::string& start_directory,
                                            std::string_view filter, QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    // The same window on every desktop (and under test): the toolkit's own.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(ToQString(start_directory));
    dialog->setNameFilters(ToNameFilters(filter));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(choice == FileChoice::kIni ? QFileDialog::AnyFile
                                                   : QFileDialog::ExistingFile);
    return dialog;
}

std::optional<std::string> ChooseFile(FileChoice choice, const std::string& start_directory,
                                      std::string_view filter, QWidget* parent) {
    const auto dialog = MakeFileDialog(choice, start_directory, filter, parent);
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return ToStdString(files.front());
}

}  // namespace zeq::ui::qt
