#include "zeqio/linux/linux_backend.h"

#include <unistd.h>

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "common/controller_ids.h"
#include "common/whole_file_read.h"

// libpci's header has no C++ guard.
extern "C" {
#include <pci/pci.h>
}

namespace zeqio::linuxhw {
namespace {

// libpci's own error callback calls exit(); ours leaves libpci through longjmp back
// to the guarded call that entered it, carrying the message. Every libpci call that
// may raise an error goes through Guarded(); an error raised anywhere else cannot be
// returned from (libpci does not expect its error callback to return), so it ends
// the process with the message instead of jumping through a null buffer.
thread_local std::jmp_buf* g_error_jump = nullptr;
thread_local char g_error_text[256];

// The GNU spelling: libpci's callback pointer type carries noreturn, and clang only
// converts a function whose type carries it too ([[noreturn]] does not).
__attribute__((noreturn)) void OnPciError(char* msg, ...) {
    va_list args;
    va_start(args, msg);
    std::vsnprintf(g_error_text, sizeof g_error_text, msg, args);
    va_end(args);
    if (g_error_jump == nullptr) {
        std::fprintf(stderr, "zeqio: libpci: %s\n", g_error_text);
        std::_Exit(EXIT_FAILURE);
    }
    std::longjmp(*g_error_jump, 1);
}

// Warnings (one per unreadable config file and the like) and debug output are dropped.
void OnPciQuiet(char*, ...) {}

// Runs `call` (plain C calls into libpci only: no object with a destructor may live
// between setjmp and longjmp). False, with `error` set, when libpci reported an error.
template <class Call>
bool Guarded(Call&& call, std::string* error) {
    std::jmp_buf jump;
    std::jmp_buf* const outer = g_error_jump;
    g_error_jump = &jump;
    if (setjmp(jump) != 0) {
        g_error_jump = outer;
        if (error != nullptr) *error = std::string("libpci: ") + g_error_text;
        return false;
    }
    call();
    g_error_jump = outer;
    return true;
}

std::string ReadText(const std::string& path) {
    std::string text;
    return zeq::ReadWholeFile(path, text) ? text : std::string();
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
    pci_access* const pacc = be->pacc_;
    if (!Guarded(
            [pacc, &pci_dir] {
                pci_set_param(pacc, const_cast<char*>("sysfs.path"),
                              const_cast<char*>(pci_dir.c_str()));
                pci_init(pacc);
                pci_scan_bus(pacc);
            },
            &error)) {
        return nullptr;
    }

    for (pci_dev* d = pacc->devices; d != nullptr; d = d->next) {
        if (d->domain != 0 || d->bus > kMaxBus || d->dev > kMaxDevice || d->func > kMaxFunction)
            continue;
        be->by_address_[(size_t{d->bus} << 8) | (size_t{d->dev} << 3) | d->func] = d;
        ++be->present_;
        // A device whose identity cannot be read (its sysfs entry unreadable, say)
        // makes libpci report an error: the device list is not trustworthy then.
        if (!Guarded([d] { pci_fill_info(d, PCI_FILL_IDENT); }, &error)) return nullptr;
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
    if (d == nullptr) return kAbsentFunction;
    std::lock_guard lock(mu_);
    uint32_t value = kAbsentFunction;
    // A read libpci cannot complete reads as an absent function would.
    if (!Guarded([d, offset, &value] { value = pci_read_long(d, offset); }, nullptr)) {
        return kAbsentFunction;
    }
    return value;
}

void LinuxBackend::ConfigWrite32(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset,
                                 uint32_t value) {
    pci_dev* d = Lookup(bus, device, function);
    if (d == nullptr) return;
    std::lock_guard lock(mu_);
    (void)Guarded([d, offset, value] { pci_write_long(d, offset, value); }, nullptr);
}

pci_dev* LinuxBackend::Lookup(uint8_t bus, uint8_t device, uint8_t function) const {
    // Device and function numbers are 5 and 3 bits wide: a larger one names no
    // function at all (masking it would alias another device), and bus 255 is not served.
    if (bus > kMaxBus || device > kMaxDevice || function > kMaxFunction) return nullptr;
    return by_address_[(size_t{bus} << 8) | (size_t{device} << 3) | function];
}

std::unique_ptr<MemWindow> LinuxBackend::Map(uint32_t physical, uint32_t length) {
    return bars_.Map(physical, length);
}

}  // namespace zeqio::linuxhw
