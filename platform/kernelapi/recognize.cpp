// Languages and recognition over Tesseract: each zone is read on its own
// image, and the result iterator's levels give the letters their line,
// paragraph and zone ends and the spaces before them.
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "kernel_state.h"
#include "code_table.h"           // for encodeCharacter, utf8ToCharacters, charactersToUtf8
#include "pemblor.h"              // for setRecogCharKind
#include "recog_target_filter.h"  // for recogTargetFilter: the engines' one character-kind filter
#include "kernel_languages.h"     // for tesseractName, kFirstCjkNumber
#include "tessdata_folder.h"      // for findTessdata

namespace kernelapi {

Session& session() {
    static Session state;
    return state;
}

namespace {

using Recognisers = std::map<std::string, std::unique_ptr<tesseract::TessBaseAPI>>;

// The kept recognisers. Made on the first call, after the first model was
// read: Tesseract's own model cache then exists already and outlives them at
// exit, so they end before it does (the other order leaks their dictionaries).
Recognisers& keptRecognisers() {
    static Recognisers recognisers;
    return recognisers;
}

// One recogniser per language choice, kept: starting one reads its model.
tesseract::TessBaseAPI* recogniser(const std::string& languages) {
    static bool made = false;
    if (made) {
        if (auto found = keptRecognisers().find(languages); found != keptRecognisers().end())
            return found->second.get();
    }
    const std::string first = languages.substr(0, languages.find('+'));
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(engine::findTessdata(first).c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0)
        return nullptr;
    made = true;
    return keptRecognisers().emplace(languages, std::move(api)).first->second.get();
}

// Uncertainty byte from Tesseract's confidence in percent.
std::uint8_t uncertaintyOf(float confidence) {
    const float sure = std::clamp(confidence, 0.0f, 100.0f);
    return static_cast<std::uint8_t>((100.0f - sure) * 255.0f / 100.0f + 0.5f);
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

std::u16string utf16Of(const char* utf8) {
    std::u16string out;
    for (char32_t c : engine::utf8ToCharacters(utf8 != nullptr ? utf8 : "")) appendUtf16(out, c);
    return out;
}

// Progress of one recognition, handed to Tesseract's monitor.
struct Progress {
    KernelProgressCallback callback;
    tesseract::ETEXT_DESC* monitor = nullptr;
    bool stopped = false;

    bool report(int stage, int percent) {
        if (callback != nullptr && !stopped && callback(stage, percent) != 0) stopped = true;
        return stopped;
    }
};

bool cancelInsideZone(void* context, int) {
    auto* progress = static_cast<Progress*>(context);
    return progress->report(6, std::clamp<int>(progress->monitor->progress, 0, 100));
}

tesseract::PageSegMode segmentationOf(const ZONE& zone) {
    return zone.type == ZONE_VERTICAL_CJK ? tesseract::PSM_SINGLE_BLOCK_VERT_TEXT : tesseract::PSM_SINGLE_BLOCK;
}

// Smallest gap between two letters, in letter heights, that separates
// words in CJK text: the recogniser's word boundaries there fall between
// most syllables, but a word space is wider than the gaps inside a word.
constexpr double kCjkWordGap = 0.2;

// The zone cut out of the page for reading, and where its image's top left
// corner lies on the page.
struct ZoneImage {
    Pix* image = nullptr;  // owned
    int left = 0, top = 0;
    ZoneImage() = default;
    ZoneImage(const ZoneImage&) = delete;
    ZoneImage& operator=(const ZoneImage&) = delete;
    ~ZoneImage() { pixDestroy(&image); }
};

// A letter's marks may stand just outside its zone: the layout fits zones
// to the letters' bodies, so the dots of an Ä or the accent of an É over a
// zone's first line fall outside it. A band this wide round the zone is read
// too, in inches (1.6 mm: a whole letter of a neighbour is taller).
constexpr l_float32 kMarkBandInches = 1.0f / 16;
// Resolution of a page whose file gives none, in dots per inch.
constexpr int kAssumedDpi = 300;

Box* boxOf(int left, int top, int right, int bottom) {
    return boxCreate(left, top, right - left + 1, bottom - top + 1);
}

// Whether a component's box (in the zone image's coordinates) stays: it
// reaches into the zone, or lies wholly inside the band without touching
// its outer edge (a mark, not a cut-off piece of a neighbour's letter).
bool keepsComponent(l_int32 x, l_int32 y, l_int32 w, l_int32 h, Box* zone, int width, int height) {
    l_int32 zx = 0, zy = 0, zw = 0, zh = 0;
    boxGetGeometry(zone, &zx, &zy, &zw, &zh);
    const bool reachesZone = x < zx + zw && zx < x + w && y < zy + zh && zy < y + h;
    const bool insideBand = x > 0 && y > 0 && x + w < width && y + h < height;
    return reachesZone || insideBand;
}

// The zone with its band, its neighbours' pieces whitened, in a white frame
// as wide as the band: the recogniser misreads letters that touch the edge
// of its image, and loses the marks of letters cut at it.
bool cutZone(Pix* page, const ZONE& zone, ZoneImage& out) {
    l_int32 xres = pixGetXRes(page);
    if (xres <= 0) xres = kAssumedDpi;
    const int band = std::max(1, static_cast<int>(xres * kMarkBandInches + 0.5f));
    const int left = std::max(zone.left - band, 0), top = std::max(zone.top - band, 0);
    const int right = std::min(zone.right + band, pixGetWidth(page) - 1);
    const int bottom = std::min(zone.bottom + band, pixGetHeight(page) - 1);
    Box* around = boxOf(left, top, right, bottom);
    Pix* cut = pixClipRectangle(page, around, nullptr);
    boxDestroy(&around);
    if (cut == nullptr) return false;
    // Ink and the colour to whiten it with: 1-bit pages as they are, the
    // others in grey.
    Pix* grey = pixGetDepth(cut) == 1 && pixGetColormap(cut) == nullptr ? pixClone(cut) : pixConvertTo8(cut, 0);
    pixDestroy(&cut);
    if (grey == nullptr) return false;
    const bool oneBit = pixGetDepth(grey) == 1;
    Pix* ink = oneBit ? pixClone(grey) : pixConvertTo1(grey, 128);
    Box* inZone = boxOf(zone.left - left, zone.top - top, zone.right - left, zone.bottom - top);
    Pixa* pieces = nullptr;
    Boxa* boxes = ink != nullptr ? pixConnComp(ink, &pieces, 8) : nullptr;
    Pix* dropped = ink != nullptr ? pixCreate(pixGetWidth(ink), pixGetHeight(ink), 1) : nullptr;
    for (l_int32 i = 0; dropped != nullptr && i < boxaGetCount(boxes); ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        if (keepsComponent(x, y, w, h, inZone, pixGetWidth(ink), pixGetHeight(ink))) continue;
        Pix* piece = pixaGetPix(pieces, i, L_CLONE);
        pixRasterop(dropped, x, y, w, h, PIX_PAINT, piece, 0, 0);
        pixDestroy(&piece);
    }
    const l_uint32 white = oneBit ? 0 : 255;
    if (dropped != nullptr) pixSetMasked(grey, dropped, white);
    out.image = pixAddBorder(grey, band, white);
    pixCopyResolution(out.image, page);
    if (pixGetXRes(out.image) <= 0) pixSetResolution(out.image, kAssumedDpi, kAssumedDpi);
    out.left = left - band;
    out.top = top - band;
    pixDestroy(&dropped);
    boxaDestroy(&boxes);
    pixaDestroy(&pieces);
    boxDestroy(&inZone);
    pixDestroy(&ink);
    pixDestroy(&grey);
    return out.image != nullptr;
}

// The letters of the zone just read from its image at (left, top) of the
// page, appended to letters in page coordinates.
void collectLetters(tesseract::TessBaseAPI& api, const ZoneImage& piece, std::uint16_t zoneIndex, bool cjk,
                    std::vector<LETTER>& letters) {
    const std::size_t first = letters.size();
    int previousRight = 0;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it || it->Empty(tesseract::RIL_SYMBOL)) return;
    do {
        std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        const std::u16string codes = utf16Of(text.get());
        int left = 0, top = 0, right = 0, bottom = 0;
        if (codes.empty() || !it->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom)) continue;
        left += piece.left, right += piece.left, top += piece.top, bottom += piece.top;
        const bool lineStart = it->IsAtBeginningOf(tesseract::RIL_TEXTLINE);
        bool wordStart = it->IsAtBeginningOf(tesseract::RIL_WORD);
        if (cjk && wordStart && !lineStart) wordStart = left - previousRight >= kCjkWordGap * (bottom - top);
        previousRight = right;
        std::uint16_t flags = 0;
        if (it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_SYMBOL)) flags |= LETTER_LINE_END;
        if (it->IsAtFinalElement(tesseract::RIL_PARA, tesseract::RIL_SYMBOL)) flags |= LETTER_PARAGRAPH_END | LETTER_LINE_END;
        const std::uint8_t uncertainty = uncertaintyOf(it->Confidence(tesseract::RIL_SYMBOL));
        // A symbol of several codes (a ligature read as its letters) shares
        // its box; the line and paragraph ends go to its last code.
        for (std::size_t i = 0; i < codes.size(); ++i) {
            LETTER letter{};
            letter.left = static_cast<std::int16_t>(left);
            letter.top = static_cast<std::int16_t>(top);
            // Tesseract's boxes end one past their last pixel.
            letter.width = static_cast<std::int16_t>(std::max(right - left, 1));
            letter.height = static_cast<std::int16_t>(std::max(bottom - top, 1));
            letter.zone = zoneIndex;
            letter.code = codes[i];
            letter.uncertainty = uncertainty;
            letter.spacesBefore = i == 0 && wordStart && !lineStart ? 1 : 0;
            letter.flags = i + 1 == codes.size() ? flags : 0;
            letters.push_back(letter);
        }
    } while (it->Next(tesseract::RIL_SYMBOL));
    if (letters.size() > first) letters.back().flags |= LETTER_ZONE_END;
}

