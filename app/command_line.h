// The command line: how options are found in the command text and what they set.
#pragma once

#include <string>
#include <vector>

#include "common/status.h"

namespace zeq {

struct CommandOptions {
    bool help = false;  // "/?": usage box, exit 0, nothing else happens
    bool console_mode = false;
    bool auto_mode = false;
    bool silent_mode = false;
    bool show_version_job = false;
    bool restart_after_update = false;
    bool compare_job = false;
    bool restrict_subsys = false;
    bool restrict_version = false;
    // "--raw-image": a file without an image header that is a whole chip's contents
    // may be written (an automatic run takes none otherwise; the window asks).
    bool raw_image = false;
    // "--json": /D, /T and /A also give their result as one JSON object on standard
    // output; their usual standard-output lines then go to standard error.
    bool json = false;
    std::string command_text;     // what is left once the options are deleted
    std::string compare_version;  // upper case
    std::string subsys_filter;    // as typed
    std::string version_filter;   // upper case
    // A value option without a value: the message box text; the program then ends with -10.
    std::string error_text;
    // The words of the text that were no option (and no option's value), each named on
    // standard error and otherwise ignored.
    std::vector<std::string> ignored;
    // Of the jobs /A, /D and /T only the one that comes first in the text runs; the
    // others given with it ("/A", "/D", "/T"), each named on standard error.
    std::vector<std::string> dropped;
};

// The arguments after the program name, joined by blanks, with every tab and
// line feed removed: one text, as the option search expects.
std::string CommandTextFromArguments(int argc, const char* const* argv);

// An option is a slash and a letter ("/a" or "/A") at the start of the text, after
// white space, or right after another slash-letter pair ("/A/S", "/x/D"); a slash
// inside a word, such as that of an "SVID/SSID" value, is no option. "/?" counts
// anywhere. The word "--raw-image" is taken out first, wherever it stands, so that it
// is never part of a value. Options are handled in a fixed order; each found option is
// deleted from the text wherever it was recognised, and a value option takes the whole
// rest of the text as its value.
CommandOptions ParseCommandText(std::string command_text);

// What a Linux user asks any program for. "-h" and "--help" count as any whole
// argument: asking for help never runs anything ("/A --help" updates nothing, and
// "/T --help" compares nothing), and so does "--version": "/A --version" prints the
// version and updates nothing. Help wins over the version. Answered before anything else starts.
enum class InfoRequest { kNone, kHelp, kVersion };
InfoRequest FindInfoRequest(int argc, const char* const* argv);

// The answer for standard output: the usage text and the lines of the two requests,
// or the program name and version; with Linux line ends.
std::string InfoRequestText(InfoRequest request);

}  // namespace zeq
