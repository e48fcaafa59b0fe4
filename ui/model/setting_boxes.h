// The controls that stand for fields of the settings record, as data: which box or
// list writes which field. The handlers and the showing of the record both read them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "settings/ini.h"
#include "ui/model/control_ids.h"
#include "ui/model/dialog_texts.h"

namespace zeq::ui {

// A check box whose check mark is a flag of the record.
struct FlagBox {
    ControlId box;
    uint8_t CIni::*flag;
};

// The two boxes that leave tables of the flash as they are during an update.
inline constexpr std::array<FlagBox, 2> kSkipBoxes = {{
    {id::kSkipCustomerConfig, &CIni::skip_customer_config_table},
    {id::kSkipFirmwareRecord, &CIni::skip_firmware_record_table},
}};

// Boxes that do nothing but set their flag.
inline constexpr std::array<FlagBox, 3> kFlagBoxes = {{
    kSkipBoxes[0],
    kSkipBoxes[1],
    {id::kSaveLog, &CIni::savelog_enable},
}};

// What choosing a box of the operation choice does to the run controls.
enum class RunControlsWhenChosen {
    kUnlock,         // the run controls come back (after the update choice)
    kSaveImageOnly,  // locked, but "Start", "Create New File" and "Re-Scan" on
};

struct OperationBox {
    FlagBox box;
    RunControlsWhenChosen when_chosen;
};

// Exclusive groups: checking a box unchecks the others of its group and clears their
// flags, so at most one of each group is chosen.
//
// The operation a run does.
inline constexpr std::array<OperationBox, 3> kOperationChoice = {{
    {{id::kFwUpdateEnable, &CIni::fw_update_enable}, RunControlsWhenChosen::kUnlock},
    {{id::kFwCheckEnable, &CIni::fw_check_enable}, RunControlsWhenChosen::kUnlock},
    {{id::kSaveFwImage, &CIni::save_fw_image}, RunControlsWhenChosen::kSaveImageOnly},
}};
// What an update does to the flash.
inline constexpr std::array<FlagBox, 3> kFlashOperation = {{
    {id::kEraseBox, &CIni::erase_all_content_of_spi_flash_rom_only},
    {id::kUpdateBox, &CIni::update_rom},
    {id::kRegisterTableBox, &CIni::register_table_only},
}};

// A link mode port: its box, its flag, and the controls the box enables.
struct PortControls {
    FlagBox box;
    std::array<ControlId, 3> controls;  // "SATA Gen" list, "Set Mode" list, "Set"
};
inline constexpr std::array<PortControls, 2> kPorts = {{
    {{id::kPort0, &CIni::setmode_port0_enable}, {id::kGenPort0, id::kModePort0, id::kSetPort0}},
    {{id::kPort1, &CIni::setmode_port1_enable}, {id::kGenPort1, id::kModePort1, id::kSetPort1}},
}};

// A list whose selected index is a field (no selection: 255), in the order the lists
// are filled.
struct IndexList {
    ControlId list;
    uint8_t CIni::*index;
    std::span<const std::string_view> items;
};
inline constexpr std::array<IndexList, 4> kIndexLists = {{
    {id::kGenPort0, &CIni::setmode_gen_port0, text::kSataGenItems},
    {id::kModePort0, &CIni::setmode_mode_port0, text::kSetModeItems},
    {id::kGenPort1, &CIni::setmode_gen_port1, text::kSataGenItems},
    {id::kModePort1, &CIni::setmode_mode_port1, text::kSetModeItems},
}};

}  // namespace zeq::ui