// The Shift-JIS code by which the character-kind filter is asked about a
// character, as the other engines ask it: the character's own code (Latin
// letters, digits and signs in their full-width forms, as Japanese text
// sets them); an ideograph that Shift-JIS lacks by a kanji's; a letter,
// digit or sign of an alphabet that it lacks by the ASCII one of its kind.
std::optional<std::uint16_t> filterCode(char32_t character) {
    constexpr char32_t kFirstIdeograph = 0x3400, kLastIdeograph = 0x9FFF, kFirstCjk = 0x3000;
    constexpr std::uint16_t kKanjiStandIn = 0x889F;  // 亜
    if (auto code = engine::encodeCharacter(character, engine::Script::Japanese)) return code;
    if (character >= kFirstIdeograph && character <= kLastIdeograph) return kKanjiStandIn;
    if (character >= kFirstCjk) return std::nullopt;
    const std::optional<char> standIn = engine::kindStandIn(character);
    return standIn ? engine::encodeCharacter(static_cast<unsigned char>(*standIn), engine::Script::Japanese)
                   : std::nullopt;
}

struct CharacterRange {
    char32_t first, last;
};

// The characters the models of European languages answer with: Latin,
// Greek and Cyrillic letters, digits, signs and full-width forms.
constexpr CharacterRange kEuropeanCharacters[] = {
    {0x0021, 0x024F}, {0x0370, 0x052F}, {0x1E00, 0x1EFF}, {0x2010, 0x205E},
    {0x20A0, 0x20BF}, {0x2100, 0x218F}, {0xFF01, 0xFF5E},
};
// And those of Chinese and Japanese: CJK signs, kana, ideographs and
// half-width katakana; of Korean, CJK signs and Hangul syllables.
constexpr CharacterRange kChineseJapaneseCharacters[] = {{0x3000, 0x30FF}, {0x4E00, 0x9FFF}, {0xFF61, 0xFF9F}};
constexpr CharacterRange kKoreanCharacters[] = {{0x3000, 0x303F}, {0xAC00, 0xD7A3}};

