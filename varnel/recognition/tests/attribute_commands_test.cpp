// The attribute commands: records and commands kept in step, and the side
// effects of the language and line-break commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/attribute_commands.h"

namespace varnel::recognition {
namespace {

// Drives RecgAttributeCommands against a host that answers from plain fields, and checks that the
// chosen menu commands and the record given to new areas agree. A test sets the fields, builds the
// commands object on the host, sends it commands, and compares state(), defaults() and what the
// host logged. The host is declared before the commands object, so it outlives it. Starting and
// ending the Asian mode change the fake's mode at once, so code that asks for the mode after such
// a call sees the new value.
class FakeHost : public AttributeCommandHost {
public:
    // Reported by engineMode(): startAsianMode() sets 2 and endAsianMode() sets 0, and the tests
    // read it back to see whether a switch took place.
    int mode = 0;
    bool pictureView = false;
    bool modeChangeAllowed = true;
    int pages = 0;
    bool confirmAnswer = true;
    int asian = 0;
    // Order log of the question and the two mode switches. The other overrides add nothing here,
    // so tests can compare the whole vector exactly.
    std::vector<std::string> calls;
    struct Set {
        int kind, value;
        bool defer;
    };
    // One entry for each setAreaAttribute() call, in call order, since the order of the attributes
    // is itself under test.
    std::vector<Set> sets;

