#include "settings/result_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

#include "common/safe_open.h"
#include "common/whole_file_write.h"
#include "settings/ini_layout.h"
#include "settings/log_copy_rule.h"
#include "settings/result_log_format.h"

namespace zeq {
namespace {

// Appends `bytes` as one write. A write cut short (a full disk, the file-size limit)
// is cut back off to where the file ended, so a partial row never stays in the file
// and runs into the row written after it. Empty on success, else why.
std::string AppendWhole(int fd, off_t end, std::string_view bytes) {
    for (std::string_view rest = bytes; !rest.empty();) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            (void)::ftruncate(fd, end);
            return std::strerror(error);
        }
        rest.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

// The whole file, read back through the descriptor that wrote it: the copy is of
// the file just written, whatever the name in the folder points at by now.
std::string ReadBack(int fd, std::string& bytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::strerror(errno);
    bytes.assign(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? std::strerror(errno) : "was cut short while being read";
        done += static_cast<size_t>(n);
    }
    return {};
}

struct AppendOutcome {
    std::string log_why;   // the log was not written
    std::string copy_why;  // written, but could not be read back for the copy
};

// Appends header (when the file is empty: new today, or emptied by a run cut short)
// and rows; with a copy wanted, `copy_bytes` gets the whole file.
AppendOutcome AppendToLog(const std::string& path, const std::string& header,
                          const std::vector<std::string>& rows, std::string* copy_bytes) {
    AppendOutcome outcome;
    unique_fd fd = OpenRegularFile(path, OpenFor::kAppending, &outcome.log_why);
    if (!fd) return outcome;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        outcome.log_why = std::strerror(errno);
    } else {
        std::string text = st.st_size == 0 ? header : std::string();
        for (const std::string& row : rows) text += row;
        outcome.log_why = AppendWhole(fd.get(), st.st_size, text);
        if (outcome.log_why.empty() && ::fsync(fd.get()) != 0)
            outcome.log_why = std::strerror(errno);
        if (outcome.log_why.empty() && copy_bytes != nullptr) {
            try {
                outcome.copy_why = ReadBack(fd.get(), *copy_bytes);
            } catch (const std::bad_alloc&) {
                outcome.copy_why = std::strerror(ENOMEM);
            }
        }
    }
    // The last data may be reported lost only by the close.
    if (!fd.close() && outcome.log_why.empty()) outcome.log_why = std::strerror(errno);
    return outcome;
}

}  // namespace

std::optional<ResultLogFailure> WriteResultLog(const CIni& settings,
                                               const ControllerRecords& records,
                                               int controller_count,
                                               const std::string& program_directory, Clock& clock) {
    std::string log_path;
    try {
        const LocalTime now = clock.local_time();
        log_path = program_directory + "/" + ResultLogFileName(now);
        const bool copy = !settings.savelog_path.empty();
        std::string log_bytes;
        const AppendOutcome appended = AppendToLog(
            log_path, ResultLogHeader(settings),
            ResultLogRows(settings, records, controller_count, now), copy ? &log_bytes : nullptr);
        if (!appended.log_why.empty())
            return ResultLogFailure{.copy = false, .path = log_path, .reason = appended.log_why};
        if (!copy) return std::nullopt;
        const std::string copy_path = settings.savelog_path.str();
        if (!appended.copy_why.empty())
            return ResultLogFailure{.copy = true, .path = copy_path, .reason = appended.copy_why};
        std::string why = LogCopyRefusal(program_directory + "/" + kSettingsFileName, copy_path);
        if (!why.empty() || !WriteWholeFile(copy_path, log_bytes, &why)) {
            return ResultLogFailure{.copy = true, .path = copy_path, .reason = why};
        }
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return ResultLogFailure{.copy = false, .path = log_path, .reason = std::strerror(ENOMEM)};
    }
}

}  // namespace zeq
