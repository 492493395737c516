// The export to the filing product "Quellory": page images, page texts and
// result documents written into the product's import folder, described in
// the exchange file "ImportQuellory.ini" beside them, and the product's
// importer started on it. The product, its importer and the folder are
// found in the per-user registry. The folder must be empty: the importer
// empties it when it has taken an export in, so a file left there means
// that an earlier export, or another program's, is still waiting.
#pragma once

#include <string>

namespace varnel {

class FrameContext;
namespace recognition {
class RecognitionWorkspace;
}

// The newest usable generation of the product (6 or later, its importer
// present; generation 6 needs an importer version this system cannot
// read, so it never counts): its number, 0 when none, -1 when the
// registry's list of generations cannot be read.
int FindFilingProductVersion();
// A value of the generation's importer key ("Importer", "ImporterCmdLine",
// "ImportFolder"); false when the key or the value is missing or longer
// than 520 bytes.
bool ReadFilingImporterValue(int version, const char* name, std::string& out);
// The files and folders in folder, counted up to limit; -1 when it cannot
// be listed.
int CountImportFolderEntries(const std::string& folder, int limit);
// path, or the first of "name_2", "name_3"... up to "name_9998" (same
// folder and extension) for which neither the file nor the file with
// ".txt" added exists; empty when all are taken (an item never replaces
// another).
std::string MakeUniqueItemPath(const std::string& path);

// Whether an export can go now: a usable generation whose importer and
// command line are set and whose import folder exists and is empty.
bool FilingExportReady();
// The export of the chosen pages: its dialog, the files and the importer
// started on them; what goes wrong is said.
void RunFilingExport(FrameContext& context, recognition::RecognitionWorkspace& workspace);

}  // namespace varnel
