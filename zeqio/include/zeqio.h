/*
 * zeqio.h - the I/O library of the ZEQ742X/R firmware tool.
 *
 * PCI configuration access and physical memory access. Every argument and result
 * is 32 bits wide (pointers excepted). With ZEQIO_SIM naming a machine directory
 * the library serves a simulated machine; otherwise it drives the real PCI bus.
 */
#ifndef ZEQIO_H
#define ZEQIO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero when the driver (or the simulated machine) is ready, 0 on failure. */
uint32_t LoadZeqIODriver(void);
/* Releases everything LoadZeqIODriver set up; harmless when nothing is loaded. */
uint32_t UnloadZeqIODriver(void);

/* Configuration space. Only the low 8 bits of bus, device and function count;
 * offsets are byte offsets into the 256-byte space. An absent function reads all ones. */
uint32_t PCI_Read_DWORD(uint32_t bus, uint32_t device, uint32_t function, uint32_t offset);
uint32_t PCI_Write_DWORD(uint32_t bus, uint32_t device, uint32_t function, uint32_t offset,
                         uint32_t value);
uint32_t PCI_Read_BYTE(uint32_t bus, uint32_t device, uint32_t function, uint32_t offset);

/* Physical memory. MapZeqIO returns a linear address (0 when the range may not be
 * mapped); linear + k reaches physical + k for k below the length. */
uint32_t MapZeqIO(uint32_t physical_address, uint32_t length);
uint32_t UnmapZeqIO(uint32_t linear_address, uint32_t length);
/* 0 on success (the byte read lands in buffer[0] for size 1); non-zero on failure. */
uint32_t ReadMEM(uint32_t linear_address, uint32_t access_size, void* buffer);
uint32_t WriteMEM(uint32_t linear_address, uint32_t access_size, const void* value);

#ifdef __cplusplus
}
#endif

#endif /* ZEQIO_H */
