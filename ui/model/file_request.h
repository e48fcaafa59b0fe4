// What a face needs to show a file chooser for the dialog.
#pragma once

#include <string>

namespace zeq::ui {

enum class FileKind {
    kIni,       // "Save ini" and "Load ini": a settings file (also chosen for saving)
    kFirmware,  // "Load FW": the image file
};

struct FileRequest {
    FileKind kind = FileKind::kIni;
    std::string start_directory;  // the program directory
    std::string filter;           // "(*.ini)|*.ini||": description and pattern pairs, '|'-separated
};

}  // namespace zeq::ui
