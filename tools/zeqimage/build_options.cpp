/*
 * Turns the arguments after "build" into the image parts that image::BuildImage receives, plus an
 * output path. ParseBuildOptions first walks the arguments as option and value pairs, storing
 * names and sizes. Only after all are read does it read files or generate content, so order on the
 * line does not matter. A repeated option replaces its earlier value, while --reg entries
 * accumulate. Sections that cannot stand alone are refused unless a firmware section ends up
 * present.
 */
#include "build_options.h"

#include <cstdlib>

#include "common/whole_file_read.h"
#include "image/subsystem_ids.h"

namespace zeq::tools {
namespace {

using image::Bytes;

// Used for a generated firmware section when --fw-version is given without --firmware-size.
constexpr size_t kDefaultFirmwareSize = 0x1000;
// 16 MiB; ParseSize refuses larger sizes as well as zero, so generated sections stay bounded.
constexpr size_t kMaxSynthSize = 16u << 20;

bool ReadFile(const std::string& path, Bytes& out) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// Base 0 lets strtoull take decimal, 0x-prefixed hex or 0-prefixed octal: "0x800" and "2048" both
// give 2048. Trailing characters, an empty text, zero and anything over kMaxSynthSize are refused.
bool ParseSize(const std::string& text, size_t& out) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || v == 0 || v > kMaxSynthSize) return false;
    out = static_cast<size_t>(v);
    return true;
}

// "1ab" -> 0x1AB, refusing texts longer than `max_digits`.
bool ParseHex(const std::string& text, size_t max_digits, uint32_t& out) {
    if (text.empty() || text.size() > max_digits) return false;
    const auto v = image::HexTextToNumber(text);
    if (!v) return false;
    out = *v;
    return true;
}

// "VALUE:REGISTER", both hexadecimal.
bool ParseRegister(const std::string& text, image::RegisterEntry& out) {
    // Both halves must be non-empty hex of up to four digits, which is why narrowing them to 16
    // bits below loses nothing: "1F:0040" gives value 0x1F for register 0x40, while "12345:0" or
    // ":10" fail.
    const size_t colon = text.find(':');
    uint32_t value = 0;
    uint32_t reg = 0;
    if (colon == std::string::npos || !ParseHex(text.substr(0, colon), 4, value) ||
        !ParseHex(text.substr(colon + 1), 4, reg)) {
        return false;
    }
    out = {static_cast<uint16_t>(value), static_cast<uint16_t>(reg)};
    return true;
}

// "120921_00_00_01" or "120921000001".
bool ParseFirmwareVersion(const std::string& text, image::FirmwareVersionBytes& out) {
    // Underscores are dropped wherever they stand, so both spellings reduce to the same twelve
    // digits; each pair of digits then becomes one byte, "120921_00_00_01" giving 0x12, 0x09,
    // 0x21, 0x00, 0x00, 0x01.
    std::string digits;
    for (char c : text) {
        if (c != '_') digits += c;
    }
    if (digits.size() != 12) return false;
    for (size_t i = 0; i < out.size(); ++i) {
        uint32_t byte = 0;
        if (!ParseHex(digits.substr(2 * i, 2), 2, byte)) return false;
        out[i] = static_cast<uint8_t>(byte);
    }
    return true;
}

// "1.07": major and minor in hexadecimal, as the version is shown.
bool ParseOptionRomVersion(const std::string& text, uint8_t& major, uint8_t& minor) {
    // Each part is hex of one or two digits, so "1.10" means minor 0x10, not ten, and "1.7" equals
    // "1.07".
    const size_t dot = text.find('.');
    uint32_t hi = 0;
    uint32_t lo = 0;
    if (dot == std::string::npos || !ParseHex(text.substr(0, dot), 2, hi) ||
        !ParseHex(text.substr(dot + 1), 2, lo)) {
        return false;
    }
    major = static_cast<uint8_t>(hi);
    minor = static_cast<uint8_t>(lo);
    return true;
}

