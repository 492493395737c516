// Programs of the desktop that work is handed to: the office suite, the
// desktop's handler of a file's type and the mail composer. Each is looked
// up on PATH before anything is written for it, so that a missing one
// changes nothing, and started detached with an argument list (never
// through a shell).
#pragma once

#include <string>
#include <vector>

namespace varnel {

struct ExternalProgram {
    const char* command;  // looked up on PATH
    const char* name;     // named to the user when it is missing
};

inline constexpr ExternalProgram kOfficeSuite{"soffice", "LibreOffice (soffice)"};
inline constexpr ExternalProgram kDesktopOpener{"xdg-open", "xdg-utils (xdg-open)"};
inline constexpr ExternalProgram kMailComposer{"xdg-email", "xdg-utils (xdg-email)"};

// The program's full path; empty when PATH has no such program.
std::string FindExternalProgram(const ExternalProgram& program);
// Whether the target of a transfer in the output kind is there: the office
// suite for Word (92), Excel (6) and PowerPoint (12), the PDF printer
// driver for printing to PDF (94); false for any other kind.
bool CheckTransferApplication(int kind);
// Starts the program found at path with the arguments, not waiting for it;
// false when it cannot be started.
bool StartExternalProgram(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace varnel
