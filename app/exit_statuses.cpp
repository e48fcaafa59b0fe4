#include "app/exit_statuses.h"

namespace zeq {

std::string ExitStatusHelpText() {
    std::string text = "EXIT STATUS\n";
    for (const ExitStatusRow& row : kExitStatusRows) {
        text += " " + std::to_string(ExitStatusOf(row.code)) + "\t\t\t" + row.meaning + "\n";
    }
    return text;
}

}  // namespace zeq
