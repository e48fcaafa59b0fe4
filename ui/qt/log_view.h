// The message area (1020) and the device box (1027): multi-line, read-only to the
// operator, kept scrolled to the end. Lines are added as blocks at the end of the
// document, so adding one costs the same however long the text has grown.
#pragma once

#include <QPlainTextEdit>
#include <string>
#include <string_view>
#include <vector>

namespace zeq::ui::qt {

class LogView final : public QPlainTextEdit {
  public:
    explicit LogView(QWidget* parent = nullptr);

    // The whole text, in the model's form (lines ended with CR LF). A text that only
    // continues the one shown adds its new part.
    void SetModelText(std::string_view text);
    // Adds "\r\n" and each line, as the model does.
    void AppendLines(const std::vector<std::string>& lines);
    void ScrollToEnd();

    // The text shown, in the model's form.
    const std::string& ModelText() const { return model_text_; }

  private:
    void InsertAtEnd(std::string_view text);

    std::string model_text_;
};

}  // namespace zeq::ui::qt
