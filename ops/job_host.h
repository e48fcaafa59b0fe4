// What the job code needs from the program around it besides the view: the
// controller listing, the settings a run starts from, the image check, and what a
// run's end does (the result log, the restart and its question, the end of the
// program). The production dialog implements it; tests use a fake.
#pragma once

#include <string>

#include "common/status.h"
#include "ops/run_view.h"
#include "settings/ini.h"

namespace zeq {

class JobHost {
  public:
    virtual ~JobHost() = default;

    virtual RunView& view() = 0;

    // Scans the buses, lists the controllers with their versions, selects them.
    virtual void ListControllers() = 0;
    // A copy of the settings as they are now, for a run to freeze.
    virtual CIni RunSettings() = 0;
    // Validates the run's image file and shows its versions: 0, -5, -8 or -10.
    virtual Status CheckImageFile(const CIni& run_settings) = 0;
    // Writes the run's results to the daily result log, with the run's settings.
    virtual void WriteResultLog(const CIni& run_settings) = 0;
    // Unloads the driver, stores the exit code, waits and ends the program. Only a
    // test's host returns from it.
    virtual void FinishJob(Status exit_code) = 0;
    // The question after an update: true when the operator wants the restart now.
    virtual bool AskToRestart() = 0;
    virtual void RestartMachine(bool silent) = 0;
};

}  // namespace zeq
