#include "ui/qt/qt_front_end.h"

#include <QApplication>
#include <QIcon>

#include "common/program_name.h"
#include "ui/model/dialog_model.h"
#include "ui/qt/file_dialogs.h"
#include "ui/qt/login_window.h"
#include "ui/qt/production_window.h"
#include "ui/qt/serial_number_window.h"

namespace zeq::ui::qt {

// Boxes asked before the window exists (the usage text, an option error) have the
// program's name as their caption; later ones the window's.
// The icon is the package's (icons/hicolor/scalable/apps/zeq742x.svg), found through
// the icon theme; the desktop file name ties the window to the package's entry.
QtFrontEnd::QtFrontEnd() : boxes_(invoker_, kProgramName) {
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("zeq742x")));
    QGuiApplication::setDesktopFileName(QStringLiteral("zeq742x"));
}

QtFrontEnd::~QtFrontEnd() = default;

void QtFrontEnd::ShowMessage(std::string_view text, std::stop_token stop) {
    boxes_.ShowOk(text, stop);
}

void QtFrontEnd::ShowErrorMessage(std::string_view text, std::string_view caption,
                                  std::stop_token stop) {
    boxes_.ShowError(text, caption, stop);
}

bool QtFrontEnd::AskQuestion(std::string_view text, std::stop_token stop) {
    return boxes_.AskYesNo(text, stop);
}

bool QtFrontEnd::EnterSerialNumber(const SerialEntryRequest& request, std::string& serial) {
    const SerialEntryBoard board = request.board();
    const int32_t sn_numbers = request.sn_numbers;
    const auto entered = invoker_.Call<std::optional<std::string>>(
        [this, board, sn_numbers](std::stop_token stop) {
            return RunSerialNumberWindow(window_.get(), board, sn_numbers, stop);
        },
        request.stop);
    if (!entered || !*entered) return false;
    serial = **entered;
    return true;
}

UnlockLevels QtFrontEnd::RunLogin() {
    return invoker_
        .Call<UnlockLevels>([this](std::stop_token) { return RunLoginWindow(window_.get()); })
        .value_or(UnlockLevels{});
}

std::optional<std::string> QtFrontEnd::ChooseFile(const FileRequest& request) {
    return invoker_
        .Call<std::optional<std::string>>([this, request](std::stop_token) {
            return qt::ChooseFile(request.kind, request.start_directory, request.filter,
                                  window_.get());
        })
        .value_or(std::nullopt);
}

void QtFrontEnd::Attach(DialogModel& model, bool silent) {
    show_window_ = !silent;
    // The program ends through its exit procedure, never because a window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    window_ = std::make_unique<ProductionWindow>(model);
    window_->SetSpaceKeyHandler([&model] { return model.PressSpace(); });
    boxes_.SetOwner(window_.get());
}

// The program ends from its run (or its close box) through the exit procedure, which
// ends the process; the loop itself does not return while the window is up.
void QtFrontEnd::RunEventLoop(bool, std::function<void()> on_close) {
    window_->SetCloseHandler(std::move(on_close));
    if (show_window_) {
        window_->show();
        window_shown_ = true;
    }
    QApplication::exec();
}

}  // namespace zeq::ui::qt
