#include "image/subsystem_ids.h"

#include <array>
#include <cctype>
#include <string>

#include "image/le_bytes.h"
#include "image/register_table.h"

namespace zeq::image {
namespace {

std::optional<uint16_t> IdFromText(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto value = HexTextToNumber(upper);
    if (!value) return std::nullopt;
    return static_cast<uint16_t>(*value);
}

}  // namespace

std::optional<uint32_t> HexTextToNumber(std::string_view text) {
    uint32_t value = 0;
    for (char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return value;
}

SubsystemIdsResult AddSubsystemIds(std::span<uint8_t> image, const ImageSettings& settings) {
    const auto marker = FindEndMarker(image);
    // The four entries and the moved marker must lie inside the table and the image.
    const size_t last = marker.value_or(0) + kSubsysEntryCount;
    if (!marker || *marker > kSubsysLastMarkerEntry ||
        !SpanFits(RegisterEntryOffset(last), kRegisterEntrySize, image.size())) {
        return SubsystemIdsResult::kTableFull;
    }
    const auto svid = IdFromText(settings.svid);
    if (!svid) return SubsystemIdsResult::kSvidNotHex;
    const auto ssid = IdFromText(settings.ssid);
    if (!ssid) return SubsystemIdsResult::kSsidNotHex;
    const std::array<RegisterEntry, kSubsysEntryCount> entries = {{
        {0x0001, kRegSubsysWriteEnable},
        {*svid, kRegSubsysVendorId},
        {*ssid, kRegSubsysId},
        {0x0000, kRegSubsysWriteEnable},
    }};
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = RegisterEntryOffset(*marker + i);
        WriteU16(image, at, entries[i].value);
        WriteU16(image, at + 2, entries[i].reg);
    }
    WriteU32(image, RegisterEntryOffset(last), kRegisterTableEndMarker);
    return SubsystemIdsResult::kAdded;
}

}  // namespace zeq::image
