// Where the result log's copy may go. The copy is written by whoever runs the job,
// often root, but its path comes from the settings file, which others may be able to
// change. So the copy goes only into a folder that every one of those could write to
// themselves: a settings file that its group may edit never sends root's copy into a
// folder only root may write.
#pragma once

#include <string>

namespace zeq {

// Empty when the copy may be written to `copy_path`; otherwise why not, naming the
// copy's folder and who could change `settings_path` but not write there. Those who
// can change the settings file are its owner, its group or everyone when the file
// says so, and whoever may replace it in its folder (the folder's owner, and its
// group or everyone where the folder lets them and, for a sticky folder, the file is
// not there yet).
std::string LogCopyRefusal(const std::string& settings_path, const std::string& copy_path);

}  // namespace zeq
