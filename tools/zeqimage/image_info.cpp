/*
 * Prints a readable report of what image::ParseImage finds in an image file: validity with the
 * broken rule, header fields, sections checked against their stored CRCs, versions, the register
 * table and the serial stamp. PrintImageInfo drives the report and calls the helpers in order,
 * passing the raw bytes so that PrintSection can recompute each CRC itself.
 */
#include "image_info.h"

#include <string>

#include "common/flash_limits.h"
#include "image/crc32.h"
#include "image/image_record.h"
#include "image/le_bytes.h"

namespace zeq::tools {
namespace {

using image::HeaderState;
using image::SectionSpan;

void PrintSection(std::FILE* out, const char* name, const SectionSpan& s,
                  std::span<const uint8_t> bytes) {
    // Absent sections still show their stored length and CRC, so stray values in an unused slot
    // stay visible.
    if (!s.present()) {
        std::fprintf(out, "%-14s absent (offset 0, length 0x%08X, crc 0x%08X)\n", name, s.length,
                     s.crc);
        return;
    }
    std::fprintf(out, "%-14s offset 0x%08X length 0x%08X crc 0x%08X", name, s.offset, s.length,
                 s.crc);
    // SpanFits guards subspan, which would be undefined for a range past the end of the file; such
    // a section gets no computed CRC.
    if (image::SpanFits(s.offset, s.length, bytes.size())) {
        const uint32_t crc = CGetCrc().Crc32(bytes.subspan(s.offset, s.length));
        std::fprintf(out, " (computed 0x%08X%s)\n", crc, crc == s.crc ? "" : ", MISMATCH");
    } else {
        std::fprintf(out, " (runs past the end of the file)\n");
    }
}

// The stamp holds whatever bytes were typed or scanned; keep the terminal safe.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // The backslash is escaped too, so a literal "\x41" in the stamp prints as \x5Cx41 and
        // cannot be mistaken for an escape; four characters and the terminator fill esc.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            out += esc;
        }
    }
    return out;
}

const char* HeaderStateName(HeaderState state) {
    switch (state) {
        case HeaderState::kAbsent:
            return "absent (no signature at 0x200)";
        case HeaderState::kTruncated:
            return "truncated (signature present, the file ends inside the header)";
        case HeaderState::kPresent:
            return "present";
    }
    // Reached only for a value outside the three named states.
    return "?";
}

}  // namespace

bool PrintImageInfo(std::FILE* out, std::span<const uint8_t> bytes) {
    const image::ImageRecord r = image::ParseImage(bytes);
    std::fprintf(out, "size: 0x%zX (%zu bytes)\n", r.size, r.size);
    if (r.rule == image::ImageRule::kValid) {
        std::fprintf(out, "valid: yes\n");
    } else if (r.rule != image::ImageRule::kNoSignature) {
        std::fprintf(out, "valid: no: %s\n", image::DescribeRule(r.rule));
    } else if (r.size == 0) {
        std::fprintf(out, "valid: no: %s: the file is empty\n", image::DescribeRule(r.rule));
    } else if (!IsFlashPartSize(r.size)) {
        std::fprintf(out, "valid: no: %s, and %zu %s is no flash part's size\n",
                     image::DescribeRule(r.rule), r.size, r.size == 1 ? "byte" : "bytes");
    } else {
        // A saved flash: the tool writes it only when asked to.
        std::fprintf(
            out,
            "valid: no: %s; as a whole chip's contents (%zu KB) 742XRTORVELIN writes it only with "
            "--raw-image, or after Yes to its question at Start\n",
            image::DescribeRule(r.rule), r.size / 1024);
    }
    std::fprintf(out, "header: %s\n", HeaderStateName(r.header_state));
    if (r.header) {
        const image::ImageHeader& h = *r.header;
        std::fprintf(out, "image_length: 0x%08X%s\n", h.image_length,
                     h.image_length == r.size ? "" : " (differs from the file length)");
        std::fprintf(out, "header_sum: 0x%02X (computed 0x%02X)\n", h.header_sum, h.computed_sum);
        PrintSection(out, "option ROM:", h.oprom, bytes);
        PrintSection(out, "second table:", h.table, bytes);
        PrintSection(out, "firmware:", h.firmware, bytes);
        PrintSection(out, "extra:", h.extra, bytes);
    }
    // Versions missing from the image print as NA.
    std::fprintf(out, "FW version: %s\n", r.firmware_version.value_or("NA").c_str());
    std::fprintf(out, "OPROM version: %s\n", r.option_rom_version.value_or("NA").c_str());
    if (r.registers.marker) {
        std::fprintf(out, "register table: %zu entries, end marker at entry %zu\n",
                     r.registers.entries.size(), *r.registers.marker);
    } else {
        std::fprintf(out, "register table: %zu entries, no end marker\n",
                     r.registers.entries.size());
    }
    for (size_t k = 0; k < r.registers.entries.size(); ++k) {
        std::fprintf(out, "  [%2zu] register 0x%04X value 0x%04X\n", k, r.registers.entries[k].reg,
                     r.registers.entries[k].value);
    }
    if (r.serial_stamp) {
        std::fprintf(out, "serial number stamp: \"%s\"\n", Printable(*r.serial_stamp).c_str());
    } else {
        std::fprintf(out, "serial number stamp: none\n");
    }
    // Only kValid makes the report count as valid; Info turns this into exit 0 or 1.
    return r.rule == image::ImageRule::kValid;
}

}  // namespace zeq::tools
