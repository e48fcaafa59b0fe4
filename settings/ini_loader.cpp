/*
 * Turns INI text into the settings record. Feed splits the incoming bytes into lines, carrying an
 * unfinished line from one piece to the next. TakeLine matches each line against the layout tables
 * and stores its value through StoreIniValue. Finish must come last: it takes any final line
 * without an LF, then decides the result from the version, the firmware file and the line count.
 */
#include "settings/ini_loader.h"

#include "common/file_checks.h"
#include "common/string_printf.h"
#include "settings/ini_fields.h"

namespace zeq {
namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

// A text of only white space gives an empty view rather than an out-of-range substr.
std::string_view Trim(std::string_view text) {
    size_t begin = text.find_first_not_of(kWhiteSpace);
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(kWhiteSpace);
    return text.substr(begin, end - begin + 1);
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII A-Z are folded, so any other byte must match exactly.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

// Absolute paths are used as they are; anything else sits in the program directory.
std::string ResolveFirmwarePath(const IniText& load_fw, const std::string& program_directory) {
    // Example: "fw.bin" with directory "/opt/tool" resolves to "/opt/tool/fw.bin". An empty
    // load_fw gives the directory followed by "/".
    if (!load_fw.empty() && load_fw.str().front() == '/') return load_fw.str();
    return program_directory + "/" + load_fw.str();
}

}  // namespace

// Returns the first row, in table order, whose name matches.
const IniKey* FindIniKey(std::string_view name) {
    for (const IniSection& section : kIniSections) {
        for (const IniKey& key : section.keys) {
            if (EqualIgnoringCase(key.name, name)) return &key;
        }
    }
    return nullptr;
}

bool IsIniSectionHeader(std::string_view name) {
    for (const IniSection& section : kIniSections) {
        if (EqualIgnoringCase(section.header, name)) return true;
    }
    return false;
}

// Clearing happens here, so a loader that is fed nothing still leaves a record with default
// values.
IniLoader::IniLoader(CIni& record) : record_(record) {
    record_ = CIni{};
}

void IniLoader::Feed(std::string_view bytes) {
    for (;;) {
        if (line_too_long_) return;
        size_t lf = bytes.find('\n');
        const size_t piece_length = lf == std::string_view::npos ? bytes.size() : lf;
        // The check counts the pending partial line plus this piece, before anything is appended.
        // After the first overlong line, every later Feed returns at once.
        if (partial_line_.size() + piece_length > kIniMaxLineBytes) {
            line_too_long_ = true;
            partial_line_.clear();
            return;
        }
        if (lf == std::string_view::npos) {
            partial_line_.append(bytes);
            return;
        }
        std::string_view piece = bytes.substr(0, lf);
        // Whatever follows the LF is looked at on the next turn of the loop.
        bytes.remove_prefix(lf + 1);
        // When no partial line is pending, the piece is taken straight from the input without a
        // copy.
        if (partial_line_.empty()) {
            TakeLine(piece, true);
        } else {
            partial_line_.append(piece);
            TakeLine(partial_line_, true);
            partial_line_.clear();
        }
    }
}

void IniLoader::TakeLine(std::string_view line, bool ended_by_lf) {
    // The CR of a CR LF pair is part of the line end; a CR anywhere else (inside a
    // text, or the last byte of a file without a final LF) is part of the line.
    if (ended_by_lf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The empty check comes after the CR is removed, so a bare CR LF line is skipped as well.
    if (line.empty()) return;  // empty lines are neither read nor counted

    size_t equals = line.find('=');
    // A line without '=' uses the whole trimmed line as its key and an empty value; this is how a
    // header such as "[LOG]" is matched.
    std::string_view key_text = Trim(line.substr(0, equals));
    std::string_view rest =
        equals == std::string_view::npos ? std::string_view{} : line.substr(equals + 1);
    // Headers and unknown lines are counted too; only empty lines are not.
    ++counted_lines_;

    if (IsIniSectionHeader(key_text)) return;  // sections do not scope keys
    const IniKey* key = FindIniKey(key_text);
    if (key == nullptr) {
        invalid_line_seen_ = true;
        ok_ = false;
        return;
    }
    // Example: "fw_update_enable=1 /x" gives "1 ", which is trimmed to "1". Keys marked
    // kAtEndOfLine, such as load_fw and savelog_path, keep their slashes.
    if (key->value_end == IniValueEnd::kAtFirstSlash) rest = rest.substr(0, rest.find('/'));
    StoreIniValue(record_, *key, Trim(rest));
}

bool IniLoader::Finish(const std::string& program_directory,
                       const ShowMessageBox& show_message_box) {
    // An overlong line means the record holds only a part of the file, so there is no result to
    // give.
    if (line_too_long_) return false;
    if (!partial_line_.empty()) {
        TakeLine(partial_line_, false);
        partial_line_.clear();
    }

    // The message box only warns about an SN_Numbers outside 0..16; the load does not fail for it.
    if (show_message_box && record_.SN_Numbers > kIniSnNumbersMax) {
        show_message_box(
            StringPrintf(kIniSnNumbersAboveMaxFormat, record_.SN_Numbers, kIniSnNumbersMax));
    } else if (show_message_box && record_.SN_Numbers < 0) {
        show_message_box(StringPrintf(kIniSnNumbersNegativeFormat, record_.SN_Numbers));
    }

    // Version 23 loads like 24 but also turns on auto mode.
    if (record_.ver == kIniVersionAutoMode) {
        record_.ini_auto_mode = 1;
    } else if (record_.ver != kIniVersionCurrent) {
        // An invalid line is only ever told in front of a version mismatch.
        std::string message = invalid_line_seen_ ? std::string(kIniInvalidLineMessage) : "";
        message +=
            StringPrintf("%s(%d) %s(%d)\r\n", std::string(kIniVersionMismatchText).c_str(),
                         record_.ver, std::string(kIniVersionHintText).c_str(), kIniVersionCurrent);
        if (show_message_box) show_message_box(message);
        return false;
    }

    if (record_.fw_update_enable != 0) {
        // A firmware file that cannot be accessed fails the load, whatever the other lines were.
        if (!FileAccessible(ResolveFirmwarePath(record_.load_fw, program_directory))) return false;
        // This overrides an invalid line seen earlier.
        ok_ = true;  // a present firmware file outweighs an invalid line
    }

    // The line count is checked last, so it can still fail a load that the firmware check had set
    // back to true.
    if (counted_lines_ > kIniMaxCountedLines) ok_ = false;
    return ok_;
}

}  // namespace zeq