    int engineMode() const override { return mode; }
    bool hasPictureView() const override { return pictureView; }
    void setAreaAttribute(int kind, int value, bool defer) override { sets.push_back({kind, value, defer}); }
    void updatePropBarSelection(int) override {}
    void repaintPicture() override {}
    void refreshToolbarImages() override {}
    void refreshAreaNumberCombo() override {}
    // The argument is ignored: a test refuses the mode change for both of its values by clearing
    // modeChangeAllowed.
    bool canChangeRecognitionMode(bool) override { return modeChangeAllowed; }
    int pageCount() const override { return pages; }
    bool confirm(const char*) override {
        calls.push_back("confirm");
        return confirmAnswer;
    }
    // Answers as a cancelled dialog does. The entry is filled in all the same, so a caller that
    // looked at it without checking the result would take entry 0 as a choice.
    bool chooseOtherLanguage(int, int& entry) override {
        entry = 0;
        return false;
    }
    // Answers as a dialog closed with OK and overwrites the flags passed in, so the result does
    // not depend on the state before. DataDelimitingReachesTheAreasInOrder derives its expected
    // values from this pattern.
    bool editDelimiting(std::array<int, kDelimitingFlagCount>& flags, int) override {
        flags = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
        return true;
    }
    void closePropBar() override {}
    void startAsianMode() override {
        calls.push_back("start asian");
        mode = 2;
    }
    void endAsianMode() override {
        calls.push_back("end asian");
        mode = 0;
    }
    int asianLanguage() const override { return asian; }
    void setAsianLanguage(int language) override { asian = language; }
};

// Commands to record and back: every combination of the groups comes back
// unchanged (the European multi-language command excepted: its record holds
// Japanese).
TEST(AttributeCommands, EveryCombinationSurvivesRecordAndBack) {
    FakeHost host;
    RecgAttributeCommands commands(host);
    const int areaTypes[] = {kCmdAreaAuto, kCmdAreaText, kCmdAreaTable, kCmdAreaFigure, kCmdAreaTextWithFigures,
                             kCmdAreaDeletion, kCmdAreaSeparator};
    std::vector<int> languages = {kCmdLangJapanese, kCmdLangEnglish, kCmdLangJapaneseMixed};
    // The European ids are walked as one unbroken range. With the three languages above they must
    // come to 14, the factor in the count at the end, so a change to the range has to be followed
    // there.
    for (int id = kCmdLangEuropeanFirst; id <= kCmdLangEuropeanLast; ++id) languages.push_back(id);
    const int columns[] = {kCmdColumnsAuto, kCmdColumnsHorizontalSingle, kCmdColumnsHorizontalMulti,
                           kCmdColumnsVerticalSingle, kCmdColumnsVerticalMulti};
    const int lineBreaks[] = {kCmdLineFeedBlock, kCmdLineFeedEveryLine, kCmdLineFeedNatural};
    const int blanks[] = {kCmdBlankOutput, kCmdBlankNone};
    const int rubies[] = {kCmdRubyDelete, kCmdRubyInsert, kCmdRubyKeep};
    // All ones and all zeros catch a flag that is stuck or dropped; the alternating set also
    // catches two neighbouring flags that change places.
    const std::array<int, kDelimitingFlagCount> flagSets[] = {
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0}};
    int checked = 0;
    for (int area : areaTypes)
        for (int language : languages)
            for (int column : columns)
                for (int lineBreak : lineBreaks)
                    for (int blank : blanks)
                        for (int ruby : rubies)
                            for (const auto& flags : flagSets)
                                for (int degree : {0, 1, 2}) {
                                    RecgAttrCommandState& s = commands.state();
                                    // Filled by position, so the values must stay in the order of
                                    // the struct's members. The 0 goes to the one member that the
                                    // comparison below leaves out.
                                    s = {blank, lineBreak, column, language, area, ruby, degree, 0, flags};
                                    // Japanese and Japanese with European words share language
                                    // code 0 in the record and differ in its mixedEuropean byte,
                                    // so the commands object needs this flag to build the right
                                    // record. It is set on or off in each pass because one object
                                    // serves the whole loop.
                                    commands.setMixedDictionary(language == kCmdLangJapaneseMixed);
                                    // A copy, not a reference: s refers to the live state, which
                                    // is cleared two steps later.
                                    const RecgAttrCommandState before = s;
                                    commands.BuildDefaultAreaAttributes();
                                    // Clears the state so that the values compared below have to
                                    // come from the record. Without this, a group that
                                    // UpdateAttributeCommands() failed to write would still hold
                                    // its old value and pass.
                                    s = RecgAttrCommandState{};
                                    commands.UpdateAttributeCommands(commands.defaults());
                                    const bool same = s.blank == before.blank && s.lineBreak == before.lineBreak &&
                                                      s.columns == before.columns &&
                                                      s.language == before.language && s.areaType == before.areaType &&
                                                      s.ruby == before.ruby &&
                                                      s.mixingDegree == before.mixingDegree &&
                                                      s.delimiting == before.delimiting;
                                    // An assertion rather than an expectation, so the first
                                    // mismatch ends the test instead of printing up to 79,380
                                    // failures.
                                    ASSERT_TRUE(same) << "area " << area << " language " << language << " columns "
                                                      << column << " line " << lineBreak << " blank " << blank
                                                      << " ruby " << ruby << " degree " << degree;
                                    ++checked;
                                }
    // Factors in the order of the loops: areas, languages, columns, line breaks, blanks, rubies,
    // flag sets, degrees. The check fails if a list grows or shrinks without this line being
    // changed.
    EXPECT_EQ(checked, 7 * 14 * 5 * 3 * 2 * 3 * 3 * 3);
}

// Record to commands for the bytes that need care.
TEST(AttributeCommands, RecordBytesGiveTheirCommands) {
    // Each row changes a few bytes of a record and names the one state member to look at. The
    // setter is a plain function pointer, so the lambdas in the table cannot capture anything.
    struct Row {
        const char* name;
        void (*set)(FldAttr&);
        int RecgAttrCommandState::*member;
        int expected;
    };
    const Row rows[] = {
        {"area type 255 is a table", [](FldAttr& r) { r.areaType = 255; }, &RecgAttrCommandState::areaType,
         kCmdAreaTable},
        {"area type 0 is automatic", [](FldAttr& r) { r.areaType = 0; }, &RecgAttrCommandState::areaType, kCmdAreaAuto},
        {"an unknown area type is automatic", [](FldAttr& r) { r.areaType = 7; }, &RecgAttrCommandState::areaType,
         kCmdAreaAuto},
        {"horizontal, single only with both bytes",
         [](FldAttr& r) { r.direction = 0, r.directionFlag = 1, r.directionFlag2 = 0; },
         &RecgAttrCommandState::columns, kCmdColumnsHorizontalMulti},
        {"vertical single", [](FldAttr& r) { r.direction = 1, r.directionFlag = 1, r.directionFlag2 = 1; },
         &RecgAttrCommandState::columns, kCmdColumnsVerticalSingle},
        {"direction by page is automatic", [](FldAttr& r) { r.direction = 4; }, &RecgAttrCommandState::columns,
         kCmdColumnsAuto},
        {"Japanese with European words", [](FldAttr& r) { r.language = 0, r.mixedEuropean = 1; },
         &RecgAttrCommandState::language, kCmdLangJapaneseMixed},
        {"German", [](FldAttr& r) { r.language = 1002; }, &RecgAttrCommandState::language, kCmdLangEuropeanFirst},
        {"European multi-language reads as Japanese", [](FldAttr& r) { r.language = 1100; },
         &RecgAttrCommandState::language, kCmdLangJapanese},
        {"natural line breaks", [](FldAttr& r) { r.lineFeedMode = 2; }, &RecgAttrCommandState::lineBreak,
         kCmdLineFeedNatural},
        {"an unknown line-break mode is every line", [](FldAttr& r) { r.lineFeedMode = 9; },
         &RecgAttrCommandState::lineBreak, kCmdLineFeedEveryLine},
        {"delete ruby wins over insert", [](FldAttr& r) { r.deleteRuby = 1, r.insertRuby = 1; },
         &RecgAttrCommandState::ruby, kCmdRubyDelete},
        {"mixing grade 3 is degree 2", [](FldAttr& r) { r.mixingGrade = 3; }, &RecgAttrCommandState::mixingDegree, 2},
        {"mixing grade 0 is degree 1", [](FldAttr& r) { r.mixingGrade = 0; }, &RecgAttrCommandState::mixingDegree, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeHost host;
        RecgAttributeCommands commands(host);
        // Starts from zeros, so a row differs from an empty record just in the bytes it sets. The
        // rows that set 0 spell out a value the record already holds.
        FldAttr record{};
        row.set(record);
        commands.UpdateAttributeCommands(record);
        EXPECT_EQ(commands.state().*row.member, row.expected);
    }
}

// No command runs first, so these are the values a newly built object offers to new areas.
// Language 0 is the code that the Japanese command also records.
TEST(AttributeCommands, DefaultRecordHoldsTheLibraryConstants) {
    FakeHost host;
    RecgAttributeCommands commands(host);
    const FldAttr& r = commands.defaults();
    EXPECT_EQ(r.reserved8[0], 1);
    EXPECT_EQ(r.option13, 9);
    EXPECT_EQ(r.option15, 2);
    EXPECT_EQ(r.direction, kDirectionByPage);
    EXPECT_EQ(r.lineFeedMode, 1);
    EXPECT_EQ(r.language, 0);
}

// The side effects of the language command, from a state with vertical
// single columns, natural line breaks and blanks output.
TEST(AttributeCommands, LanguageCommandSideEffects) {
    // The middle three fields are the commands expected afterwards; the last two are bytes of the
    // record for new areas. Both sides are checked because they can differ: after the
    // multi-language command the state keeps that command while the record holds 0.
    struct Row {
        const char* name;
        int command;
        int columns, lineBreak, blank;
        std::int16_t recordLanguage;
        std::uint8_t recordMixed;
    };
    const Row rows[] = {
        {"English resets columns, line breaks and blanks", kCmdLangEnglish, kCmdColumnsAuto, kCmdLineFeedEveryLine,
         kCmdBlankNone, 1, 0},
        {"German does the same", kCmdLangEuropeanFirst, kCmdColumnsAuto, kCmdLineFeedEveryLine, kCmdBlankNone, 1002, 0},
        {"Japanese changes none", kCmdLangJapanese, kCmdColumnsVerticalSingle, kCmdLineFeedNatural, kCmdBlankOutput,
         0, 0},
        {"Japanese with European words changes none and keeps code 0", kCmdLangJapaneseMixed,
         kCmdColumnsVerticalSingle, kCmdLineFeedNatural, kCmdBlankOutput, 0, 1},
        // The column change rebuilds the record from the commands, where the
        // European multi-language command stands for Japanese.
        {"European multi-language, rebuilt by the column change", kCmdLangEuropeanMulti, kCmdColumnsAuto,
         kCmdLineFeedEveryLine, kCmdBlankNone, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeHost host;
        RecgAttributeCommands commands(host);
        // The starting values differ from what a reset gives in all three groups, otherwise a
        // reset could not be seen. Blanks are set last because a line-break command can switch
        // them off, as the block one does. For German, vertical single, natural and output then
        // become automatic, every line and none.
        commands.OnColumnsCommand(kCmdColumnsVerticalSingle);
        commands.OnLineBreakCommand(kCmdLineFeedNatural);
        commands.OnBlankOutputCommand(kCmdBlankOutput);
        commands.OnRecognitionLanguage(row.command);
        EXPECT_EQ(commands.state().language, row.command);
        EXPECT_EQ(commands.state().columns, row.columns);
        EXPECT_EQ(commands.state().lineBreak, row.lineBreak);
        EXPECT_EQ(commands.state().blank, row.blank);
        EXPECT_EQ(commands.defaults().language, row.recordLanguage);
        EXPECT_EQ(commands.defaults().mixedEuropean, row.recordMixed);
    }
}

// Japanese with English mixed in, then a European language: the
// mixed-dictionary flag stays set (the page run decides that a European
// area is not read with the Japanese-English script detection), and new
// areas take the European language without the mixed words.
TEST(AttributeCommands, AEuropeanLanguageKeepsTheMixedDictionaryFlag) {
    // The casts give the list a single element type: adding 1 yields an int, and a braced list in
    // a range-for must not mix types.
    for (const int european : {static_cast<int>(kCmdLangEuropeanFirst), kCmdLangEuropeanFirst + 1,
                               static_cast<int>(kCmdLangEuropeanMulti)}) {
        SCOPED_TRACE(european);
        FakeHost host;
        RecgAttributeCommands commands(host);
        commands.OnRecognitionLanguage(kCmdLangJapaneseMixed);
        ASSERT_EQ(commands.mixedDictionary(), 1);
        commands.OnRecognitionLanguage(european);
        EXPECT_EQ(commands.mixedDictionary(), 1);
        // No rebuild follows the command here, so the multi-language choice still holds its own
        // code, 1100, and passes as well.
        EXPECT_NE(commands.defaults().language, kLanguageJapanese);
    }
}

// The command writes 1100 straight into the record, but a rebuild goes by the commands, where this
// one counts as Japanese, so the code falls back to 0. Code that rebuilds the record after this
// command loses the choice.
TEST(AttributeCommands, EuropeanMultiLanguageRebuiltIsJapanese) {
    FakeHost host;
    RecgAttributeCommands commands(host);
    commands.OnRecognitionLanguage(kCmdLangEuropeanMulti);
    EXPECT_EQ(commands.defaults().language, 1100);
    commands.BuildDefaultAreaAttributes();
    EXPECT_EQ(commands.defaults().language, 0);
}

// The counter rises with each mixed choice, and Japanese or English sets it back. A European
// language neither raises nor clears it: mixed, German, mixed counts 1, 1, 2.
TEST(AttributeCommands, MixedChoiceCounter) {
    struct Row {
        const char* name;
        std::vector<int> commands;
        int expected;
    };
    const Row rows[] = {
        {"three mixed in a row", {kCmdLangJapaneseMixed, kCmdLangJapaneseMixed, kCmdLangJapaneseMixed}, 3},
        {"Japanese in between starts again", {kCmdLangJapaneseMixed, kCmdLangJapaneseMixed, kCmdLangJapanese,
                                              kCmdLangJapaneseMixed}, 1},
        {"English in between starts again", {kCmdLangJapaneseMixed, kCmdLangEnglish, kCmdLangJapaneseMixed}, 1},
        {"a European language leaves it", {kCmdLangJapaneseMixed, kCmdLangEuropeanFirst, kCmdLangJapaneseMixed}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeHost host;
        RecgAttributeCommands commands(host);
        for (int id : row.commands) commands.OnRecognitionLanguage(id);
        EXPECT_EQ(commands.mixedChoiceCounter(), row.expected);
    }
}

// The every-line step shows that blanks survive another line-break command, so the loss afterwards
// is due to the block command alone. The record must follow the state, hence the check of
// outputBlanks.
TEST(AttributeCommands, BlockLineBreaksSwitchBlanksOff) {
    FakeHost host;
    RecgAttributeCommands commands(host);
    commands.OnBlankOutputCommand(kCmdBlankOutput);
    commands.OnLineBreakCommand(kCmdLineFeedEveryLine);
    EXPECT_EQ(commands.state().blank, kCmdBlankOutput);
    commands.OnLineBreakCommand(kCmdLineFeedBlock);
    EXPECT_EQ(commands.state().blank, kCmdBlankNone);
    EXPECT_EQ(commands.defaults().outputBlanks, 0);
}

TEST(AttributeCommands, AsianLanguageSwitchAsksOnlyWithPages) {
    struct Row {
        const char* name;
        int pages;
        bool confirm;
        bool allowed;
        int modeAfter;
        std::vector<std::string> calls;
    };
    // The last row fixes the order of the checks: when the mode change is refused, the log stays
    // empty, so the user is not asked a question whose answer could have no effect.
    const Row rows[] = {
        {"no page: no question", 0, true, true, 2, {"start asian"}},
        {"pages: confirmed", 3, true, true, 2, {"confirm", "start asian"}},
        {"pages: declined", 3, false, true, 0, {"confirm"}},
        {"results refuse the switch", 3, true, false, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeHost host;
        host.pages = row.pages;
        host.confirmAnswer = row.confirm;
        host.modeChangeAllowed = row.allowed;
        RecgAttributeCommands commands(host);
        commands.OnRecognitionLanguage(kCmdLangChineseSimplified);
        EXPECT_EQ(host.mode, row.modeAfter);
        EXPECT_EQ(host.calls, row.calls);
        // A declined or refused switch must leave the language that was chosen before, which is
        // Japanese in a new object.
        EXPECT_EQ(commands.state().language, row.modeAfter == 2 ? kCmdLangChineseSimplified : kCmdLangJapanese);
    }
}

// As the program's window does, the end of the Asian mode shows the
// attributes of new areas again.
class RefreshingHost : public FakeHost {
public:
    // Set by the test after both objects exist, because the commands object needs the host for its
    // construction. It must be set before the Asian mode ends, as endAsianMode() uses it
    // unchecked.
    RecgAttributeCommands* commands = nullptr;
    void endAsianMode() override {
        // The base runs first, so the mode is already 0 when the refresh runs. The refresh happens
        // inside OnRecognitionLanguage(), which is why the test can show that the new language
        // survives it.
        FakeHost::endAsianMode();
        commands->RefreshAttributeCommands();
    }
};

// Every language leaves the Asian mode with the language chosen and its
// code in the record of new areas; a caller that chose the switch itself is
// not asked, also with pages loaded.
TEST(AttributeCommands, LanguagesChosenInTheAsianModeEndItAndStand) {
    struct Row {
        int command;
        int code;
    };
    const Row rows[] = {
        {kCmdLangJapanese, 0},
        {kCmdLangEnglish, 1},
        {kCmdLangEuropeanFirst, 1002},
        {kCmdLangEuropeanLast + 1, 1013},  // the first language of the other-languages dialog
        {kCmdLangEuropeanDialogLast, 1056},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        RefreshingHost host;
        // With pages loaded a switch would normally ask first. The false passed below suppresses
        // that, and the exact comparison of the log proves it, since a question would add
        // "confirm".
        host.pages = 2;
        RecgAttributeCommands commands(host);
        host.commands = &commands;
        commands.OnRecognitionLanguage(kCmdLangHangul, false);
        ASSERT_EQ(host.mode, 2);
        commands.OnRecognitionLanguage(row.command, false);
        EXPECT_EQ(host.mode, 0);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"start asian", "end asian"}));
        EXPECT_EQ(commands.state().language, row.command);
        EXPECT_EQ(commands.defaults().language, row.code);
    }
}

// The fake's dialog reports a cancel, so the command for other languages must not stay selected;
// the European language chosen before it has to come back.
TEST(AttributeCommands, OtherLanguageCancelledRestoresTheLanguage) {
    FakeHost host;
    RecgAttributeCommands commands(host);
    commands.OnRecognitionLanguage(kCmdLangEuropeanFirst);
    commands.OnRecognitionLanguage(kCmdLangOther);
    EXPECT_EQ(commands.state().language, kCmdLangEuropeanFirst);
}

// With a picture view the flags go to the selected areas: every value but
// the merge choice only recorded, the merge choice last and applied.
TEST(AttributeCommands, DataDelimitingReachesTheAreasInOrder) {
    FakeHost host;
    host.pictureView = true;
    RecgAttributeCommands commands(host);
    commands.OnDataDelimiting();
    // An assertion, because the loop below indexes ten entries and would read past the end of a
    // shorter list.
    ASSERT_EQ(host.sets.size(), 10u);
    const int kinds[] = {3, 5, 4, 7, 6, 11, 12, 13, 18, 14};
    // Flags {0,1,0,1,0,1,0,1,0,1}: manual, columns by rules, rows not by rules, ...
    const int values[] = {1, 0, 1, 1, 0, 1, 0, 1, 1, 1};
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.sets[i].kind, kinds[i]);
        EXPECT_EQ(host.sets[i].value, values[i]);
        // True for entries 0 to 8 and false for entry 9, so the order and the deferral are checked
        // together: an attribute sent after the applied one would fail here.
        EXPECT_EQ(host.sets[i].defer, i < 9);
    }
}

}  // namespace
}  // namespace varnel::recognition
