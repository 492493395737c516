// Output type codes (FileKind) with their names and extensions, and the one
// place that says which of them this build can write.
#pragma once

#include <string>
#include <vector>

namespace varnel::document {

enum FileKind : int {
    kKindText = 1,
    kKindRtf = 2,
    kKindTaro = 3,
    kKindHtml = 4,
    kKindPdf = 5,
    kKindExcel = 6,
    kKindCsvByBlock = 7,
    kKindXhtml = 8,
    kKindCsvByPage = 9,
    kKindDelimited = 10,
    kKindImagePdf = 11,
    kKindPowerPoint = 12,
    kKindInfoPath = 13,      // InfoPath forms: saved as plain text
    kKindUnicodeText = 14,
    kKindCompressedImagePdf = 15,
    kKindRtf97 = 90,
    kKindRtfTaro = 91,
    kKindWord = 92,
    kKindDocuWorks = 93,
    kKindPdfFactory = 94,
    kKindOcrXml = 98,
    kKindWorkFile = 99,
    kKindWordXml = 101,
    kKindExcelXml = 102,
    kKindPowerPointXml = 103,
    kKindXps = 104,
    kKindPictureOnlyPdf = 105,
    kKindEpub = 106,
};

// The format's name ("不明の種別" for an unknown code) and extension (".txt"
// for codes without one).
std::string GetSaveFormatName(int kind);
std::string GetOutputExtension(int kind);

// Whether a save of this kind is written by this build. Kinds that fall to
// plain text (13, 90, 91, 98, 105 and unknown codes) count as written.
bool IsSaveFormatBuilt(int kind);
// Every named kind whose writer is not built yet, in code order.
std::vector<int> UnbuiltSaveFormats();
// The formats the save-as dialog offers, in its list order: the built ones
// of the list of the engine mode (2: the Asian-language list).
std::vector<int> OfferedSaveFormats(int engineMode);

// The last format as the settings profile keeps it (a list position) and back.
int SaveFormatFromPosition(int position);
int PositionFromSaveFormat(int kind);

}  // namespace varnel::document
