#include "settings/ini.h"

#include <new>

#include "common/file_util.h"
#include "settings/ini_format.h"
#include "settings/ini_loader.h"

namespace zeq {
namespace {

// Feeds the whole file to the loader; false on an open or read error.
bool FeedFile(const std::string& path, IniLoader& loader) {
    return ReadFileChunks(path, [&](std::string_view piece) { loader.Feed(piece); });
}

}  // namespace

bool CIni::SaveIni(const std::string& path) const {
    try {
        return WriteWholeFile(path, FormatIniText(*this));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CIni::LoadIni(const std::string& path, const std::string& program_directory,
                   const ShowMessageBox& show_message_box) {
    *this = CIni{};
    if (!FileAccessible(path)) return false;
    try {
        IniLoader loader(*this);
        if (!FeedFile(path, loader)) {
            *this = CIni{};
            return false;
        }
        return loader.Finish(program_directory, show_message_box);
    } catch (const std::bad_alloc&) {
        *this = CIni{};  // a line too long to hold counts as a file that cannot be read
        return false;
    }
}

}  // namespace zeq
