// The nine functions of the I/O library as an interface, so that everything above
// can run against libzeqio.so or against a recording fake in tests.
#pragma once

#include <cstdint>

namespace zeq {

class IoLibrary {
  public:
    virtual ~IoLibrary() = default;
    virtual uint32_t LoadZeqIODriver() = 0;
    virtual uint32_t UnloadZeqIODriver() = 0;
    virtual uint32_t PCI_Read_DWORD(uint32_t bus, uint32_t device, uint32_t function,
                                    uint32_t offset) = 0;
    virtual uint32_t PCI_Write_DWORD(uint32_t bus, uint32_t device, uint32_t function,
                                     uint32_t offset, uint32_t value) = 0;
    virtual uint32_t PCI_Read_BYTE(uint32_t bus, uint32_t device, uint32_t function,
                                   uint32_t offset) = 0;
    virtual uint32_t MapZeqIO(uint32_t physical_address, uint32_t length) = 0;
    virtual uint32_t UnmapZeqIO(uint32_t linear_address, uint32_t length) = 0;
    virtual uint32_t ReadMEM(uint32_t linear_address, uint32_t access_size, void* buffer) = 0;
    virtual uint32_t WriteMEM(uint32_t linear_address, uint32_t access_size, const void* value) = 0;
};

// The binding to libzeqio.so.
IoLibrary& DriverIo();

}  // namespace zeq
