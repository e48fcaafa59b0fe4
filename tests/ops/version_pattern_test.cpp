/*
 * Checks CompareVersionPattern against a table of pattern and actual strings. Only upper-case X is
 * a wildcard, and other letters match regardless of case. A length difference is a mismatch unless
 * an X stands past the actual's end. A 16-character actual gives kStatusFail rather than a
 * mismatch.
 */
#include "ops/version_pattern.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the pattern, the actual version, and the expected status.
struct PatternCase {
    const char* pattern;
    const char* actual;
    zeq::Status result;
};

TEST(CompareVersionPattern, Cases) {
    const PatternCase cases[] = {
        {"1209XX_00_00_00", "120931_00_00_00", zeq::kStatusOk},
        {"1209XX_00_00_00", "1209ab_00_00_00", zeq::kStatusOk},
        {"1209xx_00_00_00", "120931_00_00_00",
         zeq::kStatusVersionMismatch},  // only upper-case X is a wildcard
        {"120900_0A_00_00", "120900_0a_00_00", zeq::kStatusOk},
        {"1209XX_00_00_00", "120931_00_00_01", zeq::kStatusVersionMismatch},
        {"XXXXXX_XX_XX_XX", "000000_00_00_00", zeq::kStatusOk},
        {"120900", "120900_00_00_00", zeq::kStatusVersionMismatch},
        {"12XXXXXX", "12", zeq::kStatusOk},  // an X past the actual end ends the pattern there
        {"1.0", "1.0", zeq::kStatusOk},
        {"0123456789ABCDEF", "0123456789ABCDEF", zeq::kStatusFail},  // 16 characters
        {"1.0", "0123456789ABCDEF", zeq::kStatusFail},
        {"", "", zeq::kStatusOk},
    };
    for (const PatternCase& c : cases) {
        // The rows carry no names, so the pattern and actual are streamed to identify a failing
        // row.
        EXPECT_EQ(zeq::CompareVersionPattern(c.pattern, c.actual), c.result)
            << c.pattern << " vs " << c.actual;
    }
}

}  // namespace
