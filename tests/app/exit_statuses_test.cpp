// The exit statuses are written in three places a user reads: --help (printed from
// kExitStatusRows), the README and the manual page. The last two are checked here
// against the table, row by row, so none of them can drift.
#include "app/exit_statuses.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "app/command_line.h"

namespace {

using Table = std::map<int, std::string>;

std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(ZEQ_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A sentence of the manual page ("Done: ... pattern.") as the table writes it.
std::string AsInTable(std::string text) {
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

Table Expected() {
    Table table;
    for (const zeq::ExitStatusRow& row : zeq::kExitStatusRows) {
        EXPECT_TRUE(table.emplace(zeq::ExitStatusOf(row.code), row.meaning).second)
            << "twice: " << row.code;
    }
    return table;
}

// "| 255 | meaning |" rows of the README's exit-status table.
Table ReadmeTable(const std::string& readme) {
    Table table;
    const size_t at = readme.find("| exit status | meaning |");
    EXPECT_NE(at, std::string::npos) << "the README has no exit-status table";
    if (at == std::string::npos) return table;
    std::istringstream lines(readme.substr(at));
    std::string line;
    std::getline(lines, line);  // heading
    std::getline(lines, line);  // |---|---|
    const std::regex row(R"(\| (\d+) \| (.*) \|)");
    while (std::getline(lines, line) && line.rfind('|', 0) == 0) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, row)) << line;
        if (!m.empty()) table[std::stoi(m[1])] = m[2];
    }
    return table;
}

// ".TP / .B 255 / text lines" entries of the manual page's EXIT STATUS section.
Table ManualTable(const std::string& page) {
    Table table;
    const size_t begin = page.find(".SH EXIT STATUS\n");
    EXPECT_NE(begin, std::string::npos) << "the manual page has no EXIT STATUS section";
    if (begin == std::string::npos) return table;
    const size_t end = page.find("\n.SH ", begin + 1);
    std::istringstream lines(page.substr(begin, end - begin));
    std::string line;
    int code = -1;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (line == ".TP") continue;
        if (line.rfind(".B ", 0) == 0) {
            code = std::stoi(line.substr(3));
            table[code];
        } else if (code >= 0) {
            std::string& text = table[code];
            text += (text.empty() ? "" : " ") + line;
        }
    }
    for (auto& [c, text] : table) text = AsInTable(text);
    return table;
}

TEST(ExitStatuses, TheReadmeAndTheManualPageHoldExactlyTheTablesRows) {
    const Table expected = Expected();
    EXPECT_EQ(ReadmeTable(ReadSource("README.md")), expected);
    EXPECT_EQ(ManualTable(ReadSource("docs/742XRTORVELIN.1.in")), expected);
}

TEST(ExitStatuses, HelpEndsWithEveryStatusOfTheTable) {
    const std::string help = zeq::InfoRequestText(zeq::InfoRequest::kHelp);
    const size_t at = help.find("EXIT STATUS\n");
    ASSERT_NE(at, std::string::npos) << help;
    for (const auto& [code, meaning] : Expected()) {
        EXPECT_NE(help.find("\n " + std::to_string(code) + "\t\t\t" + meaning + "\n", at),
                  std::string::npos)
            << code;
    }
}

}  // namespace
