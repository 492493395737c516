/*
 * Checks which lines of a settings file CheckSettingsFile lets through and how it reports the
 * others. Each test hands over a whole file as one string and looks at two results: the kept text,
 * which must hold the accepted lines in their order, and the list of refused lines with their
 * number, text and fault. DescribeRefusedLines then turns such a list into a readable message.
 */
#include "base/settings_file_check.h"

#include <gtest/gtest.h>

#include <string>

namespace varnel {
namespace {

TEST(SettingsFileCheck, RefusesOnlyTheLinesTheReaderWouldTakeWrongly) {
    const std::string longValue(300, 'x');
    const std::string atLimit(259, 'y');
    struct Row {
        const char* name;
        std::string line;     // after "[Settings]"
        bool kept;
        SettingsLineFault fault;
    } const rows[] = {
        {"an entry", "TaggedPDF=1", true, {}},
        {"a value at the reader's limit", "PDFAuthor=" + atLimit, true, {}},
        {"a value too long", "PDFAuthor=" + longValue, false, SettingsLineFault::TooLong},
        {"a line without '='", "TaggedPDF 1", false, SettingsLineFault::Broken},
        {"an entry without a key", "=1", false, SettingsLineFault::Broken},
        {"a section without its bracket", "[Settings", false, SettingsLineFault::Broken},
        {"a comment", "; note", true, {}},
        {"a blank line", "", true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row's line comes fourth, after three lines that must be kept, so a refusal carries
        // the number 4. The \r\n behind [Settings] has to come back as a plain \n.
        const CheckedSettingsFile checked = CheckSettingsFile("[@]\nSettingListVer=1\n[Settings]\r\n" + row.line + "\n");
        EXPECT_EQ(checked.kept, "[@]\nSettingListVer=1\n[Settings]\n" + (row.kept ? row.line + "\n" : std::string()));
        if (row.kept) {
            EXPECT_TRUE(checked.refused.empty());
        } else {
            ASSERT_EQ(checked.refused.size(), 1u);
            EXPECT_EQ(checked.refused[0].number, 4);
            EXPECT_EQ(checked.refused[0].fault, row.fault);
        }
    }
}

TEST(SettingsFileCheck, EntriesOfSectionsThatAreNotTheProfilesAreRefusedUntilTheNextKnownSection) {
    const CheckedSettingsFile checked =
        CheckSettingsFile("[Settings]\nTaggedPDF=1\n[Elsewhere]\nTaggedPDF=0\n[Settings\nA=1\n[認識条件]\nEngOCR=1\n");
    EXPECT_EQ(checked.kept, "[Settings]\nTaggedPDF=1\n[認識条件]\nEngOCR=1\n");
    // Refused are [Elsewhere] and its TaggedPDF=0, then the cut header [Settings and its A=1. The
    // header [認識条件] is known again and ends the refusing, so EngOCR=1 is kept.
    ASSERT_EQ(checked.refused.size(), 4u);
    EXPECT_EQ(checked.refused[0].fault, SettingsLineFault::UnknownSection);
    EXPECT_EQ(checked.refused[0].text, "[Elsewhere]");
    EXPECT_EQ(checked.refused[1].number, 4);
    EXPECT_EQ(checked.refused[2].fault, SettingsLineFault::Broken);
    EXPECT_EQ(checked.refused[3].text, "A=1");  // not taken into the section before
    const std::string message = DescribeRefusedLines(checked.refused);
    EXPECT_NE(message.find("3行目 (設定項目ではありません): [Elsewhere]"), std::string::npos) << message;
    EXPECT_NE(message.find("5行目 (行の形式が正しくありません): [Settings"), std::string::npos) << message;
}

}  // namespace
}  // namespace varnel
