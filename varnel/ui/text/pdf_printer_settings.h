// The PDF printer driver's settings in the registry: set for a print job
// and put back after it, value by value in the driver's own order.
#pragma once

#include <string>

namespace varnel::text {

// A number below 0 stands for a value that does not exist (written: deleted).
struct PdfFactorySettings {
    // UTF-8. An empty folder is deleted; an empty document text leaves the
    // driver's value as it is.
    std::string autoSaveDir, title, subject, author, keywords;
    int showDialog = 1;
    int pdfAction = 0;
    int autoSave = 0;
    int askAutoSave = 0;
    int autoSaveNameUnique = 0;
    int resolution = 300;
    int marginLeft = 250, marginTop = 250, marginRight = 250, marginBottom = 250;
};

// Writes settings into the driver's keys, with previous (may be null)
// first given the values there before: missing texts read as empty,
// missing "AutoSave", "AskAutoSave", "AutoSaveNameUnique" keep their
// defaults, the other missing numbers read as -1. False at the first value
// that cannot be read or written; the values after it stay as they were,
// and previous keeps its defaults for them.
bool WritePdfFactorySettings(const PdfFactorySettings& settings, PdfFactorySettings* previous);

}  // namespace varnel::text
