// Dialog units on this platform: the base is measured from the window's font.
#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>

#include "ui/model/control_table.h"

namespace zeq::ui::qt {

// Average character width over the 52 letters (rounded) and the font's line height.
DialogBase MeasureDialogBase(const QFont& font);

QRect ToQRect(const PixelRect& rect);

// Gives `window` the platform's font at the template's size and returns its base.
DialogBase UseTemplateFont(QWidget* window, int points);

}  // namespace zeq::ui::qt
