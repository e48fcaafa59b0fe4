// The serial-number window, usually fed by a barcode scanner: the entry box keeps
// hexadecimal digits only (at most 16, upper case) as they are typed; Enter accepts an
// entry of the required length or empties the box for a new one; Escape cancels. It
// names the board it asks for in large type (its device box's name and its place on
// the PCI bus), since one run asks once per controller and the operator scans the
// label of the board named.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "ui/model/serial_entry_rule.h"

class QLabel;
class QLineEdit;

namespace zeq::ui::qt {

class SerialNumberWindow final : public QDialog {
  public:
    // `board` is the controller (slot -1: not said); `sn_numbers` the required length
    // (see SerialEntryRequiredLength).
    SerialNumberWindow(const SerialEntryBoard& board, int32_t sn_numbers,
                       QWidget* parent = nullptr);
    SerialNumberWindow(int slot, int32_t sn_numbers, QWidget* parent = nullptr)
        : SerialNumberWindow(SerialEntryBoard{.slot = slot}, sn_numbers, parent) {}

    // The accepted serial number (after OK), or what the box holds.
    const std::string& Serial() const { return serial_; }

    QLineEdit* EntryBox() const { return entry_; }
    // The board's name ("1st device") and its PCI place, both in large type.
    QLabel* ControllerLabel() const { return controller_; }
    QLabel* PlaceLabel() const { return place_; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnEdited(const QString& text);
    void OnEnter();

    const int32_t sn_numbers_;
    QLineEdit* entry_;
    QLabel* controller_;
    QLabel* place_;
    std::string serial_;
};

// Shows the window modally; the serial on OK, nothing on Cancel or when `stop` is
// requested (which closes the window). Runs on the GUI thread.
std::optional<std::string> RunSerialNumberWindow(QWidget* parent, const SerialEntryBoard& board,
                                                 int32_t sn_numbers, std::stop_token stop = {});

}  // namespace zeq::ui::qt
