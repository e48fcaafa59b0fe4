// The production window on a small screen: the offscreen platform given one screen of
// 1024 x 768 pixels at a scale factor of 2 (512 x 384 device-independent pixels), set
// before the application starts, as an operator's session would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryFile>
#include <QtGlobal>

namespace {

QtMessageHandler default_handler = nullptr;

void DropOffscreenNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("does not support propagateSizeHints"))) return;
    default_handler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryFile screens;
    if (!screens.open()) return 1;
    screens.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768,
                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", "2");
    default_handler = qInstallMessageHandler(DropOffscreenNoise);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
