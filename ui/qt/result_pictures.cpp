#include "ui/qt/result_pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace zeq::ui::qt {

QImage DrawResultPicture(const ResultPicture& picture) {
    QImage image(picture.size, QImage::Format_RGB32);
    image.fill(picture.plate);

    // The largest bold size whose word fits the plate with a small margin.
    const QString word = QString::fromLatin1(picture.text);
    const QRect room = image.rect().adjusted(6, 4, -6, -4);
    QFont font;
    font.setBold(true);
    int pixels = room.height();
    for (; pixels > 8; --pixels) {
        font.setPixelSize(pixels);
        const QRect needed = QFontMetrics(font).tightBoundingRect(word);
        if (needed.width() <= room.width() && needed.height() <= room.height()) break;
    }
    font.setPixelSize(pixels);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(picture.word);
    // Centred on the ink, not on the line box, so the word sits in the middle.
    const QRect ink = QFontMetrics(font).tightBoundingRect(word);
    const QPoint origin(image.width() / 2 - ink.center().x(),
                        image.height() / 2 - ink.center().y());
    painter.drawText(origin, word);
    return image;
}

}  // namespace zeq::ui::qt
