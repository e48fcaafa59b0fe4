#include "hw/io_library.h"

#include "zeqio.h"

namespace zeq {
namespace {

class DriverBinding final : public IoLibrary {
  public:
    uint32_t LoadZeqIODriver() override { return ::LoadZeqIODriver(); }
    uint32_t UnloadZeqIODriver() override { return ::UnloadZeqIODriver(); }
    uint32_t PCI_Read_DWORD(uint32_t b, uint32_t d, uint32_t f, uint32_t off) override {
        return ::PCI_Read_DWORD(b, d, f, off);
    }
    uint32_t PCI_Write_DWORD(uint32_t b, uint32_t d, uint32_t f, uint32_t off,
                             uint32_t v) override {
        return ::PCI_Write_DWORD(b, d, f, off, v);
    }
    uint32_t PCI_Read_BYTE(uint32_t b, uint32_t d, uint32_t f, uint32_t off) override {
        return ::PCI_Read_BYTE(b, d, f, off);
    }
    uint32_t MapZeqIO(uint32_t physical, uint32_t length) override {
        return ::MapZeqIO(physical, length);
    }
    uint32_t UnmapZeqIO(uint32_t linear, uint32_t length) override {
        return ::UnmapZeqIO(linear, length);
    }
    uint32_t ReadMEM(uint32_t linear, uint32_t size, void* buffer) override {
        return ::ReadMEM(linear, size, buffer);
    }
    uint32_t WriteMEM(uint32_t linear, uint32_t size, const void* value) override {
        return ::WriteMEM(linear, size, value);
    }
};

}  // namespace

IoLibrary& DriverIo() {
    static DriverBinding binding;
    return binding;
}

}  // namespace zeq
