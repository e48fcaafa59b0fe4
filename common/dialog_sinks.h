// The narrow faces of the production dialog that operations write to. The dialog
// model (Qt and headless) implements them; device operations and image checks use
// them without knowing which front end is behind. Method names differ between the
// interfaces so that one model class can implement several of them.
// Texts are passed without the leading "\r\n"; the implementation adds it.
#pragma once

#include <stop_token>
#include <string_view>

namespace zeq {

// The message area (control 1020): the running narration of an operation.
class MessageArea {
  public:
    virtual ~MessageArea() = default;
    // Appends "\r\n" and the text to the area's text and shows the whole text.
    virtual void AddMessage(std::string_view text) = 0;
    // Selects the whole text and scrolls to the caret (done when an operation ends).
    virtual void ScrollMessagesToEnd() = 0;
};

// The message area's whole text, for the commands that start it afresh ("Set").
class MessageText {
  public:
    virtual ~MessageText() = default;
    // Replaces the area's text and shows it.
    virtual void SetMessageText(std::string_view text) = 0;
    // Appends the text as it stands, without a line break before it, and shows it.
    virtual void AppendMessageText(std::string_view text) = 0;
};

// The device box (control 1027): the controllers found and their versions.
class DeviceBox {
  public:
    virtual ~DeviceBox() = default;
    // Appends "\r\n" and the text to the box's text and shows the whole text.
    virtual void AddDeviceLine(std::string_view text) = 0;
};

// The two labels that show the versions of the chosen image file.
class VersionLabels {
  public:
    virtual ~VersionLabels() = default;
    // Label 1024, e.g. "FW Version: 120921_00_00_01".
    virtual void SetFirmwareVersionLabel(std::string_view text) = 0;
    // Label 1025, e.g. "OPROM Version: 1.07".
    virtual void SetOptionRomVersionLabel(std::string_view text) = 0;
};

// Modal message boxes; they return when the operator has answered.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // A box with the text and an OK button.
    virtual void ShowOk(std::string_view text) = 0;
    // A box with the text and Yes and No buttons; true for Yes.
    virtual bool AskYesNo(std::string_view text) = 0;
    // The OK box shown by a worker: it gives up, as if answered, once `stop` is
    // requested (the job's time limit, a signal), so that no worker waits for an
    // operator past the end of its run.
    virtual void ShowOkUnlessStopped(std::string_view text, std::stop_token stop) {
        (void)stop;
        ShowOk(text);
    }
};

}  // namespace zeq
