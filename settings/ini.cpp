/*
 * Saves the settings record as one INI text and loads it back through IniLoader. Saving builds the
 * whole text in memory before writing. Loading first checks that the file can be used, then
 * streams it in size-capped chunks to the loader.
 */
#include "settings/ini.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "common/file_checks.h"
#include "common/string_printf.h"
#include "common/whole_file_read.h"
#include "common/whole_file_write.h"
#include "settings/ini_format.h"
#include "settings/ini_layout.h"
#include "settings/ini_loader.h"

namespace zeq {

bool CIni::SaveIni(const std::string& path, std::string* why) const {
    try {
        // FormatIniText builds the whole file text in memory, so running out of memory is reported
        // as ENOMEM rather than escaping to the caller.
        return WriteWholeFile(path, FormatIniText(*this), why);
    } catch (const std::bad_alloc&) {
        if (why != nullptr) *why = std::strerror(ENOMEM);
        return false;
    }
}

bool CIni::LoadIni(const std::string& path, const std::string& program_directory,
                   const ShowMessageBox& show_message_box, bool* refused) {
    // Cleared first, so a missing file or a successful read both leave it false.
    if (refused != nullptr) *refused = false;
    *this = CIni{};
    // A missing file leaves the record cleared to its defaults, with no message box.
    if (!PathExists(path)) return false;  // no file: the defaults, as documented
    // A file that is there but cannot be used is said, not quietly replaced by the
    // defaults: the operator would otherwise run with settings nobody chose.
    std::string why = WhyNotAccessible(path);
    try {
        if (why.empty()) {
            IniLoader loader(*this);
            // The read stops with false once the file passes kIniMaxFileBytes; the loader sees the
            // chunks in file order.
            if (!ReadFileChunks(
                    path, [&](std::string_view piece) { loader.Feed(piece); }, &why,
                    kIniMaxFileBytes)) {
                // A read that failed without giving a reason still needs text for the box.
                if (why.empty()) why = "cannot be read";
            } else if (loader.LineTooLong()) {
                why = "it has a line of more than " + std::to_string(kIniMaxLineBytes) + " bytes";
            } else {
                // Finish's own failures (version, firmware file, line count) are not a refusal:
                // the record keeps what was read, and `refused` stays false.
                return loader.Finish(program_directory, show_message_box);
            }
        }
    } catch (const std::bad_alloc&) {
        why = std::strerror(ENOMEM);
    }
    *this = CIni{};
    // Tells a caller that nothing from this file was used, so it can keep the settings it already
    // holds.
    if (refused != nullptr) *refused = true;
    if (show_message_box)
        show_message_box(StringPrintf(kIniNotReadFormat, path.c_str(), why.c_str()));
    return false;
}

}  // namespace zeq
