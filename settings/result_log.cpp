#include "settings/result_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string_view>

#include "common/file_util.h"
#include "settings/result_log_format.h"

namespace zeq {
namespace {

constexpr mode_t kNewLogMode = 0666;  // narrowed by the umask, as any created file

// Appends one row with the file's size noted first. A write cut short (a full disk)
// is cut back off, so a partial row never runs into the row written after it.
bool AppendRow(int fd, std::string_view row) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    for (std::string_view rest = row; !rest.empty();) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            (void)::ftruncate(fd, st.st_size);
            return false;
        }
        rest.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The header goes first whenever the file is empty: a run ended right after the
// day's file was created, or a header cut off by a full disk, leaves it empty.
bool AppendToLog(const std::string& path, const std::string& header, const std::vector<std::string>& rows) {
    if (PathExists(path) && !FileAccessible(path)) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, kNewLogMode);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && st.st_size == 0) ok = AppendRow(fd, header);
    for (size_t k = 0; ok && k < rows.size(); ++k) ok = AppendRow(fd, rows[k]);
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool WriteResultLog(const CIni& settings, const ControllerRecords& records,
                    int controller_count, const std::string& program_directory, Clock& clock) {
    try {
        const LocalTime now = clock.local_time();
        const std::string log_path = program_directory + "/" + ResultLogFileName(now);
        if (!AppendToLog(log_path, ResultLogHeader(settings),
                         ResultLogRows(settings, records, controller_count, now))) {
            return false;
        }
        if (settings.savelog_path.empty()) return true;
        std::string log_bytes;
        return ReadWholeFile(log_path, log_bytes) &&
               WriteWholeFile(settings.savelog_path.str(), log_bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace zeq
