// The controller initialisation and the register window (index, then data).
#include "common/trace.h"
#include "spi/spi_ctrl.h"
#include "spi/spi_messages.h"
#include "spi/spi_registers.h"

namespace zeq {

Status CSPICtrl::SpiControllerInit(SpiContext& context, SpiControllerRecord& record, int slot,
                                   const ControllerRecord& controller) const {
    static constexpr char kFunction[] = "CSPICtrl::SpiControllerInit";
    context.master_stuck = false;
    record.bus = controller.bus;
    record.device = controller.device;
    record.function = controller.function;
    TraceLine(spi_text::kTraceFind, kFunction, __LINE__, slot, record.bus, record.device,
              record.function);
    TraceLine(spi_text::kTraceInitBegin, kFunction, __LINE__);

    IoLibrary& io = *context.io;
    const uint32_t ids =
        io.PCI_Read_DWORD(record.bus, record.device, record.function, spi_reg::kCfgVendorDevice);
    record.vendor_id = static_cast<uint16_t>(ids);
    record.device_id = static_cast<uint16_t>(ids >> 16);
    TraceLine(spi_text::kTraceVendorDword, kFunction, __LINE__, ids);
    TraceLine(spi_text::kTraceVendorId, kFunction, __LINE__, unsigned{record.vendor_id});
    TraceLine(spi_text::kTraceDeviceId, kFunction, __LINE__, unsigned{record.device_id});

    record.base_address =
        io.PCI_Read_DWORD(record.bus, record.device, record.function, spi_reg::kCfgMemoryBase) &
        ~spi_reg::kMemoryBaseFlags;
    record.spi_base = record.base_address + spi_reg::kSpiBlockOffset;
    TraceLine(spi_text::kTraceBaseAddress, kFunction, __LINE__, record.base_address);
    TraceLine(spi_text::kTraceBaseAddress, kFunction, __LINE__, record.spi_base);
    return record.base_address != 0 ? kStatusOk : kStatusFail;
}

uint32_t CSPICtrl::SpiRegRead(SpiContext& context, const SpiControllerRecord& record,
                              uint32_t address) const {
    IoLibrary& io = *context.io;
    io.PCI_Write_DWORD(record.bus, record.device, record.function, spi_reg::kCfgWindowIndex,
                       (address - record.base_address) & spi_reg::kWindowIndexMask);
    return io.PCI_Read_DWORD(record.bus, record.device, record.function, spi_reg::kCfgWindowData);
}

void CSPICtrl::SpiRegWrite(SpiContext& context, const SpiControllerRecord& record, uint32_t address,
                           uint32_t value) const {
    IoLibrary& io = *context.io;
    io.PCI_Write_DWORD(record.bus, record.device, record.function, spi_reg::kCfgWindowIndex,
                       (address - record.base_address) & spi_reg::kWindowIndexMask);
    io.PCI_Write_DWORD(record.bus, record.device, record.function, spi_reg::kCfgWindowData, value);
}

uint32_t CSPICtrl::ReadControl(SpiContext& context, const SpiControllerRecord& record) const {
    return SpiRegRead(context, record, record.spi_base + spi_reg::kSpiControl);
}

void CSPICtrl::WriteControl(SpiContext& context, const SpiControllerRecord& record,
                            uint32_t value) const {
    SpiRegWrite(context, record, record.spi_base + spi_reg::kSpiControl, value);
}

}  // namespace zeq
