#include "ui/qt/qt_text.h"

namespace zeq::ui::qt {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToStdString(const QString& text) {
    return text.toStdString();
}

QString ToDisplayText(std::string_view text) {
    std::string lines;
    lines.reserve(text.size());
    for (char c : text) {
        if (c != '\r') lines += c;
    }
    return ToQString(lines);
}

}  // namespace zeq::ui::qt
