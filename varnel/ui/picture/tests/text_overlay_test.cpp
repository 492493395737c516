// The recognised text over the picture: lines built from the text window's
// records and rectangles, the text drawn where it was found at every
// reduction with a scroll offset, and the caret moved by clicks, arrow keys
// and typing that the text window carries out.

#include <QApplication>
#include <QFontMetrics>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QKeyEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include "tests/command_output.h"              // for runCommand
#include "ui/picture/tests/drawn_texts.h"
#include "ui/picture/tests/picture_fixture.h"
#include "ui/picture/text_on_draw.h"

namespace varnel::picture::testing {
namespace {

// The text window's page, recorded.
class RecordedText : public OverlayText {
public:
    std::span<const TextChar> records() const override { return recs; }
    std::span<const TextRect> rects() const override { return boxes; }
    std::vector<std::u16string> characters() const override { return texts; }
    int caret() const override { return caretIndex; }
    void setCaret(int index) override { caretIndex = index; }
    void typeChar(char16_t character) override { typed.push_back(character); }
    void deleteAtCaret() override { ++deletes; }
    void showCandidateMenu(QPoint screen) override { menus.push_back({caretIndex, screen}); }

    // A single-byte character with its rectangle (inclusive edges).
    void add(char c, TextRect box, std::uint8_t flags = 0) {
        addStored(0, static_cast<std::uint8_t>(c), std::u16string(1, static_cast<char16_t>(c)), box, flags);
    }
    // A character as stored (its bytes in its area's code page) and as
    // decoded, with its rectangle.
    void addStored(std::uint8_t lead, std::uint8_t code, std::u16string decoded, TextRect box,
                   std::uint8_t flags = 0) {
        boxes.push_back(box);
        TextChar r{};
        r.leadByte = lead;
        r.codeByte = code;
        r.rectIndex = static_cast<std::int16_t>(boxes.size() - 1);
        r.markByte = flags;
        recs.push_back(r);
        texts.push_back(std::move(decoded));
    }
    void control(std::uint8_t code, std::uint8_t direction = 0) {
        TextChar r{};
        r.codeByte = code;
        r.markByte = direction;
        recs.push_back(r);
        texts.emplace_back();
    }

