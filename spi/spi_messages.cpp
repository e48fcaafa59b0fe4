#include "spi/spi_messages.h"

#include <cstdio>

namespace zeq::spi_text {

void ShowGrantTimeout(std::ostream* out, int request_number, uint8_t arbiter) {
    if (out == nullptr) return;
    char detail[96];
    std::snprintf(detail, sizeof detail, kGrantTimeoutDetail, request_number, unsigned{arbiter});
    *out << kGrantTimeout << detail << std::flush;
}

void ShowIdleTimeout(std::ostream* out, uint8_t control_low_byte) {
    if (out == nullptr) return;
    char detail[96];
    std::snprintf(detail, sizeof detail, kIdleTimeoutDetail, unsigned{control_low_byte});
    *out << kIdleTimeout << detail << std::flush;
}

}  // namespace zeq::spi_text
