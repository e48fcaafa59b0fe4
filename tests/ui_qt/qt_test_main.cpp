// The Qt tests run on the offscreen platform whatever display the shell has: no window
// ever appears on a real screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

namespace {

QtMessageHandler default_handler = nullptr;

// The offscreen platform cannot fix a window's size and says so each time; nothing
// else from Qt is hidden.
void DropOffscreenNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("does not support propagateSizeHints"))) return;
    default_handler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    default_handler = qInstallMessageHandler(DropOffscreenNoise);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
