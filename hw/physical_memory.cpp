#include "hw/physical_memory.h"

#include <cstring>
#include <vector>

#include "common/status.h"

namespace zeq {

int ReadPhysical(IoLibrary& io, uint8_t* destination, uint32_t size, uint32_t physical) {
    if (size % 4 != 0) return kStatusInvalid;
    uint32_t window = io.MapZeqIO(physical, kPhysicalWindow);
    uint32_t position = window;
    std::vector<uint8_t> staged(size, 0);  // the caller's buffer is written only on success

    for (uint32_t done = 0; done < size; done += 4) {
        if (position == window + kPhysicalWindow) {
            io.UnmapZeqIO(window, kPhysicalWindow);
            window = io.MapZeqIO(physical + done, kPhysicalWindow);
            position = window;
        }
        for (uint32_t k = 0; k < 4; ++k) {
            uint8_t buffer[4] = {0, 0, 0, 0};
            const uint32_t rc = io.ReadMEM(position + k, 1, buffer);
            if (rc != 0) {
                io.UnmapZeqIO(window, kPhysicalWindow);
                return static_cast<int>(rc);
            }
            staged[done + k] = buffer[0];
        }
        position += 4;
    }
    if (size != 0) std::memcpy(destination, staged.data(), size);
    io.UnmapZeqIO(window, kPhysicalWindow);
    return kStatusOk;
}

int WritePhysicalByte(IoLibrary& io, Clock& clock, uint32_t physical, const uint8_t* value) {
    const uint32_t linear = io.MapZeqIO(physical, kPhysicalWindow);
    if (linear % 4 != 0) clock.hardware_pause_ms(100);
    const uint32_t rc = io.WriteMEM(linear, 1, value);
    if (rc == 0) clock.hardware_pause_ms(100);
    io.UnmapZeqIO(linear, kPhysicalWindow);
    return static_cast<int>(rc);
}

}  // namespace zeq