// The characters a zone may be read with, told to Tesseract by the shorter
// of two lists over the characters its models answer with: those allowed
// (a whitelist: nothing else is read) or those not (a blacklist). Tesseract
// works through a long list slowly.
struct ZoneCharacters {
    bool usable = true;     // false: the zone's table cannot be used
    bool any = true;        // some character may be read
    std::string whitelist;  // UTF-8; empty: no whitelist
    std::string blacklist;  // UTF-8; empty: no blacklist
};

ZoneCharacters charactersAllowed(const std::function<bool(std::uint16_t)>& allowed, const std::string& languages) {
    std::u32string in, out;
    const auto sort = [&](const CharacterRange& range) {
        for (char32_t c = range.first; c <= range.last; ++c) {
            const auto code = filterCode(c);
            (code && allowed(*code) ? in : out).push_back(c);
        }
    };
    const auto chosen = [&](const char* language) { return languages.find(language) != std::string::npos; };
    for (const CharacterRange& range : kEuropeanCharacters) sort(range);
    if (chosen("jpn") || chosen("chi"))
        for (const CharacterRange& range : kChineseJapaneseCharacters) sort(range);
    if (chosen("kor"))
        for (const CharacterRange& range : kKoreanCharacters) sort(range);
    ZoneCharacters characters;
    characters.any = !in.empty();
    // Spaces are no kind: the models answer them between words.
    if (in.size() <= out.size()) characters.whitelist = engine::charactersToUtf8(U" " + in);
    else characters.blacklist = engine::charactersToUtf8(out);
    return characters;
}

