/*
 * Shows one recognised text page in a scrolling widget and lets the user edit it by keyboard,
 * mouse, input method, clipboard and drag and drop. Event handlers turn input into calls on
 * PlainTextEngine; afterEdit then brings scroll bar or layout, picture and host up to date. Caret,
 * selection and scroll values live in the engine while a page is shown and travel in the page
 * header: ResetDisplay binds them, StoreState writes them back. RecordMeasure gives the widths and
 * needs its font before the engine is bound. While layoutShown holds, many handlers branch to a
 * separate layout display.
 */
#include "ui/text/text_view.h"
#include "ui/color_ref.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "codepage.h"                  // for win::sjisToUtf8, win::utf8ToSjis
#include "document/page_results.h"     // for JoinStoredCharacters
#include "document/table_file.h"       // for LoadFltAreaRecords
#include "document/text_page_store.h"  // for CTextPage
#include "document/text_records.h"     // for ConvertTextRecordsToWide, TextUpToBreakRange
#include "ui/text/record_colour.h"     // for RecordTextColour, ClassColour
#include "ui/text/text_handover.h"     // for htmlHandOver, rtfHandOver, textHandOver

namespace varnel::text {

namespace {

// Character sets whose line feeds are drawn as the mark and tabs as an arrow.
bool isDbcsCharset(int charset) { return charset == 128 || charset == 129 || charset == 134 || charset == 136; }
constexpr int kCharsetJapanese = 128;
// Display font of a page whose header names none (points).
constexpr int kDefaultPointSize = 12;
// Font heights in pixels: points at the screen's logical resolution.
constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;
// The selection is inverted with this colour (XOR).
const QColor kSelectionXor(127, 0, 127);
// Shift-JIS text on the clipboard and in drags, beside the Unicode text.
const QString kSjisMimeType = QStringLiteral("text/plain;charset=Shift_JIS");
// The caret character's mark over a page shown on the picture (XOR).
const QColor kCaretMarkXor(64, 64, 0);
// The line-feed mark: 16 x 10 pixels at the end of the line's text.
constexpr int kLineFeedMarkWidth = 16;
constexpr int kLineFeedMarkHeight = 10;
// Caret width (pixels) of the thin caret; the block caret (shape 1) is half
// a line wide. The caret inverts what it covers.
constexpr int kCaretWidth = 2;
constexpr int kBlockCaret = 1;
// While the mouse is held above or below the window, the selection grows by
// one line this often (milliseconds).
constexpr int kAutoScrollMs = 200;
// A pause in editing this long (seconds) writes the page's edits to its text
// page and keeps the work state: a crash then loses at most the last moments
// of typing, and no key waits for a disk write.
constexpr int kEditCheckpointPauseSeconds = 3;
constexpr int kMsPerSecond = 1000;
// Panning: a vertical drag of more than this many pixels starts it, and a
// distance of this many pixels from the origin sets a direction.
constexpr int kPanStartPixels = 3;
// Wider than the distance that starts a pan: a drag of 4 pixels already is a pan but stands still
// until it reaches 5.
constexpr int kPanDirectionPixels = 5;
// Pan steps: one line per this many pixels vertically, horizontally.
constexpr int kPanVerticalDivisor = 5;
constexpr int kPanHorizontalDivisor = 10;
// The pan origin mark: a 26 x 26 square around the origin.
constexpr int kPanMarkSize = 26;

// Ctrl+Y and Ctrl+Shift+Z take back an undo, whatever the platform's own
// redo key is.
bool isRedoKey(const QKeyEvent& key) {
    // Keypad keys carry a flag of their own, which would make the exact comparisons below fail.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return key.matches(QKeySequence::Redo) || (key.key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
           (key.key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
}

// The busy modes that block the mouse handlers.
bool blocksMouse(int busy) {
    // Keys stop in each non-zero busy mode (see keyPressEvent), the mouse only in these; a mode
    // that is not listed here leaves clicking possible.
    return busy == 1 || busy == 2 || busy == 4 || busy == 16 || busy == 32 || busy == 64;
}

QString fromUtf16(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Mirror of stateToHeader. A field added to one needs the same header slot in the other, or it is
// lost when a page is left and shown again.
EditState stateFromHeader(const document::TextPageHeader& h) {
    EditState s;
    s.lineCount = h.displayLines;
    s.caret = h.caret;
    s.selStart = h.selectionStart;
    s.selEnd = h.selectionEnd;
    s.caretX = h.viewValues[0];
    s.caretLine = h.viewValues[1];
    s.clientWidth = h.viewValues[2];
    s.visibleLines = h.viewValues[3];
    s.topLine = h.firstVisibleLine;
    s.maxTopLine = h.viewWords[0];
    s.scrollMin = h.viewWords[1];
    s.originX = h.viewWords[2];
    s.wantedX = h.viewWords[5];
    s.lineHeight = h.lineHeight;
    s.modified = h.reserved175 != 0;
    return s;
}

void stateToHeader(const EditState& s, document::TextPageHeader& h) {
    h.displayLines = s.lineCount;
    h.caret = s.caret;
    h.selectionStart = s.selStart;
    h.selectionEnd = s.selEnd;
    h.viewValues[0] = s.caretX;
    h.viewValues[1] = s.caretLine;
    h.viewValues[2] = s.clientWidth;
    h.viewValues[3] = s.visibleLines;
    h.firstVisibleLine = s.topLine;
    h.viewWords[0] = s.maxTopLine;
    h.viewWords[1] = s.scrollMin;
    h.viewWords[2] = s.originX;
    // Slot 3 is cleared and is not read back by stateFromHeader; slot 4 stays as the header has
    // it.
    h.viewWords[3] = 0;
    h.viewWords[5] = s.wantedX;
    h.lineHeight = s.lineHeight;
    h.reserved175 = s.modified ? 1 : 0;
}

}  // namespace

// Record widths in the display font, kept per character until the font changes.
class RecordMeasure : public TextMeasure {
public:
    // Must run before metrics() or recordWidth(), as metrics_ is null until then; the constructor
    // gets here through PageChanged. The cached widths go because they depend on the font and also
    // on the character set, by which bytes are decoded and the tab's arrow is chosen.
    void setFont(const QFont& font, int charset) {
        metrics_ = std::make_unique<QFontMetrics>(font);
        charset_ = charset;
        widths_.clear();
    }
    const QFontMetrics& metrics() const { return *metrics_; }

    // The text a record is measured and drawn by (the line feed's "+").
    QString glyph(const TextChar& r) const {
        // Line marks, area ends and the end record have no text and therefore no width: the record
        // after one starts at the same x.
        if (r.leadByte == 0) {
            switch (r.codeByte) {
            case kTextLineBoundary:
            case kTextAreaEnd:
            case kTextEnd: return {};
            case kTextLineFeed: return QStringLiteral("+");
            case kTextTab: return charset_ == kCharsetJapanese ? QStringLiteral("→") : QStringLiteral("->");
            default: break;
            }
        }
        std::u16string wide;
        const TextChar one[1] = {r};
        document::ConvertTextRecordsToWide(one, 0, 0, wide, charset_, false, false);
        return fromUtf16(wide);
    }

    int recordWidth(const TextChar& r) override {
        // The two bytes are the whole key: lead 0x82 with code 0x60 gives 0x8260, and a
        // single-byte character stays below 0x100. Area, size and marks play no part, so glyph
        // must not start to depend on them.
        const int key = r.leadByte << 8 | r.codeByte;
        auto it = widths_.find(key);
        if (it == widths_.end()) it = widths_.emplace(key, metrics_->horizontalAdvance(glyph(r))).first;
        return it->second;
    }

private:
    std::unique_ptr<QFontMetrics> metrics_;
    int charset_ = kCharsetJapanese;
    std::unordered_map<int, int> widths_;
};

COcrTxView::COcrTxView(document::COcrTxDoc& doc, document::CTextPage& textPages, TextViewHost& host,
                       QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(doc), m_textPages(textPages), m_host(host),
      m_measure(std::make_unique<RecordMeasure>()) {
    EngineHost& engineHost = *this;
    // The engine is handed the measure here, so m_measure has to exist first.
    m_engine = std::make_unique<PlainTextEngine>(m_doc.editableRecords(), *m_measure, engineHost,
                                                 reinterpret_cast<std::intptr_t>(this));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // A scroll area's mouse, paint and drop events concern its viewport, so drops, cursor and
    // tracking are set there. Tracking reports moves with no button held, which the arrow cursor
    // over a selection and a pan after a middle click depend on.
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_autoScrollTimer = new QTimer(this);
    m_autoScrollTimer->setInterval(kAutoScrollMs);
    connect(m_autoScrollTimer, &QTimer::timeout, this, [this] { autoScrollStep(); });
    m_checkpointTimer = new QTimer(this);
    // Fires once per start; setModified starts it again with each edit, so it runs out only after
    // a pause.
    m_checkpointTimer->setSingleShot(true);
    m_checkpointTimer->setInterval(kEditCheckpointPauseSeconds * kMsPerSecond);
    connect(m_checkpointTimer, &QTimer::timeout, this, [this] { checkpointEdits(); });
    // Remembered so that the destructor can give the document back to the view it had before.
    m_previousView = m_doc.attachedView();
    m_doc.AttachView(this);
    // Last, because it sets the font, binds the engine and calls the host, and so needs the
    // members set up above.
    PageChanged();
}

COcrTxView::~COcrTxView() {
    // When another view has been attached since, the document stays with that one.
    if (m_doc.attachedView() == this) m_doc.AttachView(m_previousView);
}

int COcrTxView::charset() const { return m_doc.header().fonts[0].charset; }

namespace {

// A font's face, character set, weight and style into one of the header's
// fonts.
void writeFontFace(document::TextPageFont& f, const DisplayFont& display) {
    const std::string face = win::utf8ToSjis(display.face);
    // The face is cut at a character boundary to fit with its terminator.
    const std::size_t n = document::SjisFittingLength(face, sizeof f.face);
    // Zeroing the whole array first removes the tail of a longer former name and leaves the
    // terminator behind the copied bytes.
    std::fill(std::begin(f.face), std::end(f.face), '\0');
    std::copy_n(face.begin(), n, f.face);
    f.charset = static_cast<std::int16_t>(display.charset);
    f.weight = display.weight;
    f.italic = display.italic ? 1 : 0;
}

DisplayFont readFontFace(const document::TextPageFont& f) {
    DisplayFont font;
    font.face = win::sjisToUtf8(f.face);
    font.charset = f.charset;
    // A weight of 0 counts as not set and leaves DisplayFont's own default.
    if (f.weight > 0) font.weight = f.weight;
    font.italic = f.italic != 0;
    return font;
}

// The display font into the page's header, where it travels with the page.
void writeHeaderFont(document::TextPageHeader& h, const DisplayFont& display) {
    writeFontFace(h.fonts[0], display);
    h.pointSize = display.pointSize;
    // A negative height stands for a size in pixels, which applyFont turns back: 12 points give
    // -12 * 96 / 72 = -16, so a font of 16 pixels.
    h.font1Height = static_cast<std::int16_t>(-display.pointSize * kScreenDpi / kPointsPerInch);
}

}  // namespace

DisplayFont COcrTxView::TextFont() const {
    const document::TextPageHeader& h = m_doc.header();
    DisplayFont font = readFontFace(h.fonts[0]);
    if (h.pointSize > 0) font.pointSize = h.pointSize;
    return font;
}

// The header has three font slots: 0 for the plain display, 1 for Japanese and 2 for Western text
// in the layout display. SetLayoutFonts must use the same numbers.
DisplayFont COcrTxView::LayoutFont(bool western) const { return readFontFace(m_doc.header().fonts[western ? 2 : 1]); }

void COcrTxView::SetLayoutFonts(const DisplayFont& japanese, const DisplayFont& western) {
    document::TextPageHeader& h = m_doc.editableHeader();
    writeFontFace(h.fonts[1], japanese);
    writeFontFace(h.fonts[2], western);
    // The fonts travel with the page, as its display font does.
    SavePageText();
    viewport()->update();
}

void COcrTxView::SetTextFont(const DisplayFont& font) {
    writeHeaderFont(m_doc.editableHeader(), font);
    // The font travels with the page: a page shown again keeps it.
    SavePageText();
    // A new font changes the line height and the record widths, so the page has to be laid out
    // again and not just repainted.
    ResetDisplay();
}

void COcrTxView::applyFont() {
    document::TextPageHeader& h = m_doc.editableHeader();
    // A page without a display font of its own takes the settings' font,
    // which then travels with the page.
    if (h.fonts[0].face[0] == '\0') writeHeaderFont(h, m_host.displayFont());
    // The system font is the base, so there is still a usable family when the header names no face
    // even after the settings' font was taken.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (h.fonts[0].face[0] != '\0') font.setFamily(QString::fromStdString(win::sjisToUtf8(h.fonts[0].face)));
    // The pixel height comes first, as it is worked out for the fixed 96 dpi above; the point size
    // serves only pages whose header has no negative height.
    if (h.font1Height < 0) font.setPixelSize(-h.font1Height);
    else font.setPointSize(h.pointSize > 0 ? h.pointSize : kDefaultPointSize);
    // Weights share one scale (400 normal, 700 bold).
    if (h.fonts[0].weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(h.fonts[0].weight, 1, 1000)));
    font.setItalic(h.fonts[0].italic != 0);
    viewport()->setFont(font);
    // Measure and engine get the same character set, so that widths and typed records follow one
    // code page.
    m_measure->setFont(font, charset());
    m_engine->setCharset(charset());
}

void COcrTxView::PageChanged() { ResetDisplay(); }

// Caret, selection and scrolling change in the engine while the user works; the header has the new
// values only after this call.
void COcrTxView::StoreState() { stateToHeader(m_engine->state(), m_doc.editableHeader()); }

// The order matters. applyFont fills the header's font and the metrics, the metrics give the line
// height for bind, and bind gives the state from which the scroll bar or the layout is placed.
void COcrTxView::ResetDisplay() {
    applyFont();
    const QFontMetrics& fm = m_measure->metrics();
    const EditState state = stateFromHeader(m_doc.header());
    m_engine->bind(state, viewport()->width(), viewport()->height(), fm.height() + fm.leading());
    // A selection being dragged ends here, since its positions may belong to the page shown
    // before.
    m_bSelecting = false;
    if (layoutShown()) {
        loadLayoutPage();
        rebuildLayout();
        placeLayoutView();
    } else {
        syncScrollBar();
    }
    viewport()->update();
    if (const int current = m_textPages.GetCurrentTextPage(); current > 0)
        m_host.showPageNumber(current, m_textPages.GetTextPageCount());
    // A page id below 1 means that the text has no source page, so the synchronised display ends
    // instead of showing a picture.
    if (m_doc.header().pageId < 1) m_host.endSyncDisplay();
    else m_host.showSourcePage(m_doc.header().pageId);
    if (m_bTextOnPicture) m_host.updatePictureTextOverlay();
}

int COcrTxView::LoadPage(int n) {
    // The page count is returned in every case. A number outside 1 to count, or a change the
    // document refuses, redraws nothing.
    const int count = m_textPages.GetTextPageCount();
    if (n < 1 || n > count) return count;
    if (m_doc.ChangeCurrentTextPage(n)) {
        ResetDisplay();
        m_host.showPageNumber(n, count);
    }
    return count;
}

int COcrTxView::SavePageText() { return m_doc.SavePageText(); }

void COcrTxView::SetModified(bool modified) {
    // Both flags are set so that engine and document agree. Unlike setModified this does not start
    // the checkpoint timer.
    m_engine->state().modified = modified;
    m_doc.SetModifiedFlag(modified);
}

void COcrTxView::setModified() {
    m_doc.SetModifiedFlag(true);
    // Starting a running timer sets it back to its full time, so steady typing keeps putting the
    // checkpoint off.
    m_checkpointTimer->start();
}

void COcrTxView::checkpointEdits() {
    // A long operation owns the pages meanwhile: the edits wait for its end.
    if (m_host.busyMode() != 0) {
        m_checkpointTimer->start();
        return;
    }
    // The save comes first, and a result of 0 skips the checkpoint.
    if (m_doc.SavePageText() != 0) m_host.keepRecoveryCheckpoint();
}

int COcrTxView::GetSourcePageNumber() const { return m_doc.header().pageId; }
bool COcrTxView::HasSelection() const { return m_engine->hasSelection(); }
int COcrTxView::GetUndoKind() const { return m_engine->undo().kind; }
void COcrTxView::NormalizeSelection() { m_engine->normalizeSelection(); }

void COcrTxView::SelectAll() {
    m_engine->selectAll();
    viewport()->update();
}

void COcrTxView::DeselectAndRepaint() {
    m_engine->clearSelection();
    viewport()->update();
}

void COcrTxView::syncScrollBar() {
    const EditState& s = m_engine->state();
    // Changing range and value makes Qt call scrollContentsBy. The flag stops that call from
    // sending a value back to the engine while the bar is only half updated.
    m_syncingScrollBar = true;
    // The larger of the two limits keeps the range from turning round when the last top line lies
    // below the minimum.
    verticalScrollBar()->setRange(s.scrollMin, std::max<int>(s.maxTopLine, s.scrollMin));
    verticalScrollBar()->setPageStep(std::max<int>(s.visibleLines, 1));
    verticalScrollBar()->setValue(s.topLine);
    m_syncingScrollBar = false;
}

void COcrTxView::scrollContentsBy(int, int) {
    if (m_syncingScrollBar) return;
    if (layoutShown()) return viewport()->update();
    // Command 4 goes to the line given, here the bar's value. Commands 0 and 1, which the wheel
    // and the auto-scroll use, go one line up or down.
    m_engine->scrollVertically(4, verticalScrollBar()->value());
    viewport()->update();
}

// Call this after the engine has done its work: the scroll bar and the layout are taken from the
// new state. It also serves plain caret moves, as the picture and the host follow the caret and
// not only the text.
void COcrTxView::afterEdit() {
    if (layoutShown()) {
        rebuildLayout();
        ensureLayoutCaretVisible();
    } else {
        syncScrollBar();
    }
    viewport()->update();
    SyncPictureToCaret();
    m_host.caretMoved();
}

// ---- Edit commands ----

void COcrTxView::Undo() {
    // The engine has one call for both directions, so a second Undo takes the first one back.
    m_engine->undoOrRedo();
    afterEdit();
}

void COcrTxView::Redo() {
    // A negative kind means that the stored step is an undo to take back. Without this test the
    // shared call would undo the latest edit when the user asked for a redo.
    if (m_engine->undo().kind >= 0) return;
    m_engine->undoOrRedo();
    afterEdit();
}

void COcrTxView::Cut() {
    m_engine->cut();
    afterEdit();
}

int COcrTxView::CopyToClipboard() { return m_engine->copy(); }

void COcrTxView::Paste() {
    m_engine->paste();
    afterEdit();
}

void COcrTxView::DeleteKey() {
    if (m_nPanState >= kPanNeutral) return;
    m_engine->deleteKey();
    afterEdit();
}

void COcrTxView::ProcessChar(char16_t character) {
    if (m_nPanState > kPanButtonDown || !m_engine->layoutValid()) return;
    if (character == u'\b') {
        m_engine->backspace();
        afterEdit();
        return;
    }
    // Both line end characters become the line feed record's code. The other control characters
    // below 0x20 are dropped, apart from the tab, so that they do not end up as records in the
    // page.
    if (character == u'\r' || character == u'\n') character = kTextLineFeed;
    else if (character < 0x20 && character != u'\t') return;
    std::vector<TextChar> one;
    document::WideToTextRecords(std::u16string(1, character), one, charset());
    // A character that does not give exactly one record is ignored without a warning; the warning
    // below is for an engine that refuses the edit.
    if (one.size() != 1) return;
    if (!m_engine->typeCharacter(one[0])) m_host.showWarning(kMsgCannotEdit);
    afterEdit();
}

std::vector<document::FltAreaRecord> COcrTxView::pageAreas() const {
    std::vector<document::FltAreaRecord> areas;
    // Without a table file for the current page the list stays empty, and callers have to cope
    // with that.
    std::string tablePath;
    if (m_textPages.GetTableFilePath(tablePath, m_textPages.GetCurrentTextPage()) == 1)
        document::LoadFltAreaRecords(areas, tablePath);
    return areas;
}

std::u16string COcrTxView::wideText(int start, int end) const {
    // end is exclusive, but JoinStoredCharacters takes the last record inclusively: wideText(3, 7)
    // reads records 3 to 6. The end record's mark is erased, so a range that includes it adds no
    // stray character.
    std::u16string text = document::JoinStoredCharacters(m_engine->records(), recordCharacters(), start, end - 1);
    std::erase(text, document::kTextEndMark);
    return text;
}

// The returned object belongs to the caller until it is given to the clipboard or a QDrag; in Qt
// both take ownership.
QMimeData* COcrTxView::mimeDataFor(int start, int end) const {
    auto* data = new QMimeData;
    const QString text = fromUtf16(wideText(start, end));
    // The Shift-JIS form is made from the characters, never from the stored
    // bytes (a Western byte read as Shift-JIS pairs with the next one), and
    // offered only when it holds them all: otherwise a paste takes the
    // Unicode text.
    const std::string utf8 = text.toStdString();
    const std::string sjis = win::utf8ToSjis(utf8);
    // Converting there and back must give the same text. One character that Shift-JIS lacks breaks
    // the equality, and then only the Unicode form is offered.
    if (win::sjisToUtf8(sjis) == utf8) data->setData(kSjisMimeType, QByteArray::fromStdString(sjis));
    // Plain text goes with line feeds; the records give CR LF.
    data->setText(QString(text).remove(u'\r'));
    return data;
}

OfferedText COcrTxView::offeredText(const QMimeData* data) {
    OfferedText offer;
    if (data == nullptr) return offer;
    // Shift-JIS is taken first when both forms are offered. Just one of bytes and wide is filled,
    // and sjis tells which; with neither form the offer goes back as it was created.
    if (data->hasFormat(kSjisMimeType)) {
        const QByteArray bytes = data->data(kSjisMimeType);
        offer.present = offer.sjis = true;
        offer.bytes.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    } else if (data->hasText()) {
        const QString text = data->text();
        offer.present = true;
        offer.wide.assign(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
    }
    return offer;
}

int COcrTxView::writeClipboard(int start, int end) {
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard == nullptr) return -1;
    clipboard->setMimeData(mimeDataFor(start, end));
    return 1;
}

OfferedText COcrTxView::clipboardText() {
    const QClipboard* clipboard = QApplication::clipboard();
    return offeredText(clipboard ? clipboard->mimeData() : nullptr);
}

// ---- Hand-over ----

std::string COcrTxView::selectionText() {
    // wideText needs its start before its end, and a selection dragged upwards may have them the
    // other way round. The call puts the engine's own selection in order, so these exports are not
    // const.
    NormalizeSelection();
    const EditState& s = m_engine->state();
    if (!HasSelection()) return {};
    return win::utf8ToSjis(QString::fromStdU16String(wideText(s.selStart, s.selEnd)).toStdString());
}

int COcrTxView::WriteSelectionAsHtml(const std::string& path) {
    const std::string text = selectionText();
    return !text.empty() && writeHandOverFile(path, htmlHandOver(text)) ? 1 : 0;
}

int COcrTxView::WriteSelectionAsRtf(const std::string& path) {
    // Here 0 is success and -1 failure, while the HTML and plain text versions return 1 and 0. In
    // all three an empty selection is a failure and no file is written.
    const std::string text = selectionText();
    return !text.empty() && writeHandOverFile(path, rtfHandOver(text)) ? 0 : -1;
}

int COcrTxView::WriteSelectionAsText(const std::string& path, bool joinLines, bool hyphenJoin) {
    const std::string text = selectionText();
    return !text.empty() && writeHandOverFile(path, textHandOver(text, joinLines, hyphenJoin)) ? 1 : 0;
}

std::u16string COcrTxView::GetTextOrSelection() const {
    const EditState& s = m_engine->state();
    // This method is const and cannot put the engine's selection in order, so it sorts the two
    // ends itself. Without a selection it takes the whole page, where recordCount() - 1 leaves out
    // the end record.
    const int start = std::min(s.selStart, s.selEnd), end = std::max(s.selStart, s.selEnd);
    return start == end ? wideText(0, m_engine->recordCount() - 1) : wideText(start, end);
}

std::u16string COcrTxView::GetSelectionText() const {
    const EditState& s = m_engine->state();
    // TextUpToBreakRange works with an inclusive last record: a selection from 5 to 8 goes in as 5
    // and 7. The + 1 below makes the end exclusive again for wideText.
    int first = std::min(s.selStart, s.selEnd), last = std::max(s.selStart, s.selEnd) - 1;
    if (!document::TextUpToBreakRange(m_engine->records(), first, last)) return {};
    return wideText(first, last + 1);
}

int COcrTxView::SelectionLength() const {
    const EditState& s = m_engine->state();
    return std::abs(s.selEnd - s.selStart);
}

std::u16string COcrTxView::SelectionSearchText(bool block) const {
    // Without block the text is the range that TextUpToBreakRange allows; with it the whole
    // selection is joined by JoinStoredBlock.
    if (!block) return GetSelectionText();
    const EditState& s = m_engine->state();
    const int start = std::min(s.selStart, s.selEnd), end = std::max(s.selStart, s.selEnd);
    if (start == end) return {};
    return document::JoinStoredBlock(m_engine->records(), recordCharacters(), start, end - 1);
}

std::u16string COcrTxView::TextAsLines() const {
    return document::JoinStoredBlocksAsLines(m_engine->records(), recordCharacters());
}

// ---- Synchronised display ----

int COcrTxView::CancelSyncDisplay() {
    // The result tells the caller whether there was a display to end: 1 when it was on, 0 when
    // nothing changed.
    if (!m_bSyncDisplay) return 0;
    m_bSyncDisplay = false;
    return 1;
}

int COcrTxView::SetTextOnPicture(bool on) {
    if (on == m_bTextOnPicture) return 0;
    m_bTextOnPicture = on;
    // The caret character's mark in paintEvent depends on the flag, so the view is painted again
    // when it changes.
    viewport()->update();
    return 1;
}

void COcrTxView::SyncPictureToCaret() {
    if (m_bSyncDisplay) m_host.showTextCaretInPicture();
    if (m_bTextOnPicture) m_host.updatePictureTextOverlay();
}

int COcrTxView::GetCaretCharRect(TextRect& out) const {
    const auto rects = m_doc.charRects();
    if (rects.empty()) return -1;
    const EditState& s = m_engine->state();
    if (s.caret >= m_engine->recordCount()) return kCaretHasNoBox;
    const TextChar& r = m_engine->records()[s.caret];
    // The sign is not part of the index, so it is taken off. Index 0 means that the record has no
    // box, and an index past the list is treated in the same way. out is written only when the
    // result is 0.
    const int index = std::abs(static_cast<int>(r.rectIndex));
    if (isMark(r) || index == 0 || index >= static_cast<int>(rects.size())) return kCaretHasNoBox;
    out = rects[static_cast<std::size_t>(index)];
    return 0;
}

int COcrTxView::MoveCaretToImagePoint(int x, int y) {
    const auto rects = m_doc.charRects();
    if (rects.empty()) return 0;
    const auto& records = m_engine->records();
    // Goes through the records in text order and takes the first whose box holds the point, edges
    // included, so the earlier one wins where boxes overlap. Marks, tabs and line feeds are passed
    // over before their index is looked at.
    for (int i = 0; i < m_engine->recordCount(); ++i) {
        const TextChar& r = records[static_cast<std::size_t>(i)];
        if (isMark(r) || isControlCode(r, kTextTab) || isControlCode(r, kTextLineFeed)) continue;
        const int index = std::abs(static_cast<int>(r.rectIndex));
        if (index == 0 || index >= static_cast<int>(rects.size())) continue;
        const TextRect& b = rects[static_cast<std::size_t>(index)];
        if (x < b.left || x > b.right || y < b.top || y > b.bottom) continue;
        m_engine->setCaret(i);
        m_engine->ensureCaretVisible();
        afterEdit();
        // The point was given on the picture, so this window comes to the front and takes the
        // focus; typing then goes to the character found.
        window()->raise();
        setFocus();
        return 1;
    }
    return 0;
}

void COcrTxView::SetCaretIndex(int index) {
    // The end record's index is allowed, which puts the caret behind the last character.
    if (index < 0 || index >= m_engine->recordCount()) return;
    m_engine->setCaret(index);
    m_engine->ensureCaretVisible();
    afterEdit();
}

// ---- Drawing ----

QString COcrTxView::recordText(const TextChar& record) const {
    // With these character sets paintLine draws the line feed as lines, so there is no text for
    // it. Its width is still that of the "+" which the measure returns.
    if (isControlCode(record, kTextLineFeed) && isDbcsCharset(charset())) return {};
    return m_measure->glyph(record);
}

void COcrTxView::paintLine(QPainter& painter, int line, const TextColors& colors) {
    const EditState& s = m_engine->state();
    const int top = (line - s.topLine) * s.lineHeight;
    const int baseline = top + m_measure->metrics().ascent();
    const auto& records = m_engine->records();
    const int end = m_engine->lineStart(line + 1);
    // Holds the colour of the last ordinary character and is given to RecordTextColour for the
    // next record. Tabs and line feeds use class colours and leave it alone, so the run goes on
    // behind them.
    QColor runColor = QColorOfColorRef(colors.text);
    int x = 0;
    for (int i = m_engine->lineStart(line); i < end; ++i) {
        const TextChar& r = records[static_cast<std::size_t>(i)];
        const int w = m_measure->recordWidth(r);
        const QColor color = RecordTextColour(r, colors, runColor);
        if (isControlCode(r, kTextTab)) {
            painter.setPen(ClassColour(colors, kTabColorIndex));
        } else if (isControlCode(r, kTextLineFeed)) {
            painter.setPen(ClassColour(colors, kLineFeedColorIndex));
            if (isDbcsCharset(charset())) {
                // The line-feed mark: a return arrow bottom-aligned with the line.
                const int markTop = top + s.lineHeight - kLineFeedMarkHeight;
                // With x at 100 and the line's bottom at 60, markTop is 50: the stem stands at x
                // 113 from y 51 to 57, the shaft runs along y 57 back to x 102, and the head goes
                // from there to (105, 54) and (105, 60).
                const int right = x + kLineFeedMarkWidth - 3;
                painter.drawLine(right, markTop + 1, right, markTop + kLineFeedMarkHeight - 3);
                painter.drawLine(x + 2, markTop + kLineFeedMarkHeight - 3, right, markTop + kLineFeedMarkHeight - 3);
                painter.drawLine(x + 2, markTop + kLineFeedMarkHeight - 3, x + 5, markTop + kLineFeedMarkHeight - 6);
                painter.drawLine(x + 2, markTop + kLineFeedMarkHeight - 3, x + 5, markTop + kLineFeedMarkHeight);
            }
        } else {
            runColor = color;
            painter.setPen(color);
        }
        const QString text = recordText(r);
        if (!text.isEmpty()) painter.drawText(x, baseline, text);
        // Drawing moves on by the same measured widths that were given to the engine, which keeps
        // the characters in step with caret and selection positions.
        x += w;
    }
}

// Inverts the highlight between two positions (XOR: twice restores).
void COcrTxView::invertRange(QPainter& painter, int a, int b) {
    if (a == b) return;
    if (b < a) std::swap(a, b);
    const EditState& s = m_engine->state();
    const int width = viewport()->width();
    const int la = m_engine->lineOf(a), lb = m_engine->lineOf(b);
    const int xa = m_engine->xOf(a), xb = m_engine->xOf(b);
    const auto band = [&](int line, int x0, int x1) {
        // Also drops the last band when a range ends at the very start of a line.
        if (x1 <= x0) return;
        painter.fillRect(QRect(x0, (line - s.topLine) * s.lineHeight, x1 - x0, s.lineHeight), kSelectionXor);
    };
    if (la == lb) {
        band(la, xa, xb);
        return;
    }
    // A range over several lines has three parts: from xa to the right edge, the full lines
    // between, and the last line up to xb. They must not overlap, since inverting a place twice
    // would show it as not selected.
    band(la, xa, width);
    for (int line = la + 1; line < lb; ++line) band(line, 0, width);
    band(lb, 0, xb);
}

void COcrTxView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const TextColors colors = m_host.colors();
    if (layoutShown()) return paintLayout(painter);
    painter.fillRect(viewport()->rect(), QColorOfColorRef(colors.background));
    // Line starts and positions mean nothing without a valid layout, so only the background is
    // painted.
    if (!m_engine->layoutValid()) return;
    painter.setFont(viewport()->font());
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(QColorOfColorRef(colors.background));
    const EditState& s = m_engine->state();
    const int last = std::min<int>(s.topLine + s.visibleLines, m_engine->lineCount() - 1);
    for (int line = s.topLine; line <= last; ++line) paintLine(painter, line, colors);
    painter.setBackgroundMode(Qt::TransparentMode);
    // From here on the painting inverts what is there, so the text must already be drawn. The
    // normal mode has to come back before the composition text and the pan mark.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    invertRange(painter, s.selStart, s.selEnd);
    // This mark needs the focus to be elsewhere and the thin caret below needs it here, so the two
    // do not appear together. The end record and the marks are left out, as they have no character
    // to cover.
    if (m_bTextOnPicture && !hasFocus() && s.caret < m_engine->recordCount() - 1 &&
        !isMark(m_engine->records()[s.caret])) {
        const int w = std::max(m_measure->recordWidth(m_engine->records()[s.caret]), 1);
        painter.fillRect(QRect(s.caretX, (s.caretLine - s.topLine) * s.lineHeight, w, s.lineHeight), kCaretMarkXor);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // With a selection there is no caret, since the inverted range already shows the place.
    if (hasFocus() && !m_engine->hasSelection()) {
        const int width = m_host.caretShape() == kBlockCaret ? s.lineHeight / 2 : kCaretWidth;
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(QRect(s.caretX, (s.caretLine - s.topLine) * s.lineHeight, width, s.lineHeight), Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (!m_composing.isEmpty()) {
        // The composition covers what follows the caret, underlined.
        const QRect box(s.caretX, (s.caretLine - s.topLine) * s.lineHeight,
                        m_measure->metrics().horizontalAdvance(m_composing), s.lineHeight);
        painter.fillRect(box, QColorOfColorRef(colors.background));
        painter.setPen(QColorOfColorRef(colors.text));
        painter.drawText(box.left(), box.top() + m_measure->metrics().ascent(), m_composing);
        painter.drawLine(box.left(), box.bottom() - 1, box.right(), box.bottom() - 1);
    }
    if (m_nPanState >= kPanNeutral) {
        painter.setPen(QColorOfColorRef(colors.text));
        painter.drawEllipse(m_ptPanOrigin, kPanMarkSize / 2 - 1, kPanMarkSize / 2 - 1);
        painter.drawPoint(m_ptPanOrigin);
    }
}

void COcrTxView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    const QFontMetrics& fm = m_measure->metrics();
    // A new width can move the line breaks, so the engine lays the text out before the scroll bar
    // or the layout is set from it.
    m_engine->layoutForClientSize(viewport()->width(), viewport()->height(), fm.height() + fm.leading());
    if (layoutShown()) {
        rebuildLayout();
        // The window opens small and grows to its place: the caret (the
        // start of the text on a new page) stays in sight at its real size.
        placeLayoutView();
    } else {
        syncScrollBar();
    }
}

// ---- Keyboard and input method ----

bool COcrTxView::focusNextPrevChild(bool) { return false; }  // Tab is typed

// Keys the view edits with are its own while it has the focus: a shortcut
// of the main window with the same key (Delete, Ctrl+C, an arrow) does not
// take them away from the text.
bool COcrTxView::event(QEvent* event) {
    // Qt sends this event before it looks for a shortcut. Accepting it makes the key arrive as an
    // ordinary press in keyPressEvent, so nothing is edited here. The list of keys has to match
    // what keyPressEvent handles.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const bool editing = key->matches(QKeySequence::Undo) || isRedoKey(*key) || key->matches(QKeySequence::Cut) ||
                             key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) ||
                             key->matches(QKeySequence::SelectAll);
        // Qt's key codes from Key_Home to Key_PageDown hold Home, End, the four arrows and both
        // page keys. Shift and the keypad flag were taken out above, so Shift with an arrow counts
        // as plain too.
        const bool plain = modifiers == Qt::NoModifier && (!key->text().isEmpty() || key->key() == Qt::Key_Delete ||
                                                           (key->key() >= Qt::Key_Home && key->key() <= Qt::Key_PageDown));
        const bool ctrlMove = modifiers == Qt::ControlModifier && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End);
        if (editing || plain || ctrlMove) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void COcrTxView::keyPressEvent(QKeyEvent* event) {
    if (m_nPanState >= kPanNeutral) return;
    // Any busy mode swallows the keys, also those in which blocksMouse still lets the mouse
    // through.
    if (m_host.busyMode() != 0) return;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // The edit commands come before the switch below. Alt+Backspace is a second undo key and would
    // otherwise reach ProcessChar as a plain backspace.
    if (event->matches(QKeySequence::Undo) ||
        (event->key() == Qt::Key_Backspace && (event->modifiers() & Qt::AltModifier)))
        return Undo();
    if (isRedoKey(*event)) return Redo();
    if (event->matches(QKeySequence::Cut)) return Cut();
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    if (event->matches(QKeySequence::Paste)) return Paste();
    if (event->matches(QKeySequence::SelectAll)) return SelectAll();
    // The layout display gets the key before the line-based moves; a key it does not take goes on
    // below.
    if (layoutShown() && layoutKeyPress(event)) return;
    std::optional<EditKey> key;
    switch (event->key()) {
    case Qt::Key_PageUp: key = EditKey::kPageUp; break;
    case Qt::Key_PageDown: key = EditKey::kPageDown; break;
    case Qt::Key_Home: key = EditKey::kHome; break;
    case Qt::Key_End: key = EditKey::kEnd; break;
    case Qt::Key_Left: key = EditKey::kLeft; break;
    case Qt::Key_Right: key = EditKey::kRight; break;
    case Qt::Key_Up: key = EditKey::kUp; break;
    case Qt::Key_Down: key = EditKey::kDown; break;
    case Qt::Key_Delete: return DeleteKey();
    case Qt::Key_Backspace: return ProcessChar(u'\b');
    case Qt::Key_Return:
    case Qt::Key_Enter: return ProcessChar(u'\r');
    case Qt::Key_Tab: return ProcessChar(u'\t');
    default: break;
    }
    if (key) {
        // afterEdit runs only when the engine reports that the key had an effect.
        if (m_engine->keyDown(*key, shift, ctrl)) afterEdit();
        return;
    }
    // Ctrl+K: the candidate menu of the caret's character.
    if (ctrl && event->key() == Qt::Key_K) {
        ShowCandidateMenu();
        return;
    }
    // Ctrl with keypad 1 to 9 and 0 takes candidate 1 to 10 of the caret's character.
    if (ctrl && (event->modifiers() & Qt::KeypadModifier) && event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
        // Candidates count from 0: keypad 1 gives 0, keypad 9 gives 8 and keypad 0 gives 9. A
        // number past the end of the list does nothing, but the key is still used up.
        const int n = event->key() == Qt::Key_0 ? 9 : event->key() - Qt::Key_1;
        if (n < static_cast<int>(RecognizeCandidates().size())) ChooseCandidate(n);
        return;
    }
    // Other Ctrl and Alt combinations go to the base class, so their text is not typed into the
    // page.
    if (ctrl || (event->modifiers() & Qt::AltModifier)) return QAbstractScrollArea::keyPressEvent(event);
    const QString text = event->text();
    // A key's text can hold several UTF-16 units, and each goes through ProcessChar by itself.
    for (QChar c : text) ProcessChar(c.unicode());
}

void COcrTxView::keyReleaseEvent(QKeyEvent* event) {
    // Releasing a key ends a pan, while the press itself was ignored in keyPressEvent.
    if (m_nPanState >= kPanNeutral) return endPan();
    if (event->key() == Qt::Key_Shift) m_engine->placeCaret();
    QAbstractScrollArea::keyReleaseEvent(event);
}

void COcrTxView::inputMethodEvent(QInputMethodEvent* event) {
    // The text being composed is shown at the caret until it is committed;
    // it is not part of the page.
    m_composing = event->preeditString();
    // One event can carry new composing text, committed text or both. The committed part goes
    // through the engine as if typed, while m_composing already holds what remains to be shown.
    const QString result = event->commitString();
    if (!result.isEmpty() && m_engine->layoutValid()) {
        std::vector<TextChar> records;
        document::WideToTextRecords(std::u16string(reinterpret_cast<const char16_t*>(result.utf16()),
                                                   static_cast<std::size_t>(result.size())),
                                    records, charset());
        for (TextChar r : records) {
            r.charSize = kInsertedCharSize;
            // The first refusal ends the insertion, so later characters do not close up over a
            // missing one. afterEdit still runs for those already in.
            if (!m_engine->typeCharacter(r)) break;
        }
        afterEdit();
    }
    viewport()->update();
    event->accept();
}

QVariant COcrTxView::inputMethodQuery(Qt::InputMethodQuery query) const {
    const EditState& s = m_engine->state();
    // The input method places its own window by this rectangle, so it has to follow the caret
    // position that paintEvent uses.
    if (query == Qt::ImCursorRectangle)
        return QRect(s.caretX, (s.caretLine - s.topLine) * s.lineHeight, kCaretWidth, s.lineHeight);
    if (query == Qt::ImFont) return viewport()->font();
    return QAbstractScrollArea::inputMethodQuery(query);
}

void COcrTxView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Caret and caret mark depend on the focus, so gaining or losing it calls for a repaint.
    viewport()->update();
}

void COcrTxView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// ---- Mouse ----

bool COcrTxView::mouseBlocked() const {
    // With fewer than two records there is nothing besides the end record, and so nothing to click
    // on or select.
    return blocksMouse(m_host.busyMode()) || m_engine->recordCount() < 2 || !m_engine->layoutValid();
}

int COcrTxView::pointLine(const QPoint& point) const {
    const EditState& s = m_engine->state();
    // With a line height of 20 and topLine 10, y = 45 gives 2 + 10 = 12. The result is not limited
    // to the lines that exist, so a point below the text gives a number past the last line.
    return point.y() / s.lineHeight + s.topLine;
}

int COcrTxView::recordAtPoint(const QPoint& point) const {
    if (layoutShown()) return layoutHit(point);
    const LineHit hit = m_engine->hitTestLine(point.x(), point.y());
    // A negative line means that the point hits no line; the caller gets -1 and must not use it as
    // an index.
    if (hit.line < 0) return -1;
    return std::min(m_engine->lineStart(hit.line) + hit.position, m_engine->recordCount() - 1);
}

QPoint COcrTxView::CharacterPoint(int index) {
    if (layoutShown()) {
        const LayoutPosition p = m_layout.positionOf(index);
        // Half the zoomed size leads to the middle of the character, across the writing direction:
        // size 40 at zoom 0.5 adds 10 pixels, to x in vertical text and to y in horizontal text.
        const int across = static_cast<int>(p.size * m_zoom / 2);
        return LayoutPointOf(index) + (p.vertical ? QPoint(across, 0) : QPoint(0, across));
    }
    const EditState& s = m_engine->state();
    return {m_engine->xOf(index), (m_engine->lineOf(index) - s.topLine) * s.lineHeight + s.lineHeight / 2};
}

void COcrTxView::clickAt(const QPoint& point) {
    const int index = m_engine->charIndexFromPoint(point.x(), pointLine(point));
    m_engine->setCaret(index);
    // Selecting stays on after this, so that moves extend the selection and mouseReleaseEvent
    // finishes it. A caller that will see no release, such as startDrag, has to switch it off
    // itself.
    m_bSelecting = true;
    viewport()->update();
}

// The right button's menu over the text is the view's own, opened when the
// button comes up (see mouseReleaseEvent); the menu key opens it at the
// caret. The event never reaches the main window, whose menu of bars it
// would open instead.
void COcrTxView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // Only the menu key opens the menu here; for the right button mouseReleaseEvent does it, and
    // answering both would open it twice.
    if (event->reason() == QContextMenuEvent::Keyboard && !blocksMouse(m_host.busyMode()) && !m_bPopupOpen &&
        m_engine->recordCount() >= 2 && m_engine->layoutValid())
        m_host.candidateMenu();
}

void COcrTxView::mousePressEvent(QMouseEvent* event) {
    if (blocksMouse(m_host.busyMode())) return;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        if (m_nPanState == kPanOff) {
            // This only prepares a pan. trackPan starts it when the mouse moves far enough,
            // mouseReleaseEvent when the button comes up before that.
            m_nPanState = kPanButtonDown;
            m_ptPanOrigin = p;
            viewport()->setCursor(Qt::SizeAllCursor);
        }
        return;
    }
    // During a pan a press of another button does nothing; its release ends the pan.
    if (event->button() != Qt::LeftButton || m_nPanState >= kPanNeutral || mouseBlocked()) return;
    // The zoom tool zooms when the button is released.
    if (layoutShown() && m_bZoomTool) return;
    if (layoutShown()) return layoutMousePress(event);
    // Below the text the press puts the caret at its end.
    const LineHit hit = m_engine->hitTestLine(p.x(), p.y());
    const EditState& s = m_engine->state();
    const int index = hit.line < 0 ? m_engine->recordCount() - 1 : m_engine->lineStart(hit.line) + hit.position;
    const int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
    // The selection's end is exclusive: with records 3 to 6 selected, b is 7, and a press on
    // record 7 starts a new selection.
    if (a != b && index >= a && index < b) {
        // A press inside the selection may start a drag.
        m_dragPending = true;
        m_pressPoint = p;
        return;
    }
    clickAt(p);
}

