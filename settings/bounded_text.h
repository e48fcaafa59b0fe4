// A text field of the settings record. The record's texts are fixed-size,
// NUL-terminated fields, so a stored text never holds more than kMaxChars
// characters nor a NUL: longer input is cut at the field's length, and a NUL ends it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zeq {

template <std::size_t MaxChars>
class BoundedText {
  public:
    static constexpr std::size_t kMaxChars = MaxChars;

    BoundedText() = default;
    explicit BoundedText(std::string_view text) { assign(text); }
    BoundedText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }

    const std::string& str() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    bool empty() const { return text_.empty(); }
    std::size_t size() const { return text_.size(); }

    friend bool operator==(const BoundedText&, const BoundedText&) = default;
    friend bool operator==(const BoundedText& a, std::string_view b) { return a.text_ == b; }

  private:
    void assign(std::string_view text) {
        text = text.substr(0, text.find('\0'));
        text_.assign(text.substr(0, MaxChars));
    }

    std::string text_;
};

}  // namespace zeq
