// The rules by which an INI text fills the settings record, fed in pieces of any
// size as they are read. CIni::LoadIni reads the file through it; the fuzz target
// feeds it directly.
#pragma once

#include <string>
#include <string_view>

#include "settings/ini.h"
#include "settings/ini_layout.h"

namespace zeq {

class IniLoader {
  public:
    // Clears the record; the loader fills it and must not outlive it.
    explicit IniLoader(CIni& record);

    // The next bytes of the file. Lines end at LF; a CR just before the LF is dropped,
    // any other CR stays in the line. A line longer than kIniMaxLineBytes makes the
    // file unreadable (LineTooLong); what follows it is not looked at.
    void Feed(std::string_view bytes);
    bool LineTooLong() const { return line_too_long_; }

    // End of the file: takes a last line without LF, then runs the version check
    // (a mismatch shows one message box and returns false), the firmware file check
    // (when fw_update_enable is set) and the line count. Returns the load's result.
    bool Finish(const std::string& program_directory, const ShowMessageBox& show_message_box);

  private:
    void TakeLine(std::string_view line, bool ended_by_lf);

    CIni& record_;
    std::string partial_line_;
    bool ok_ = true;
    bool invalid_line_seen_ = false;
    int counted_lines_ = 0;
    bool line_too_long_ = false;
};

// The key row named by `name` (letter case ignored), or nullptr.
const IniKey* FindIniKey(std::string_view name);

// Whether `name` is one of the section headers (letter case ignored).
bool IsIniSectionHeader(std::string_view name);

}  // namespace zeq