void COcrTxView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Comes before the blocking test, so a pan also follows the mouse on a page with too little
    // text to select.
    trackPan(p);
    if (mouseBlocked()) return;
    if (layoutShown()) return layoutMouseMove(event);
    // A shorter movement is still a click, which mouseReleaseEvent carries out.
    if (m_dragPending && (p - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragPending = false;
        startDrag(p);
        return;
    }
    if (!m_bSelecting) {
        const LineHit hit = m_engine->hitTestLine(p.x(), p.y());
        const EditState& s = m_engine->state();
        const int index = hit.line < 0 ? -1 : m_engine->lineStart(hit.line) + hit.position;
        const bool overSelection = index >= std::min(s.selStart, s.selEnd) && index < std::max(s.selStart, s.selEnd);
        // During a pan the cursor chosen by trackPan stays.
        viewport()->setCursor(m_nPanState != kPanOff ? viewport()->cursor()
                              : overSelection      ? Qt::ArrowCursor
                                                   : Qt::IBeamCursor);
        return;
    }
    if (p.y() < 0) {
        // A mouse held still outside the window sends no moves, so the timer goes on extending the
        // selection; each tick reads the direction set here.
        m_autoScrollDirection = -1;
        if (!m_autoScrollTimer->isActive()) m_autoScrollTimer->start();
    } else if (p.y() >= viewport()->height()) {
        m_autoScrollDirection = 1;
        if (!m_autoScrollTimer->isActive()) m_autoScrollTimer->start();
    } else {
        m_autoScrollTimer->stop();
        m_engine->extendSelectionTo(p.x(), pointLine(p));
        // Keeps the column reached, which autoScrollStep uses for each line it adds.
        m_engine->state().wantedX = static_cast<std::int16_t>(m_engine->state().caretX);
        viewport()->update();
    }
}

