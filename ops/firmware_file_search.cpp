#include "ops/firmware_file_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/safe_open.h"
#include "hw/controller_record.h"
#include "ops/operation_messages.h"

namespace zeq {
namespace {

std::string Extension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot);
}

}  // namespace

bool IsSavedFlashContents(const std::string& name) {
    for (int slot = 0; slot < kMaxControllers; ++slot) {
        char saved[32];
        std::snprintf(saved, sizeof saved, kSavedRomFormat, slot);
        if (name == saved) return true;
    }
    return false;
}

std::string FindFileByExtension(const std::string& directory, const std::string& pattern,
                                const std::string& open_directory) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    // readdir's order depends on the file system; name order makes the choice
    // among several images repeatable.
    std::sort(names.begin(), names.end());
    const std::string wanted = Extension(pattern);
    for (const std::string& name : names) {
        // A dump holds one board's serial number and IDs (or an erased chip's
        // nothing): written to every controller it would pass and ruin them.
        if (Extension(name) != wanted || IsSavedFlashContents(name)) continue;
        const std::string path = open_directory + "/" + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // The open refuses anything but a regular file without blocking, so an
        // entry swapped for a FIFO after the check cannot hang the search.
        if (OpenRegularFile(path, OpenFor::kReading)) return name;
        return {};  // the first matching entry decides
    }
    return {};
}

Status FindFirmwareFile(const std::string& program_directory, const std::string& pattern,
                        std::string& path) {
    std::string name = FindFileByExtension(program_directory, pattern, program_directory);
    if (name.empty()) name = FindFileByExtension(".", pattern, program_directory);
    if (name.empty()) return kStatusFileError;
    path = program_directory + "/" + name;
    return kStatusOk;
}

}  // namespace zeq
