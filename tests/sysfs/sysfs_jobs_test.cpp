// The tool's console jobs through the hardware backend: libzeqio.so with ZEQIO_SYSFS
// on a FUSE sysfs tree answered by a simulated machine, run side by side with the same
// jobs on a copy of that machine reached directly (ZEQIO_SIM). Every job must print
// the same and leave the flashes byte for byte the same; a device that fails or
// disappears in the middle of a write must end in a FAIL, not a hang.
//
// Without ZEQIO_SIM the tool takes the machine for the real one: its lock file is
// /run's and it ends every other copy it finds. Each run on the tree therefore goes
// inside a PID namespace of its own with a private /run.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/process/tool_fixtures.h"
#include "tests/process/tool_run.h"
#include "tests/sysfs/sysfs_mount.h"

namespace zeq::test {
namespace {

constexpr size_t kChipBytes = 64 * 1024;
const char* const kParts[] = {"MX25L512E", "W25X05CL"};

// Two controllers with 64 KB flashes of different makers, link registers settled.
std::string Machine() {
    std::string json = R"({ "controllers": [)";
    for (int i = 0; i < 2; ++i) {
        json +=
            std::string(i ? "," : "") + R"({ "bus": )" + std::to_string(i + 1) +
            R"(, "device": 0, "function": 0, "device_id": "0x0742", "subsystem_vendor_id": "0x1D42", "subsystem_id": "0x2A0)" +
            std::to_string(i) + R"(", "mmio": { "0xD54": "0x03" }, "flash": { "part": ")" +
            kParts[i] + R"(", "timing": "instant", "contents": "flash)" + std::to_string(i) +
            R"(.bin" } })";
    }
    return json +
           R"(], "devices": [{ "bus": 0, "device": 0, "function": 0, "vendor_id": "0x8086", "device_id": "0x1237" }] })";
}

std::string Padded(const std::string& image) {
    return image + std::string(kChipBytes - image.size(), '\xFF');
}

std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The tool on the sysfs tree, in a PID namespace with a tmpfs of its own on /run.
// The shell stays PID 1 (the tool is not its last command).
ToolResult RunOnTree(const ToolFolder& folder, const std::vector<std::string>& args) {
    std::string command = "mount -t tmpfs -o mode=0755 zeq-test-run /run || exit 99; \"$1\"";
    for (const std::string& a : args) command += " " + Quote(a);
    return folder.RunInOwnPidNamespace(command + "; status=$?; exit $status");
}

uint64_t Count(const std::string& stats, const std::string& name) {
    std::istringstream in(stats);
    std::string key;
    uint64_t value = 0;
    while (in >> key >> value) {
        if (key == name) return value;
    }
    return 0;
}

class SysfsJobs : public testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = FuseUnavailable(); !why.empty())
            GTEST_SKIP() << "FUSE unavailable: " << why;
    }

    // A program folder with the old image in every flash, the settings of an update
    // followed by a check against the image, and the new image beside the tool.
    static std::unique_ptr<ToolFolder> Folder() {
        auto folder = std::make_unique<ToolFolder>(Machine());
        for (int i = 0; i < 2; ++i) {
            WriteFileBytes(folder->machine_file("flash" + std::to_string(i) + ".bin"),
                           Padded(ImageBytes(0x06)));
        }
        EXPECT_TRUE(SaveUpdateSettings(folder->file("742XRTORVELIN.ini"),
                                       [](CIni& ini) { ini.fw_check_enable = 1; }));
        folder->Write("firmware.rom", ImageBytes(0x07));
        return folder;
    }

    // Mounts the tree for `folder`'s machine, or says why the test cannot go on.
    std::unique_ptr<SysfsMount> Mount(ToolFolder& folder,
                                      const std::vector<std::string>& server_args = {}) {
        auto mount = std::make_unique<SysfsMount>(folder.machine_dir(), server_args);
        if (mount->mounted()) folder.UseSysfsTree(mount->root());
        return mount;
    }
};

#define MOUNT_OR_SKIP(mount)                                                                 \
    do {                                                                                     \
        if (!(mount)->mounted()) {                                                           \
            if ((mount)->skip()) GTEST_SKIP() << "FUSE unavailable: " << (mount)->problem(); \
            FAIL() << (mount)->problem();                                                    \
        }                                                                                    \
    } while (0)

