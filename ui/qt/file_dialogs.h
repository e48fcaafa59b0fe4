// The file windows of "Save ini", "Load ini" and "Load FW": they start in the program
// directory and list INI files, or every file for a firmware image.
#pragma once

#include <QFileDialog>
#include <memory>
#include <optional>
#include <string>

namespace zeq::ui::qt {

enum class FileChoice {
    kSaveIni,  // a new name may be typed; replacing a file is confirmed
    kLoadIni,
    kFirmware,
};

// The window configured for `choice`, not yet shown.
std::unique_ptr<QFileDialog> MakeFileDialog(FileChoice choice, const std::string& program_dir,
                                            QWidget* parent);

// Shows it modally: the chosen path, or nothing on Cancel.
std::optional<std::string> ChooseFile(FileChoice choice, const std::string& program_dir,
                                      QWidget* parent);

}  // namespace zeq::ui::qt
