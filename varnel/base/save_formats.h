// Output type codes (FileKind) and their positions in the stored settings.
// Names, extensions and writers of the types are in the output layer's
// table (output/output_formats.h).
#pragma once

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

// The last format as the settings profile keeps it (a list position) and back.
int SaveFormatFromPosition(int position);
int PositionFromSaveFormat(int kind);

}  // namespace varnel::document