// Recognisable, non-constant content so that section CRCs mean something.
Bytes Pattern(size_t size, uint8_t seed) {
    Bytes b(size);
    // The byte wraps modulo 256 and i >> 8 shifts each 256-byte block by one: with seed 0x3C, byte
    // 0 is 0x3C, byte 1 is 0x5B and byte 256 is 0x3D.
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 8));
    return b;
}

}  // namespace

bool ParseBuildOptions(const std::vector<std::string>& args, BuildRequest& request,
                       std::string& error) {
    std::string oprom_file, oprom_version, firmware_file, table_file, extra_file;
    size_t oprom_size = 0x800, firmware_size = 0, extra_size = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& opt = args[i];
        // Every option takes a value, so a last argument with none is refused before args[++i]
        // would read past the end.
        if (i + 1 >= args.size()) {
            error = "option " + opt + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        bool ok = true;
        if (opt == "-o") {
            request.output = value;
        } else if (opt == "--reg") {
            image::RegisterEntry entry;
            ok = ParseRegister(value, entry);
            request.parts.registers.push_back(entry);
        } else if (opt == "--oprom") {
            oprom_file = value;
        } else if (opt == "--oprom-version") {
            oprom_version = value;
        } else if (opt == "--oprom-size") {
            ok = ParseSize(value, oprom_size);
        } else if (opt == "--firmware") {
            firmware_file = value;
        } else if (opt == "--firmware-size") {
            ok = ParseSize(value, firmware_size);
        } else if (opt == "--fw-version") {
            image::FirmwareVersionBytes v{};
            ok = ParseFirmwareVersion(value, v);
            request.parts.firmware_version = v;
        } else if (opt == "--table") {
            table_file = value;
        } else if (opt == "--extra") {
            extra_file = value;
        } else if (opt == "--extra-size") {
            ok = ParseSize(value, extra_size);
        } else {
            error = "unknown option " + opt;
            return false;
        }
        if (!ok) {
            error = "bad value for " + opt + ": " + value;
            return false;
        }
    }
    if (request.output.empty()) {
        error = "no output file (-o FILE)";
        return false;
    }
    if (request.parts.registers.size() > image::kRegisterTableMaxEntries) {
        error = "at most 63 register table entries";
        return false;
    }

    Bytes bytes;
    // A section read from a file wins over a generated one: with --oprom, --oprom-version and
    // --oprom-size are ignored.
    if (!oprom_file.empty()) {
        if (!ReadFile(oprom_file, bytes)) return error = "cannot read " + oprom_file, false;
        request.parts.option_rom = bytes;
    } else if (!oprom_version.empty()) {
        uint8_t major = 0, minor = 0;
        if (!ParseOptionRomVersion(oprom_version, major, minor))
            return error = "bad --oprom-version", false;
        request.parts.option_rom = image::MakeOptionRom(major, minor, oprom_size);
    }
    if (!firmware_file.empty()) {
        if (!ReadFile(firmware_file, bytes)) return error = "cannot read " + firmware_file, false;
        request.parts.firmware = bytes;
    } else if (firmware_size != 0 || request.parts.firmware_version) {
        request.parts.firmware =
            Pattern(firmware_size ? firmware_size : kDefaultFirmwareSize, 0x3C);
    }
    // Taken once both firmware branches have run, so a generated firmware section also satisfies
    // the --table and --extra checks below.
    const bool has_firmware = request.parts.firmware.has_value();
    if (!table_file.empty()) {
        if (!has_firmware) return error = "--table needs a firmware section", false;
        // The size limit is image::kSecondTableLength; a longer file gets the same message as an
        // unreadable one.
        if (!ReadFile(table_file, bytes) || bytes.size() > image::kSecondTableLength) {
            return error = "cannot read " + table_file + " (at most 256 bytes)", false;
        }
        request.parts.second_table = bytes;
    }
    if (!extra_file.empty() || extra_size != 0) {
        if (!has_firmware) return error = "a further section needs a firmware section", false;
        // --extra wins over --extra-size when both are given.
        if (!extra_file.empty()) {
            if (!ReadFile(extra_file, bytes)) return error = "cannot read " + extra_file, false;
            request.parts.extra = bytes;
        } else {
            request.parts.extra = Pattern(extra_size, 0xA5);
        }
    }
    return true;
}

}  // namespace zeq::tools
