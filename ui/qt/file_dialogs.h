// The file windows of "Save ini", "Load ini" and "Load FW": open-style windows (also
// for saving, so a new name may be typed) that start in the program directory and
// list the files of the filter they are given.
#pragma once

#include <QFileDialog>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zeq::ui::qt {

enum class FileChoice {
    kIni,       // a settings file to load, or a name to save to
    kFirmware,  // an existing image file
};

// A filter in the system's form, description and pattern pairs separated by '|'
// ("(*.ini)|*.ini||"), as the toolkit's name filters ("(*.ini)").
QStringList ToNameFilters(std::string_view filter);

// The window configured, not yet shown.
std::unique_ptr<QFileDialog> MakeFileDialog(FileChoice choice, const std::string& start_directory,
                                            std::string_view filter, QWidget* parent);

// Shows it modally: the chosen path, or nothing on Cancel.
std::optional<std::string> ChooseFile(FileChoice choice, const std::string& start_directory,
                                      std::string_view filter, QWidget* parent);

}  // namespace zeq::ui::qt
