/*
 * Connects each layout row to its record field through a std::variant of member pointers. One
 * visitor writes a key's saved line. Another stores a value read from the file. ParseIniNumber
 * converts number text for both uint8_t and int32_t fields.
 */
#include "settings/ini_fields.h"

#include <limits>

#include "common/string_printf.h"

namespace zeq {
namespace {

// Merges the lambdas below into one visitor, so each std::visit picks its lambda by the
// alternative the row holds.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A text is one line of the file. Only a line feed ends a line when the file is
// read back, so only a line feed would cut the key's line early (and make the rest
// read back as a line of its own); a carriage return inside a text reloads as it is.
std::string_view FirstLineOf(std::string_view text) {
    return text.substr(0, text.find('\n'));
}

std::string FormatNumberLine(const std::string& name, int32_t value, IniLineFormat format) {
    if (format == IniLineFormat::kOneDigitNumber) {
        // A width of one never pads, so this prints the same digits as "%d"; the row's format
        // still decides which of the two strings is used.
        return StringPrintf("%s=%01d\r\n", name.c_str(), value);
    }
    return StringPrintf("%s=%d\r\n", name.c_str(), value);
}

std::string FormatTextLine(const std::string& name, std::string_view text) {
    // A text with an LF is saved only up to that LF, so that the rest does not come back as a line
    // of its own.
    return StringPrintf("%s=%s\r\n", name.c_str(), std::string(FirstLineOf(text)).c_str());
}

}  // namespace

std::string FormatIniKeyLine(const CIni& record, const IniKey& key) {
    const std::string name(key.name);
    return std::visit(
        Overloaded{
            [&](uint8_t CIni::*field) { return FormatNumberLine(name, record.*field, key.format); },
            [&](int32_t CIni::*field) { return FormatNumberLine(name, record.*field, key.format); },
            [&](IniText CIni::*field) { return FormatTextLine(name, (record.*field).str()); },
            [&](IniSerialText CIni::*field) { return FormatTextLine(name, (record.*field).str()); },
            [&](DeviceSelectFlag flag) {
                // at() throws std::out_of_range for any DeviceSelectFlag index outside 0..3.
                return FormatNumberLine(
                    name, record.device_select.at(static_cast<size_t>(flag.index)), key.format);
            },
        },
        key.field);
}

void StoreIniValue(CIni& record, const IniKey& key, std::string_view value) {
    std::visit(Overloaded{
                   [&](uint8_t CIni::*field) {
                       // Only the low 8 bits survive the cast: "300" parses to 300 and is stored
                       // as 44, and "-1" is stored as 255.
                       record.*field = static_cast<uint8_t>(ParseIniNumber(value));
                   },
                   [&](int32_t CIni::*field) { record.*field = ParseIniNumber(value); },
                   [&](IniText CIni::*field) { record.*field = value; },
                   [&](IniSerialText CIni::*field) { record.*field = value; },
                   [&](DeviceSelectFlag flag) {
                       record.device_select.at(static_cast<size_t>(flag.index)) =
                           static_cast<uint8_t>(ParseIniNumber(value));
                   },
               },
               key.field);
}

// Example: "  -12abc" gives -12, "abc" gives 0, and "99999999999" gives 2147483647.
int32_t ParseIniNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Capping at kMax+1 keeps the int64_t from overflowing on long digit runs. It still lets
        // "-2147483648" come out as exactly kMin once negated.
        if (magnitude > kMax + 1) magnitude = kMax + 1;  // already out of range; stop growing
    }
    int64_t value = negative ? -magnitude : magnitude;
    // Clamps values beyond the 32-bit range instead of wrapping them.
    if (value > kMax) return static_cast<int32_t>(kMax);
    if (value < kMin) return static_cast<int32_t>(kMin);
    return static_cast<int32_t>(value);
}

}  // namespace zeq
