// A sysfs PCI tree answered by a simulated machine: bus/pci/devices/<dddd:bb:dd.f>/
// with the files the hardware backend (libpci's linux-sysfs method, and the BAR
// mapping) reads. `config` goes to the simulated function's configuration space,
// `resourceN` to its register space; the text files describe the function.
// Faults and a delay per access let a test (or a person) see the backend under a
// failing device and at a real machine's cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zeqio/sim/sim_machine.h"

namespace zeq::test {

struct SysfsFaults {
    enum class Kind { kNone, kEioWrite, kEio, kVanish };
    // kEioWrite: the first configuration write once the fault is due fails with EIO
    // (only that one). kEio: every configuration access from then on fails with EIO.
    // kVanish: from then on every function reads all ones and writes are lost.
    Kind kind = Kind::kNone;
    // Due at the `at`th configuration write (1 = the first), or with `at_program`,
    // once a chip has been sent its `at`th page program command: in the middle of a write.
    uint64_t at = 0;
    bool at_program = false;
};

struct SysfsOptions {
    uint32_t delay_us = 0;  // added to every configuration and register-space access
    SysfsFaults faults;
};

struct SysfsCounts {
    uint64_t config_reads = 0, config_writes = 0, resource_reads = 0, resource_writes = 0;
};

class SimSysfsTree {
  public:
    enum class Kind { kDirectory, kText, kConfig, kResource };
    struct Node {
        Kind kind = Kind::kDirectory;
        std::string text;  // kText: the file's contents
        uint8_t bus = 0, device = 0, function = 0;
        uint32_t bar = 0;                   // kResource: physical start of the BAR
        std::vector<std::string> children;  // kDirectory: entry names
        // kResource: the bytes last read from each page, so that a page written back
        // from a mapping reaches the registers only in the bytes the program changed.
        std::map<uint64_t, std::vector<uint8_t>> served;
    };
    static constexpr uint32_t kConfigSize = 256;

    // nullptr with `error` set when the machine directory cannot be loaded.
    static std::unique_ptr<SimSysfsTree> Load(const std::string& machine_dir,
                                              const SysfsOptions& options, std::string& error);

    // "/" is the tree's root; nullptr for a path that does not exist.
    Node* Find(const std::string& path);
    size_t Size(const Node& node) const;
    // Bytes read or written, or a negative errno.
    int Read(Node& node, uint8_t* out, size_t size, uint64_t offset);
    int Write(Node& node, const uint8_t* in, size_t size, uint64_t offset);

    SysfsCounts counts() const { return counts_; }

  private:
    SimSysfsTree(std::unique_ptr<zeqio::sim::SimMachine> machine, const SysfsOptions& options);
    void AddFunction(uint8_t bus, uint8_t device, uint8_t function);
    Node& AddNode(const std::string& path, Node node);
    // Counts the access, sleeps the delay; false when the access is to fail with EIO.
    bool BeginConfigAccess(bool write);
    bool FaultDue();
    bool Vanished() const { return fired_ && options_.faults.kind == SysfsFaults::Kind::kVanish; }

    std::unique_ptr<zeqio::sim::SimMachine> machine_;
    SysfsOptions options_;
    std::map<std::string, Node> nodes_;
    SysfsCounts counts_;
    bool fired_ = false;         // the fault is due
    bool write_failed_ = false;  // kEioWrite has failed its one write
};

}  // namespace zeq::test
