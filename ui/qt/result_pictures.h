// The PASS and FAIL pictures (controls 1043 and 1044), drawn here rather than loaded:
// the word in large bold letters filling a fixed-size coloured plate.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

namespace zeq::ui::qt {

struct ResultPicture {
    QSize size;
    QColor word;
    QColor plate;
    const char* text;
};

// "PASS" in dark cyan on yellow; "FAIL" in red on black.
inline const ResultPicture kPassPicture{QSize(194, 66), QColor(0, 128, 128), QColor(255, 255, 0),
                                        "PASS"};
inline const ResultPicture kFailPicture{QSize(166, 65), QColor(255, 0, 0), QColor(0, 0, 0), "FAIL"};

// Works on any thread (no pixmap involved).
QImage DrawResultPicture(const ResultPicture& picture);

}  // namespace zeq::ui::qt
