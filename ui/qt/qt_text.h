// Texts between the model (UTF-8, lines ended with CR LF as the operator's messages
// have them) and Qt's strings.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace zeq::ui::qt {

QString ToQString(std::string_view text);
std::string ToStdString(const QString& text);

// For a multi-line box: CR LF is one line break, as is a lone LF; a lone CR is dropped
// (a text widget would take it for a paragraph break of its own).
QString ToDisplayText(std::string_view text);

}  // namespace zeq::ui::qt
