// The message box that tells why the subsystem IDs could not be added.
#include "ops/subsystem_ids_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/image/test_images.h"
#include "tests/ops/recording_dialog.h"

namespace zeq {
namespace {

// Each case builds an image with a register table, asks CustomiseSubsystemIds to add the SVID and
// SSID, and checks the returned status, the exact message boxes shown, and whether the image
// changed.
TEST(CustomiseSubsystemIdsTest, EachRefusalShowsItsBoxAndLeavesTheImage) {
    struct Case {
        size_t marker;  // entry of the end marker; 63: none
        const char* svid;
        const char* ssid;
        Status status;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {3, "1D42", "2A05", kStatusOk, {}},
        {58, "1D42", "2A05", kStatusInvalid, {"Register Table is not enough to add SSID/ SVID !!"}},
        {3, "1D4G", "2A05", kStatusInvalid, {"Invalid SVID\r\n"}},
        {3, "1D42", "2A 5", kStatusInvalid, {"Invalid SSID\r\n"}},
    };
    for (const Case& c : cases) {
        // Two cases share the same IDs, so the trace also names the marker.
        SCOPED_TRACE(std::string(c.svid) + "/" + c.ssid + " marker " + std::to_string(c.marker));
        image::ImageParts parts;
        // Pushing c.marker entries puts the end marker at that entry; for example, 3 gives entries
        // 0, 1 and 2, then the marker.
        for (size_t k = 0; k < c.marker; ++k)
            parts.registers.push_back({static_cast<uint16_t>(k), 0x0200});
        image::Bytes img = image::BuildImage(parts);
        const image::Bytes before = img;
        image::ImageSettings settings;
        settings.svid = c.svid;
        settings.ssid = c.ssid;
        test::RecordingDialog ui;
        EXPECT_EQ(CustomiseSubsystemIds(img, settings, ui), c.status);
        EXPECT_EQ(ui.boxes, c.boxes);
        // The copy from before the call must match exactly when the status is a refusal, and must
        // differ once the IDs are added.
        EXPECT_EQ(img == before, c.status != kStatusOk);
    }
}

}  // namespace
}  // namespace zeq
