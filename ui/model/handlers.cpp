// The operator's input: the handler table keyed by control id, and the handlers of
// the check boxes, edit boxes, lists and the buttons the model answers itself.
#include <algorithm>
#include <array>
#include <cctype>

#include "common/file_checks.h"
#include "common/string_printf.h"
#include "settings/ini_layout.h"
#include "ui/model/dialog_model.h"
#include "ui/model/dialog_texts.h"
#include "ui/model/setting_boxes.h"

namespace zeq::ui {
namespace {

// Edit box handlers read at most this many characters of the box.
constexpr std::size_t kBoxReadLimit = 126;
constexpr std::size_t kSerialMaxChars = 20;
// Stored for a list without a selection.
constexpr uint8_t kNoSelection = 255;

const FlagBox& FlagOf(const FlagBox& row) {
    return row;
}
const FlagBox& FlagOf(const OperationBox& row) {
    return row.box;
}
const FlagBox& FlagOf(const PortControls& row) {
    return row.box;
}

// The row of `box` in a table whose rows each name their box (a FlagBox).
template <typename Row, std::size_t N>
const Row& RowOf(const std::array<Row, N>& rows, ControlId box) {
    return *std::find_if(rows.begin(), rows.end(),
                         [&](const Row& row) { return FlagOf(row).box == box; });
}

bool IsHexText(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

struct DialogModel::HandlerRow {
    ControlId id;
    void (DialogModel::*on_click)(Edit&, HandlerContext&, bool checked) = nullptr;
    void (DialogModel::*on_text)(Edit&, HandlerContext&, std::string_view text) = nullptr;
    void (DialogModel::*on_select)(Edit&, HandlerContext&, int index) = nullptr;
};

const DialogModel::HandlerRow* DialogModel::FindHandler(ControlId control) {
    using M = DialogModel;
    static constexpr std::array kHandlers = std::to_array<HandlerRow>({
        {.id = id::kFwUpdateEnable, .on_click = &M::OnOperationChoice},
        {.id = id::kFwCheckEnable, .on_click = &M::OnOperationChoice},
        {.id = id::kSaveFwImage, .on_click = &M::OnOperationChoice},
        {.id = id::kEraseBox, .on_click = &M::OnFlashOperation},
        {.id = id::kUpdateBox, .on_click = &M::OnFlashOperation},
        {.id = id::kRegisterTableBox, .on_click = &M::OnFlashOperation},
        {.id = id::kSkipCustomerConfig, .on_click = &M::OnFlagBox},
        {.id = id::kSkipFirmwareRecord, .on_click = &M::OnFlagBox},
        {.id = id::kSaveLog, .on_click = &M::OnFlagBox},
        {.id = id::kDevice1, .on_click = &M::OnDeviceBox},
        {.id = id::kDevice2, .on_click = &M::OnDeviceBox},
        {.id = id::kDevice3, .on_click = &M::OnDeviceBox},
        {.id = id::kDevice4, .on_click = &M::OnDeviceBox},
        {.id = id::kSubSys, .on_click = &M::OnSubSys},
        {.id = id::kPort0, .on_click = &M::OnPort},
        {.id = id::kPort1, .on_click = &M::OnPort},
        {.id = id::kBarCodeScan, .on_click = &M::OnBarCodeScan},
        {.id = id::kSerialNumberEnable, .on_click = &M::OnSerialNumberEnable},
        {.id = id::kStart, .on_click = &M::OnStart},
        {.id = id::kReScan, .on_click = &M::OnReScan},
        {.id = id::kSetPort0, .on_click = &M::OnWorkButton},
        {.id = id::kSetPort1, .on_click = &M::OnWorkButton},
        {.id = id::kReadSn, .on_click = &M::OnWorkButton},
        {.id = id::kSaveIni, .on_click = &M::OnSaveIni},
        {.id = id::kLoadIni, .on_click = &M::OnLoadIni},
        {.id = id::kLoadFw, .on_click = &M::OnLoadFw},
        {.id = id::kLockButton, .on_click = &M::OnLockButton},
        {.id = id::kIniPath, .on_text = &M::OnIniPathText},
        {.id = id::kSsidBox, .on_text = &M::OnSsidText},
        {.id = id::kSvidBox, .on_text = &M::OnSvidText},
        {.id = id::kSerialBox, .on_text = &M::OnSerialText},
        {.id = id::kGenPort0, .on_select = &M::OnListSelection},
        {.id = id::kModePort0, .on_select = &M::OnListSelection},
        {.id = id::kGenPort1, .on_select = &M::OnListSelection},
        {.id = id::kModePort1, .on_select = &M::OnListSelection},
    });
    const auto row = std::find_if(kHandlers.begin(), kHandlers.end(),
                                  [&](const HandlerRow& handler) { return handler.id == control; });
    return row == kHandlers.end() ? nullptr : &*row;
}

// --- Input entry points --------------------------------------------------------------

void DialogModel::Click(ControlId control) {
    const int count = ControllerCount();
    store_.Change([&](Edit& e, Deferred& after) {
        const ControlState* state = e.Find(control);
        if (state == nullptr || !state->enabled || !state->visible) return;
        const ControlKind kind = ControlTable()[*ControlIndex(control)].kind;
        bool checked = state->checked;
        if (kind == ControlKind::kCheckBox) {
            checked = !checked;
            e.PutChecked(control, checked);
        } else if (kind != ControlKind::kButton && kind != ControlKind::kDefaultButton) {
            return;
        }
        if (const HandlerRow* handler = FindHandler(control); handler && handler->on_click) {
            HandlerContext context{control, after, count};
            (this->*handler->on_click)(e, context, checked);
        }
        if (const auto action = actions_.find(control);
            action != actions_.end() && action->second) {
            after.push_back(action->second);
        }
    });
}

void DialogModel::EditText(ControlId control, std::string_view text) {
    const int count = ControllerCount();
    store_.Change([&](Edit& e, Deferred& after) {
        const ControlState* state = e.Find(control);
        if (state == nullptr || !state->enabled || !state->visible || state->read_only) return;
        const ControlKind kind = ControlTable()[*ControlIndex(control)].kind;
        if (kind != ControlKind::kEdit && kind != ControlKind::kMultiLineEdit &&
            kind != ControlKind::kComboBox)
            return;
        if (state->text_limit > 0)
            text = text.substr(0, static_cast<std::size_t>(state->text_limit));
        e.PutText(control, text);
        if (const HandlerRow* handler = FindHandler(control); handler && handler->on_text) {
            HandlerContext context{control, after, count};
            (this->*handler->on_text)(e, context, text);
        }
    });
}

void DialogModel::SelectItem(ControlId control, int index) {
    const int count = ControllerCount();
    store_.Change([&](Edit& e, Deferred& after) {
        const ControlState* state = e.Find(control);
        if (state == nullptr || !state->enabled || !state->visible) return;
        if (ControlTable()[*ControlIndex(control)].kind != ControlKind::kComboBox) return;
        e.Select(control, index);
        if (const HandlerRow* handler = FindHandler(control); handler && handler->on_select) {
            HandlerContext context{control, after, count};
            (this->*handler->on_select)(e, context, e.Find(control)->selection);
        }
    });
}

// --- The operation choice ---------------------------------------------------------------

// Checking a box of an exclusive group unchecks the others and clears their flags;
// the box's own flag follows its check mark.
template <typename Row, std::size_t N>
void DialogModel::ChooseExclusive(Edit& e, const std::array<Row, N>& group, ControlId box,
                                  bool checked) {
    for (const Row& row : group) {
        const FlagBox& member = FlagOf(row);
        if (member.box == box) {
            settings_.*member.flag = checked ? 1 : 0;
        } else if (checked) {
            e.PutChecked(member.box, false);
            settings_.*member.flag = 0;
        }
    }
}

// "FW Update Enable", "FW Check Enable", "Save FW Image": the run controls follow the
// choice, and are locked when nothing is chosen.
void DialogModel::OnOperationChoice(Edit& e, HandlerContext& context, bool checked) {
    ChooseExclusive(e, kOperationChoice, context.control, checked);
    if (!checked) {
        LockRunControlsLocked(e);
        return;
    }
    switch (RowOf(kOperationChoice, context.control).when_chosen) {
        case RunControlsWhenChosen::kUnlock:
            UnlockRunControlsLocked(e, context.controller_count);
            break;
        case RunControlsWhenChosen::kSaveImageOnly:
            LockRunControlsLocked(e);
            for (ControlId control : {id::kStart, id::kCreateNewFile, id::kReScan})
                e.PutEnabled(control, true);
            break;
    }
}

// The erase, update and register-table boxes. The skip boxes belong to the update:
// every choice in the group, and unchoosing the update, disables them, and unless
// the update is chosen they are cleared too.
void DialogModel::OnFlashOperation(Edit& e, HandlerContext& context, bool checked) {
    ChooseExclusive(e, kFlashOperation, context.control, checked);
    if (!checked && context.control != id::kUpdateBox) return;
    for (const FlagBox& skip : kSkipBoxes) {
        e.PutEnabled(skip.box, false);
        if (settings_.update_rom == 0) {
            e.PutChecked(skip.box, false);
            settings_.*skip.flag = 0;
        }
    }
}

void DialogModel::OnFlagBox(Edit&, HandlerContext& context, bool checked) {
    settings_.*RowOf(kFlagBoxes, context.control).flag = checked ? 1 : 0;
}

void DialogModel::OnDeviceBox(Edit&, HandlerContext& context, bool checked) {
    settings_.device_select[static_cast<std::size_t>(context.control - id::kDevice1)] =
        checked ? 1 : 0;
}

// --- Subsystem IDs, link mode, log, serial number ------------------------------------

void DialogModel::OnSubSys(Edit& e, HandlerContext&, bool checked) {
    settings_.subsys_enable = checked ? 1 : 0;
    e.PutEditable(id::kSsidBox, checked);
    e.PutEditable(id::kSvidBox, checked);
}

void DialogModel::OnPort(Edit& e, HandlerContext& context, bool checked) {
    const PortControls& port = RowOf(kPorts, context.control);
    settings_.*port.box.flag = checked ? 1 : 0;
    for (ControlId control : port.controls) e.PutEnabled(control, checked);
}

void DialogModel::OnListSelection(Edit&, HandlerContext& context, int index) {
    const auto list =
        std::find_if(kIndexLists.begin(), kIndexLists.end(),
                     [&](const IndexList& row) { return row.list == context.control; });
    settings_.*list->index = index < 0 ? kNoSelection : static_cast<uint8_t>(index);
}

void DialogModel::OnBarCodeScan(Edit& e, HandlerContext&, bool checked) {
    settings_.BarCode_enable = checked ? 1 : 0;
    e.PutEnabled(id::kSerialBox, !checked);
}

void DialogModel::OnSerialNumberEnable(Edit& e, HandlerContext&, bool checked) {
    if (checked) {
        e.PutEnabled(id::kReadSn, true);
        e.PutEnabled(id::kBarCodeScan, true);
        e.PutEnabled(id::kSerialBox, settings_.BarCode_enable == 0);
    } else {
        for (ControlId control : {id::kSerialBox, id::kBarCodeScan, id::kReadSn})
            e.PutEnabled(control, false);
    }
    settings_.serialnumber_enable = checked ? 1 : 0;
}

// --- Buttons ------------------------------------------------------------------------------

// The model's part of "Start"; the button's action then starts the job.
void DialogModel::OnStart(Edit& e, HandlerContext&, bool) {
    e.SetBusy(true);
    PrepareRunLocked(e);
}

// The model's part of "Re-Scan"; the button's action scans and lists the controllers,
// then calls UnlockRunControls and EndWork.
void DialogModel::OnReScan(Edit& e, HandlerContext&, bool) {
    e.SetBusy(true);
    LockRunControlsLocked(e);
    e.PutText(id::kDeviceBox, text::kDeviceListHeading);
}

// "Set" and "READ SN": the action does the work and calls EndWork.
void DialogModel::OnWorkButton(Edit& e, HandlerContext&, bool) {
    e.SetBusy(true);
}

std::optional<std::string> DialogModel::ChooseFile(FileKind kind, std::string_view filter) const {
    if (!hooks_.choose_file) return std::nullopt;
    std::optional<std::string> path =
        hooks_.choose_file(FileRequest{kind, hooks_.program_directory, std::string(filter)});
    if (path && path->empty()) return std::nullopt;
    return path;
}

// The record, with the chosen path in it, is written whole to the chosen file. Only a
// written file becomes the dialog's settings path; a write that fails is said, with the
// file and the reason, so that nobody walks away believing the settings were saved.
void DialogModel::OnSaveIni(Edit&, HandlerContext& context, bool) {
    context.after.push_back([this] {
        const std::optional<std::string> path =
            ChooseFile(FileKind::kSaveIni, text::kIniFileFilter);
        if (!path) return;
        CIni record = Settings();
        record.ini_file_path = *path;
        std::string why;
        if (!record.SaveIni(*path, &why)) {
            if (why.empty()) why = "it could not be written";
            if (hooks_.message_boxes != nullptr) {
                hooks_.message_boxes->ShowOk(
                    StringPrintf(kIniNotSavedFormat, path->c_str(), why.c_str()));
            }
            return;
        }
        store_.Change([&](Edit& e, Deferred&) {
            e.PutText(id::kIniPath, *path);
            settings_.ini_file_path = *path;
        });
    });
}

void DialogModel::OnLoadIni(Edit&, HandlerContext& context, bool) {
    context.after.push_back([this] {
        const std::optional<std::string> path =
            ChooseFile(FileKind::kLoadIni, text::kIniFileFilter);
        if (path && FileAccessible(*path)) LoadIniFile(*path);
    });
}

// The file is read into a record of its own (its message boxes shown meanwhile), which
// then replaces the dialog's record at once. A file that was refused unread leaves the
// record, the controls and the path box as they were: a later "Save ini" must not
// write cleared settings over the station's file.
void DialogModel::LoadIniFile(const std::string& path) {
    CIni loaded;
    bool refused = false;
    loaded.LoadIni(
        path, hooks_.program_directory,
        [this](const std::string& text) {
            if (hooks_.message_boxes != nullptr) hooks_.message_boxes->ShowOk(text);
        },
        &refused);
    if (refused) return;
    store_.Change([&](Edit& e, Deferred&) {
        settings_ = loaded;
        e.PutText(id::kIniPath, settings_.ini_file_path.str());
    });
    ApplySettingsToControls();
    store_.Change([&](Edit& e, Deferred&) {
        settings_.ini_file_path = path;
        e.PutText(id::kIniPath, path);
    });
}

void DialogModel::OnLoadFw(Edit&, HandlerContext& context, bool) {
    context.after.push_back([this] {
        const std::optional<std::string> path =
            ChooseFile(FileKind::kFirmware, text::kFirmwareFileFilter);
        // A path the settings field cannot hold is refused rather than cut to another name.
        if (!path || path->size() > IniText::kMaxChars) return;
        store_.Change([&](Edit& e, Deferred&) {
            e.PutText(id::kFwPath, *path);
            settings_.load_fw = *path;
        });
        if (hooks_.check_image) hooks_.check_image(*path);
    });
}

void DialogModel::OnLockButton(Edit& e, HandlerContext& context, bool) {
    if (e.Find(id::kLockButton)->text == text::kLock) {
        login_ = LoginLevels{};
        e.PutText(id::kLockButton, text::kUnlock);
        ShowLockedStateLocked(e);
        return;
    }
    context.after.push_back(
        [this] { ApplyLogin(hooks_.run_login ? hooks_.run_login() : LoginLevels{}); });
}

// --- Edit boxes ----------------------------------------------------------------------------

void DialogModel::OnIniPathText(Edit&, HandlerContext&, std::string_view text) {
    settings_.ini_file_path = text.substr(0, kBoxReadLimit);
}

void DialogModel::OnSsidText(Edit& e, HandlerContext& context, std::string_view text) {
    CheckHexBox(e, context, text, text::kInvalidSsid, &CIni::ssid);
}

void DialogModel::OnSvidText(Edit& e, HandlerContext& context, std::string_view text) {
    CheckHexBox(e, context, text, text::kInvalidSvid, &CIni::svid);
}

// An SSID or SVID is 0 to 4 hexadecimal digits in the case typed.
void DialogModel::CheckHexBox(Edit&, HandlerContext& context, std::string_view text,
                              std::string_view invalid_message, IniText CIni::*field) {
    text = text.substr(0, kBoxReadLimit);
    if (!IsHexText(text)) {
        RejectBoxText(context, context.control, invalid_message);
        return;
    }
    settings_.*field = text;
}

void DialogModel::OnSerialText(Edit&, HandlerContext& context, std::string_view text) {
    text = text.substr(0, kBoxReadLimit);
    if (text.size() > kSerialMaxChars) {
        RejectBoxText(context, context.control, text::kTooManyCharacters);
        return;
    }
    settings_.ATA_Serial = text;
}

// The operator is told first; then the box is emptied and its check runs again on the
// empty text, which empties the stored field too.
void DialogModel::RejectBoxText(HandlerContext& context, ControlId box, std::string_view message) {
    context.after.push_back([this, box, message] {
        if (hooks_.message_boxes != nullptr) hooks_.message_boxes->ShowOk(message);
        const int count = ControllerCount();
        store_.Change([&](Edit& e, Deferred& after) {
            e.PutText(box, "");
            HandlerContext again{box, after, count};
            (this->*FindHandler(box)->on_text)(e, again, "");
        });
    });
}

}  // namespace zeq::ui
