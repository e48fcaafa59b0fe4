// The serial-number window, usually fed by a barcode scanner: the entry box keeps
// hexadecimal digits only (at most 16, upper case) as they are typed; Enter accepts an
// entry of the required length or empties the box for a new one; Escape cancels. It
// names the controller it asks for, since one run asks once per controller.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

class QLabel;
class QLineEdit;

namespace zeq::ui::qt {

class SerialNumberWindow final : public QDialog {
  public:
    // `slot` is the controller's slot (0-3); `sn_numbers` the required length (0: 12).
    SerialNumberWindow(int slot, int32_t sn_numbers, QWidget* parent = nullptr);

    // The accepted serial number (after OK), or what the box holds.
    const std::string& Serial() const { return serial_; }

    QLineEdit* EntryBox() const { return entry_; }
    QLabel* ControllerLabel() const { return controller_; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnEdited(const QString& text);
    void OnEnter();

    const int32_t sn_numbers_;
    QLineEdit* entry_;
    QLabel* controller_;
    std::string serial_;
};

// Shows the window modally; the serial on OK, nothing on Cancel or when `stop` is
// requested (which closes the window). Runs on the GUI thread.
std::optional<std::string> RunSerialNumberWindow(QWidget* parent, int slot, int32_t sn_numbers,
                                                 std::stop_token stop = {});

}  // namespace zeq::ui::qt
