// zeq_sim_sysfs: mounts a sysfs PCI tree answered by a simulated machine, so that the
// hardware backend (ZEQIO_SYSFS=<mount point>) runs on it as it runs on /sys.
//
//   zeq_sim_sysfs --machine DIR [--delay-us N] [--fault KIND@N] [--stats FILE] MOUNTPOINT
//
// Runs in the foreground and single-threaded (one access at a time, in order, as
// the fault counts assume) until it is unmounted or sent SIGTERM/SIGINT.
//   --delay-us N     every configuration and register-space access takes N µs more
//   --fault eio-write@N   the Nth configuration write fails with EIO (only that one)
//   --fault eio@N         every configuration access from the Nth write on fails with EIO
//   --fault vanish@N      from the Nth configuration write on, the devices are gone:
//                         reads give all ones, writes are lost
//   ...@program:N         instead of the Nth write: once a chip has been sent its Nth
//                         page program command (0x02), in the middle of writing it
//   --stats FILE     at the end, the access counts ("config_reads N" ...) into FILE
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/sysfs/sim_sysfs_tree.h"

namespace {

using zeq::test::SimSysfsTree;

SimSysfsTree* Tree() {
    return static_cast<SimSysfsTree*>(fuse_get_context()->private_data);
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
    SimSysfsTree::Node* node = Tree()->Find(path);
    if (node == nullptr) return -ENOENT;
    std::memset(st, 0, sizeof *st);
    if (node->kind == SimSysfsTree::Kind::kDirectory) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
    } else {
        // As in sysfs: config and the BARs writable by root, the rest read-only.
        const bool writable = node->kind != SimSysfsTree::Kind::kText;
        st->st_mode = S_IFREG | (writable ? 0600 : 0444);
        st->st_nlink = 1;
        st->st_size = static_cast<off_t>(Tree()->Size(*node));
    }
    return 0;
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    SimSysfsTree::Node* node = Tree()->Find(path);
    if (node == nullptr) return -ENOENT;
    if (node->kind != SimSysfsTree::Kind::kDirectory) return -ENOTDIR;
    fill(buf, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buf, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    for (const std::string& child : node->children) {
        fill(buf, child.c_str(), nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    }
    return 0;
}

int Open(const char* path, fuse_file_info* fi) {
    SimSysfsTree::Node* node = Tree()->Find(path);
    if (node == nullptr) return -ENOENT;
    if (node->kind == SimSysfsTree::Kind::kDirectory) return -EISDIR;
    if (node->kind == SimSysfsTree::Kind::kText && (fi->flags & O_ACCMODE) != O_RDONLY)
        return -EACCES;
    // Configuration space bypasses the page cache: every pread/pwrite is one access
    // of the device. The BARs must stay mappable, so they go through the page cache,
    // dropped at every open (no keep_cache): each mapping sees the registers afresh,
    // and FUSE writes a mapping's dirty pages back when it is unmapped.
    fi->direct_io = node->kind == SimSysfsTree::Kind::kConfig ? 1 : 0;
    fi->keep_cache = 0;
    fi->nonseekable = 0;
    return 0;
}

int Read(const char* path, char* buf, size_t size, off_t offset, fuse_file_info*) {
    SimSysfsTree::Node* node = Tree()->Find(path);
    if (node == nullptr) return -ENOENT;
    return Tree()->Read(*node, reinterpret_cast<uint8_t*>(buf), size,
                        static_cast<uint64_t>(offset));
}

int Write(const char* path, const char* buf, size_t size, off_t offset, fuse_file_info*) {
    SimSysfsTree::Node* node = Tree()->Find(path);
    if (node == nullptr) return -ENOENT;
    return Tree()->Write(*node, reinterpret_cast<const uint8_t*>(buf), size,
                         static_cast<uint64_t>(offset));
}

int Truncate(const char*, off_t, fuse_file_info*) {
    return 0;
}  // O_TRUNC of a device file changes nothing

void* Init(fuse_conn_info*, fuse_config* cfg) {
    cfg->kernel_cache = 0;
    cfg->direct_io = 0;  // chosen per file in Open
    cfg->auto_cache = 0;
    return fuse_get_context()->private_data;
}

bool ParseFault(const std::string& spec, zeq::test::SysfsFaults& faults) {
    using Kind = zeq::test::SysfsFaults::Kind;
    const size_t at = spec.find('@');
    if (at == std::string::npos) return false;
    const std::string kind = spec.substr(0, at);
    std::string count = spec.substr(at + 1);
    faults.at_program = count.rfind("program:", 0) == 0;
    if (faults.at_program) count = count.substr(8);
    char* end = nullptr;
    faults.at = std::strtoull(count.c_str(), &end, 10);
    if (count.empty() || *end != '\0' || faults.at == 0) return false;
    if (kind == "eio-write")
        faults.kind = Kind::kEioWrite;
    else if (kind == "eio")
        faults.kind = Kind::kEio;
    else if (kind == "vanish")
        faults.kind = Kind::kVanish;
    else
        return false;
    return true;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: zeq_sim_sysfs --machine DIR [--delay-us N] [--fault "
                 "eio-write|eio|vanish@[program:]N]"
                 " [--stats FILE] MOUNTPOINT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string machine, mountpoint, stats;
    zeq::test::SysfsOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--machine" && has_value)
            machine = argv[++i];
        else if (arg == "--delay-us" && has_value)
            options.delay_us = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--fault" && has_value) {
            if (!ParseFault(argv[++i], options.faults)) return Usage();
        } else if (arg == "--stats" && has_value)
            stats = argv[++i];
        else if (mountpoint.empty() && arg[0] != '-')
            mountpoint = arg;
        else
            return Usage();
    }
    if (machine.empty() || mountpoint.empty()) return Usage();

    std::string error;
    std::unique_ptr<SimSysfsTree> tree = SimSysfsTree::Load(machine, options, error);
    if (!tree) {
        std::fprintf(stderr, "zeq_sim_sysfs: %s\n", error.c_str());
        return 1;
    }

    fuse_operations ops{};
    ops.getattr = GetAttr;
    ops.readdir = ReadDir;
    ops.open = Open;
    ops.read = Read;
    ops.write = Write;
    ops.truncate = Truncate;
    ops.init = Init;
    // Foreground, single-threaded; auto_unmount: the mount goes away with this process
    // even when it is killed.
    std::vector<std::string> fuse_args_text = {
        argv[0], "-f", "-s", "-o", "auto_unmount,fsname=zeq_sim_sysfs", mountpoint};
    std::vector<char*> fuse_argv;
    for (std::string& a : fuse_args_text) fuse_argv.push_back(a.data());
    const int rc =
        fuse_main(static_cast<int>(fuse_argv.size()), fuse_argv.data(), &ops, tree.get());

    if (!stats.empty()) {
        if (FILE* f = std::fopen(stats.c_str(), "w")) {
            const zeq::test::SysfsCounts c = tree->counts();
            std::fprintf(f,
                         "config_reads %llu\nconfig_writes %llu\nresource_reads "
                         "%llu\nresource_writes %llu\n",
                         static_cast<unsigned long long>(c.config_reads),
                         static_cast<unsigned long long>(c.config_writes),
                         static_cast<unsigned long long>(c.resource_reads),
                         static_cast<unsigned long long>(c.resource_writes));
            std::fclose(f);
        }
    }
    return rc;
}