// One step of the selection growing while the mouse is held outside the
// window (or of panning up or down).
void COcrTxView::autoScrollStep() {
    if (layoutShown()) return layoutAutoScrollStep();
    EditState& s = m_engine->state();
    const int direction = m_autoScrollDirection;
    const int target = m_engine->lineOf(m_engine->anchor() == s.selStart ? s.selEnd : s.selStart) + direction;
    const bool panning = m_nPanState >= kPanUp;
    // The same timer serves panning, which scrolls and must leave the selection as it is. A target
    // outside the text is not selected either.
    if (!panning && target >= 0 && target < m_engine->lineCount()) m_engine->extendSelectionTo(s.wantedX, target);
    const int top = s.topLine + direction;
    // Stops the scrolling at the first and at the last possible top line; the timer itself runs
    // on.
    if (top >= 0 && top <= s.maxTopLine) m_engine->scrollVertically(direction < 0 ? 0 : 1);
    syncScrollBar();
    viewport()->update();
}

void COcrTxView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton || m_nPanState >= kPanNeutral) {
        // The button came up before trackPan saw enough movement. The pan then goes on with no
        // button held until a release, a key or the wheel ends it.
        if (m_nPanState == kPanButtonDown && event->button() == Qt::MiddleButton) {
            // A middle click without moving: panning until the next click.
            m_nPanState = kPanNeutral;
            m_ptPanOrigin = event->position().toPoint();
            viewport()->update();
        } else if (m_nPanState != kPanOff) {
            endPan();
        }
        return;
    }
    if (layoutShown() && m_bZoomTool && !mouseBlocked() &&
        (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
        const QPoint p = event->position().toPoint();
        // The left button passes 1 as the zoom step and the right button -1, both for the point
        // under the mouse.
        ZoomAtPoint(p, event->button() == Qt::LeftButton ? 1 : -1, viewport()->rect().center());
        return;
    }
    if (event->button() == Qt::RightButton && hasFocus() && !blocksMouse(m_host.busyMode()) &&
        m_engine->recordCount() >= 2 && m_engine->layoutValid() && !m_bPopupOpen) {
        // The text's context menu offers the candidates of the character
        // under the pointer, found where the display shown draws it; a
        // selection holding it stays.
        const int index = recordAtPoint(event->position().toPoint());
        if (index >= 0) {
            const EditState& s = m_engine->state();
            if (index < std::min(s.selStart, s.selEnd) || index >= std::max(s.selStart, s.selEnd)) {
                m_engine->setCaret(index);
                m_engine->setAnchor(index);
            }
            afterEdit();
        }
        m_host.candidateMenu();
        return;
    }
    if (event->button() != Qt::LeftButton || blocksMouse(m_host.busyMode())) return;
    if (m_dragPending) {
        // Released inside the selection without dragging: a click.
        m_dragPending = false;
        // clickAt switches selecting on, so the steps below complete this click in the same way as
        // an ordinary one.
        clickAt(event->position().toPoint());
    }
    m_autoScrollTimer->stop();
    m_layoutScrollX = m_layoutScrollY = 0;
    if (!m_bSelecting) return;
    m_bSelecting = false;
    EditState& s = m_engine->state();
    // A drag upwards can leave the end before the start. The two are put in order first; caret and
    // anchor then go to the new start before placeCaret is called, so all of them agree.
    if (s.selEnd < s.selStart) std::swap(s.selStart, s.selEnd);
    s.caret = s.selStart;
    m_engine->setAnchor(s.selStart);
    m_engine->placeCaret();
    afterEdit();
}

