#include "app/escaped_text.h"

#include <cstdint>

#include "common/string_printf.h"

namespace zeq {
namespace {

// Length of the valid UTF-8 sequence at the start of `text` (0: none), and its code
// point. Overlong forms, surrogates and values past U+10FFFF are no valid sequence.
size_t Utf8Sequence(std::string_view text, uint32_t& code) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    size_t length = 0;
    uint32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string EscapedForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        uint32_t code = 0;
        size_t length = Utf8Sequence(text, code);
        const bool control =
            length != 0 && (code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F));
        if (length == 0 || control) {
            if (length == 0) length = 1;
            for (size_t i = 0; i < length; ++i)
                out += StringPrintf("\\x%02x", static_cast<uint8_t>(text[i]));
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace zeq
