#include "zeqio/sim/spi_master.h"

namespace zeqio::sim {

SpiMaster::SpiMaster(const ControllerConfig& /*config*/) {}

}  // namespace zeqio::sim
