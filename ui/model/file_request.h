// What a face needs to show a file chooser for the dialog.
#pragma once

#include <string>

namespace zeq::ui {

enum class FileKind {
    kLoadIni,   // "Load ini": an existing settings file
    kSaveIni,   // "Save ini": a settings file to write, new or replaced
    kFirmware,  // "Load FW": the image file
};

struct FileRequest {
    FileKind kind = FileKind::kLoadIni;
    std::string start_directory;  // the program directory
    std::string filter;           // "(*.ini)|*.ini||": description and pattern pairs, '|'-separated
};

}  // namespace zeq::ui
