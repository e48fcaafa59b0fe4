// Identification: the ID commands and the lookup in the supported parts table.
#include <algorithm>
#include <array>

#include "spi/spi_flash.h"

namespace zeq {
namespace {
// A part that does not answer a command leaves the bus at all ones or all zeros.
bool NoAnswer(const std::array<uint8_t, 3>& id) {
    return std::ranges::all_of(id, [](uint8_t b) { return b == 0xFF; }) ||
           std::ranges::all_of(id, [](uint8_t b) { return b == 0x00; });
}
}  // namespace

Status CSPIFlash::ReadJedecId(SpiContext& context, FlashPartRecord& record) const {
    const uint8_t opcode = kOpReadJedecId;
    ctrl_.SpiChipSelect(context, Spi(record));
    ctrl_.SpiWriteData(context, Spi(record), std::span(&opcode, 1));
    ctrl_.SpiReadData(context, Spi(record), record.part.jedec_id);
    ctrl_.SpiChipDeselect(context, Spi(record));
    return kStatusOk;
}

Status CSPIFlash::ReadSignatureId(SpiContext& context, FlashPartRecord& record) const {
    static constexpr std::array<uint8_t, 4> kCommand = {kOpReadSignature, 0, 0, 0};
    ctrl_.SpiChipSelect(context, Spi(record));
    ctrl_.SpiWriteData(context, Spi(record), kCommand);
    ctrl_.SpiReadData(context, Spi(record), record.part.jedec_id);
    ctrl_.SpiChipDeselect(context, Spi(record));
    return kStatusOk;
}

Status CSPIFlash::IdentifyFlash(SpiContext& context, FlashPartRecord& record) const {
    // A read that fails must count as no answer, not as the ID of the last part.
    record.part.jedec_id = {0xFF, 0xFF, 0xFF};
    ReadJedecId(context, record);
    if (NoAnswer(record.part.jedec_id)) {
        record.part.jedec_id = {0xFF, 0xFF, 0xFF};
        ReadSignatureId(context, record);
    }
    const std::array<uint8_t, 3> id = record.part.jedec_id;
    if (NoAnswer(id)) return kStatusFail;

    const auto row = std::ranges::find(kSupportedParts, id, &FlashPartRow::jedec_id);
    if (row != kSupportedParts.end()) {
        record.part = *row;
        record.not_in_list = kPartInList;
    } else {
        record.part = kUnknownPartDefaults;
        record.part.jedec_id = id;
        record.not_in_list = kPartNotInList;
    }
    return kStatusOk;
}

}  // namespace zeq