    std::vector<TextChar> recs;
    std::vector<std::u16string> texts;  // one per record
    std::vector<TextRect> boxes{{0, 0, 0, 0}};  // entry 0 is never used
    int caretIndex = 0;
    std::vector<char16_t> typed;
    int deletes = 0;
    // The caret and the screen point of each candidate menu asked for.
    std::vector<std::pair<int, QPoint>> menus;
};

// Two horizontal lines and a vertical one:
// A0 B1 C2 |3  D4 E5 |6  F7 G8 |9 (vertical)  end10
RecordedText threeLines() {
    RecordedText t;
    t.add('A', {100, 200, 139, 239});
    t.add('B', {150, 200, 189, 239});
    t.add('C', {200, 200, 239, 239});
    t.control(kTextLineBoundary);
    t.add('D', {100, 300, 139, 339});
    t.add('E', {150, 300, 189, 339});
    t.control(kTextLineBoundary);
    t.add('F', {600, 100, 639, 139});
    t.add('G', {600, 150, 639, 189});
    t.control(kTextLineBoundary, kLineVertical);
    t.control(kTextEnd);
    return t;
}

TEST(TextOverlayLines, LinesSpanThePointsWhereTheirCharactersStart) {
    RecordedText text = threeLines();
    CTextOnDraw overlay;
    ASSERT_EQ(overlay.AttachPage(&text), 1);
    const auto& lines = overlay.lines();
    ASSERT_EQ(lines.size(), 4u) << "three lines and what follows the last boundary";
    EXPECT_EQ(lines[0].box, (RECT{100, 200, 200, 239}));
    EXPECT_EQ(lines[0].pitch, 50);
    EXPECT_EQ(lines[0].charCount, 3);
    EXPECT_EQ(lines[0].direction, kLineHorizontal);
    EXPECT_EQ(lines[2].direction, kLineVertical);
    EXPECT_EQ(lines[2].box, (RECT{600, 100, 639, 150}));
    EXPECT_EQ(lines[3].charCount, 0);
    EXPECT_EQ(CTextOnDraw::charPosition(lines[0], 1), QPoint(150, 200));
    EXPECT_EQ(CTextOnDraw::charPosition(lines[2], 1), QPoint(600, 150));
    EXPECT_EQ(overlay.ReleasePage(), 1);
    EXPECT_EQ(overlay.ReleasePage(), 0) << "nothing attached any more";
}

// Each character is drawn as the text window decodes it, in the code page
// of its area: Western bytes and a Korean pair are never read as Shift-JIS.
TEST(TextOverlayLines, EachCharacterIsDrawnAsTheTextWindowDecodesIt) {
    const struct {
        std::uint8_t lead, code;
        const char16_t* decoded;
    } stored[] = {{0, 0x93, u"\u201c"}, {0, 'C', u"C"}, {0, 0xE9, u"\u00e9"}, {0, 0x94, u"\u201d"},
                  {0, 0x92, u"\u2019"}, {0xC7, 0xD1, u"\ud55c"}, {0xD6, 0xD0, u"\u4e2d"}};
    RecordedText text;
    int left = 100;
    std::vector<QString> expected;
    for (const auto& c : stored) {
        text.addStored(c.lead, c.code, c.decoded, {left, 200, left + 39, 239});
        expected.push_back(QString::fromUtf16(c.decoded));
        left += 50;
    }
    text.control(kTextLineBoundary);
    CTextOnDraw overlay;
    ASSERT_EQ(overlay.AttachPage(&text), 1);
    DrawnTexts device;
    QPainter painter(&device);
    overlay.DrawOnPage(painter);
    painter.end();
    EXPECT_EQ(device.texts(), expected);
}

TEST(TextOverlayLines, CommaAheadOfAnAreaTabsAndLineFeedsTakeNoPlace) {
    RecordedText text;
    text.control(kTextAreaEnd);
    text.add(',', {0, 0, 5, 5});
    text.control(kTextTab);
    text.add('X', {10, 10, 19, 19});
    text.control(kTextLineFeed);
    text.add(',', {30, 10, 35, 19});  // after a character: a real comma
    text.control(kTextLineBoundary);
    CTextOnDraw overlay;
    overlay.AttachPage(&text);
    ASSERT_FALSE(overlay.lines().empty());
    EXPECT_EQ(overlay.lines()[0].chars, (std::vector<int>{3, 5}));
    EXPECT_EQ(overlay.lines()[0].box.left, 10);
}

// At a quarter the cursor's slack (in screen pixels) spans more page than
// the gap between two lines: a point on a line's drawn text is that line's,
// and a point on no line's text is the nearest line's within the slack.
TEST(TextOverlayLines, APointOnALinesTextIsThatLinesEvenWhereTheSlackOfTheLineAboveReaches) {
    RecordedText text;
    text.add('A', {100, 200, 139, 239});
    text.add('B', {150, 200, 189, 239});
    text.control(kTextLineBoundary);
    text.add('C', {100, 250, 139, 289});
    text.add('D', {150, 250, 189, 289});
    text.control(kTextLineBoundary);
    text.control(kTextEnd);
    CTextOnDraw overlay;
    ASSERT_EQ(overlay.AttachPage(&text), 1);
    constexpr int kQuarter = 4;
    overlay.SetZoom(kQuarter);
    overlay.SetScroll(0, 0);
    const int textHeight = QFontMetrics(overlay.drawFont()).height();  // client pixels
    const auto client = [](int imageX, int imageY) { return QPoint(imageX / kQuarter, imageY / kQuarter); };
    const QPoint onFirst = client(160, 239) + QPoint(0, textHeight / 2);
    const QPoint onSecond = client(160, 289) + QPoint(0, textHeight / 2);
    EXPECT_EQ(overlay.IndexAtPoint(onFirst.x(), onFirst.y()), 1);
    EXPECT_EQ(overlay.IndexAtPoint(onSecond.x(), onSecond.y()), 4);
    EXPECT_EQ(overlay.IndexAtPoint(onSecond.x(), onSecond.y() + textHeight), 4) << "in the slack of both lines";
}

TEST(TextOverlayKeys, ArrowsFollowTheWritingDirectionOfTheLine) {
    struct Row {
        const char* name;
        int caret;
        int key;
        int expected;
    };
    const Row rows[] = {
        {"Right: the next character", 0, Qt::Key_Right, 1},
        {"Right: over the line boundary", 2, Qt::Key_Right, 4},
        {"Left at the start of the text stays", 0, Qt::Key_Left, 0},
        {"Down: the same offset on the next line", 1, Qt::Key_Down, 5},
        {"Down: the offset clamped to a shorter line", 2, Qt::Key_Down, 5},
        {"Up from the first line stays", 1, Qt::Key_Up, 1},
        {"vertical Down: the next character", 7, Qt::Key_Down, 8},
        {"vertical Right: the line before (to the right)", 7, Qt::Key_Right, 4},
        {"vertical Left from the last line stays", 7, Qt::Key_Left, 7},
        {"vertical Down past the last character: the end record", 8, Qt::Key_Down, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordedText text = threeLines();
        text.caretIndex = row.caret;
        CTextOnDraw overlay;
        overlay.AttachPage(&text);
        overlay.MoveCaretToChar(row.caret, false);
        EXPECT_TRUE(overlay.OnKeyDown(row.key));
        EXPECT_EQ(text.caretIndex, row.expected);
    }
}

TEST(TextOverlayKeys, BackspaceRemovesOnlyCharactersAndTypingGoesToTheText) {
    RecordedText text = threeLines();
    CTextOnDraw overlay;
    overlay.AttachPage(&text);
    text.caretIndex = 4;  // right after a line boundary
    overlay.OnChar(8);
    EXPECT_TRUE(text.typed.empty());
    text.caretIndex = 1;
    overlay.OnChar(8);
    overlay.OnChar(u'x');
    EXPECT_EQ(text.typed, (std::vector<char16_t>{8, u'x'}));
    EXPECT_TRUE(overlay.OnKeyDown(Qt::Key_Delete));
    EXPECT_EQ(text.deletes, 1);
    EXPECT_FALSE(overlay.OnKeyDown(Qt::Key_F5)) << "other keys are not the overlay's";
}

class OverlayViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = makeShownView(host, engine);
        dib = makeDib(16000, 12000, 1, 300);
        view->SetImage(&dib, 16000, 12000);
        // Without the focus there is no caret: only the text is blue.
        view->clearFocus();
    }
    void TearDown() override {
        view.reset();
    }
    // The bounding box of the pixels of one colour in the view.
    QRect pixelsOf(bool red) {
        const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRect box;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                const bool blue = qBlue(p) > 150 && qRed(p) < 100 && qGreen(p) < 100;
                const bool isRed = qRed(p) > 150 && qBlue(p) < 100 && qGreen(p) < 100;
                if (red ? isRed : blue) box |= QRect(x, y, 1, 1);
            }
        }
        return box;
    }

    ScriptedHost host;
    RecordingEngine engine;
    std::unique_ptr<COcrDwView> view;
    document::PackedDib dib;
};