TEST_F(SysfsJobs, JobsOnTheTreeDoWhatTheyDoOnTheSimulatedMachine) {
    std::unique_ptr<ToolFolder> direct = Folder(), tree = Folder();
    std::unique_ptr<SysfsMount> mount = Mount(*tree);
    MOUNT_OR_SKIP(mount);

    const std::vector<std::vector<std::string>> jobs = {
        {"/D"}, {"/T", "130115_00_02_06"}, {"/A"}, {"/D"}, {"/T", "1301XX_00_02_07"}, {"/T", "1.0"},
    };
    for (const auto& job : jobs) {
        std::string name;
        for (const auto& a : job) name += a + " ";
        SCOPED_TRACE(name);
        const ToolResult want = direct->Run(job);
        const ToolResult got = RunOnTree(*tree, job);
        EXPECT_EQ(got.exit_status, want.exit_status) << got.err;
        EXPECT_EQ(got.out, want.out);
        EXPECT_EQ(got.err, want.err);
        for (int i = 0; i < 2; ++i) {
            const std::string flash = "flash" + std::to_string(i) + ".bin";
            EXPECT_TRUE(ReadFileBytes(tree->machine_file(flash)) ==
                        ReadFileBytes(direct->machine_file(flash)))
                << flash;
        }
    }
    // The update really happened (not merely the same on both sides).
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(ReadFileBytes(tree->machine_file("flash" + std::to_string(i) + ".bin")) ==
                    Padded(ImageBytes(0x07)));
    }
    const std::string stats = mount->Stop();
    EXPECT_GT(Count(stats, "config_writes"), 0u) << stats;
}

// The first chip's image (about 26 KB) takes about a hundred page programs; the
// faults come while it is being written.
TEST_F(SysfsJobs, ADeviceThatFailsInTheMiddleOfAWriteEndsInAFailNotAHang) {
    struct Case {
        const char* fault;
        const char* what;
    };
    const Case cases[] = {
        {"eio@program:40", "every configuration access fails with EIO from then on"},
        {"vanish@program:40", "the devices disappear (read all ones, writes lost)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ToolFolder> folder = Folder();
        std::unique_ptr<SysfsMount> mount = Mount(*folder, {"--fault", c.fault});
        MOUNT_OR_SKIP(mount);
        const ToolResult r = RunOnTree(*folder, {"/A"});
        ASSERT_NE(r.exit_status, -1) << "the run did not end within " << kRunLimitSeconds << " s";
        EXPECT_EQ(r.exit_status, 255) << r.err;
        EXPECT_NE(r.err.find("FAIL"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("PASS"), std::string::npos) << r.err;
        EXPECT_FALSE(ReadFileBytes(folder->machine_file("flash0.bin")) == Padded(ImageBytes(0x07)));
    }
}

// One configuration write lost to EIO while a chip is written: the run either fails
// or, having written and verified the chips after all, leaves them as an undisturbed
// run does. Never a pass with other contents.
TEST_F(SysfsJobs, OneWriteLostToEioNeverPassesWithAWrongFlash) {
    for (const char* fault :
         {"eio-write@program:10", "eio-write@program:50", "eio-write@program:90"}) {
        SCOPED_TRACE(fault);
        std::unique_ptr<ToolFolder> folder = Folder();
        std::unique_ptr<SysfsMount> mount = Mount(*folder, {"--fault", fault});
        MOUNT_OR_SKIP(mount);
        const ToolResult r = RunOnTree(*folder, {"/A"});
        ASSERT_NE(r.exit_status, -1) << "the run did not end within " << kRunLimitSeconds << " s";
        if (r.exit_status == 0) {
            for (int i = 0; i < 2; ++i) {
                EXPECT_TRUE(ReadFileBytes(folder->machine_file(
                                "flash" + std::to_string(i) + ".bin")) == Padded(ImageBytes(0x07)));
            }
        } else {
            EXPECT_EQ(r.exit_status, 255) << r.err;
            EXPECT_NE(r.err.find("FAIL"), std::string::npos) << r.err;
        }
    }
}

}  // namespace
}  // namespace zeq::test
