/*
 * Builds the saved file text by walking kIniSections and asking FormatIniKeyLine for each key's
 * line.
 */
#include "settings/ini_format.h"

#include "common/string_printf.h"
#include "settings/ini_fields.h"
#include "settings/ini_layout.h"

namespace zeq {

std::string FormatIniText(const CIni& record) {
    std::string text;
    bool first = true;
    for (const IniSection& section : kIniSections) {
        // Puts an empty line in front of every section after the first, never before the first
        // one.
        if (!first) text += "\r\n";
        first = false;
        text += StringPrintf("%s\r\n", std::string(section.header).c_str());
        for (const IniKey& key : section.keys) text += FormatIniKeyLine(record, key);
    }
    return text;
}

}  // namespace zeq
