/*
 * Builds an in-memory sysfs PCI tree from a simulated machine and serves file reads and writes
 * against it. Load enumerates every bus, device and function once, and AddFunction gives each
 * answering function a directory of text identity files, a config node and, for a controller with
 * a nonzero BAR, a resource5 node. All nodes live in one path-keyed map, and each parent directory
 * holds its children's names. Read and Write dispatch on the node kind: config accesses go dword
 * by dword to the machine's configuration space, and resource accesses go through a window of the
 * register space mapped for that call. Every config access first passes BeginConfigAccess, which
 * counts it, sleeps the delay and decides, through the latched fired_ flag, whether the configured
 * fault now applies.
 */
#include "tests/sysfs/sim_sysfs_tree.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace zeq::test {
namespace {

using zeqio::kAbsentFunction;
using zeqio::sim::kRegisterSpaceSize;

// Standard PCI configuration offsets: the dword at 0x08 holds the revision in its low byte and the
// class code above it, and the dword at 0x2C holds the subsystem vendor in its low half and the
// subsystem id in its high half.
constexpr uint8_t kCfgClass = 0x08;
constexpr uint8_t kCfgSubsystem = 0x2C;
// Unit of the served snapshot kept per resource node: offset 5000 lands in page 1 at byte 904.
constexpr uint64_t kPage = 4096;
// Index into a controller's per-command SPI counters, which FaultDue compares with the fault's
// `at` when at_program is set.
constexpr uint8_t kPageProgram = 0x02;

// Zero-padded lowercase hex with a 0x prefix, where width counts digits only: Hex(0x1D42, 4) gives
// "0x1d42" and Hex(5, 2) gives "0x05".
std::string Hex(uint64_t v, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*llx", width, static_cast<unsigned long long>(v));
    return text;
}

// A path whose only slash is the leading one, such as "/bus", has parent "/" rather than the empty
// string.
std::string Parent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::unique_ptr<SimSysfsTree> SimSysfsTree::Load(const std::string& machine_dir,
                                                 const SysfsOptions& options, std::string& error) {
    std::unique_ptr<zeqio::sim::SimMachine> machine =
        zeqio::sim::SimMachine::Load(machine_dir, error);
    // On a failed machine load the caller gets nullptr with whatever SimMachine::Load put into
    // error.
    if (!machine) return nullptr;
    std::unique_ptr<SimSysfsTree> tree(new SimSysfsTree(std::move(machine), options));
    // Every function that answers, as the kernel enumerates them; identity reads
    // only, before any fault or delay applies.
    for (unsigned bus = 0; bus < 256; ++bus) {
        for (uint8_t device = 0; device < 32; ++device) {
            for (uint8_t function = 0; function < 8; ++function) {
                // Offset 0 holds the vendor and device ids. A function that reads kAbsentFunction
                // there gets no directory, so Find returns nullptr for its paths.
                if (tree->machine_->ConfigRead32(static_cast<uint8_t>(bus), device, function, 0) !=
                    kAbsentFunction) {
                    tree->AddFunction(static_cast<uint8_t>(bus), device, function);
                }
            }
        }
    }
    return tree;
}

SimSysfsTree::SimSysfsTree(std::unique_ptr<zeqio::sim::SimMachine> machine,
                           const SysfsOptions& options)
    : machine_(std::move(machine)), options_(options) {
    // Root first: AddNode replaces the whole node at its path, so adding a directory after its
    // children would wipe the child names already pushed into it.
    AddNode("/", Node{});
    AddNode("/bus", Node{});
    AddNode("/bus/pci", Node{});
    AddNode("/bus/pci/devices", Node{});
}

// Pushes the leaf name into the parent's children and then stores the node. The parent is reached
// through operator[], so a missing parent appears as an empty directory node. Adding the same path
// twice lists its name in the parent twice.
SimSysfsTree::Node& SimSysfsTree::AddNode(const std::string& path, Node node) {
    if (path != "/") nodes_[Parent(path)].children.push_back(path.substr(path.rfind('/') + 1));
    return nodes_[path] = std::move(node);
}

void SimSysfsTree::AddFunction(uint8_t bus, uint8_t device, uint8_t function) {
    char name[32];
    // Domain is always 0000. Bus 1, device 0, function 0 gives 0000:01:00.0, and the function is a
    // single decimal digit because it is below 8.
    std::snprintf(name, sizeof name, "0000:%02x:%02x.%d", bus, device, function);
    const std::string dir = std::string("/bus/pci/devices/") + name;
    AddNode(dir, Node{});

    auto config_dword = [&](uint8_t offset) {
        return machine_->ConfigRead32(bus, device, function, offset);
    };
    // These identity reads go to the machine directly, so they are neither counted nor delayed nor
    // subject to faults.
    const uint32_t id = config_dword(0);
    const uint32_t class_rev = config_dword(kCfgClass);
    const uint32_t subsystem = config_dword(kCfgSubsystem);
    auto text = [&](const char* file, const std::string& contents) {
        Node n;
        n.kind = Kind::kText;
        // Each text file gets a trailing newline, which Size includes in its length.
        n.text = contents + "\n";
        AddNode(dir + "/" + file, std::move(n));
    };
    text("vendor", Hex(id & 0xFFFF, 4));
    // For id 0x07421234, vendor is 0x1234 and device 0x0742.
    text("device", Hex(id >> 16, 4));
    // Class keeps the upper 24 bits as six digits; revision is the low byte.
    text("class", Hex(class_rev >> 8, 6));
    text("revision", Hex(class_rev & 0xFF, 2));
    text("subsystem_vendor", Hex(subsystem & 0xFFFF, 4));
    text("subsystem_device", Hex(subsystem >> 16, 4));
    text("irq", "0");

    Node config;
    config.kind = Kind::kConfig;
    // The node carries the address, so Read and Write reach configuration space without parsing
    // the path.
    config.bus = bus, config.device = device, config.function = function;
    AddNode(dir + "/config", std::move(config));

    // The controllers' register space is their one memory BAR, BAR 5 (32-bit,
    // non-prefetchable: IORESOURCE_MEM | IORESOURCE_SIZEALIGN).
    std::string resource;
    zeqio::sim::SimController* controller = nullptr;
    // Matches the function to a simulated controller by address. A function with no controller
    // keeps controller null and lists only empty BARs.
    for (size_t i = 0; i < machine_->controller_count(); ++i) {
        const auto& c = machine_->controller(i).config();
        if (c.bus == bus && c.device == device && c.function == function)
            controller = &machine_->controller(i);
    }
    for (int bar = 0; bar < 6; ++bar) {
        // Only BAR 5 of a controller with a nonzero BAR gets a start, end and flags line and a
        // resource5 file. Every other index gets three zero fields.
        if (bar == 5 && controller != nullptr && controller->bar() != 0) {
            const uint32_t start = controller->bar();
            // The end is computed in 64 bits, as start plus kRegisterSpaceSize minus one, so a BAR
            // near the top of the 32-bit space cannot wrap.
            resource += Hex(start, 16) + " " + Hex(uint64_t{start} + kRegisterSpaceSize - 1, 16) +
                        " " + Hex(0x40200, 16) + "\n";
            Node r;
            r.kind = Kind::kResource;
            r.bus = bus, r.device = device, r.function = function;
            r.bar = start;
            AddNode(dir + "/resource5", std::move(r));
        } else {
            resource += Hex(0, 16) + " " + Hex(0, 16) + " " + Hex(0, 16) + "\n";
        }
    }
    // Indices 6 to 12 pad the file to thirteen lines in all.
    for (int unused = 6; unused < 13; ++unused)
        resource += Hex(0, 16) + " " + Hex(0, 16) + " " + Hex(0, 16) + "\n";
    // The final newline is dropped because text() appends one.
    text("resource", resource.substr(0, resource.size() - 1));
}

SimSysfsTree::Node* SimSysfsTree::Find(const std::string& path) {
    const auto it = nodes_.find(path);
    return it == nodes_.end() ? nullptr : &it->second;
}

size_t SimSysfsTree::Size(const Node& node) const {
    switch (node.kind) {
        case Kind::kText:
            return node.text.size();
        case Kind::kConfig:
            return kConfigSize;
        case Kind::kResource:
            return kRegisterSpaceSize;
        case Kind::kDirectory:
            break;
    }
    return 0;
}

// Latches in fired_ whether the fault is due. Once true it stays true, and with kind kNone it is
// never set. With at_program, the fault is due when any controller's page-program count reaches
// at. Otherwise it is due when the config write count does: at 3 fires on the third write, which
// BeginConfigAccess has already counted, and at 0 fires on the first access.
bool SimSysfsTree::FaultDue() {
    const SysfsFaults& f = options_.faults;
    if (fired_ || f.kind == SysfsFaults::Kind::kNone) return fired_;
    if (f.at_program) {
        for (size_t i = 0; i < machine_->controller_count(); ++i) {
            if (machine_->controller(i).spi_counters().commands[kPageProgram] >= f.at)
                fired_ = true;
        }
    } else {
        fired_ = counts_.config_writes >= f.at;
    }
    return fired_;
}

// Counting comes before the fault check, so the write that reaches `at` is itself affected.
bool SimSysfsTree::BeginConfigAccess(bool write) {
    ++(write ? counts_.config_writes : counts_.config_reads);
    if (options_.delay_us != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(options_.delay_us));
    if (!FaultDue()) return true;
    // kVanish and kNone take the default: the access goes ahead, and Read and Write consult
    // Vanished() themselves.
    switch (options_.faults.kind) {
        case SysfsFaults::Kind::kEio:
            return false;
        case SysfsFaults::Kind::kEioWrite:
            // Reads pass. After the single failed write, all later writes pass too.
            if (!write || write_failed_) return true;
            write_failed_ = true;
            return false;
        default:
            return true;
    }
}

// Clips the request to the node's size: a 16-byte config read at offset 250 yields 6 bytes, and an
// offset at or past the end reads 0 bytes.
int SimSysfsTree::Read(Node& node, uint8_t* out, size_t size, uint64_t offset) {
    const size_t total = Size(node);
    if (offset >= total) return 0;
    size = std::min<size_t>(size, total - offset);
    switch (node.kind) {
        case Kind::kDirectory:
            return -EISDIR;
        case Kind::kText:
            std::memcpy(out, node.text.data() + offset, size);
            return static_cast<int>(size);
        case Kind::kConfig: {
            if (!BeginConfigAccess(false)) return -EIO;
            // One read of each dword touched: a register read may have effects.
            for (uint64_t dword = offset & ~uint64_t{3}; dword < offset + size; dword += 4) {
                // After a vanish, every dword reads kAbsentFunction without touching the machine.
                const uint32_t v =
                    Vanished() ? kAbsentFunction
                               : machine_->ConfigRead32(node.bus, node.device, node.function,
                                                        static_cast<uint8_t>(dword));
                // Byte k of the dword is bits 8k to 8k+7, so the order is little-endian. Only
                // bytes inside the request are copied: offset 6 with size 4 takes bytes 6 and 7
                // from dword 4 and bytes 8 and 9 from dword 8.
                for (uint64_t k = 0; k < 4; ++k) {
                    if (dword + k >= offset && dword + k < offset + size) {
                        out[dword + k - offset] = static_cast<uint8_t>(v >> 8 * k);
                    }
                }
            }
            return static_cast<int>(size);
        }
        case Kind::kResource: {
            // Register-space reads are counted and delayed but never fail with EIO; only vanishing
            // changes what they return.
            ++counts_.resource_reads;
            if (options_.delay_us != 0)
                std::this_thread::sleep_for(std::chrono::microseconds(options_.delay_us));
            // A register that does not answer reads all ones, as a memory read of an
            // absent device does; an error here would be a SIGBUS in the mapping program.
            std::unique_ptr<zeqio::MemWindow> window = machine_->Map(node.bar, kRegisterSpaceSize);
            // Each byte is read singly. A failed byte read or a missing window turns only that
            // byte into 0xFF.
            for (size_t k = 0; k < size; ++k) {
                if (Vanished() || !window ||
                    window->Read(static_cast<uint32_t>(offset + k), 1, &out[k]) != 0) {
                    out[k] = 0xFF;
                }
            }
            // Records what was served, page by page, for Write to compare against. A page touched
            // for the first time is zero-filled, so its unread bytes hold 0.
            for (size_t k = 0; k < size; ++k) {
                const uint64_t at = offset + k;
                std::vector<uint8_t>& page = node.served[at / kPage];
                if (page.empty()) page.assign(kPage, 0);
                page[at % kPage] = out[k];
            }
            return static_cast<int>(size);
        }
    }
    return -EIO;
}

// Text files are read-only, and an offset at or past the end gives ENOSPC. Otherwise the size is
// clipped as in Read, and the clipped count is returned.
int SimSysfsTree::Write(Node& node, const uint8_t* in, size_t size, uint64_t offset) {
    const size_t total = Size(node);
    if (node.kind == Kind::kDirectory) return -EISDIR;
    if (node.kind == Kind::kText) return -EACCES;
    if (offset >= total) return -ENOSPC;
    size = std::min<size_t>(size, total - offset);
    if (node.kind == Kind::kConfig) {
        if (!BeginConfigAccess(true)) return -EIO;
        // A vanished device swallows the write but reports it as done.
        if (Vanished()) return static_cast<int>(size);
        for (uint64_t dword = offset & ~uint64_t{3}; dword < offset + size; dword += 4) {
            // Fits in uint8_t because the clipped request stays within kConfigSize.
            const auto at = static_cast<uint8_t>(dword);
            // A dword lying wholly inside the request is written without a prior read. Offset 2
            // with size 4 read-modify-writes dwords 0 and 4, while offset 4 with size 4 writes
            // dword 4 outright.
            const bool whole = dword >= offset && dword + 4 <= offset + size;
            // A partial dword is merged into what the register holds.
            uint32_t v =
                whole ? 0 : machine_->ConfigRead32(node.bus, node.device, node.function, at);
            for (uint64_t k = 0; k < 4; ++k) {
                if (dword + k >= offset && dword + k < offset + size) {
                    v = (v & ~(0xFFu << 8 * k)) | (uint32_t{in[dword + k - offset]} << 8 * k);
                }
            }
            machine_->ConfigWrite32(node.bus, node.device, node.function, at, v);
        }
        return static_cast<int>(size);
    }
    // A mapping's stores come back as whole pages (on munmap): only the bytes that
    // differ from what the page was read as are stores of the program. A store of
    // the value a byte already held is not seen this way.
    ++counts_.resource_writes;
    if (options_.delay_us != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(options_.delay_us));
    if (Vanished()) return static_cast<int>(size);
    std::unique_ptr<zeqio::MemWindow> window = machine_->Map(node.bar, kRegisterSpaceSize);
    // A byte equal to the served snapshot is skipped. A byte on a page that was never read has no
    // snapshot and is always written. Each written byte updates the snapshot, so a repeated
    // write-back of the same page does not write it again.
    for (size_t k = 0; k < size; ++k) {
        const uint64_t at = offset + k;
        const auto page = node.served.find(at / kPage);
        if (page != node.served.end() && page->second[at % kPage] == in[k]) continue;
        if (window) (void)window->Write(static_cast<uint32_t>(at), 1, &in[k]);
        if (page != node.served.end()) page->second[at % kPage] = in[k];
    }
    return static_cast<int>(size);
}

}  // namespace zeq::test
