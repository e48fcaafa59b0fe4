// Shared pieces of the settings tests: a directory standing in for the program
// directory, and a load that records the message boxes it shows.
#pragma once

#include <string>
#include <vector>

#include "settings/ini.h"
#include "tests/support/temp_dir.h"

namespace zeq::test {

struct IniLoadResult {
    bool ok = false;
    bool refused = false;  // there, but not read at all
    std::vector<std::string> message_boxes;
};

class IniFileTest {
  protected:
    // Writes `text` as an INI file in the program directory and loads it into `record`.
    IniLoadResult LoadText(const std::string& text) {
        WriteFileBytes(dir.file("test.ini"), text);
        return LoadFile(dir.file("test.ini"));
    }
    IniLoadResult LoadFile(const std::string& path) {
        IniLoadResult result;
        result.ok = record.LoadIni(
            path, dir.path(),
            [&](const std::string& message) { result.message_boxes.push_back(message); },
            &result.refused);
        return result;
    }

    TempDir dir;
    CIni record;
};

// A record with every stored field away from zero where the field allows it.
inline CIni PopulatedRecord() {
    CIni r;
    r.ver = 24;
    r.fw_update_enable = 1;
    r.load_fw = "/opt/zeq/fw 1.rom";
    r.update_rom = 1;
    r.Show_result_PIC = 1;
    r.device_select = {1, 0, 1, 1};
    r.subsys_enable = 1;
    r.svid = "1D42";
    r.ssid = "2A05";
    r.serialnumber_enable = 1;
    r.ATA_Serial = "SN0123456789";
    r.BarCode_enable = 1;
    r.SN_Numbers = -5;
    r.setmode_port0_enable = 1;
    r.setmode_gen_port0 = 2;
    r.setmode_mode_port0 = 4;
    r.setmode_gen_port1 = 1;
    r.setmode_mode_port1 = 3;
    r.savelog_enable = 1;
    r.savelog_path = "/var/log/zeq/copy.log";
    return r;
}

}  // namespace zeq::test
