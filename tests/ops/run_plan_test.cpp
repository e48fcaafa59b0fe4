// What a run decides for each controller slot before any worker starts: from the
// run's settings, its mode (/I, /L) and what the scan found on each slot.
#include "ops/run_plan.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zeq;

using D = SlotDecision;
using Ops = SlotOperations;

// save, erase, update, check
constexpr Ops kNone{false, false, false, false};
constexpr Ops kUpdate{false, false, true, false};
constexpr Ops kSaveOnly{true, false, false, false};
constexpr Ops kCheck{false, false, false, true};
// What EveryOperationInItsOrder expects once save, erase, update and check are all switched on.
constexpr Ops kAll{true, true, true, true};

// Four controllers as a scan finds them: subsystem IDs ABCD/1230..1233, versions
// 120900_00_00_00..03, slot 3's unreadable.
ControllerRecords Found() {
    // Value-initialised so that every field not set below starts empty or zero.
    ControllerRecords records{};
    for (int slot = 0; slot < kMaxControllers; ++slot) {
        ControllerRecord& r = records[static_cast<size_t>(slot)];
        r.svid = "ABCD";
        // Slot 0 gets ABCD/1230, slot 1 ABCD/1231 and so on, so a filter of ABCD/1230 matches slot
        // 0 alone.
        r.ssid = "123" + std::to_string(slot);
        r.fw_version = "120900_00_00_0" + std::to_string(slot);
    }
    // The NA here is why the version-mismatch case still updates slot 3: an unreadable version is
    // not refused by the version filter.
    records[3].fw_version = "NA";
    return records;
}

// Settings for a firmware update: the update switch and update_rom on, with device_select choosing
// slots, 1 for selected, all four by default.
CIni Update(std::array<uint8_t, 4> selected = {1, 1, 1, 1}) {
    CIni s;
    s.device_select = selected;
    s.fw_update_enable = 1;
    s.update_rom = 1;
    return s;
}

JobMode Subsys(const char* filter) {
    JobMode mode;
    mode.restrict_subsys = true;
    mode.subsys_filter = filter;
    return mode;
}

JobMode Version(const char* filter) {
    JobMode mode;
    mode.restrict_version = true;
    mode.version_filter = filter;
    return mode;
}

struct PlanCase {
    const char* name;
    // Held as a factory so that each run of the test calls it and gets its own freshly built
    // settings.
    std::function<CIni()> settings;
    JobMode mode;
    // A slot written as {} expects the default SlotPlan, which these cases use for the slots that
    // device_select leaves out.
    std::array<SlotPlan, 4> expected;
};

class Plans : public testing::TestWithParam<PlanCase> {};

