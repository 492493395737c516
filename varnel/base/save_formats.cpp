#include "base/save_formats.h"

#include <algorithm>
#include <array>

namespace varnel::document {

namespace {

struct FormatRow {
    int kind;
    const char* name;
    const char* extension;
    bool built;
};

// DocuWorks has no writer here; a save in that format is refused with a
// message, never written as something else.
constexpr std::array kFormats{
    FormatRow{1, "テキスト", ".txt", true},
    FormatRow{2, "RTF", ".rtf", true},
    FormatRow{3, "一太郎形式", ".jtd", true},
    FormatRow{4, "HTML", ".htm", true},
    FormatRow{5, "PDF", ".pdf", true},
    FormatRow{6, "Excel", ".xls", true},
    FormatRow{7, "CSV (ブロック改行)", ".csv", true},
    FormatRow{8, "XHTML", ".htm", true},
    FormatRow{9, "CSV (ページ改行)", ".csv", true},
    FormatRow{10, "任意区切り文字テキスト", ".txt", true},
    FormatRow{11, "PDF画像 (透明テキスト付き)", ".pdf", true},
    FormatRow{12, "PowerPoint", ".ppt", true},
    FormatRow{13, nullptr, ".xsn", true},
    FormatRow{14, "Unicodeテキスト", ".txt", true},
    FormatRow{15, "高圧縮PDF画像 (透明テキスト付き)", ".pdf", true},
    FormatRow{90, "RTF97", ".txt", true},
    FormatRow{91, "RTF一太郎", ".txt", true},
    FormatRow{92, "Word", ".doc", true},
    FormatRow{93, "XDW", ".xdw", false},
    FormatRow{94, "PDFFCT", ".pdf", true},
    FormatRow{98, "OCRXML", ".txt", true},
    FormatRow{99, "OCRFILE", ".vln", true},
    FormatRow{101, "Word2007以降", ".docx", true},
    FormatRow{102, "Excel2007以降", ".xlsx", true},
    FormatRow{103, "PowerPoint2007以降", ".pptx", true},
    FormatRow{104, "XPSドキュメント", ".xps", true},
    FormatRow{105, "PDF画像", ".txt", true},
    FormatRow{106, "電子書籍(EPUB3)", ".epub", true},
};

// The save dialog's lists (strings 51662 and 51648).
constexpr std::array kDialogOrder{1, 14, 92, 101, 2, 3, 4, 8, 5, 11, 15, 6, 102, 7, 9, 12, 103, 10, 104, 106};
constexpr std::array kAsianDialogOrder{14, 92, 101, 2, 5, 11, 15, 6, 102, 12, 103, 104, 106};
// Positions of the settings value "ﾃｷｽﾄ種別".
constexpr std::array kStoredOrder{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10, 92, 12, 94, 14, 101, 102, 103, 104, 15, 106};
constexpr int kAsianEngineMode = 2;

const FormatRow* find(int kind) {
    const auto it = std::find_if(kFormats.begin(), kFormats.end(), [kind](const FormatRow& r) { return r.kind == kind; });
    return it == kFormats.end() ? nullptr : &*it;
}

}  // namespace

std::string GetSaveFormatName(int kind) {
    const FormatRow* row = find(kind);
    return row && row->name ? row->name : "不明の種別";
}

std::string GetOutputExtension(int kind) {
    const FormatRow* row = find(kind);
    return row ? row->extension : ".txt";
}

bool IsSaveFormatBuilt(int kind) {
    const FormatRow* row = find(kind);
    return !row || row->built;
}

std::vector<int> UnbuiltSaveFormats() {
    std::vector<int> out;
    for (const FormatRow& row : kFormats)
        if (!row.built) out.push_back(row.kind);
    return out;
}

std::vector<int> OfferedSaveFormats(int engineMode) {
    std::vector<int> out;
    const auto add = [&out](const auto& order) {
        for (int kind : order)
            if (IsSaveFormatBuilt(kind)) out.push_back(kind);
    };
    if (engineMode == kAsianEngineMode) add(kAsianDialogOrder);
    else add(kDialogOrder);
    return out;
}

int SaveFormatFromPosition(int position) {
    if (position < 0 || position >= static_cast<int>(kStoredOrder.size())) return kKindText;
    return kStoredOrder[static_cast<std::size_t>(position)];
}

int PositionFromSaveFormat(int kind) {
    const auto it = std::find(kStoredOrder.begin(), kStoredOrder.end(), kind);
    return it == kStoredOrder.end() ? 0 : static_cast<int>(it - kStoredOrder.begin());
}

}  // namespace varnel::document
