// Whatever order the start-up scan, the end of a run, a rescan, a login or "Lock "
// happen in, the dialog ends in the locked or the unlocked state an operator gets by
// logging in (or not) on a quiet dialog: nobody reaches the run controls without a
// password, and a run leaves the unlocked controls as the login left them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "tests/ui/dialog_fixture.h"

namespace zeq::ui::test {
namespace {

// Enabled and visible, per control. The result pictures belong to a run's outcome, not
// to the access state.
using Snapshot = std::map<ControlId, std::pair<bool, bool>>;

Snapshot Take(const DialogModel& model) {
    Snapshot snapshot;
    for (const ControlRow& row : ControlTable()) {
        if (row.id == id::kPassPicture || row.id == id::kFailPicture) continue;
        snapshot[row.id] = {IsEnabled(model, row.id), IsVisible(model, row.id)};
    }
    return snapshot;
}

class LockInvariants : public DialogTest {
  public:
    using DialogTest::model;

    // The start-up of the dialog's initialisation: the settings shown, then locked.
    void Initialise(DialogModel& m) {
        m.InitialiseControls();
        m.ApplySettingsToControls();
        m.ShowSaveLogSetting();
        m.SetText(id::kLockButton, "Unlock");
        m.ShowLockedState();
    }
    void FindControllers(DialogModel& m) {
        for (int slot = 0; slot < controllers; ++slot) m.CheckFoundDevice(slot);
    }
    // The start-up scan, as its thread reaches the dialog.
    void StartupScan(DialogModel& m) {
        ASSERT_TRUE(m.BeginWork());
        m.SetStartupControlsEnabled(false);
        FindControllers(m);
        m.SetStartupControlsEnabled(true);
        m.EndWork();
    }
    // The end of a run, as the job reaches the dialog.
    void RunEnds() {
        model.UnlockRunControls();
        model.ShowResultPicture(true);
        model.EndWork(true);
    }
    void Login(LoginLevels levels) { LogIn(levels); }

    // What an operator sees after start-up on a dialog nothing else happened to, then
    // after logging in with `levels`.
    Snapshot Reference(LoginLevels levels) {
        CIni copy = settings_at_start;
        DialogModelHooks hooks = Hooks();
        hooks.run_login = [levels] { return levels; };
        DialogModel quiet(copy, hooks);
        Initialise(quiet);
        StartupScan(quiet);
        if (levels.level1) quiet.Click(id::kLockButton);
        return Take(quiet);
    }

