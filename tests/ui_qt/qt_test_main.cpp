// The Qt tests run on the offscreen platform whatever display the shell has: no window
// ever appears on a real screen. Like the tool, they name a runtime directory the
// toolkit accepts (a private one when the environment has none, as under sudo or in
// CI) and no session bus, so Qt neither warns about XDG_RUNTIME_DIR nor starts a bus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

#include "app/runtime_dir.h"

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
    zeq::ToolkitRuntimeDir runtime_dir;
    runtime_dir.Prepare();
    default_handler = qInstallMessageHandler(DropOffscreenNoise);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
