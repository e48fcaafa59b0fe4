#include "common/console_text.h"

namespace zeq {

std::string ConsoleLineEnds(std::string_view text) {
    std::string lf;
    lf.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        lf.push_back(text[i]);
    }
    return lf;
}

void WriteConsoleText(std::FILE* out, std::string_view text) {
    const std::string lf = ConsoleLineEnds(text);
    std::fwrite(lf.data(), 1, lf.size(), out);
}

void WriteConsoleLine(std::FILE* out, std::string_view text) {
    std::string lf = ConsoleLineEnds(text);
    if (lf.empty() || lf.back() != '\n') lf.push_back('\n');
    std::fwrite(lf.data(), 1, lf.size(), out);
    std::fflush(out);
}

}  // namespace zeq
