#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/exit_statuses.h"
#include "app/program_texts.h"
#include "common/console_text.h"

namespace zeq {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The command text cut into the slash-letter pairs that stand where an option may
// stand, and the text between them. A pair stands there at the start of the text,
// after white space, or right after another such pair ("/A/S", "/x/D"); a slash
// inside a word ("1D42/F00D") is part of the word.
struct Piece {
    std::string text;
    char letter = 0;  // lower case for a pair that may be an option; 0 for other text
    bool deleted = false;
};

std::vector<Piece> CutIntoPieces(const std::string& text) {
    std::vector<Piece> pieces;
    size_t pair_end = std::string::npos;  // where the last pair at an option position ended
    for (size_t i = 0; i < text.size(); ++i) {
        const bool at_option_position = i == 0 || IsBlank(text[i - 1]) || i == pair_end;
        if (text[i] == '/' && i + 1 < text.size() && IsAsciiLetter(text[i + 1]) &&
            at_option_position) {
            pieces.push_back(Piece{text.substr(i, 2), Lower(text[i + 1])});
            pair_end = i + 2;
            ++i;
            continue;
        }
        if (pieces.empty() || pieces.back().letter != 0) pieces.emplace_back();
        pieces.back().text.push_back(text[i]);
    }
    return pieces;
}

// What is left of the command text: every piece not deleted.
std::string Remaining(const std::vector<Piece>& pieces) {
    std::string text;
    for (const Piece& piece : pieces) {
        if (!piece.deleted) text += piece.text;
    }
    return text;
}

// Finds the option "/x" or "/X"; when found, deletes it wherever it was recognised.
bool TakeOption(std::vector<Piece>& pieces, char letter) {
    bool found = false;
    for (Piece& piece : pieces) {
        if (piece.letter == letter && !piece.deleted) {
            piece.deleted = true;
            found = true;
        }
    }
    return found;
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

// The blank-separated words of `text`.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        size_t end = at;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// Deletes every blank-delimited occurrence of `word`; true when there was one.
bool TakeWord(std::string& text, std::string_view word) {
    bool found = false;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
        const size_t end = at + word.size();
        const bool whole =
            (at == 0 || IsBlank(text[at - 1])) && (end == text.size() || IsBlank(text[end]));
        if (!whole) {
            at = end;
            continue;
        }
        text.erase(at, word.size());
        found = true;
    }
    return found;
}

// The first of the jobs /A, /D and /T in the text, as its lower-case letter; 0 for none.
char FirstJob(const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces) {
        if (piece.letter == 'a' || piece.letter == 'd' || piece.letter == 't') return piece.letter;
    }
    return 0;
}

}  // namespace

std::string CommandTextFromArguments(int argc, const char* const* argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n'; }),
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
    o.raw_image = TakeWord(command_text, kRawImageOption);
    o.json = TakeWord(command_text, kJsonOption);
    o.console_mode = !command_text.empty();
    std::vector<Piece> pieces = CutIntoPieces(command_text);
    const char first_job = FirstJob(pieces);
    if (TakeOption(pieces, 'a')) {
        o.auto_mode = true;
        o.console_mode = false;
    }
    if (TakeOption(pieces, 's')) o.silent_mode = true;
    if (TakeOption(pieces, 'd')) o.show_version_job = true;
    if (TakeOption(pieces, 'f')) o.restart_after_update = true;

    struct ValueOption {
        char letter;
        bool CommandOptions::*flag;
        std::string CommandOptions::*value;
        bool upper;
        const char* missing;
    };
    const ValueOption value_options[] = {
        {'t', &CommandOptions::compare_job, &CommandOptions::compare_version, true,
         kMissingVersionText},
        {'i', &CommandOptions::restrict_subsys, &CommandOptions::subsys_filter, false,
         kMissingSubsysText},
        {'l', &CommandOptions::restrict_version, &CommandOptions::version_filter, true,
         kMissingFilterText},
    };
    bool value_taken = false;
    for (const ValueOption& v : value_options) {
        if (!TakeOption(pieces, v.letter)) continue;
        o.*v.flag = true;
        const std::string value = Trimmed(Remaining(pieces));
        if (value.empty()) {
            o.error_text = v.missing;
            break;
        }
        o.*v.value = v.upper ? Upper(value) : value;
        value_taken = true;
    }
    // /D and /T end the program once they have printed, and /A detaches the console
    // they print on: together, the job named first runs alone.
    if (first_job != 0 && o.auto_mode + o.show_version_job + o.compare_job > 1) {
        const auto drop = [&](bool& flag, const char* name) {
            if (!flag) return;
            flag = false;
            o.dropped.emplace_back(name);
        };
        if (first_job != 'a') drop(o.auto_mode, "/A");
        if (first_job != 'd') drop(o.show_version_job, "/D");
        if (first_job != 't') drop(o.compare_job, "/T");
        o.console_mode = !o.auto_mode;
    }
    o.command_text = Remaining(pieces);
    // A value option takes the rest of the text; without one, what is left is no option.
    if (!value_taken) o.ignored = Words(o.command_text);
    return o;
}

InfoRequest FindInfoRequest(int argc, const char* const* argv) {
    InfoRequest request = InfoRequest::kNone;
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") return InfoRequest::kHelp;
        if (arg == "--version") request = InfoRequest::kVersion;
    }
    return request;
}

std::string InfoRequestText(InfoRequest request) {
    switch (request) {
        case InfoRequest::kHelp:
            return ConsoleLineEnds(std::string(kUsageText) + kHelpMoreText + ExitStatusHelpText());
        case InfoRequest::kVersion: {
            char line[64];
            std::snprintf(line, sizeof line, kVersionOutputFormat, kProgramName, kVersionText);
            return ConsoleLineEnds(line);
        }
        case InfoRequest::kNone:
            break;
    }
    return {};
}

}  // namespace zeq
