// The Linux backend on a fake sysfs tree: libpci reads the fake config files, and
// physical memory is reachable only inside the supported controllers' BARs.
#include "zeqio/linux/linux_backend.h"

#include <gtest/gtest.h>

#include "tests/support/fake_sysfs.h"

namespace {

using zeq::test::FakePciFunction;
using zeq::test::FakeSysfs;
using zeqio::linuxhw::LinuxBackend;

// Builds a fake sysfs tree holding one controller and one function of another vendor. Open reaches
// it without needing root.
class LinuxBackendTest : public testing::Test {
  protected:
    // By the checks below, config offset 0x00 reads 0x07421D42, BAR 5 at offset 0x24 holds
    // 0xF7000000, and the BAR spans 0x2000 bytes through resource5.
    const FakePciFunction controller{3, 0, 0, 0x1D42, 0x0742, 0xF7000000, 0x2000};
    const FakePciFunction other{0, 2, 0, 0x8086, 0x1237, 0xF8000000, 0x1000};
    FakeSysfs sysfs{{controller, other}};

    std::unique_ptr<LinuxBackend> Open() {
        std::string error;
        auto be = LinuxBackend::Open(sysfs.root(), error, /*require_root=*/false);
        // EXPECT, since ASSERT cannot be used in a function that returns a value. Each test
        // asserts the result non-null itself.
        EXPECT_NE(be, nullptr) << error;
        return be;
    }
};

TEST_F(LinuxBackendTest, ReadsConfigurationOfPresentFunctionsAndAllOnesElsewhere) {
    auto be = Open();
    ASSERT_NE(be, nullptr);
    EXPECT_EQ(be->function_count(), 2u);
    EXPECT_EQ(be->ConfigRead32(3, 0, 0, 0x00), 0x07421D42u);
    EXPECT_EQ(be->ConfigRead32(3, 0, 0, 0x24), 0xF7000000u);
    EXPECT_EQ(be->ConfigRead32(0, 2, 0, 0x00), 0x12378086u);
    // Function 1 of a present device and an absent bus both read all ones.
    EXPECT_EQ(be->ConfigRead32(3, 0, 1, 0x00), 0xFFFFFFFFu);
    EXPECT_EQ(be->ConfigRead32(200, 31, 7, 0x00), 0xFFFFFFFFu);
}

TEST_F(LinuxBackendTest, FindsOnlyTheSupportedControllersMemoryBars) {
    auto be = Open();
    ASSERT_NE(be, nullptr);
    // Only the controller's BAR is listed, not the other function's memory at 0xF8000000.
    ASSERT_EQ(be->bars().bars().size(), 1u);
    // 0xF7000F32 lies inside 0xF7000000..0xF7001FFF.
    const auto* bar = be->bars().Find(0xF7000F32);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->resource_file, sysfs.device_dir(controller) + "/resource5");
    EXPECT_EQ(be->bars().Find(0xF7002000), nullptr);  // one past the end
    EXPECT_EQ(be->bars().Find(0xF8000000), nullptr);  // another vendor's BAR
}

TEST_F(LinuxBackendTest, MapsInsideTheBarAndRefusesForeignAddresses) {
    auto be = Open();
    ASSERT_NE(be, nullptr);
    // Addresses in the other function's BAR, one byte below the controller's BAR, and in low
    // memory are all refused with null.
    EXPECT_EQ(be->Map(0xF8000000, 4096), nullptr);
    EXPECT_EQ(be->Map(0xF6FFFFFF, 4096), nullptr);
    EXPECT_EQ(be->Map(0x00001000, 4096), nullptr);

    // A window starting 2 bytes before the end of the BAR reaches those 2 bytes only.
    auto w = be->Map(0xF7001FFE, 4096);
    ASSERT_NE(w, nullptr);
    const uint8_t in[2] = {0xAB, 0xCD};
    // Write and Read return 0 on success. Window offsets 0 and 1 are BAR offsets 0x1FFE and
    // 0x1FFF.
    EXPECT_EQ(w->Write(0, 2, in), 0u);
    uint8_t out[4] = {};
    EXPECT_EQ(w->Read(0, 2, out), 0u);
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0xCD);
    // Offset 2 would be BAR offset 0x2000, one past the end, so the read fails.
    EXPECT_NE(w->Read(2, 1, out), 0u);

    // The write went to the file standing for the BAR, at the BAR offset.
    const std::string bar = zeq::test::ReadFileBytes(sysfs.device_dir(controller) + "/resource5");
    // 0xF7001FFE - 0xF7000000 = 0x1FFE into the resource file.
    EXPECT_EQ(static_cast<uint8_t>(bar[0x1FFE]), 0xAB);
}

TEST_F(LinuxBackendTest, DeviceAbove31OrFunctionAbove7ReadsAllOnesInsteadOfAliasing) {
    auto be = Open();
    ASSERT_NE(be, nullptr);
    struct Address {
        uint8_t device, function;
    };
    // 32 and 8 are the first values past the 5-bit device and 3-bit function numbers. If only the
    // low bits were kept, the first three addresses would land on device 0 function 0.
    for (const Address a :
         {Address{32, 0}, Address{0, 8}, Address{0x20, 0x08}, Address{255, 255}}) {
        SCOPED_TRACE(testing::Message()
                     << "device " << int{a.device} << " function " << int{a.function});
        EXPECT_EQ(be->ConfigRead32(3, a.device, a.function, 0x00), 0xFFFFFFFFu);
        // This write to offset 0x40 must reach nothing, which the check of device 0 at 0x40 below
        // confirms.
        be->ConfigWrite32(3, a.device, a.function, 0x40, 0x12345678);
    }
    EXPECT_EQ(be->ConfigRead32(3, 0, 0, 0x40), 0u) << "a write above device 31 reached device 0";
    EXPECT_EQ(be->ConfigRead32(3, 0, 0, 0x00), 0x07421D42u);
}

TEST(LinuxBackendOpen, DeviceWithoutAReadableVendorFileFailsTheLoadWithAMessage) {
    FakePciFunction broken{5, 0, 0, 0x1D42, 0x0742, 0xF7000000, 0x1000};
    // Without a readable vendor file libpci cannot scan the device. Open must then fail with one
    // line that starts with "libpci: " and mentions vendor.
    broken.vendor_file = false;
    FakeSysfs sysfs{{FakePciFunction{0, 2, 0, 0x8086, 0x1237, 0, 0}, broken}};
    std::string error;
    EXPECT_EQ(LinuxBackend::Open(sysfs.root(), error, false), nullptr);
    EXPECT_EQ(error.rfind("libpci: ", 0), 0u) << error;
    EXPECT_NE(error.find("vendor"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST(LinuxBackendOpen, FailsWithAMessageWhenThereIsNoPciTree) {
    // An empty directory holds no PCI tree at all.
    zeq::test::TempDir empty;
    std::string error;
    EXPECT_EQ(LinuxBackend::Open(empty.path(), error, false), nullptr);
    EXPECT_NE(error.find("libpci"), std::string::npos) << error;
}

}  // namespace
