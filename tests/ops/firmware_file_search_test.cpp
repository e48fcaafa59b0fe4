// The automatic image search: which names it takes, and the saved flash contents it
// never takes.
#include "ops/firmware_file_search.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/temp_dir.h"

namespace zeq {
namespace {

// Exactly the names the tool saves flash contents under are passed over; a name that
// only looks alike is an image like any other.
TEST(FirmwareFileSearch, PassesOverTheSavedFlashContentsOnly) {
    struct Case {
        const char* name;
        bool saved;
    };
    for (const Case& c :
         {Case{"Dev_0.rom", true}, Case{"Dev_3.rom", true}, Case{"Dev_4.rom", false},
          Case{"dev_0.rom", false}, Case{"Dev_0.ROM", false}, Case{"Dev_00.rom", false},
          Case{"Config_Dev_0.rom", false}, Case{"Config_fw.rom", false}}) {
        EXPECT_EQ(IsSavedFlashContents(c.name), c.saved) << c.name;
    }
}

TEST(FirmwareFileSearch, TakesTheFirstImageByNameAfterTheDumps) {
    test::TempDir dir;
    for (const char* name :
         {"Dev_0.rom", "Dev_1.rom", "Dev_2.rom", "Dev_3.rom", "Config_fw.rom", "fw.rom"}) {
        test::WriteFileBytes(dir.file(name), "x");
    }
    std::string path;
    ASSERT_EQ(FindFirmwareFile(dir.path(), "*.rom", path), kStatusOk);
    EXPECT_EQ(path, dir.file("Config_fw.rom"));  // a customised copy is an image made to be written

    for (const char* name : {"Config_fw.rom", "fw.rom"}) std::remove(dir.file(name).c_str());
    EXPECT_EQ(FindFileByExtension(dir.path(), "*.rom", dir.path()), "");
}

}  // namespace
}  // namespace zeq