TEST_P(Plans, DecideEachSlotsOperationsOrRefusal) {
    const PlanCase& c = GetParam();
    // Every case plans against the same scan from Found(); only the settings and the mode differ.
    const RunPlan plan = PlanRun(c.settings(), c.mode, Found());
    for (size_t slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(plan.per_slot[slot].decision, c.expected[slot].decision) << "slot " << slot;
        EXPECT_EQ(plan.per_slot[slot].operations, c.expected[slot].operations) << "slot " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Plans,
    testing::Values(PlanCase{"UnselectedSlotsDoNothing",
                             [] {
                                 return Update({1, 0, 1, 0});
                             },
                             {},
                             {{{D::kOperations, kUpdate},
                               {D::kNotSelected, kNone},
                               {D::kOperations, kUpdate},
                               {D::kNotSelected, kNone}}}},
                    PlanCase{"EveryOperationInItsOrder",
                             [] {
                                 CIni s = Update();
                                 s.save_fw_image = 1;
                                 s.erase_all_content_of_spi_flash_rom_only = 1;
                                 s.fw_check_enable = 1;
                                 return s;
                             },
                             {},
                             {{{D::kOperations, kAll},
                               {D::kOperations, kAll},
                               {D::kOperations, kAll},
                               {D::kOperations, kAll}}}},
                    PlanCase{"TheRegisterTableAloneIsAnUpdate",
                             [] {
                                 // With update_rom off, register_table_only alone still gives the
                                 // slot an update.
                                 CIni s = Update({1, 0, 0, 0});
                                 s.update_rom = 0;
                                 s.register_table_only = 1;
                                 return s;
                             },
                             {},
                             {{{D::kOperations, kUpdate}, {}, {}, {}}}},
                    PlanCase{"EraseAndUpdateNeedTheUpdateSwitch",
                             [] {
                                 // Without fw_update_enable the erase and update are dropped, but
                                 // the check still runs, so only kCheck remains.
                                 CIni s = Update({1, 0, 0, 0});
                                 s.fw_update_enable = 0;
                                 s.erase_all_content_of_spi_flash_rom_only = 1;
                                 s.fw_check_enable = 1;
                                 return s;
                             },
                             {},
                             {{{D::kOperations, kCheck}, {}, {}, {}}}},
                    PlanCase{"NothingEnabled",
                             [] {
                                 // A default CIni enables no operation, so the two selected slots
                                 // get kNothingEnabled while the unselected ones keep the default
                                 // plan.
                                 CIni s;
                                 s.device_select = {1, 1, 0, 0};
                                 return s;
                             },
                             {},
                             {{{D::kNothingEnabled, kNone}, {D::kNothingEnabled, kNone}, {}, {}}}},
                    PlanCase{"SubsysMatchesIgnoringCase",
                             [] {
                                 // The lower-case filter matches slot 0's ABCD/1230, and slot 1's
                                 // 1231 is refused.
                                 return Update({1, 1, 0, 0});
                             },
                             Subsys("abcd/1230"),
                             {{{D::kOperations, kUpdate}, {D::kSubsysRefused, kNone}, {}, {}}}},
                    PlanCase{"SubsysIdsSwappedDoNotMatch",
                             [] {
                                 // The filter reads subsystem vendor first, then subsystem ID, so
                                 // the swapped pair matches no slot.
                                 return Update({1, 0, 0, 0});
                             },
                             Subsys("1230/ABCD"),
                             {{{D::kSubsysRefused, kNone}, {}, {}, {}}}},
                    PlanCase{"ARefusedControllerIsStillSavedButNotChecked",
                             [] {
                                 // Slot 1 is ABCD/1231 and is refused by the filter, yet its save
                                 // is kept while update and check are dropped, which gives
                                 // kSaveOnly.
                                 CIni s = Update({0, 1, 0, 0});
                                 s.save_fw_image = 1;
                                 s.fw_check_enable = 1;
                                 return s;
                             },
                             Subsys("ABCD/1230"),
                             {{{}, {D::kSubsysRefused, kSaveOnly}, {}, {}}}},
                    PlanCase{"WithoutTheUpdateSwitchNothingIsRefused",
                             [] {
                                 // FFFF/FFFF matches no controller, but with the update switch off
                                 // the filter refuses nothing and the check goes ahead.
                                 CIni s;
                                 s.device_select = {1, 0, 0, 0};
                                 s.fw_check_enable = 1;
                                 return s;
                             },
                             Subsys("FFFF/FFFF"),
                             {{{D::kOperations, kCheck}, {}, {}, {}}}},
                    PlanCase{"VersionWildcardMatchesAll",
                             [] { return Update(); },
                             Version("XXXXXX_XX_XX_XX"),
                             {{{D::kOperations, kUpdate},
                               {D::kOperations, kUpdate},
                               {D::kOperations, kUpdate},
                               {D::kOperations, kUpdate}}}},
                    PlanCase{"VersionMismatchRefusedAndUnreadableVersionUpdated",
                             [] { return Update(); },
                             Version("120900_00_00_01"),
                             {{{D::kVersionRefused, kNone},
                               {D::kOperations, kUpdate},
                               {D::kVersionRefused, kNone},
                               {D::kOperations, kUpdate}}}}),
    [](const testing::TestParamInfo<PlanCase>& p) { return std::string(p.param.name); });

TEST(AutomaticRunSettings, UpdateWithTheFoundImageAndNeverEraseOnly) {
    CIni s;
    s.update_rom = 0;
    s.erase_all_content_of_spi_flash_rom_only = 1;
    s.fw_update_enable = 1;
    s.device_select = {1, 0, 0, 0};
    // The update settings are forced: update_rom on, erase-only off, and load_fw set to the path
    // given.
    ForceAutomaticRunSettings(s, "/opt/tool/IMAGE.ROM");
    EXPECT_EQ(s.update_rom, 1);
    EXPECT_EQ(s.erase_all_content_of_spi_flash_rom_only, 0);
    EXPECT_EQ(s.load_fw.str(), "/opt/tool/IMAGE.ROM");
    // The whole SlotPlan is compared here, so slot 0 must come out as a plain update even though
    // erase-only was asked for.
    EXPECT_EQ(PlanRun(s, {}, Found()).per_slot[0], (SlotPlan{D::kOperations, kUpdate}));
}

}  // namespace
