#include "settings/log_copy_rule.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace zeq {
namespace {

// Everyone who can change the settings file, by the permission bits that let them.
struct Editors {
    std::vector<uid_t> users;
    std::vector<gid_t> groups;
    bool everyone = false;
};

Editors SettingsEditors(const std::string& settings_path) {
    Editors e;
    struct stat file {};
    const bool exists = ::lstat(settings_path.c_str(), &file) == 0;
    if (exists) {
        e.users.push_back(file.st_uid);
        if ((file.st_mode & S_IWGRP) != 0) e.groups.push_back(file.st_gid);
        if ((file.st_mode & S_IWOTH) != 0) e.everyone = true;
    }
    std::string folder = std::filesystem::path(settings_path).parent_path().string();
    if (folder.empty()) folder = ".";
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) == 0) {
        e.users.push_back(dir.st_uid);
        // In a sticky folder only the file's owner (and the folder's) may replace it.
        const bool replaceable = !exists || (dir.st_mode & S_ISVTX) == 0;
        if (replaceable && (dir.st_mode & S_IWGRP) != 0) e.groups.push_back(dir.st_gid);
        if (replaceable && (dir.st_mode & S_IWOTH) != 0) e.everyone = true;
    }
    return e;
}

std::string UserName(uid_t uid) {
    const passwd* pw = ::getpwuid(uid);
    return pw != nullptr ? std::string("the user ") + pw->pw_name
                         : "the user " + std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    const group* gr = ::getgrgid(gid);
    return gr != nullptr ? std::string("the group ") + gr->gr_name
                         : "the group " + std::to_string(gid);
}

bool UserInGroup(uid_t uid, gid_t gid) {
    const passwd* pw = ::getpwuid(uid);
    if (pw == nullptr) return false;
    if (pw->pw_gid == gid) return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (::getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (::getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0) return false;
    }
    groups.resize(static_cast<size_t>(count));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// Writing a new file into a folder takes write and search permission on it.
constexpr mode_t kUserWrite = S_IWUSR | S_IXUSR;
constexpr mode_t kGroupWrite = S_IWGRP | S_IXGRP;
constexpr mode_t kOtherWrite = S_IWOTH | S_IXOTH;

bool UserMayWrite(uid_t uid, const struct stat& dir) {
    if (uid == 0) return true;
    if (uid == dir.st_uid) return (dir.st_mode & kUserWrite) == kUserWrite;
    if (UserInGroup(uid, dir.st_gid)) return (dir.st_mode & kGroupWrite) == kGroupWrite;
    return (dir.st_mode & kOtherWrite) == kOtherWrite;
}

bool GroupMayWrite(gid_t gid, const struct stat& dir) {
    if ((dir.st_mode & kOtherWrite) == kOtherWrite) return true;
    return gid == dir.st_gid && (dir.st_mode & kGroupWrite) == kGroupWrite;
}

}  // namespace

std::string LogCopyRefusal(const std::string& settings_path, const std::string& copy_path) {
    std::string folder = std::filesystem::path(copy_path).parent_path().string();
    if (folder.empty()) folder = ".";
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) return std::strerror(errno);
    const Editors editors = SettingsEditors(settings_path);
    const std::string because = ", who may change the settings file " + settings_path;
    const std::string refused = "its folder " + folder + " is not writable by ";

    // A file already there in a sticky folder could be replaced only by its owner.
    struct stat existing {};
    const bool guarded = (dir.st_mode & S_ISVTX) != 0 && ::lstat(copy_path.c_str(), &existing) == 0;
    for (const uid_t uid : editors.users) {
        const bool may = UserMayWrite(uid, dir) &&
                         (!guarded || uid == 0 || uid == existing.st_uid || uid == dir.st_uid);
        if (!may) return refused + UserName(uid) + because;
    }
    for (const gid_t gid : editors.groups) {
        if (!GroupMayWrite(gid, dir) || guarded) return refused + GroupName(gid) + because;
    }
    if (editors.everyone && ((dir.st_mode & kOtherWrite) != kOtherWrite || guarded))
        return refused + "everyone" + because;
    return {};
}

}  // namespace zeq
