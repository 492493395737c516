/*
 * Supplies the picture tests with a QApplication, area lists, page images and input events. Areas
 * sit in circular lists behind a head node that is made with the first area, and exclusions are
 * freed as lists of the same shape. One counter covers heads and areas, so it returns to zero when
 * everything made has been freed. makeDib writes header, colour table and rows into one block, and
 * blackRect finds pixels by the same arithmetic, so the two must change together. Events are sent
 * synchronously to the view's viewport, so their handlers have run when a helper returns.
 */
#include "ui/picture/tests/picture_fixture.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "bitmap.h"

namespace varnel::picture::testing {

namespace {

// Walks the ring from the head until it comes round again, reading each next link before its node
// is freed, and frees exclusions by recursion. A head with two plain areas lowers live by 3; a
// null list changes nothing.
void freeChain(Fld* head, int& live) {
    if (head == nullptr) return;
    for (Fld* area = head->next; area != head;) {
        Fld* following = area->next;
        freeChain(area->exclusions, live);
        std::free(area);
        --live;
        area = following;
    }
    std::free(head);
    --live;
}

class ApplicationEnvironment : public ::testing::Environment {
public:
    // QApplication keeps references to argc and argv, so these are static. SetUp runs only under
    // RUN_ALL_TESTS, so a program with its own main, such as the benchmark, gets no second
    // application.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "picture_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* application = new QApplication(argc, argv);
        (void)application;
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace

RecordingEngine::~RecordingEngine() = default;

// Appends at the tail, just before the head. The first call on a null list raises liveAreas by 2,
// for head and area. calloc leaves the other fields zero, so a new area has no exclusions.
Fld* RecordingEngine::createArea(Fld** list) {
    if (*list == nullptr) {
        Fld* head = static_cast<Fld*>(std::calloc(1, sizeof(Fld)));
        head->prev = head->next = head;
        *list = head;
        ++liveAreas;
    }
    Fld* head = *list;
    Fld* area = static_cast<Fld*>(std::calloc(1, sizeof(Fld)));
    area->prev = head->prev;
    area->next = head;
    head->prev->next = area;
    head->prev = area;
    ++liveAreas;
    return area;
}

// Frees the area and its exclusions but does not mend the neighbours' links; an area still in a
// list must be unlinked by the caller.
void RecordingEngine::freeArea(Fld* area) {
    if (area == nullptr) return;
    freeChain(area->exclusions, liveAreas);
    std::free(area);
    --liveAreas;
}

void RecordingEngine::freeAllAreas(Fld** list, int saveHistory) {
    freedAll.push_back(saveHistory);
    freeChain(*list, liveAreas);
    *list = nullptr;
}

int RecordingEngine::immediateLayout(const FldAttr& attributes, Fld**, const RECT& rect, int, int saveHistory, int,
                                     int) {
    layouts.push_back({attributes.areaType, rect, saveHistory});
    return 0;
}

std::unique_ptr<COcrDwView> makeShownView(ScriptedHost& host, RecordingEngine& engine) {
    host.settings["画像縮小表示色"] = 1;
    auto view = std::make_unique<COcrDwView>(host, engine);
    view->resize(400, 300);
    view->show();
    QApplication::processEvents();
    return view;
}

document::PackedDib makeDib(int width, int height, int bitsPerPixel, int dpi) {
    // Rows are padded to whole 4-byte units: 200 pixels at 1 bit need 25 bytes and get (231 / 32)
    // * 4 = 28.
    const int stride = ((width * bitsPerPixel + 31) / 32) * 4;
    const int colours = bitsPerPixel == 1 ? 2 : 0;
    const std::size_t size = sizeof(BITMAPINFOHEADER) + colours * 4 + static_cast<std::size_t>(stride) * height;
    std::vector<std::uint8_t> block(size);
    std::uint8_t* bytes = block.data();
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitsPerPixel);
    // Dots per inch become pixels per metre, rounded: 300 dpi gives 11811.
    header.biXPelsPerMeter = header.biYPelsPerMeter = static_cast<LONG>(dpi * 100 / 2.54 + 0.5);
    header.biClrUsed = static_cast<DWORD>(colours);
    std::memcpy(bytes, &header, sizeof header);
    std::uint8_t* rows = bytes + sizeof header;
    if (colours == 2) {
        const std::uint8_t table[8] = {0, 0, 0, 0, 255, 255, 255, 0};  // 0 black, 1 white
        std::memcpy(rows, table, sizeof table);
        rows += sizeof table;
    }
    // White at both depths: set bits choose table entry 1, and three 255 bytes make a white pixel.
    std::memset(rows, 0xFF, static_cast<std::size_t>(stride) * height);
    return document::PackedDib(std::move(block));
}

void blackRect(document::PackedDib& dib, int left, int top, int right, int bottom) {
    std::uint8_t* bytes = dib.data();
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    const int bpp = header.biBitCount;
    const int stride = ((header.biWidth * bpp + 31) / 32) * 4;
    std::uint8_t* rows = bytes + sizeof header + header.biClrUsed * 4;
    for (int y = top; y <= bottom; ++y) {
        // Rows are stored bottom up, so in a page 100 high y = 0 is stored row 99. Nothing is
        // clipped; the rectangle must lie inside the page.
        std::uint8_t* row = rows + static_cast<std::size_t>(header.biHeight - 1 - y) * stride;
        for (int x = left; x <= right; ++x) {
            if (bpp == 1) {
                // The leftmost pixel is the highest bit: x = 10 clears 0x20 in byte 1.
                row[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
            } else {
                std::memset(row + 3 * x, 0, 3);
            }
        }
    }
}

namespace {

void send(COcrDwView& view, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers) {
    QWidget* target = view.viewport();
    const QPointF local(at);
    QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

}  // namespace

void press(COcrDwView& view, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    send(view, QEvent::MouseButtonPress, at, button, button, modifiers);
}

void move(COcrDwView& view, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    // Qt gives a move no button of its own; those held down go in buttons.
    send(view, QEvent::MouseMove, at, Qt::NoButton, buttons, modifiers);
}

void release(COcrDwView& view, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    send(view, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
}

void drag(COcrDwView& view, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers) {
    move(view, from, Qt::NoButton, modifiers);
    press(view, from, Qt::LeftButton, modifiers);
    // From (10, 10) to (50, 30) the step is (10, 5), with moves at (20, 15), (30, 20) and (40,
    // 25). The last move goes to the end point itself, so rounding in the step does no harm.
    const QPoint step = (to - from) / 4;
    for (int i = 1; i < 4; ++i) move(view, from + step * i, Qt::LeftButton, modifiers);
    move(view, to, Qt::LeftButton, modifiers);
    release(view, to, Qt::LeftButton, modifiers);
}

void wheel(COcrDwView& view, QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
    QWidget* target = view.viewport();
    QWheelEvent event(QPointF(at), target->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

RECT rectOf(const Fld* area) { return {area->left, area->top, area->right, area->bottom}; }

std::string describe(const RECT& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

}  // namespace varnel::picture::testing