void COcrTxView::wheelEvent(QWheelEvent* event) {
    // The wheel ends a pan and does not scroll in the same turn.
    if (m_nPanState != kPanOff) {
        endPan();
        return;
    }
    if (layoutShown()) return layoutWheel(event);
    // One line per wheel message, whatever its size.
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    m_engine->scrollVertically(delta > 0 ? 0 : 1);
    syncScrollBar();
    viewport()->update();
    event->accept();
}

void COcrTxView::trackPan(const QPoint& point) {
    if (m_nPanState == kPanOff) return;
    const int dyRaw = point.y() - m_ptPanOrigin.y();
    if (m_nPanState == kPanButtonDown) {
        // Until the mouse has moved more than 3 pixels up or down nothing happens, so a slightly
        // shaky middle click still counts as a click.
        if (std::abs(dyRaw) <= kPanStartPixels) return;
        m_nPanState = kPanNeutral;
    }
    const int dx = std::abs(point.x() - m_ptPanOrigin.x());
    const int dy = std::abs(dyRaw);
    std::int16_t state = kPanNeutral;
    // The longer distance decides the axis, and its length the step: 12 pixels down give 12 / 5 =
    // 2, 12 pixels across give 12 / 10 = 1. The step is at least 1 even when the division gives 0.
    if (dx < dy) {
        m_nPanStep = std::max(dy / kPanVerticalDivisor, 1);
        // For whole pixels "below -4" means -5 or less, so both directions need the same 5 pixels.
        if (dyRaw < -(kPanDirectionPixels - 1)) state = kPanUp;
        else if (dyRaw >= kPanDirectionPixels) state = kPanDown;
    } else {
        m_nPanStep = std::max(dx / kPanHorizontalDivisor, 1);
        const int dxRaw = point.x() - m_ptPanOrigin.x();
        if (dxRaw >= kPanDirectionPixels) state = kPanRight;
        else if (dxRaw < -(kPanDirectionPixels - 1)) state = kPanLeft;
    }
    m_nPanState = state;
    static const Qt::CursorShape kCursors[] = {Qt::SizeVerCursor, Qt::SizeVerCursor, Qt::SizeHorCursor,
                                               Qt::SizeHorCursor};
    // The table is read from kPanUp on, so the four direction states must keep consecutive values,
    // with up and down before the two sideways ones.
    viewport()->setCursor(state >= kPanUp ? kCursors[state - kPanUp] : Qt::SizeAllCursor);
    // The layout display pans every way, each step by the timer; the plain
    // display only up and down.
    if (layoutShown()) {
        if (state >= kPanUp) {
            if (!m_autoScrollTimer->isActive()) m_autoScrollTimer->start();
        } else {
            m_autoScrollTimer->stop();
        }
    } else if (state == kPanUp || state == kPanDown) {
        m_autoScrollDirection = state == kPanUp ? -1 : 1;
        if (!m_autoScrollTimer->isActive()) m_autoScrollTimer->start();
    } else {
        m_autoScrollTimer->stop();
    }
    viewport()->update();
}