TEST_F(OverlayViewTest, TextIsDrawnBelowItsLineAtEveryReductionWithAScrollOffset) {
    RecordedText text;
    text.add('H', {3200, 2400, 3263, 2463});
    text.control(kTextLineBoundary);
    PictureTextFont large;
    large.size = -64;  // 128 pixels at 1/1, still 8 at 1/16
    view->overlay().SetFont(large);
    view->ShowTextOverlay(true, &text);
    ASSERT_EQ(view->LoadOverlayText(), 1);
    for (int r : {1, 2, 3, 4, 5, 6, 8, 12, 16}) {
        SCOPED_TRACE("reduction " + std::to_string(r));
        view->ChangeZoom(r);
        view->ScrollClamped(3200 / r - 120, 2463 / r - 100);
        QApplication::processEvents();
        const QFont font = view->overlay().drawFont();
        EXPECT_EQ(font.pixelSize(), 64 * 2 / r) << "the settings' height is for 1/2 of the page";
        // Where the glyph lands: the line's left, below its bottom, on the baseline.
        const QFontMetrics metrics(font);
        const QRect glyph = metrics.boundingRect(QChar('H'));
        const QPoint origin(3200 / r - view->scrollX(), 2463 / r - view->scrollY() + metrics.ascent());
        const QRect want = glyph.translated(origin);
        const QRect got = pixelsOf(false);
        ASSERT_FALSE(got.isEmpty());
        EXPECT_NEAR(got.left(), want.left(), 2);
        EXPECT_NEAR(got.top(), want.top(), 2);
        EXPECT_TRUE(pixelsOf(true).isEmpty());
    }
}