    CIni settings_at_start;
};

struct Sequence {
    std::string name;
    std::function<void(LockInvariants&)> steps;
    LoginLevels ends_with;
};

const Sequence kEndingLocked[] = {
    {"ScanEndingAfterTheLockedStateWasShown",
     [](LockInvariants& t) {
         t.Initialise(t.model);
         t.StartupScan(t.model);
     },
     {}},
    {"ScanEndingBeforeTheLockedStateWasShown",
     [](LockInvariants& t) {
         t.model.InitialiseControls();
         t.StartupScan(t.model);
         t.model.ApplySettingsToControls();
         t.model.ShowSaveLogSetting();
         t.model.ShowLockedState();
     },
     {}},
    {"RunsStartedBySpaceEndingWhileLocked",
     [](LockInvariants& t) {
         t.Initialise(t.model);
         t.StartupScan(t.model);
         ASSERT_TRUE(t.model.BeginWork());
         t.model.PrepareRun();
         t.RunEnds();
         ASSERT_TRUE(t.model.PressSpace());
         t.FindControllers(t.model);
         t.model.PrepareRun();
         t.RunEnds();
     },
     {}},
    {"FailedLogin",
     [](LockInvariants& t) {
         t.Initialise(t.model);
         t.StartupScan(t.model);
         t.Login({});
     },
     {}},
    {"LockAfterALevelTwoLoginAndARun",
     [](LockInvariants& t) {
         t.Initialise(t.model);
         t.StartupScan(t.model);
         t.Login(kLevel2);
         t.model.Click(id::kStart);
         t.RunEnds();
         t.model.Click(id::kLockButton);
     },
     {}},
    {"LockWhileARunGoesOnThenTheRunEnds",
     [](LockInvariants& t) {
         t.Initialise(t.model);
         t.StartupScan(t.model);
         t.Login(kLevel1);
         t.model.Click(id::kStart);
         t.model.Click(id::kLockButton);
         t.RunEnds();
     },
     {}},
};

const Sequence kEndingUnlocked[] = {
    {"LoginDuringTheScan",
     [](LockInvariants& t) {
         t.Initialise(t.model);
         ASSERT_TRUE(t.model.BeginWork());
         t.model.SetStartupControlsEnabled(false);
         t.Login(kLevel1);
         t.FindControllers(t.model);
         t.model.SetStartupControlsEnabled(true);
         t.model.EndWork();
     },
     kLevel1},
    {"RunEndingWhileUnlocked",
     [](LockInvariants& t) {
         t.Initialise(t.model);
         t.StartupScan(t.model);
         t.Login(kLevel1);
         t.model.Click(id::kStart);
         t.RunEnds();
     },
     kLevel1},
    {"RescanWhileUnlocked",
     [](LockInvariants& t) {
         t.Initialise(t.model);
         t.StartupScan(t.model);
         t.Login(kLevel2);
         t.model.Click(id::kReScan);
         t.FindControllers(t.model);
         t.model.UnlockRunControls();
         t.model.EndWork();
     },
     kLevel2},
    {"LoginWhileARunGoesOn",
     [](LockInvariants& t) {
         t.Initialise(t.model);
         t.StartupScan(t.model);
         ASSERT_TRUE(t.model.BeginWork());
         t.model.PrepareRun();
         t.Login(kLevel1);
         EXPECT_FALSE(IsEnabled(t.model, id::kStart))
             << "work controls stay off while the run goes on";
         t.RunEnds();
     },
     kLevel1},
};

struct SettingsCase {
    std::string name;
    std::function<void(CIni&)> set;
};

// The unlocked state after a run equals the login's only for the update operation:
// with a check-only record the login leaves the run controls locked until the check box
// is clicked, while the end of a run restores them.
const SettingsCase kSettings[] = {
    {"Update",
     [](CIni& s) {
         s.fw_update_enable = 1;
         s.update_rom = 1;
         s.serialnumber_enable = 1;
         s.BarCode_enable = 1;
         s.savelog_enable = 1;
     }},
    {"CheckOnly",
     [](CIni& s) {
         s.fw_check_enable = 1;
         s.BarCode_enable = 1;
     }},
};

void PrintTo(const Sequence& sequence, std::ostream* out) {
    *out << sequence.name;
}
void PrintTo(const SettingsCase& settings, std::ostream* out) {
    *out << settings.name;
}

class LockInvariantTable : public LockInvariants,
                           public testing::WithParamInterface<std::tuple<Sequence, SettingsCase>> {
};

TEST_P(LockInvariantTable, EndsInTheLockedOrUnlockedStateOfAQuietDialog) {
    const auto& [sequence, settings] = GetParam();
    settings.set(ini);
    settings_at_start = ini;
    sequence.steps(*this);
    EXPECT_FALSE(model.Busy());
    EXPECT_EQ(model.Login(), sequence.ends_with);
    const Snapshot expected = Reference(sequence.ends_with);
    const Snapshot actual = Take(model);
    for (const auto& [control, state] : expected) {
        EXPECT_EQ(actual.at(control), state) << "control " << control << " (enabled, visible)";
    }
}

std::string CaseName(const testing::TestParamInfo<std::tuple<Sequence, SettingsCase>>& param_info) {
    return std::get<0>(param_info.param).name + "With" + std::get<1>(param_info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Locked, LockInvariantTable,
                         testing::Combine(testing::ValuesIn(kEndingLocked),
                                          testing::ValuesIn(kSettings)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Unlocked, LockInvariantTable,
                         testing::Combine(testing::ValuesIn(kEndingUnlocked),
                                          testing::Values(kSettings[0])),
                         CaseName);

TEST_F(LockInvariants, TheReferenceStatesAreWhatTheOperatorIsPromised) {
    ini.fw_update_enable = 1;
    ini.update_rom = 1;
    settings_at_start = ini;
    const Snapshot locked = Reference({});
    for (ControlId control :
         {id::kStart, id::kReScan, id::kCreateNewFile, id::kEraseBox, id::kUpdateBox, id::kSaveIni,
          id::kLoadIni, id::kFwUpdateEnable, id::kReadSn, id::kSetPort0}) {
        EXPECT_FALSE(locked.at(control).first) << control;
    }
    EXPECT_EQ(locked.at(id::kSaveFwImage), std::make_pair(false, false));
    EXPECT_TRUE(locked.at(id::kDevice1).first);
    EXPECT_TRUE(locked.at(id::kDevice2).first);
    EXPECT_FALSE(locked.at(id::kDevice3).first);
    EXPECT_TRUE(locked.at(id::kLockButton).first);

    const Snapshot unlocked = Reference(kLevel1);
    for (ControlId control :
         {id::kStart, id::kReScan, id::kCreateNewFile, id::kUpdateBox, id::kSaveIni}) {
        EXPECT_TRUE(unlocked.at(control).first) << control;
    }
    EXPECT_EQ(unlocked.at(id::kSaveFwImage), std::make_pair(false, false));
    EXPECT_EQ(Reference(kLevel2).at(id::kSaveFwImage), std::make_pair(true, true));
}

}  // namespace
}  // namespace zeq::ui::test
