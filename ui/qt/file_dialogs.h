// The file windows of "Save ini", "Load ini" and "Load FW", titled with their button's
// text. They start in the program directory and list the files of the filter they are
// given. "Save ini" is a save window: a new name may be typed, and choosing a file
// that exists asks first whether to replace it. The other two are open windows.
#pragma once

#include <QFileDialog>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/model/file_request.h"

namespace zeq::ui::qt {

// A filter in the system's form, description and pattern pairs separated by '|'
// ("(*.ini)|*.ini||"), as the toolkit's name filters ("(*.ini)").
QStringList ToNameFilters(std::string_view filter);

// The window configured, not yet shown.
std::unique_ptr<QFileDialog> MakeFileDialog(FileKind kind, const std::string& start_directory,
                                            std::string_view filter, QWidget* parent);

// Shows it modally: the chosen path, or nothing on Cancel.
std::optional<std::string> ChooseFile(FileKind kind, const std::string& start_directory,
                                      std::string_view filter, QWidget* parent);

}  // namespace zeq::ui::qt
