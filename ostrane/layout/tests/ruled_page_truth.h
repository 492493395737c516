// Rendered pages with the lines the renderer drew (<name>.lines.tsv) and
// its character boxes, and the score of found ruled lines against them:
// shared by the ruled-line tests and the ruled-line benchmark.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cpict_info.h"
#include "idrava_file.h"   // for LoadImageFileProc
#include "idrava_image.h"  // for ClearCPictInfo
#include "records/ruled_line.h"

namespace ruled_truth {

// Drawn and found positions agree to 2 pixels across, lengths to 1 percent.
inline constexpr int kPositionTolerance = 2;
inline constexpr double kLengthTolerance = 0.01;

struct Truth {
    char direction;  // 'h' or 'v'
    std::string style;  // solid, dotted, double, underline
    int left, top, right, bottom;
};

struct CharTruth {
    int left, top, right, bottom;
};

struct TruthPage {
    CPICT_INFO image{};
    std::vector<Truth> lines;
    std::vector<CharTruth> chars;
    TruthPage() = default;
    TruthPage(const TruthPage&) = delete;
    TruthPage& operator=(const TruthPage&) = delete;
    ~TruthPage() { ClearCPictInfo(&image); }
};

template <class Row, class Parse>
std::vector<Row> readTable(const std::string& path, Parse parse) {
    std::vector<Row> rows;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        rows.push_back(parse(fields));
    }
    return rows;
}

// Loads the 1-bit page and the truth beside it; false when the page does not load.
inline bool loadTruthPage(TruthPage& page, const std::string& tif) {
    std::vector<char> path(tif.begin(), tif.end());
    path.push_back('\0');
    page.image.fileName = path.data();
    const bool loaded = LoadImageFileProc(&page.image, 0, 0) == 1;
    page.image.fileName = nullptr;
    if (!loaded) return false;
    page.image.effectiveDpi = page.image.yDpi;
    const std::string stem = tif.substr(0, tif.size() - 4);
    page.lines = readTable<Truth>(stem + ".lines.tsv", [](std::istringstream& f) {
        Truth t{};
        f >> t.direction >> t.style >> t.left >> t.top >> t.right >> t.bottom;
        return t;
    });
    page.chars = readTable<CharTruth>(stem + ".boxes.tsv", [](std::istringstream& f) {
        std::string character;
        CharTruth c{};
        f >> character >> c.left >> c.top >> c.right >> c.bottom;
        return c;
    });
    return true;
}

struct OwnedSet {
    RuledLineSet set{};
    OwnedSet() = default;
    OwnedSet(const OwnedSet&) = delete;
    OwnedSet& operator=(const OwnedSet&) = delete;
    ~OwnedSet() {
        ostrane::freeRuledLineList(&set.horizontal);
        ostrane::freeRuledLineList(&set.vertical);
    }
};

// Whether the found segment lies on the drawn line (within its band and 2
// pixels) and is as long (1 percent).
inline bool fits(const Truth& t, const RuledLineSegment& s) {
    const bool h = t.direction == 'h';
    const int position = h ? (s.y1 + s.y2) / 2 : (s.x1 + s.x2) / 2;
    const int lo = h ? t.top : t.left, hi = h ? t.bottom : t.right;
    const int across = position < lo ? lo - position : position > hi ? position - hi : 0;
    const double drawn = h ? t.right - t.left + 1 : t.bottom - t.top + 1;
    const double found = h ? s.x2 - s.x1 : s.y2 - s.y1;
    return across <= kPositionTolerance && std::abs(found - drawn) / drawn <= kLengthTolerance;
}

// Drawn lines that ruled-line extraction must find: all but dotted ones,
// which are separators of their own.
inline bool isRuledLine(const Truth& t) { return t.style != "dotted"; }

struct LineScore {
    std::vector<const Truth*> missed;                 // drawn, not found in place
    std::vector<const RuledLineSegment*> invented;    // found, not drawn
    int drawn = 0;
    int found = 0;
};

inline LineScore scoreLines(const TruthPage& page, const RuledLineSet& set) {
    LineScore score;
    std::vector<const RuledLineSegment*> unmatched;
    for (const RuledLineSegment* head : {set.horizontal, set.vertical}) {
        if (head == nullptr) continue;
        for (const RuledLineSegment* s = head->next; s != head; s = s->next) unmatched.push_back(s);
    }
    score.found = static_cast<int>(unmatched.size());
    for (const Truth& t : page.lines) {
        if (!isRuledLine(t)) continue;
        ++score.drawn;
        const RuledLineSegment* list = t.direction == 'h' ? set.horizontal : set.vertical;
        const RuledLineSegment* match = nullptr;
        for (const RuledLineSegment* s = list ? list->next : nullptr; s && s != list; s = s->next) {
            if (fits(t, *s)) match = s;
        }
        if (match == nullptr) {
            score.missed.push_back(&t);
        } else {
            std::erase(unmatched, match);
        }
    }
    score.invented = unmatched;
    return score;
}

}  // namespace ruled_truth
