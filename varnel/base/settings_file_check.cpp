/*
 * Reads the text of a settings file line by line and sorts each line into the text to keep or a
 * list of refusals with line number and reason. A section line decides the fate of the entries
 * below it, so the one thing carried from line to line is whether the current section is known.
 * DescribeRefusedLines then turns the list of refusals into a message in Japanese.
 */
#include "base/settings_file_check.h"

#include "base/settings_profile.h"  // for IsSettingsSection
#include "base/settings_store.h"    // for SettingsStore::kTextBytes

namespace varnel {
namespace {

// The longest value the reader takes whole (its buffer keeps a terminator).
constexpr size_t kMaxValueBytes = SettingsStore::kTextBytes - 1;
// Refused lines named in the message before it only counts the rest, and
// the bytes of each line it shows.
constexpr size_t kListedLines = 10;
constexpr size_t kShownLineBytes = 40;

// At most bytes of text, not cutting a UTF-8 character.
std::string shortened(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    // The dots come on top of the limit. With 40 bytes and three-byte characters, byte 40 is
    // inside a character, so the cut moves back to 39 and 13 whole characters remain.
    return text.substr(0, bytes) + "...";
}

std::string trimmed(const std::string& text) {
    // The carriage return counts as blank, so that "[Settings]\r" from a file with CRLF line ends
    // still ends in ']' below.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

CheckedSettingsFile CheckSettingsFile(const std::string& text) {
    CheckedSettingsFile checked;
    // Starts false, so entries above the first section line are refused.
    bool sectionKnown = false;
    size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = trimmed(text.substr(start, end - start));
        // Steps over the '\n'. A last line without one puts start past the end of the text, which
        // ends the loop.
        start = end + 1;
        ++number;
        const auto refuse = [&](SettingsLineFault fault) { checked.refused.push_back({number, fault, line}); };
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            checked.kept += line + '\n';
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3) {
                // A section whose name cannot be read: its entries would
                // land in the section before it.
                sectionKnown = false;
                refuse(SettingsLineFault::Broken);
                continue;
            }
            const std::string name = line.substr(1, line.size() - 2);
            // The mark section is tested apart, because IsSettingsSection does not list it.
            sectionKnown = name == kSettingsFileMarkSection || IsSettingsSection(name);
            if (sectionKnown) {
                checked.kept += line + '\n';
            } else {
                refuse(SettingsLineFault::UnknownSection);
            }
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos || trimmed(line.substr(0, equals)).empty()) {
            // The form is tested before the section, so "=5" counts as Broken even in an unknown
            // section.
            refuse(SettingsLineFault::Broken);
        } else if (!sectionKnown) {
            refuse(SettingsLineFault::UnknownSection);
        } else if (line.size() - equals - 1 > kMaxValueBytes) {
            // The length is what follows the '=', blanks there included: "key=abc" counts 7 - 3 -
            // 1 = 3 bytes.
            refuse(SettingsLineFault::TooLong);
        } else {
            checked.kept += line + '\n';
        }
    }
    return checked;
}

std::string DescribeRefusedLines(const std::vector<RefusedSettingsLine>& refused) {
    std::string text = "認識設定ファイルの次の行は読み込みませんでした。";
    for (size_t i = 0; i < refused.size() && i < kListedLines; ++i) {
        const RefusedSettingsLine& line = refused[i];
        const char* why = line.fault == SettingsLineFault::UnknownSection ? "設定項目ではありません"
                          : line.fault == SettingsLineFault::TooLong      ? "値が長すぎます"
                                                                          : "行の形式が正しくありません";
        text += "\n" + std::to_string(line.number) + "行目 (" + why + "): " + shortened(line.text, kShownLineBytes);
    }
    // With 13 refused lines, ten are listed and this line reports the other 3.
    if (refused.size() > kListedLines) text += "\nほか " + std::to_string(refused.size() - kListedLines) + " 行";
    return text;
}

}  // namespace varnel
