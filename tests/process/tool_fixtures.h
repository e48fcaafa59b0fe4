// What the process tests run the tool on: images made by the image builder and
// simulated machines of a few controllers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/image_builder.h"
#include "settings/ini.h"

namespace zeq::test {

// The banner every console job prints first (the system's texts end in CR LF; the
// console's lines in LF).
inline const std::string kBanner =
    "===================742xRTORVELIN (Ver 2.5.3.2)=========================\n";

// A valid image of about 26 KB; `fw_last` is the last byte of its firmware version
// (7 gives "130115_00_02_07").
inline std::string ImageBytes(uint8_t fw_last = 0x07) {
    image::ImageParts parts;
    parts.option_rom = image::MakeOptionRom(1, 0x07);
    parts.firmware = image::Bytes(0x4000, 0x3C);
    parts.firmware_version = image::FirmwareVersionBytes{0x13, 0x01, 0x15, 0x00, 0x02, fw_last};
    const auto bytes = image::BuildImage(parts);
    return std::string(bytes.begin(), bytes.end());
}

// Settings of this version that enable the update and the result log, changed by
// `edit`, saved at `path`; false when they could not be saved.
inline bool SaveUpdateSettings(const std::string& path,
                               const std::function<void(CIni&)>& edit = {}) {
    CIni ini;
    ini.ver = 24;
    ini.fw_update_enable = 1;
    ini.update_rom = 1;
    ini.savelog_enable = 1;
    if (edit) edit(ini);
    return ini.SaveIni(path);
}

struct MachineShape {
    int controllers = 1;
    int without_flash = -1;  // this controller has no flash
    const char* part = "MX25L4006E";
    const char* timing = "instant";
    std::vector<int> grant_delay_reads{};  // per controller: reads before its SPI grant shows
};

// Controllers on buses 1.. (subsystem IDs 1D42/2A0<i>) with flashes in flash<i>.bin.
inline std::string MachineJson(const MachineShape& shape) {
    std::string json = R"({ "controllers": [)";
    for (int i = 0; i < shape.controllers; ++i) {
        json +=
            std::string(i ? "," : "") + R"({ "bus": )" + std::to_string(i + 1) +
            R"(, "device": 0, "function": 0, "device_id": "0x0742", "subsystem_vendor_id": "0x1D42", "subsystem_id": "0x2A0)" +
            std::to_string(i) + R"(", )" +
            (static_cast<size_t>(i) < shape.grant_delay_reads.size()
                 ? R"("grant_delay_reads": )" +
                       std::to_string(shape.grant_delay_reads[static_cast<size_t>(i)]) + ", "
                 : std::string()) +
            (i == shape.without_flash
                 ? std::string(R"("flash": null)")
                 : std::string(R"("flash": { "part": ")") + shape.part + R"(", "timing": ")" +
                       shape.timing + R"(", "contents": "flash)" + std::to_string(i) +
                       R"(.bin" })") +
            "}";
    }
    return json +
           R"(], "devices": [{ "bus": 0, "device": 0, "function": 0, "vendor_id": "0x8086", "device_id": "0x1237" }] })";
}

}  // namespace zeq::test
