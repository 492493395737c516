// Pasting into the office suite's open document: the text goes in at the
// cursor of the document open in Writer or the active cell of the sheet
// open in Calc, as the office's own paste puts it there. A small script run
// by the office's Python reaches the office over its UNO pipe, starting
// the office (or telling the running one to open the pipe) when it does
// not answer, and waits up to 20 seconds for it.
#pragma once

#include <QString>
#include <string>

namespace varnel {

enum class OfficeModule { kWriter, kCalc };

enum class OfficePasteResult {
    kPasted,
    kNotReached,  // the office did not answer within the wait
    kFailed,      // no Python with the office's UNO bridge, or the script failed
};

// The pipe on which the office of this user's configuration takes the
// program's connections.
std::string OfficePipeName();

// Pastes text into the module's open document (a new one when none is
// open) of the office suite at officeProgram. Waits, keeping the program's
// windows answering, until the script ends.
OfficePasteResult PasteIntoOffice(const std::string& officeProgram, OfficeModule module, const QString& text);

}  // namespace varnel
