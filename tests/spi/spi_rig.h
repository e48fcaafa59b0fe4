// A controller on the recording fake, initialised and (for flash tests) granted,
// with a fake clock and a captured message stream.
#pragma once

#include <sstream>
#include <stop_token>

#include "common/fake_clock.h"
#include "hw/controller_record.h"
#include "spi/spi_ctrl.h"
#include "spi/spi_flash.h"
#include "tests/spi/fake_spi_io.h"

namespace zeq::test {

struct SpiRig {
    FakeSpiIo io;
    FakeClock clock;
    std::ostringstream out;
    std::stop_source stop;
    ControllerRecord controller{};
    SpiControllerRecord spi;
    FlashPartRecord flash;
    // The calls' context, as a slot session would own it; set by Init.
    SpiContext context;
    CSPICtrl ctrl;
    CSPIFlash flash_ops{ctrl};

    SpiContext Context() {
        SpiContext context;
        context.io = &io;
        context.clock = &clock;
        context.stop = stop.get_token();
        context.out = &out;
        return context;
    }
    // SpiControllerInit for slot 0, then forget what it logged.
    Status Init() {
        controller.bus = 3;
        context = Context();
        const Status rc = ctrl.SpiControllerInit(context, spi, 0, controller);
        flash.spi = &spi;
        io.config_log.clear();
        return rc;
    }
    // Init, grant, identify the chip the fake holds; logs cleared afterwards.
    Status Ready() {
        Init();
        ctrl.SpiGetGrant(context, spi);
        const Status rc = flash_ops.IdentifyFlash(context, flash);
        io.config_log.clear();
        io.frames.clear();
        return rc;
    }
};

}  // namespace zeq::test
