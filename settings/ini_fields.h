// Reading and writing one key of the settings record through its layout row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/ini.h"
#include "settings/ini_layout.h"

namespace zeq {

// The key's whole line as saved, CR LF included.
std::string FormatIniKeyLine(const CIni& record, const IniKey& key);

// Stores a value read from a file: numbers are converted by ParseIniNumber and
// kept whole (SN_Numbers) or by their low 8 bits; texts are stored as they are.
void StoreIniValue(CIni& record, const IniKey& key, std::string_view value);

// A decimal number as C's atoi reads it: leading white space, an optional sign,
// digits up to the first other character; no digits give 0. Values beyond the
// 32-bit range are clamped to it instead of overflowing.
int32_t ParseIniNumber(std::string_view text);

}  // namespace zeq
