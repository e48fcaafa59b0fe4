#include "ui/qt/log_view.h"

#include <QScrollBar>
#include <QTextCursor>

#include "ui/qt/qt_text.h"

namespace zeq::ui::qt {

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setUndoRedoEnabled(false);  // an undo record per line would grow with the text
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void LogView::SetModelText(std::string_view text) {
    if (text == model_text_) return;
    if (text.starts_with(model_text_) && !model_text_.empty()) {
        InsertAtEnd(text.substr(model_text_.size()));
    } else {
        model_text_ = std::string(text);
        setPlainText(ToDisplayText(text));
    }
    ScrollToEnd();
}

void LogView::AppendLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::string added;
    for (const std::string& line : lines) added.append("\r\n").append(line);
    InsertAtEnd(added);
    ScrollToEnd();
}

// One edit for the whole piece: the layout is updated once, for the new blocks only.
void LogView::InsertAtEnd(std::string_view text) {
    model_text_.append(text);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToDisplayText(text));
}

void LogView::ScrollToEnd() {
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace zeq::ui::qt
