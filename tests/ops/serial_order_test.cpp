// Serial numbers in slot order: a bar-code run over four controllers whose SPI grants
// come after different delays asks for the serials, and stamps them, slot 0, 1, 2, 3
// in every run. The real job threads and device operations on a simulated machine,
// with a recording front end in place of the serial-number window.
#include <gtest/gtest.h>

#include <mutex>
#include <sstream>

#include "common/fake_clock.h"
#include "image/image_builder.h"
#include "image/serial_stamp.h"
#include "ops/flash_operations.h"
#include "ops/job_control.h"
#include "settings/result_log.h"
#include "settings/result_log_format.h"
#include "tests/ops/job_test_support.h"
#include "tests/ops/sim_controllers.h"

namespace {

using namespace zeq;

// The serial-number window as a scanner would answer it: the next label of the pile,
// or Cancel for the entries listed in `cancel` (counted from 0 over the run).
class ScanningFrontEnd final : public MessageArea,
                               public DeviceBox,
                               public VersionLabels,
                               public MessageBoxes,
                               public SerialNumberDialog {
  public:
    std::vector<int> asked_slots;  // the controller each entry was asked for, in order
    std::vector<std::string> labels;
    std::vector<int> cancel;

    bool EnterSerialNumber(int slot, int32_t, std::string& serial, std::stop_token) override {
        std::lock_guard l(mu_);
        const int entry = static_cast<int>(asked_slots.size());
        asked_slots.push_back(slot);
        if (std::find(cancel.begin(), cancel.end(), entry) != cancel.end()) return false;
        serial = labels.at(static_cast<size_t>(entry));
        return true;
    }
    void ShowSerialNumber(std::string_view) override {}
    void AddMessage(std::string_view) override {}
    void ScrollMessagesToEnd() override {}
    void AddDeviceLine(std::string_view) override {}
    void SetFirmwareVersionLabel(std::string_view) override {}
    void SetOptionRomVersionLabel(std::string_view) override {}
    void ShowOk(std::string_view) override {}
    bool AskYesNo(std::string_view) override { return false; }

  private:
    std::mutex mu_;
};

image::Bytes SerialRunImage() {
    image::ImageParts parts;
    parts.option_rom = image::MakeOptionRom(1, 0x07);
    parts.firmware = image::Bytes(0x4000, 0x3C);
    parts.firmware_version = image::FirmwareVersionBytes{0x13, 0x01, 0x15, 0x00, 0x02, 0x07};
    return image::BuildImage(parts);
}

class SerialOrder : public test::SimControllersTest {
  protected:
    // Four controllers; controller i answers its grant request after grant_delays[i]
    // reads of its control register.
    void UseMachine(const std::array<int, 4>& grant_delays) {
        std::vector<std::string> members;
        for (size_t i = 0; i < 4; ++i) {
            members.push_back(R"("grant_delay_reads": )" + std::to_string(grant_delays[i]) + ", " +
                              test::SimFlash("MX25L4006E", i));
        }
        Load(test::SimControllers(members));
        ASSERT_EQ(utility_.controller_count(), 4);
        for (int s = 0; s < 4; ++s) {
            SpiControllerRecord& spi = spi_records_[static_cast<size_t>(s)];
            spi.bus = utility_.record(s).bus;
            spi.device = utility_.record(s).device;
            spi.function = utility_.record(s).function;
        }
        const image::Bytes image = SerialRunImage();
        test::WriteFileBytes(program_dir_.file("fw.rom"), std::string(image.begin(), image.end()));
        settings_.load_fw = program_dir_.file("fw.rom");
        settings_.fw_update_enable = 1;
        settings_.update_rom = 1;
        settings_.serialnumber_enable = 1;
        settings_.BarCode_enable = 1;
        settings_.savelog_enable = 1;
        settings_.device_select = {1, 1, 1, 1};
        // Worker starts and the pause after each controller take a little real time,
        // so the later workers are all waiting for the lock while one works.
        clock_.set_real_sleep_us(2000);
        ops_ = std::make_unique<FlashOperations>(
            FlashOperationsDeps{ControllerAccess{spi_, flash_, utility_, spi_records_,
                                                 flash_records_, DriverIo(), clock_, nullptr},
                                front_, front_, front_, front_, front_});
        jobs_ = std::make_unique<JobControl>(host_, *ops_, utility_, clock_, JobMode{});
    }
    std::string StampedSerial(size_t slot) {
        const std::string flash =
            test::ReadFileBytes(machine_.file("flash" + std::to_string(slot) + ".bin"));
        std::vector<uint8_t> bytes(flash.begin(), flash.end());
        const auto serial = image::ReadSerialStamp(bytes);
        return serial ? *serial : std::string("(none)");
    }
    void TearDown() override {
        jobs_.reset();
        test::SimControllersTest::TearDown();
    }

