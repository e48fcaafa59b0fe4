// A program folder under the tool's real name, rehearsing an automatic update on
// small chips (64 KB: about a second per update at datasheet speed; 256 KB: about
// three seconds, time enough for a test's shell to act in the middle of one): each
// controller's flash holds the old image, the new one lies beside the tool, and the
// settings enable the update and the result log. old.bin and new.bin, the whole
// flashes as they should end, let a test's shell script watch a write begin.
#pragma once

#include <memory>
#include <string>

#include "tests/process/tool_fixtures.h"
#include "tests/process/tool_run.h"

namespace zeq::test {

class UpdateRehearsal {
  public:
    // `kb`: 64 (MX25L512E) or 256 (MX25L2006E).
    UpdateRehearsal(int controllers, const char* timing, size_t kb = 64)
        : controllers_(controllers), flash_bytes_(kb * 1024) {
        folder_ = std::make_unique<ToolFolder>(
            MachineJson({.controllers = controllers,
                         .part = kb == 256 ? "MX25L2006E" : "MX25L512E",
                         .timing = timing}),
            kRealExecutableName);
        for (int i = 0; i < controllers; ++i) WriteFileBytes(FlashFile(i), old_);
        folder_->Write("old.bin", old_);
        folder_->Write("new.bin", new_);
        folder_->Write("firmware.rom", ImageBytes(0x08));
        saved_ = SaveUpdateSettings(folder_->file("742XRTORVELIN.ini"));
    }

    bool ready() const { return saved_; }
    ToolFolder& folder() { return *folder_; }
    const std::string& old_flash() const { return old_; }
    const std::string& new_flash() const { return new_; }
    std::string FlashFile(int i) const {
        return folder_->machine_file("flash" + std::to_string(i) + ".bin");
    }
    std::string Text(const std::string& name) const { return ReadFileBytes(folder_->file(name)); }
    // "new", "old" or "torn" for each controller's flash, separated by blanks.
    std::string Flashes() const {
        std::string states;
        for (int i = 0; i < controllers_; ++i) {
            const std::string bytes = ReadFileBytes(FlashFile(i));
            states += std::string(i ? " " : "") + (bytes == new_   ? "new"
                                                   : bytes == old_ ? "old"
                                                                   : "torn");
        }
        return states;
    }

  private:
    std::string Flash(const std::string& image) const {
        return image + std::string(flash_bytes_ - image.size(), '\xFF');
    }

    int controllers_;
    size_t flash_bytes_;
    const std::string old_ = Flash(ImageBytes(0x07));  // 130115_00_02_07
    const std::string new_ = Flash(ImageBytes(0x08));  // 130115_00_02_08
    std::unique_ptr<ToolFolder> folder_;
    bool saved_ = false;
};

}  // namespace zeq::test