bool COcrTxView::autoScrolling() const { return m_autoScrollTimer->isActive(); }

void COcrTxView::endPan() {
    m_nPanState = kPanOff;
    m_ptPanOrigin = QPoint(-1, -1);
    // Panning and the growing selection share this timer, so it has to stop here or it would go on
    // scrolling.
    m_autoScrollTimer->stop();
    SetZoomTool(m_bZoomTool);
    viewport()->update();
}

// ---- Drag and drop ----

void COcrTxView::startDrag(const QPoint& point) {
    const EditState& s = m_engine->state();
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeDataFor(std::min(s.selStart, s.selEnd), std::max(s.selStart, s.selEnd)));
    // exec returns only when the drag is over, and this view gets drag events of its own in the
    // meantime. The flag makes dragMoveEvent and dropEvent refuse them.
    m_bDragSource = true;
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    m_bDragSource = false;
    if (action == Qt::MoveAction) {
        // The text is removed only after the target has reported a move; a copy leaves it alone.
        m_engine->deleteSelectionMovedOut();
        afterEdit();
    } else if (action == Qt::IgnoreAction) {
        clickAt(point);
        // The drag used up the button's release, so the selecting that clickAt began is ended
        // here; otherwise later mouse moves would extend a selection.
        m_bSelecting = false;
    }
}

