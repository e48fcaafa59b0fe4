// The register table at the start of an image: the register writes the controller
// applies at power-on, ended by a marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/image_layout.h"

namespace zeq::image {

struct RegisterEntry {
    uint16_t value = 0;
    uint16_t reg = 0;  // register offset
    friend bool operator==(const RegisterEntry&, const RegisterEntry&) = default;
};

struct RegisterTable {
    std::vector<RegisterEntry> entries;  // the entries before the marker (all read when none)
    std::optional<size_t> marker;        // entry index of the end marker
};

// Entry index of the end marker among entries 0-62 that lie inside the image.
std::optional<size_t> FindEndMarker(std::span<const uint8_t> image);

RegisterTable ReadRegisterTable(std::span<const uint8_t> image);

// Image offset of entry `index`.
constexpr size_t RegisterEntryOffset(size_t index) {
    return kRegisterTableOffset + index * kRegisterEntrySize;
}

}  // namespace zeq::image
