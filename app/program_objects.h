// The program-wide objects, one each, created before the dialog and living for the
// whole run. Everything that needs one of them is handed it from here.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "app/deferred_signals.h"
#include "app/json_output.h"
#include "app/logind_inhibitor.h"
#include "app/machine_files.h"
#include "app/runtime_dir.h"
#include "common/console_fd_sink.h"
#include "common/console_writer.h"
#include "common/console_writer_streams.h"
#include "hw/io_library.h"
#include "hw/utility.h"
#include "ops/flash_write_gate.h"
#include "ops/job_flash_lock.h"
#include "settings/ini.h"
#include "spi/flash_part_record.h"
#include "spi/spi_controller_record.h"
#include "spi/spi_ctrl.h"
#include "spi/spi_flash.h"

namespace zeq {

struct ProgramObjects {
    ProgramObjects() = default;
    // With the program's files in `program_directory` instead of beside the executable.
    explicit ProgramObjects(std::string program_directory)
        : utility(DriverIo(), std::move(program_directory)) {}

    // Standard output and error, written by a thread of their own: nothing that says
    // something (a worker inside a chip's write included) waits for the console.
    // Everything the program prints goes through here, so it comes out in order.
    FdConsoleSink console_sink;
    ConsoleWriter console{console_sink};
    UniqueFile console_out = OpenConsoleWriterFile(console, ConsoleStream::kOut);
    UniqueFile console_err = OpenConsoleWriterFile(console, ConsoleStream::kErr);
    ConsoleWriterStream spi_messages{console, ConsoleStream::kOut};  // the SPI time-out lines
    std::FILE* out() const { return console_out ? console_out.get() : stdout; }
    std::FILE* err() const { return console_err ? console_err.get() : stderr; }

    CUtility utility;
    CIni settings;  // all zero until the settings file is loaded
    CSPICtrl spi;
    CSPIFlash flash{spi};
    SpiControllerRecords spi_records{};
    FlashPartRecords flash_records{};
    FlashLock flash_lock{FlashLockPath()};  // shared with the other copies on the machine
    // Holds off a shutdown or suspend while a chip is written (nothing on a simulated machine).
    std::unique_ptr<ShutdownInhibitor> inhibitor =
        MakeShutdownInhibitor(!SimulatedMachineDir().empty());
    FlashWriteGate write_gate{inhibitor.get()};  // every chip's erase and write pass through it
    DeferredSignals deferred_signals;            // started by main() once the dialog exists
    JsonOutput json;                             // "--json": standard output kept for the report
    ToolkitRuntimeDir runtime_dir;  // the windows' runtime directory, when the tool made one
};

}  // namespace zeq