// The characters of the restrictions met in one recognition, by kinds and
// table: the same restriction is worked out once.
class ZoneRestrictions {
public:
    const ZoneCharacters& of(const ZONE& zone) {
        const auto key = std::make_pair(zone.kinds, zone.kindTable);
        if (const auto found = known_.find(key); found != known_.end()) return found->second;
        // Chosen as the other engines choose it: with all kinds only a
        // default table restricts, and then the filter says so.
        ZoneCharacters characters;
        if (setRecogCharKind(zone.kinds, zone.kindTable) < 1) characters.usable = false;
        else if (const auto allowed = recogTargetFilter()) characters = charactersAllowed(allowed, session().languages);
        return known_.emplace(key, std::move(characters)).first->second;
    }

private:
    std::map<std::pair<std::int16_t, std::int16_t>, ZoneCharacters> known_;
};

void writeText(const std::string& path, const std::vector<LETTER>& letters) {
    if (path.empty()) return;
    std::u32string text;
    for (const LETTER& letter : letters) {
        text.append(letter.spacesBefore, U' ');
        text.push_back(letter.code);
        if (letter.flags & LETTER_LINE_END) text.push_back(U'\n');
    }
    std::ofstream(path, std::ios::binary) << engine::charactersToUtf8(text);
}

}  // namespace
}  // namespace kernelapi

using kernelapi::session;

extern "C" {

RECERR kRecSetLanguages(int, const std::int32_t* flags) {
    if (flags == nullptr) return REC_PARAMETER_ERR;
    std::string languages;
    bool cjk = false;
    for (int number = 0; number < kKernelLanguageCount; ++number) {
        if (flags[number] == 0) continue;
        const char* name = kernelapi::tesseractName(number);
        if (!kernelapi::languageInstalled(number)) return REC_LANGUAGE_ERR;
        if (languages.find(name) != std::string::npos) continue;
        languages += (languages.empty() ? "" : "+") + std::string(name);
        cjk = cjk || number >= kernelapi::kFirstCjkNumber;
    }
    if (languages.empty()) return REC_LANGUAGE_ERR;
    session().languages = languages;
    session().cjk = cjk;
    return REC_OK;
}

RECERR kRecSetProgressSetup(int, int) { return REC_OK; }

RECERR kRecSetCBProgMon(int, KernelProgressCallback callback, void*) {
    session().progress = callback;
    return REC_OK;
}

RECERR kRecRecognize(int, HPAGE page, const char* outputPath) {
    if (page == nullptr || outputPath == nullptr) return REC_PARAMETER_ERR;
    if (session().languages.empty()) return REC_LANGUAGE_ERR;
    tesseract::TessBaseAPI* api = kernelapi::recogniser(session().languages);
    if (api == nullptr) return REC_ENGINE_ERR;
    page->letters.clear();

    tesseract::ETEXT_DESC monitor;
    kernelapi::Progress progress{session().progress, &monitor};
    monitor.cancel = kernelapi::cancelInsideZone;
    monitor.cancel_this = &progress;
    if (progress.report(4, 0)) return REC_STOPPED_ERR;

    const int zoneCount = static_cast<int>(page->zones.size());
    kernelapi::ZoneRestrictions restrictions;
    RECERR failure = REC_OK;
    for (int index = 0; index < zoneCount; ++index) {
        const ZONE& zone = page->zones[index];
        if (progress.report(5, index * 100 / zoneCount)) break;
        if (zone.type == ZONE_EXCLUDED) continue;
        const kernelapi::ZoneCharacters& characters = restrictions.of(zone);
        if (!characters.usable) {
            failure = REC_CHARACTER_KINDS_ERR;
            break;
        }
        // A zone whose kinds allow no character has nothing to read.
        if (!characters.any) continue;
        kernelapi::ZoneImage piece;
        if (!kernelapi::cutZone(page->image, zone, piece)) {
            failure = REC_MEMORY_ERR;
            break;
        }
        api->SetVariable("tessedit_char_whitelist", characters.whitelist.c_str());
        api->SetVariable("tessedit_char_blacklist", characters.blacklist.c_str());
        api->SetImage(piece.image);
        api->SetPageSegMode(kernelapi::segmentationOf(zone));
        if (api->Recognize(&monitor) != 0 || progress.stopped) break;
        kernelapi::collectLetters(*api, piece, static_cast<std::uint16_t>(index), session().cjk, page->letters);
    }
    // The kept recogniser reads the next page with every character again.
    api->SetVariable("tessedit_char_whitelist", "");
    api->SetVariable("tessedit_char_blacklist", "");
    api->Clear();
    if (failure != REC_OK) {
        page->letters.clear();
        return failure;
    }
    if (progress.stopped || progress.report(7, 100)) {
        page->letters.clear();
        return REC_STOPPED_ERR;
    }
    kernelapi::writeText(outputPath, page->letters);
    return page->letters.empty() ? REC_NOTHING_RECOGNIZED_WARN : REC_OK;
}

}  // extern "C"
