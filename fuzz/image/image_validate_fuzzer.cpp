// Feeds arbitrary bytes to everything that reads an image: validation, versions,
// register table, serial stamp and the customisations. A second pass re-seals the
// header's sums, length and CRCs so that inputs also reach the checks behind them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "image/image_builder.h"
#include "image/image_record.h"
#include "image/image_versions.h"
#include "image/serial_stamp.h"
#include "image/subsystem_ids.h"

namespace {

void Exercise(std::span<const uint8_t> bytes) {
    const zeq::image::ImageRecord record = zeq::image::ParseImage(bytes);
    if ((zeq::image::ValidateImage(bytes) == zeq::kStatusOk) !=
        (record.rule == zeq::image::ImageRule::kValid)) {
        std::abort();
    }
    // Accepting raw images adds exactly the whole chips without a header.
    if ((zeq::image::ValidateImage(bytes, zeq::image::RawImage::kAccepted) == zeq::kStatusOk) !=
        (record.rule == zeq::image::ImageRule::kValid || zeq::image::IsRawWholeChipImage(bytes))) {
        std::abort();
    }
    zeq::image::ReadImageVersions(bytes, zeq::image::VersionSource::kFlash);
    zeq::image::ReadImageVersions(bytes, zeq::image::VersionSource::kImageFile);

    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    zeq::image::ImageSettings settings;
    settings.svid = "1d42";
    settings.ssid = "2A05";
    zeq::image::AddSubsystemIds(copy, settings);
    if (zeq::image::StampSerialNumber(copy, "SERIAL0123456789ABCDEF") == zeq::kStatusOk &&
        zeq::image::ReadSerialStamp(copy) != "SERIAL0123456789ABCD") {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    Exercise(bytes);

    std::vector<uint8_t> sealed(bytes.begin(), bytes.end());
    zeq::image::SealImage(sealed);
    const zeq::image::ImageRule rule = zeq::image::CheckImage(sealed);
    // Sealing fixes the sum and the length whenever the header is complete.
    if (zeq::image::FindHeader(sealed) == zeq::image::HeaderState::kPresent &&
        (rule == zeq::image::ImageRule::kHeaderSum ||
         rule == zeq::image::ImageRule::kImageLength)) {
        std::abort();
    }
    Exercise(sealed);
    return 0;
}