// A drag offering text may drop here, unless it started in this view: a
// copy with Ctrl, a move without.
void COcrTxView::dragMoveEvent(QDragMoveEvent* event) {
    if (m_bDragSource || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // The action set here is what the source gets back, so Ctrl decides whether the source keeps
    // its text.
    event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

// Qt sends moves only for a drag that was accepted on entering, so the same rule answers both.
void COcrTxView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void COcrTxView::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }

void COcrTxView::dropEvent(QDropEvent* event) {
    const QPoint p = event->position().toPoint();
    if (m_bDragSource || !m_engine->layoutValid()) {
        event->ignore();
        return;
    }
    // Text dropped below the text goes to its end.
    const LineHit hit = m_engine->hitTestLine(p.x(), p.y());
    // The caret goes to the drop point first, since the text is inserted there. In the layout
    // display a point that hits nothing gives a negative index, which becomes the start of the
    // text.
    if (layoutShown()) m_engine->setCaret(std::max(layoutHit(p), 0));
    else m_engine->setCaret(hit.line < 0 ? m_engine->recordCount() - 1 : m_engine->lineStart(hit.line) + hit.position);
    const std::vector<TextChar> records = m_engine->recordsFromOffer(offeredText(event->mimeData()));
    if (records.empty()) {
        // An ignored drop tells the source that nothing was taken, so a move does not remove the
        // text there. A refused insertion below is answered in the same way.
        event->ignore();
        return;
    }
    if (!m_engine->insertText(records)) {
        event->ignore();
        return;
    }
    // Set once more for the drop itself, after the insertion has succeeded, so that a move is
    // reported only for text that has arrived.
    event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
    afterEdit();
}

}  // namespace varnel::text
