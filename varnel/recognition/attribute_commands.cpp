/*
 * Routes attribute command ids to handlers that change the command state first and then pass the
 * change on. With a picture view open the change goes through the host to the selected areas;
 * otherwise it goes into the default record, either as a single field or by rebuilding that record
 * from the state. UpdateAttributeCommands is the way back, from a record to the state. A language
 * choice may also start or end the Asian engine mode, and a refusal or Cancel leaves the language
 * as it was. Some choices pull others along, such as a language that switches blank output off.
 */
#include "recognition/attribute_commands.h"

#include <iterator>

#include "base/vocabulary.h"       // for kAreaLanguageMixed
#include "base/frame_services.h"  // for CommandIdToLanguageCode, LanguageCodeToCommandId

namespace varnel::recognition {

namespace {

// The language choice dialog's entry n is language code n + 1012.
constexpr int kOtherLanguageCodeBase = 1012;
// Constant bytes of the default record the layout library expects.
constexpr std::uint8_t kDefaultByte8 = 1;
constexpr std::int16_t kDefaultOption13 = 9;
constexpr std::int16_t kDefaultOption15 = 2;

struct AreaTypeRow {
    int command;
    std::uint8_t areaType;
};
// Searched in both directions, by command and by type byte, and the first match wins, so a new row
// needs a command and a byte that no other row has.
constexpr AreaTypeRow kAreaTypes[] = {
    {kCmdAreaAuto, kAreaAuto},       {kCmdAreaText, kAreaText},       {kCmdAreaTable, kAreaTable},
    {kCmdAreaFigure, kAreaFigure},   {kCmdAreaTextWithFigures, kAreaTextWithFigures},
    {kCmdAreaDeletion, kAreaExcluded}, {kCmdAreaSeparator, kAreaDrawnLine},
};

// The European languages of the menus and of the other-languages dialog.
bool isEuropeanCommand(int id) { return id >= kCmdLangEuropeanFirst && id <= kCmdLangEuropeanDialogLast; }
// Like its neighbours, an inclusive range test: it relies on the command ids of a group being
// consecutive.
bool isAsianCommand(int id) { return id >= kCmdLangChineseSimplified && id <= kCmdLangHangul; }
bool isJapaneseOrEuropeanCommand(int id) { return id >= kCmdLangJapanese && id <= kCmdLangOther; }

// The line break value shared by the default record and the areas' kKindLineBreak: 0 for block, 2
// for natural, 1 for any other id.
int lineBreakMode(int id) {
    if (id == kCmdLineFeedBlock) return 0;
    if (id == kCmdLineFeedNatural) return 2;
    return 1;
}

}  // namespace

std::uint8_t AreaTypeOfCommand(int id) {
    for (const AreaTypeRow& row : kAreaTypes)
        if (row.command == id) return row.areaType;
    // An id without a row falls back to the automatic type instead of reporting an error.
    return kAreaAuto;
}

int AreaTypeCommandOf(std::uint8_t areaType) {
    for (const AreaTypeRow& row : kAreaTypes)
        if (row.areaType == areaType) return row.command;
    return kCmdAreaAuto;
}

// The host is kept by reference and must outlive this object. It is not called during
// construction, because the first record is built from the state's initial values alone.
RecgAttributeCommands::RecgAttributeCommands(AttributeCommandHost& host) : host_(host) {
    BuildDefaultAreaAttributes();
}

// Each command group is derived from the record's fields, roughly the reverse of
// BuildDefaultAreaAttributes. Nothing is sent to the areas, so showing an area's attributes does
// not change them.
void RecgAttributeCommands::UpdateAttributeCommands(const FldAttr& r) {
    RecgAttrCommandState& s = state_;
    s.areaType = AreaTypeCommandOf(r.areaType);

    if (host_.engineMode() == kAsianEngineMode) {
        // In Asian mode the language comes from the host and not from the record: 1 gives
        // kCmdLangChineseSimplified, 3 the command two ids further on. A value outside 1 to 3
        // leaves the shown language unchanged.
        const int asian = host_.asianLanguage();
        if (asian >= 1 && asian <= 3) s.language = kCmdLangChineseSimplified + asian - 1;
    } else if (r.language == kLanguageJapanese) {
        s.language = r.mixedEuropean == 1 ? kCmdLangJapaneseMixed : kCmdLangJapanese;
    } else if (r.language == kLanguageEnglish) {
        s.language = kCmdLangEnglish;
    } else if (const int id = LanguageCodeToCommandId(r.language); id >= 0 && r.language != kLanguageEuropeanMulti) {
        s.language = id;
    } else {
        s.language = kCmdLangJapanese;
    }

    // A single column needs both flags: a horizontal record with flags 1 and 0 shows as
    // multi-column.
    const bool single = r.directionFlag == 1 && r.directionFlag2 == 1;
    if (r.direction == kDirectionHorizontal)
        s.columns = single ? kCmdColumnsHorizontalSingle : kCmdColumnsHorizontalMulti;
    else if (r.direction == kDirectionVertical)
        s.columns = single ? kCmdColumnsVerticalSingle : kCmdColumnsVerticalMulti;
    else
        s.columns = kCmdColumnsAuto;

    // Same numbers as lineBreakMode; a value other than 0 or 2 shows as a break at every line.
    s.lineBreak = r.lineFeedMode == 0 ? kCmdLineFeedBlock
                  : r.lineFeedMode == 2 ? kCmdLineFeedNatural
                                        : kCmdLineFeedEveryLine;
    s.blank = r.outputBlanks == 1 ? kCmdBlankOutput : kCmdBlankNone;

    // The layoutChoice fields and noCellMerge say "not", so 0 in the record means the flag is on;
    // the other fields turn the flag on with 1.
    auto& f = s.delimiting;
    f[kAutoRuledLines] = r.layoutChoice1 == 0;
    // The test looks at the low byte alone, so 0x0100 counts as zero and turns the flag on.
    f[kVerticalRulesSeparateColumns] = (r.layoutChoice3 & 0xFF) == 0;
    f[kHorizontalRulesSeparateRows] = r.layoutChoice2 == 0;
    f[kRemoveVerticalDots] = r.vDottedLines == 1;
    f[kRemoveHorizontalDots] = r.hDottedLines == 1;
    f[kVerticalDotsSplitCells] = r.vDottedCellLines == 1;
    f[kHorizontalDotsSplitCells] = r.hDottedCellLines == 1;
    f[kRemoveTouchingRules] = r.removeTouchingLines == 1;
    f[kMergeCells] = r.noCellMerge == 0;
    f[kRemoveUnderlines] = r.removeUnderlines == 1;

    // Deletion wins if a record has both ruby fields set.
    s.ruby = r.deleteRuby == 1 ? kCmdRubyDelete : r.insertRuby == 1 ? kCmdRubyInsert : kCmdRubyKeep;
    mixedDictionary_ = r.mixedEuropean == 1;
    // Grades 1, 2 and 3 become degrees 0, 1 and 2; an unexpected grade lands on the middle degree.
    s.mixingDegree = r.mixingGrade == 1 ? 0 : r.mixingGrade == 3 ? 2 : 1;

    if (host_.engineMode() != kMultilingualEngineMode) {
        host_.refreshAreaNumberCombo();
        host_.refreshToolbarImages();
    }
}

// Rewrites the default record from the state without calling the host. The charKinds fields are
// not touched, so classes set through SetDefaultCharKinds survive a rebuild.
void RecgAttributeCommands::BuildDefaultAreaAttributes() {
    const RecgAttrCommandState& s = state_;
    FldAttr& r = defaults_;
    r.areaType = AreaTypeOfCommand(s.areaType);

    r.mixedEuropean = 0;
    r.mixingGrade = 3;
    if (s.language == kCmdLangEnglish) {
        r.language = kLanguageEnglish;
    } else if (s.language == kCmdLangJapaneseMixed) {
        r.language = kLanguageJapanese;
        r.mixedEuropean = 1;
    } else if (s.language >= kCmdLangEuropeanFirst && s.language <= kCmdLangEuropeanDialogLast) {
        // The cast narrows the code to the record's 16-bit language field. A command that none of
        // these branches takes is recorded as Japanese.
        r.language = static_cast<std::int16_t>(CommandIdToLanguageCode(s.language));
    } else {
        r.language = kLanguageJapanese;
    }
    // The record counts grades from 1: degree 0 is stored as 1, degree 1 as 2 and other degrees as
    // 3, which UpdateAttributeCommands turns back.
    r.mixingGrade = s.mixingDegree == 0 ? 1 : s.mixingDegree == 1 ? 2 : 3;

    // Automatic columns keep these starting values: the direction is left to the page and the
    // single-column flags are 0.
    std::uint8_t direction = kDirectionByPage;
    std::int16_t single = 0;
    switch (s.columns) {
    case kCmdColumnsHorizontalSingle: direction = kDirectionHorizontal, single = 1; break;
    case kCmdColumnsHorizontalMulti: direction = kDirectionHorizontal; break;
    case kCmdColumnsVerticalSingle: direction = kDirectionVertical, single = 1; break;
    case kCmdColumnsVerticalMulti: direction = kDirectionVertical; break;
    default: break;
    }
    r.direction = direction;
    r.directionFlag = static_cast<std::uint8_t>(single);
    r.directionFlag2 = single;
    r.directionFlag3 = r.directionFlag2;

    r.lineFeedMode = static_cast<std::uint8_t>(lineBreakMode(s.lineBreak));
    r.outputBlanks = s.blank == kCmdBlankNone ? 0 : 1;

    const auto& f = s.delimiting;
    // Stored inverted, as UpdateAttributeCommands reads it: a flag that is on gives 0, a flag that
    // is off gives 1.
    r.layoutChoice1 = f[kAutoRuledLines] == 0;
    r.layoutChoice2 = f[kHorizontalRulesSeparateRows] == 0;
    r.layoutChoice3 = f[kVerticalRulesSeparateColumns] == 0;
    r.hDottedLines = static_cast<std::uint8_t>(f[kRemoveHorizontalDots] != 0);
    r.vDottedLines = static_cast<std::uint8_t>(f[kRemoveVerticalDots] != 0);
    r.vDottedCellLines = static_cast<std::uint8_t>(f[kVerticalDotsSplitCells] != 0);
    r.hDottedCellLines = static_cast<std::uint8_t>(f[kHorizontalDotsSplitCells] != 0);
    r.removeTouchingLines = static_cast<std::uint8_t>(f[kRemoveTouchingRules] != 0);
    r.removeUnderlines = static_cast<std::uint8_t>(f[kRemoveUnderlines] != 0);
    r.noCellMerge = f[kMergeCells] == 0;

    r.deleteRuby = s.ruby == kCmdRubyDelete;
    r.insertRuby = s.ruby == kCmdRubyInsert;

    r.flag = r.fixedArea = r.multilingual = 0;
    r.removeUnreadable = r.smallFieldCheck = 0;
    r.reserved8[0] = kDefaultByte8;
    r.reserved8[1] = 0;
    r.detectLanguage = 0;
    r.classCode = 0;
    r.wholeAreaExtent = 0;
    r.option36 = r.fixedChars = 0;
    r.reserved42[0] = r.reserved42[1] = 0;
    r.option13 = kDefaultOption13;
    r.option15 = kDefaultOption15;
    r.userPatterns = nullptr;
    // This last assignment decides the field: it replaces what the language branch above put
    // there, so mixedDictionary_ has to be right before a rebuild.
    r.mixedEuropean = mixedDictionary_ != 0;
}

// Dispatches by id range, so a command added to a group must lie between that group's first and
// last id to reach its handler. Languages go through with the engine switch question enabled.
bool RecgAttributeCommands::OnCommand(int id) {
    if (id >= kCmdAreaAuto && id <= kCmdAreaSeparator) {
        OnAreaTypeCommand(id);
    } else if (id >= kCmdLangJapanese && id <= kCmdLangHangul) {
        OnRecognitionLanguage(id);
    } else if (id >= kCmdColumnsAuto && id <= kCmdColumnsVerticalMulti) {
        OnColumnsCommand(id);
    } else if (id >= kCmdLineFeedBlock && id <= kCmdLineFeedNatural) {
        OnLineBreakCommand(id);
    } else if (id >= kCmdBlankOutput && id <= kCmdBlankNone) {
        OnBlankOutputCommand(id);
    } else if (id >= kCmdRubyDelete && id <= kCmdRubyKeep) {
        OnRubyCommand(id);
    } else if (id == kCmdDataDelimiting) {
        OnDataDelimiting();
    } else {
        return false;
    }
    return true;
}

void RecgAttributeCommands::OnAreaTypeCommand(int id) {
    state_.areaType = id;
    host_.refreshToolbarImages();
    if (host_.hasPictureView()) {
        // With a view open the selected areas take the type at once, laid out again because defer
        // is false, and the default record is not written here.
        host_.setAreaAttribute(kKindAreaType, AreaTypeOfCommand(id), false);
        host_.updatePropBarSelection(id);
    } else {
        defaults_.areaType = AreaTypeOfCommand(id);
    }
}

void RecgAttributeCommands::applyColumns(int id) {
    state_.columns = id;
    host_.refreshToolbarImages();
    if (host_.hasPictureView()) {
        // The areas take the offset from kCmdColumnsAuto, so automatic is 0 and the order of the
        // column ids is part of the meaning.
        host_.setAreaAttribute(kKindColumns, id - kCmdColumnsAuto, false);
        host_.updatePropBarSelection(id);
    } else {
        // A column choice spreads over the direction and three flag fields, so the record is
        // rebuilt instead of patched.
        BuildDefaultAreaAttributes();
    }
}

void RecgAttributeCommands::OnColumnsCommand(int id) { applyColumns(id); }

// Separate from the command handler because line break, language and reset also switch blanks off
// through it.
void RecgAttributeCommands::applyBlank(int id) {
    state_.blank = id;
    host_.refreshToolbarImages();
    const int on = id == kCmdBlankOutput ? 1 : 0;
    if (host_.hasPictureView()) {
        host_.setAreaAttribute(kKindOutputBlanks, on, false);
        host_.updatePropBarSelection(id);
    } else {
        defaults_.outputBlanks = static_cast<std::uint8_t>(on);
    }
}

void RecgAttributeCommands::OnBlankOutputCommand(int id) { applyBlank(id); }

void RecgAttributeCommands::OnLineBreakCommand(int id) {
    state_.lineBreak = id;
    host_.refreshToolbarImages();
    if (host_.hasPictureView()) {
        host_.setAreaAttribute(kKindLineBreak, lineBreakMode(id), false);
        host_.updatePropBarSelection(id);
    } else {
        defaults_.lineFeedMode = static_cast<std::uint8_t>(lineBreakMode(id));
    }
    // Blanks cannot be inserted between blocks: block line breaks switch
    // blank insertion off.
    if (id == kCmdLineFeedBlock) applyBlank(kCmdBlankNone);
}

void RecgAttributeCommands::OnRubyCommand(int id) {
    state_.ruby = id;
    host_.refreshToolbarImages();
    if (host_.hasPictureView()) {
        // The areas take a ruby choice by its command id as the kind.
        host_.setAreaAttribute(id, 1, false);
        host_.updatePropBarSelection(id);
    } else {
        BuildDefaultAreaAttributes();
    }
}

void RecgAttributeCommands::OnRecognitionLanguage(int id, bool askBeforeEngineSwitch) {
    const int engineMode = host_.engineMode();
    // True when the choice needs the other kind of engine: an Asian language outside Asian mode,
    // or a Japanese or European one inside it.
    const bool crossing = (isAsianCommand(id) && engineMode != kAsianEngineMode) ||
                          (isJapaneseOrEuropeanCommand(id) && engineMode == kAsianEngineMode);
    if (crossing) {
        // Both checks come before any state changes, so returning here leaves the old language in
        // force. The refusal is tested first, so no question is asked about a switch that cannot
        // happen.
        if (!host_.canChangeRecognitionMode(true)) return;
        if (askBeforeEngineSwitch && host_.pageCount() >= 1 && !host_.confirm(kTextAsianSwitchQuestion)) return;
    }
    // Kept because the other-languages dialog below can still be cancelled, after the new id is
    // already in the state.
    const int old = state_.language;
    state_.language = id;
    host_.refreshToolbarImages();

    int code = kLanguageJapanese;
    if (id == kCmdLangEnglish) {
        code = kLanguageEnglish;
        mixedDictionary_ = 0;
        mixedChoiceCounter_ = 0;
    } else if (id == kCmdLangJapaneseMixed) {
        code = kAreaLanguageMixed;
        mixedDictionary_ = 1;
        ++mixedChoiceCounter_;
    } else if (isEuropeanCommand(id)) {
        code = CommandIdToLanguageCode(id);
    } else if (id == kCmdLangEuropeanMulti) {
        code = kLanguageEuropeanMulti;
    } else if (isAsianCommand(id)) {
        // The three Asian languages get kLanguageAsianBase + 1 to + 3, so the first one is 2001.
        code = kLanguageAsianBase + id - kCmdLangChineseSimplified + 1;
    } else if (id == kCmdLangOther) {
        int entry = 0;
        // The preselected entry counts from the last menu language: an old command two ids after
        // kCmdLangEuropeanLast preselects entry 2.
        const bool chosen = host_.chooseOtherLanguage(old - kCmdLangEuropeanLast, entry);
        if (!chosen || entry <= 0) {
            state_.language = old;
            if (!chosen) host_.refreshToolbarImages();
            return;
        }
        // Entry 3 gives code 1015. The state then takes that language's own command in place of
        // kCmdLangOther, so later checks see the actual language.
        code = entry + kOtherLanguageCodeBase;
        state_.language = LanguageCodeToCommandId(code);
    } else {
        mixedDictionary_ = 0;
        mixedChoiceCounter_ = 0;
    }

    if (isAsianCommand(id)) {
        const int asian = id - kCmdLangChineseSimplified + 1;
        // Set before startAsianMode, so the host already knows the language when the mode starts.
        // If the mode is running, just the language changes.
        host_.setAsianLanguage(asian);
        if (engineMode != kAsianEngineMode) host_.startAsianMode();
    } else {
        if (engineMode == kAsianEngineMode) {
            // The end of the mode shows the attributes of new areas, which
            // still name the Asian language: the choice made here stands.
            const int chosen = state_.language;
            host_.endAsianMode();
            state_.language = chosen;
        }
        // Loading a record through UpdateAttributeCommands also overwrites mixedDictionary_, so
        // the flag is set again once the mode has ended.
        if (id == kCmdLangJapanese) mixedDictionary_ = 0;
        if (id == kCmdLangJapaneseMixed) mixedDictionary_ = 1;
        host_.refreshToolbarImages();
    }

    if (host_.hasPictureView()) {
        host_.setAreaAttribute(kKindLanguage, code, false);
        host_.updatePropBarSelection(id);
        // The mode is asked for again because the local engineMode was read before a possible
        // switch.
        if (host_.engineMode() == kAsianEngineMode) host_.repaintPicture();
    } else {
        // The areas take the mixed choice as one code, but the record splits it: Japanese as the
        // language, with the mixture in mixedEuropean.
        defaults_.language = static_cast<std::int16_t>(code == kAreaLanguageMixed ? kLanguageJapanese : code);
        defaults_.mixedEuropean = mixedDictionary_ != 0;
    }

    // Blank insertion, vertical columns and natural line breaks are for
    // Japanese text: another language turns them back to what it can read.
    if (state_.language == kCmdLangJapanese || state_.language == kCmdLangJapaneseMixed) return;
    // These go through the usual handlers, so the correction reaches the selected areas or the
    // default record as well as the state.
    applyBlank(kCmdBlankNone);
    // In Asian mode vertical columns are left as chosen; the other modes go back to automatic
    // columns.
    if (host_.engineMode() != kAsianEngineMode &&
        (state_.columns == kCmdColumnsVerticalSingle || state_.columns == kCmdColumnsVerticalMulti))
        applyColumns(kCmdColumnsAuto);
    if (state_.lineBreak == kCmdLineFeedNatural) OnLineBreakCommand(kCmdLineFeedEveryLine);
}

namespace {

// The area attribute kind of each data-delimiting flag; inverted kinds take
// 1 when the flag is off (their attribute says "not").
struct DelimitingKind {
    DelimitingFlag flag;
    AreaAttributeKind kind;
    bool inverted;
};
// The order differs from the flag enum, so look entries up by their flag and never by index.
constexpr DelimitingKind kDelimitingKinds[] = {
    {kAutoRuledLines, kKindManualRuledLines, true},
    {kVerticalRulesSeparateColumns, kKindColumnsNotByRules, true},
    {kHorizontalRulesSeparateRows, kKindRowsNotByRules, true},
    {kRemoveVerticalDots, kKindRemoveVerticalDots, false},
    {kRemoveHorizontalDots, kKindRemoveHorizontalDots, false},
    {kVerticalDotsSplitCells, kKindVerticalDotsSplit, false},
    {kHorizontalDotsSplitCells, kKindHorizontalDotsSplit, false},
    {kRemoveTouchingRules, kKindRemoveTouching, false},
    {kRemoveUnderlines, kKindRemoveUnderlines, false},
    {kMergeCells, kKindNoCellMerge, true},  // last: it lays the areas out again
};
// Catches a flag added without a row, but compares counts alone: a duplicated row or a changed
// order would pass.
static_assert(std::size(kDelimitingKinds) == kDelimitingFlagCount);

// For example, kMergeCells on gives kKindNoCellMerge 0 and off gives 1, while kRemoveUnderlines on
// gives 1.
int areaValueOf(const DelimitingKind& d, int flag) { return d.inverted ? flag == 0 : flag != 0; }

}  // namespace

void RecgAttributeCommands::applyDelimiting() {
    if (!host_.hasPictureView()) {
        BuildDefaultAreaAttributes();
        return;
    }
    // Every value but the last is only recorded; the last lays the selected
    // areas out again and repaints once.
    for (const DelimitingKind& d : kDelimitingKinds)
        host_.setAreaAttribute(d.kind, areaValueOf(d, state_.delimiting[d.flag]), d.flag != kMergeCells);
}

// Sends the one matching kind without deferring, so the layout follows at once; changing several
// flags this way lays the areas out each time.
void RecgAttributeCommands::SetDelimitingFlag(DelimitingFlag flag, bool on) {
    state_.delimiting[flag] = on ? 1 : 0;
    if (!host_.hasPictureView()) {
        BuildDefaultAreaAttributes();
        return;
    }
    for (const DelimitingKind& d : kDelimitingKinds)
        if (d.flag == flag) host_.setAreaAttribute(d.kind, areaValueOf(d, state_.delimiting[flag]), false);
}

void RecgAttributeCommands::OnDataDelimiting() {
    if (host_.hasPictureView()) host_.closePropBar();
    // Automatic and table pass through, and both text types count as text. Figure, deletion and
    // separator leave 0.
    int areaType = 0;
    if (state_.areaType == kCmdAreaAuto || state_.areaType == kCmdAreaTable) areaType = state_.areaType;
    if (state_.areaType == kCmdAreaText || state_.areaType == kCmdAreaTextWithFigures) areaType = kCmdAreaText;
    // The dialog edits a copy, so Cancel leaves the state and the areas as they were.
    std::array<int, kDelimitingFlagCount> flags = state_.delimiting;
    if (!host_.editDelimiting(flags, areaType)) return;
    state_.delimiting = flags;
    applyDelimiting();
}

// Runs the ordinary handlers, so the reset has their side effects: leaving Asian mode here can be
// refused or ask its question, and the remaining steps run either way.
void RecgAttributeCommands::ResetRecognitionAttributes() {
    state_.processingChoice = 0;
    OnAreaTypeCommand(kCmdAreaAuto);
    applyColumns(kCmdColumnsAuto);
    OnRecognitionLanguage(kCmdLangJapanese);
    applyBlank(kCmdBlankNone);
    // Cleared directly, because rebuilding the record does not touch these fields.
    defaults_.charKinds[0] = defaults_.charKinds[1] = 0;
    // Filled before OnRubyCommand: without a picture view that call rebuilds the default record
    // and carries the flags into it.
    state_.delimiting.fill(1);
    OnRubyCommand(kCmdRubyKeep);
    host_.refreshToolbarImages();
}

}  // namespace varnel::recognition
