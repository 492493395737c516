// The rendered layout page of the save tests of the started program
// (vertical body, a paragraph beside a picture, a caption and a ruled table
// with a merged cell) and the letter counts that compare a saved file's
// text with the recognised one.
#pragma once

#include <QCheckBox>
#include <QChar>
#include <QComboBox>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "recognition/tests/started_program.h"  // for whenModalUp, chooseFileType, typeNameAndReturn

namespace varnel {

// What epubcheck says of a book, ending in "status=0" when it passes.
inline std::string epubcheckReport(const std::string& path) {
    return testing::runCommand("java -jar \"$(command -v epubcheck)\" '" + path + "' 2>&1; echo status=$?");
}

// A book's title and author as its package document gives them (Python's
// zip and XML readers), each on its own line.
inline std::string epubTitleAndAuthor(const std::string& path) {
    return testing::runCommand("/usr/bin/python3 - '" + path + "' <<'EOF'\n"
                               "import sys, zipfile, xml.etree.ElementTree as E\n"
                               "z = zipfile.ZipFile(sys.argv[1])\n"
                               "c = E.fromstring(z.read('META-INF/container.xml'))\n"
                               "opf = c.find('.//{*}rootfile').get('full-path')\n"
                               "m = E.fromstring(z.read(opf)).find('{*}metadata')\n"
                               "print(m.find('{http://purl.org/dc/elements/1.1/}title').text)\n"
                               "print(m.find('{http://purl.org/dc/elements/1.1/}creator').text)\n"
                               "EOF");
}

inline std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

// The page, built once per build tree (under a temporary name, then renamed).
inline std::string layoutPage() {
    const std::filesystem::path folder = std::filesystem::path(environment("VARNEL_BIN_DIR")) / "layout_page";
    const std::filesystem::path file = folder / "layout.tif";
    if (std::filesystem::exists(file)) return file.string();
    std::filesystem::create_directories(folder);
    const std::filesystem::path part = folder / ("layout." + std::to_string(::getpid()) + ".tif");
    const std::string command = "/usr/bin/python3 " + environment("VARNEL_SOURCE_DIR") +
                                "/varnel/recognition/tests/layout_page.py " + part.string() + " " +
                                environment("VARNEL_SOURCE_DIR");
    if (std::system(command.c_str()) != 0) return {};
    std::error_code ignored;
    std::filesystem::rename(part.string() + ".txt", file.string() + ".txt", ignored);
    std::filesystem::rename(part, file);
    return file.string();
}

// Characters of a UTF-8 text without white space.
inline std::u32string letters(const std::string& utf8) {
    std::u32string out;
    for (char32_t c : QString::fromStdString(utf8).toStdU32String())
        if (!QChar::isSpace(c)) out += c;
    return out;
}

inline std::map<char32_t, int> counts(const std::u32string& text) {
    std::map<char32_t, int> out;
    for (char32_t c : text) ++out[c];
    return out;
}

// How many of expected's characters text lacks (counted with repeats).
inline int missing(const std::u32string& text, const std::u32string& expected) {
    std::map<char32_t, int> have = counts(text);
    int lacking = 0;
    for (const auto& [c, n] : counts(expected)) lacking += std::max(0, n - have[c]);
    return lacking;
}

// How the save dialog keeps the layout. Word, RTF and Word 2007 choose in
// the "再現性" list: kLayoutOn "レイアウト優先", kLayoutColumns "段組み優先",
// kLayoutOff "テキスト"; the other types show the "レイアウト優先" check: set,
// cleared, or greyed for the type.
enum LayoutCheck { kLayoutOff, kLayoutOn, kLayoutGreyed, kLayoutColumns };

// The save dialog's picture list: offered (and set to figures), or greyed
// showing figures (the type keeps the last save's choice).
enum PictureChoice { kPicturesOffered, kPicturesGreyed };

// F8 on the main window, then in the save dialog: the type row by arrow
// keys, the layout check as asked, figures as pictures, the name typed
// and Return. Whether the dialog came up.
inline bool saveByF8(QWidget& window, const std::string& path, const char* row, LayoutCheck layout,
                     PictureChoice choice = kPicturesOffered) {
    bool seen = false;
    whenModalUp([&seen, path, row, layout, choice](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr) return;
        seen = true;
        chooseFileType(*dialog, row);
        auto* reproduction = dialog->findChild<QComboBox*>(QStringLiteral("1756"));
        auto* check = dialog->findChild<QCheckBox*>(QStringLiteral("1508"));
        if (reproduction->isVisible()) {
            EXPECT_FALSE(check->isVisible());
            EXPECT_NE(layout, kLayoutGreyed);
            const int entry = layout == kLayoutOn ? 0 : layout == kLayoutColumns ? 1 : 2;
            reproduction->setFocus();
            QTest::keyClick(reproduction, Qt::Key_Home);
            for (int i = 0; i < entry; ++i) QTest::keyClick(reproduction, Qt::Key_Down);
        } else {
            EXPECT_EQ(check->isEnabled(), layout != kLayoutGreyed);
            if (layout != kLayoutGreyed && check->isChecked() != (layout == kLayoutOn)) {
                check->setFocus();
                QTest::keyClick(check, Qt::Key_Space);
            }
        }
        auto* pictures = dialog->findChild<QComboBox*>(QStringLiteral("20720"));
        EXPECT_EQ(pictures->isEnabled(), choice == kPicturesOffered);
        if (choice == kPicturesGreyed) {
            EXPECT_EQ(pictures->currentText(), QStringLiteral("図領域"));
            typeNameAndReturn(*dialog, path);
            return;
        }
        pictures->setFocus();
        QTest::keyClick(pictures, Qt::Key_Home);
        QTest::keyClick(pictures, Qt::Key_Down);  // "図領域"
        typeNameAndReturn(*dialog, path);
    });
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F8);
    return seen;
}

// The program started with the layout page, its results saved into a
// folder of the test's own.
class LayoutPageProgram : public StartedProgram {
protected:
    // The page recognised by Shift+F6 on the main window; its letters.
    std::u32string startAndRecognise() {
        const std::string page = layoutPage();
        EXPECT_FALSE(page.empty());
        if (page.empty()) return {};
        start({page}, false);
        frame->settings().textFolder = folder.path().toStdString();
        recogniseAllByKey();
        const int id = pageId(1);
        const std::u32string recognised = letters(workspace->PageTextUtf8(id));
        EXPECT_GT(recognised.size(), 100u) << workspace->PageTextUtf8(id);
        return recognised;
    }
    std::string file(const char* name) const { return folder.path().toStdString() + "/" + name; }

    QTemporaryDir folder;
};

}  // namespace varnel
