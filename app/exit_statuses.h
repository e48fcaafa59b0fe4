// The exit statuses the tool ends with and what each means: the one table from which
// --help prints its exit-status part; the README's and the manual page's tables are
// checked against it (tests/app/exit_statuses_test.cpp).
#pragma once

#include <string>

#include "common/status.h"

namespace zeq {

struct ExitStatusRow {
    Status code;          // the shell sees ExitStatusOf(code)
    const char* meaning;  // plain text: no markup, no line break
};

inline constexpr ExitStatusRow kExitStatusRows[] = {
    {kStatusOk, "done: the job finished, or every version matched the /T pattern"},
    {kStatusFail,
     "a controller failed; an automatic run had nothing to do (no settings file, one that cannot "
     "be loaded, "
     "or fw_update_enable not 1); the run would wait for an operator but no display is available; "
     "or the "
     "machine's lock file cannot be used"},
    {kStatusVersionMismatch, "a version differs from the /T pattern"},
    {kStatusNoController,
     "no controller: none found, the I/O driver did not load, or the simulated machine (ZEQIO_SIM) "
     "cannot be loaded"},
    {kStatusFileError, "no image file found, or it cannot be opened"},
    {kStatusNoMemory,
     "not enough memory: no buffer for the image or the flash, or no thread for the work, could be "
     "had"},
    {kStatusTimeout,
     "time limit: a job ran past 200 seconds (a chip being written is finished first), or another "
     "process (a "
     "copy's run, or any other holder) kept the machine's lock for 210 seconds"},
    {kStatusInvalid,
     "an invalid image (a file without the image header included: empty, a few stray bytes, or a "
     "whole chip's "
     "contents nobody asked for with --raw-image; also one larger than the largest flash part, 512 "
     "KB, refused "
     "before it is read), or an option that needs a value was given without one"},
};

// The exit-status part of --help: a heading and one line per status.
std::string ExitStatusHelpText();

}  // namespace zeq