TEST_F(OverlayViewTest, DoubtfulCharactersAreRedAndTheAreasAreNotDrawnOverTheText) {
    view->AddAreaRect({10, 10, 300, 300});
    RecordedText text;
    text.add('H', {100, 100, 163, 163}, 1);
    text.control(kTextLineBoundary);
    view->ShowTextOverlay(true, &text);
    view->LoadOverlayText();
    QApplication::processEvents();
    EXPECT_FALSE(pixelsOf(true).isEmpty());
    EXPECT_TRUE(pixelsOf(false).isEmpty());
    view->ShowTextOverlay(false, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(pixelsOf(true).isEmpty()) << "off: the text goes";
    EXPECT_FALSE(view->overlay().isAttached());
}

TEST_F(OverlayViewTest, ClicksAndKeysOnThePictureMoveTheTextCaret) {
    RecordedText text = threeLines();
    view->ShowTextOverlay(true, &text);
    view->LoadOverlayText();
    view->setFocus();
    // Image x 160 lies past the middle of A's and B's starts: B; below the line.
    press(*view, {160, 245});
    release(*view, {160, 245});
    EXPECT_EQ(text.caretIndex, 1);
    EXPECT_TRUE(view->areas().GetFieldCount() == 0) << "a click on the text draws no area";
    EXPECT_TRUE(host.caretPoints.empty());
    press(*view, {390, 290});
    release(*view, {390, 290});
    EXPECT_EQ(text.caretIndex, 1) << "no text there: the caret stays";
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &right);
    EXPECT_EQ(text.caretIndex, 2);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    QApplication::sendEvent(view.get(), &typed);
    EXPECT_EQ(text.typed, (std::vector<char16_t>{u'q'}));
}

// The input method's window is placed at the overlay's caret: the view
// answers the caret's rectangle, which moves with the caret.
TEST_F(OverlayViewTest, TheInputMethodIsToldWhereTheOverlaysCaretIs) {
    RecordedText text = threeLines();
    view->ShowTextOverlay(true, &text);
    view->LoadOverlayText();
    view->activateWindow();
    view->setFocus();
    QWidget* widget = view.get();
    const auto caretRect = [&] { return widget->inputMethodQuery(Qt::ImCursorRectangle).toRect(); };
    press(*view, {160, 245});
    release(*view, {160, 245});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !caretRect().isEmpty(); })) << "the caret shows with the focus";
    EXPECT_TRUE(widget->inputMethodQuery(Qt::ImEnabled).toBool());
    const QRect onB = caretRect();
    EXPECT_EQ(onB, view->overlay().caretRect().translated(view->viewport()->pos()));
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &right);
    ASSERT_EQ(text.caretIndex, 2);
    EXPECT_GT(caretRect().left(), onB.left()) << "the rectangle follows the caret to C";
}

TEST_F(OverlayViewTest, TheRightButtonAndCtrlKOpenTheCandidateMenuOfTheCharacter) {
    RecordedText text = threeLines();
    view->ShowTextOverlay(true, &text);
    view->LoadOverlayText();
    view->setFocus();
    // The right button on B: the caret goes there, the menu opens at the pointer.
    press(*view, {160, 245}, Qt::RightButton);
    release(*view, {160, 245}, Qt::RightButton);
    ASSERT_EQ(text.menus.size(), 1u);
    EXPECT_EQ(text.menus[0].first, 1);
    EXPECT_EQ(text.menus[0].second, view->viewport()->mapToGlobal(QPoint(160, 245)));
    // Off the text: no menu.
    press(*view, {390, 290}, Qt::RightButton);
    release(*view, {390, 290}, Qt::RightButton);
    EXPECT_EQ(text.menus.size(), 1u);
    // Ctrl+K: the menu of the caret's character (D) at the caret.
    text.caretIndex = 4;
    view->UpdateOverlayCaret();
    view->ShowOverlayCandidates();
    ASSERT_EQ(text.menus.size(), 2u);
    EXPECT_EQ(text.menus[1].first, 4);
    EXPECT_EQ(text.menus[1].second, view->viewport()->mapToGlobal(view->overlay().caretPoint()));
    // Without the text over the picture there is no menu.
    view->ShowTextOverlay(false, nullptr);
    view->ShowOverlayCandidates();
    EXPECT_EQ(text.menus.size(), 2u);
}

// The printed page carries the text over the picture; pdftotext reads it back.
TEST_F(OverlayViewTest, PrintedPageCarriesTheTextOverThePicture) {
    RecordedText text;
    const char word[] = "OVERLAY";
    for (int i = 0; word[i] != '\0'; ++i) text.add(word[i], {1000 + 22 * i, 2000, 1020 + 22 * i, 2030});
    text.control(kTextLineBoundary);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto printedText = [&](const std::string& name) {
        const std::string pdf = folder.path().toStdString() + "/" + name + ".pdf";
        QPrinter& printer = view->printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        EXPECT_TRUE(view->PrintPage(printer));
        std::string out = varnel::testing::runCommand("pdftotext '" + pdf + "' -");
        std::erase(out, ' ');
        return out;
    };
    EXPECT_EQ(printedText("plain").find(word), std::string::npos);
    view->ShowTextOverlay(true, &text);
    view->LoadOverlayText();
    const std::string printed = printedText("overlay");
    EXPECT_NE(printed.find(word), std::string::npos) << printed;
}

}  // namespace
}  // namespace varnel::picture::testing
