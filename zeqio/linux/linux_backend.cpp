#include "zeqio/linux/linux_backend.h"

#include <unistd.h>

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/controller_ids.h"

// libpci's header has no C++ guard.
extern "C" {
#include <pci/pci.h>
}

namespace zeqio::linuxhw {
namespace {

// libpci's own error callback calls exit(); ours leaves libpci through longjmp back
// to the call that started it, carrying the message. Only Open() calls into libpci
// in a way that may raise an error (init and the device scan).
thread_local std::jmp_buf* g_error_jump = nullptr;
thread_local char g_error_text[256];

// The GNU spelling: libpci's callback pointer type carries noreturn, and clang only
// converts a function whose type carries it too ([[noreturn]] does not).
__attribute__((noreturn)) void OnPciError(char* msg, ...) {
    va_list args;
    va_start(args, msg);
    std::vsnprintf(g_error_text, sizeof g_error_text, msg, args);
    va_end(args);
    std::longjmp(*g_error_jump, 1);
}

// Warnings (one per unreadable config file and the like) and debug output are dropped.
void OnPciQuiet(char*, ...) {}

// Runs libpci's init and scan with errors caught. Plain C data only between setjmp
// and longjmp.
bool InitAndScan(pci_access* pacc, std::string& error) {
    std::jmp_buf jump;
    g_error_jump = &jump;
    if (setjmp(jump) != 0) {
        g_error_jump = nullptr;
        error = std::string("libpci: ") + g_error_text;
        return false;
    }
    pci_init(pacc);
    pci_scan_bus(pacc);
    g_error_jump = nullptr;
    return true;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

}  // namespace

std::unique_ptr<LinuxBackend> LinuxBackend::Open(const std::string& sysfs_root, std::string& error,
                                                 bool require_root) {
    if (require_root && ::geteuid() != 0) {
        error = "the PCI configuration space beyond 64 bytes needs root; run as root";
        return nullptr;
    }
    std::unique_ptr<LinuxBackend> be(new LinuxBackend());
    be->by_address_.assign(size_t{1} << 16, nullptr);
    be->pacc_ = pci_alloc();
    be->pacc_->error = OnPciError;
    be->pacc_->warning = OnPciQuiet;
    be->pacc_->debug = OnPciQuiet;
    be->pacc_->method = PCI_ACCESS_SYS_BUS_PCI;
    const std::string pci_dir = sysfs_root + "/bus/pci";
    pci_set_param(be->pacc_, const_cast<char*>("sysfs.path"), const_cast<char*>(pci_dir.c_str()));
    if (!InitAndScan(be->pacc_, error)) return nullptr;

    for (pci_dev* d = be->pacc_->devices; d != nullptr; d = d->next) {
        if (d->domain != 0 || d->bus > 254) continue;
        be->by_address_[(size_t{d->bus} << 8) | (size_t{d->dev} << 3) | d->func] = d;
        ++be->present_;
        pci_fill_info(d, PCI_FILL_IDENT);
        if (!zeq::IsSupportedController(d->vendor_id, d->device_id)) continue;
        char name[64];
        std::snprintf(name, sizeof name, "/devices/%04x:%02x:%02x.%d", d->domain, d->bus, d->dev,
                      d->func);
        const std::string dir = pci_dir + name;
        for (BarRange& bar : ParseResourceFile(ReadText(dir + "/resource"), dir)) {
            be->bars_.Add(std::move(bar));
        }
    }
    return be;
}

LinuxBackend::~LinuxBackend() {
    if (pacc_ != nullptr) pci_cleanup(pacc_);
}

uint32_t LinuxBackend::ConfigRead32(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset) {
    pci_dev* d = Lookup(bus, device, function);
    if (d == nullptr || bus == 255) return kAbsentFunction;
    std::lock_guard lock(mu_);
    return pci_read_long(d, offset);
}

void LinuxBackend::ConfigWrite32(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset,
                                 uint32_t value) {
    pci_dev* d = Lookup(bus, device, function);
    if (d == nullptr || bus == 255) return;
    std::lock_guard lock(mu_);
    pci_write_long(d, offset, value);
}

std::unique_ptr<MemWindow> LinuxBackend::Map(uint32_t physical, uint32_t length) {
    return bars_.Map(physical, length);
}

}  // namespace zeqio::linuxhw