    CIni settings_;
    FakeClock clock_{0};
    test::RecordingHost host_;
    ScanningFrontEnd front_;
    std::unique_ptr<FlashOperations> ops_;
    std::unique_ptr<JobControl> jobs_;
};

TEST_F(SerialOrder, EntriesAreAskedAndSerialsStampedInSlotOrderWhateverTheGrantDelays) {
    const std::array<int, 4> delays[] = {
        {0, 0, 0, 0},       {400, 0, 200, 0},    // the first controller is the slowest to answer
        {0, 300, 0, 600},   {600, 400, 200, 0},  // slower the lower the slot
        {0, 200, 400, 600},
    };
    for (const auto& d : delays) {
        SCOPED_TRACE(testing::Message()
                     << "grant delays " << d[0] << " " << d[1] << " " << d[2] << " " << d[3]);
        UseMachine(d);
        for (int run = 0; run < 4; ++run) {
            SCOPED_TRACE(testing::Message() << "run " << run);
            front_.asked_slots.clear();
            front_.labels.clear();
            for (int s = 0; s < 4; ++s)
                front_.labels.push_back("R" + std::to_string(run) + "LABEL000" + std::to_string(s));
            ASSERT_EQ(jobs_->JobThread(settings_), kStatusOk);
            EXPECT_EQ(front_.asked_slots, (std::vector<int>{0, 1, 2, 3}));
            for (int s = 0; s < 4; ++s) {
                EXPECT_EQ(utility_.record(s).result_ok, 1) << s;
                EXPECT_EQ(utility_.record(s).stamped_serial, front_.labels[static_cast<size_t>(s)])
                    << s;
                EXPECT_EQ(StampedSerial(static_cast<size_t>(s)),
                          front_.labels[static_cast<size_t>(s)])
                    << s;
            }
        }
        jobs_.reset();
    }
}

// The third entry is cancelled: that controller is not updated, the others keep their
// own labels in order, and its result-log row has an empty serial field, neither its
// neighbour's label nor the serial the settings hold.
TEST_F(SerialOrder, ACancelledEntryLeavesItsControllerUnstampedAndItsLogSerialEmpty) {
    UseMachine({300, 0, 100, 0});
    settings_.ATA_Serial = "STARTSERIAL";
    front_.labels = {"LABEL0000000", "LABEL0000001", "unused", "LABEL0000003"};
    front_.cancel = {2};
    ASSERT_EQ(jobs_->JobThread(settings_), kStatusOk);
    EXPECT_EQ(front_.asked_slots, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(utility_.record(2).result_ok, 0);
    EXPECT_EQ(utility_.record(2).stamped_serial, "");
    EXPECT_EQ(StampedSerial(2), "(none)");  // the flash was never written
    EXPECT_EQ(StampedSerial(3), "LABEL0000003");
    EXPECT_EQ(host_.Lines().back(),
              "FAIL: Controller 2 (PCI bus 03, device 00, function 00): update failed");

    ASSERT_EQ(WriteResultLog(settings_, utility_.records(), utility_.controller_count(),
                             program_dir_.path(), clock_),
              std::nullopt);
    const std::string log =
        test::ReadFileBytes(program_dir_.file(ResultLogFileName(clock_.local_time())));
    std::istringstream rows(log);
    std::vector<std::string> serials;
    for (std::string row; std::getline(rows, row);) {
        if (row.rfind("Date", 0) == 0) continue;
        std::vector<std::string> fields;
        std::istringstream cols(row);
        for (std::string f; std::getline(cols, f, '\t');) fields.push_back(f);
        ASSERT_GT(fields.size(), 4u) << row;
        serials.push_back(fields[4]);  // date, time, #H, firmware version, serial
    }
    EXPECT_EQ(serials,
              (std::vector<std::string>{"LABEL0000000", "LABEL0000001", "", "LABEL0000003"}));
    EXPECT_EQ(log.find("STARTSERIAL"), std::string::npos);
}

}  // namespace
