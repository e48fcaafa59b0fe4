#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "app/exit_statuses.h"
#include "app/program_texts.h"

namespace zeq {
namespace {

bool Contains(const std::string& text, char letter) {
    const char lower[] = {'/', static_cast<char>(std::tolower(letter)), 0};
    const char upper[] = {'/', static_cast<char>(std::toupper(letter)), 0};
    return text.find(lower) != std::string::npos || text.find(upper) != std::string::npos;
}

void DeleteAll(std::string& text, const std::string& what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
        text.erase(at, what.size());
    }
}

// Finds "/x" or "/X"; when found, deletes every occurrence of both forms.
bool TakeOption(std::string& text, char letter) {
    if (!Contains(text, letter)) return false;
    DeleteAll(text, {'/', static_cast<char>(std::tolower(letter))});
    DeleteAll(text, {'/', static_cast<char>(std::toupper(letter))});
    return true;
}

std::string Trimmed(const std::string& text) {
    const char* blank = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blank);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string WithoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

}  // namespace

std::string CommandTextFromArguments(int argc, const char* const* argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n'; }),
               text.end());
    return text;
}

CommandOptions ParseCommandText(std::string command_text) {
    CommandOptions o;
    if (command_text.find("/?") != std::string::npos) {
        o.help = true;
        o.command_text = std::move(command_text);
        return o;
    }
    o.console_mode = !command_text.empty();
    if (TakeOption(command_text, 'a')) {
        o.auto_mode = true;
        o.console_mode = false;
    }
    if (TakeOption(command_text, 's')) o.silent_mode = true;
    if (TakeOption(command_text, 'd')) o.show_version_job = true;
    if (TakeOption(command_text, 'f')) o.restart_after_update = true;

    struct ValueOption {
        char letter;
        bool CommandOptions::*flag;
        std::string CommandOptions::*value;
        bool upper;
        const char* missing;
    };
    const ValueOption value_options[] = {
        {'t', &CommandOptions::compare_job, &CommandOptions::compare_version, true, kMissingVersionText},
        {'i', &CommandOptions::restrict_subsys, &CommandOptions::subsys_filter, false, kMissingSubsysText},
        {'l', &CommandOptions::restrict_version, &CommandOptions::version_filter, true, kMissingFilterText},
    };
    for (const ValueOption& v : value_options) {
        if (!TakeOption(command_text, v.letter)) continue;
        o.*v.flag = true;
        const std::string value = Trimmed(command_text);
        if (value.empty()) {
            o.error_text = v.missing;
            break;
        }
        o.*v.value = v.upper ? Upper(value) : value;
    }
    o.command_text = std::move(command_text);
    return o;
}

InfoRequest FindInfoRequest(int argc, const char* const* argv) {
    if (argc < 2 || argv[1] == nullptr) return InfoRequest::kNone;
    const std::string_view first = argv[1];
    if (first == "-h" || first == "--help") return InfoRequest::kHelp;
    if (first == "--version") return InfoRequest::kVersion;
    return InfoRequest::kNone;
}

std::string InfoRequestText(InfoRequest request) {
    switch (request) {
        case InfoRequest::kHelp:
            return WithoutCarriageReturns(std::string(kUsageText) + kHelpMoreText) + ExitStatusHelpText();
        case InfoRequest::kVersion: {
            char line[64];
            std::snprintf(line, sizeof line, kVersionOutputFormat, kProgramName, kVersionText);
            return WithoutCarriageReturns(line);
        }
        case InfoRequest::kNone:
            break;
    }
    return {};
}

}  // namespace zeq
