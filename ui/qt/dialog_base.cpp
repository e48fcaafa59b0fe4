#include "ui/qt/dialog_base.h"

#include <QFontMetrics>

namespace zeq::ui::qt {

DialogBase MeasureDialogBase(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return DialogBase{(letters / 26 + 1) / 2, metrics.height()};
}

DialogBase UseTemplateFont(QWidget* window, int points) {
    QFont font = window->font();
    font.setPointSize(points);
    window->setFont(font);
    return MeasureDialogBase(font);
}

QRect ToQRect(const PixelRect& rect) {
    return QRect(rect.x, rect.y, rect.width, rect.height);
}

}  // namespace zeq::ui::qt
