// The page list of the full-screen display: which pages it offers, where its
// popup opens, and how keys and clicks choose a page or close it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>

#include "document/page_store.h"
#include "document/tests/document_fixture.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/popup_page_list.h"
#include "ui/picture/tests/picture_fixture.h"

namespace varnel::picture::testing {
namespace {

using document::testing::RecordingLayoutEngine;
using document::testing::ScratchFolder;

// Waits until the popup has unfolded (its opening animation ended); false
// when it has not within the limit, which a busy machine should never reach.
bool waitUntilOpened(const CPopup* popup) {
    // Only a failing run spends this limit, because qWaitFor returns as soon as the condition
    // holds.
    constexpr int kOpeningLimitMs = 10000;
    // The null test comes first, so a popup that was never created gives false and is not
    // dereferenced. qWaitFor keeps processing events, which the opening animation needs to
    // advance.
    return popup != nullptr && QTest::qWaitFor([popup] { return !popup->isOpening(); }, kOpeningLimitMs);
}

TEST(PopupPosition, OpensBelowTheAnchorAndStaysOnTheMonitor) {
    const QRect monitor(0, 0, 1000, 800);
    struct Case {
        const char* name;
        QSize size;
        QRect anchor;
        QPoint expected;
    };
    // Worked from the numbers: past the right edge, 900 + 200 exceeds 1000, so x is 940 - 200 =
    // 740. Past the bottom, 620 + 300 exceeds 800, so y is 600 - 300 = 300. When flipping does not
    // help either, the popup is pushed onto the monitor: 30 - 800 would be negative, so y is 0,
    // and an anchor at 1100 gives x = 1000 - 200 = 800.
    const Case cases[] = {
        {"room below and right", {200, 300}, {100, 50, 40, 20}, {100, 70}},
        {"past the right edge: ends at the anchor's right", {200, 300}, {900, 50, 40, 20}, {740, 70}},
        {"past the bottom: above the anchor", {200, 300}, {100, 600, 40, 20}, {100, 300}},
        {"anchor near the corner: flipped both ways", {200, 300}, {950, 700, 40, 20}, {790, 400}},
        // A zero-size anchor at the picture's corner and a list as high as the picture.
        {"as high as the monitor below a point", {200, 800}, {0, 30, 0, 0}, {0, 0}},
        {"anchor off the monitor's right edge", {200, 300}, {1100, 50, 0, 0}, {800, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = popupPosition(c.size, c.anchor, monitor);
        EXPECT_EQ(at, c.expected);
        EXPECT_TRUE(monitor.contains(QRect(at, c.size))) << "the whole popup is on the monitor";
    }
}

// Four pages: one not recognised, two recognised, one recognised and its
// image deleted since. The last one added is the current page.
class PopupPageListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests rely on the pages getting the ids 1 to 4 in this order, so "b" is page 2 and
        // "d" is page 4.
        for (const char* name : {"/scans/a.png", "/scans/b.png", "/scans/c.png", "/scans/d.png"})
            ASSERT_GT(store.AddPage({}, 100, 50, 300, name, 0, document::kSourceImageFile, 0), 0);
        // Page 1 gets no result and page 3 loses its image below, which leaves pages 2 and 4 for
        // the list.
        for (int id : {2, 3, 4}) ASSERT_EQ(store.AddPageResult(id), 1);
        ASSERT_EQ(store.DeletePageImage(3), 1);
        owner.resize(400, 300);
        // The owner has to be visible, or isVisible() on its child list would be false whatever
        // the list itself did.
        owner.show();
        list.CreateList(&owner, QRect(0, 0, 200, 300));
    }

    CPopup* open() {
        // The list lives in the popup while it is open, and the popup deletes itself after
        // closing. Callers therefore hold the result in a QPointer.
        CPopup* popup = CPopup::Show(&list, &owner, QRect(owner.mapToGlobal(QPoint(0, 0)), QSize(0, 0)), list.events());
        // An ASSERT cannot be used in a function that returns a value, so callers check the
        // pointer for null themselves.
        EXPECT_TRUE(waitUntilOpened(popup));
        return popup;
    }

    ScratchFolder folder;
    RecordingLayoutEngine engine;
    document::CDrawListDlg store{folder.path(), engine};
    // The list is a child of this widget but also a member of the fixture. Declared after the
    // owner, it is destroyed first and leaves the owner's children; in the reverse order the owner
    // would delete an object it did not allocate.
    QWidget owner;
    std::vector<int> chosen;
    CPopupDrawListCtrl list{store, [this](int id) { chosen.push_back(id); }};
};

TEST_F(PopupPageListTest, OffersTheRecognisedPagesWithAnImageEachWithItsOwnId) {
    EXPECT_FALSE(list.isVisible()) << "the list waits hidden until asked for";
    EXPECT_EQ(list.parentWidget(), &owner);
    // Fatal on a wrong count, because the lines below dereference items 0 and 1.
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(0).toStdString(), "b");
    EXPECT_EQ(list.topLevelItem(1)->text(0).toStdString(), "d");
    // Two pages before "d" are left out: it still carries its own page.
    EXPECT_EQ(list.pageIdAt(0), 2);
    EXPECT_EQ(list.pageIdAt(1), 4);
    EXPECT_EQ(list.headerItem()->text(0).toStdString(), "画像名");
}

TEST_F(PopupPageListTest, KeysAndClicksChooseAPageOrCloseThePopup) {
    struct Case {
        const char* name;
        std::function<void(CPopupDrawListCtrl&)> act;
        std::vector<int> chosen;
    };
    // visualItemRect gives viewport coordinates, so the click has to be sent to the viewport and
    // not to the list.
    const auto itemCentre = [](CPopupDrawListCtrl& l, int item) {
        return l.visualItemRect(l.topLevelItem(item)).center();
    };
    const Case cases[] = {
        {"Escape: no choice", [](CPopupDrawListCtrl& l) { QTest::keyClick(&l, Qt::Key_Escape); }, {}},
        {"Enter on the current page: nothing to change",
         [](CPopupDrawListCtrl& l) { QTest::keyClick(&l, Qt::Key_Return); }, {}},
        {"Up, then Enter: the page above",
         [](CPopupDrawListCtrl& l) {
             // The current page 4 is in row 1, so one step up reaches row 0, which is page 2.
             QTest::keyClick(&l, Qt::Key_Up);
             QTest::keyClick(&l, Qt::Key_Return);
         },
         {2}},
        {"a click on a page chooses it",
         [&](CPopupDrawListCtrl& l) { QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, itemCentre(l, 0)); },
         {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so choices from the case before must not remain.
        chosen.clear();
        QPointer<CPopup> popup = open();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(list.isVisible());
        EXPECT_EQ(list.window(), popup.data());
        // This must hold at each opening, also after the case before has moved the current item up
        // to page 2.
        EXPECT_EQ(list.pageIdAt(list.indexOfTopLevelItem(list.currentItem())), 4) << "the current page is marked";
        c.act(list);
        QApplication::processEvents();
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_TRUE(popup.isNull() || popup->isHidden()) << "the popup closed";
        // Deferred deletions normally wait for an event loop to regain control, and none is
        // running here, so they are delivered by hand.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(popup.isNull()) << "and deleted itself";
        // The list has to leave the popup before the popup is deleted, or it would be deleted as
        // the popup's child. The next case opens the same list again.
        EXPECT_EQ(list.parentWidget(), &owner) << "the list goes back, hidden";
        EXPECT_FALSE(list.isVisible());
        EXPECT_EQ(list.geometry(), QRect(0, 0, 200, 300));
    }
}

TEST_F(PopupPageListTest, ClickBesideTheItemsKeepsThePopupOpen) {
    QPointer<CPopup> popup = open();
    ASSERT_NE(popup, nullptr);
    // Two rows do not fill a list 300 pixels high, so a point 5 pixels above the bottom lies on no
    // item.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, list.viewport()->height() - 5));
    EXPECT_FALSE(popup->isHidden());
    EXPECT_TRUE(chosen.empty());
    popup->Close(true, false);
}

TEST_F(PopupPageListTest, InputWhileThePopupUnfoldsIsDropped) {
    // Show is called directly because open() would wait until the animation has ended.
    QPointer<CPopup> popup =
        CPopup::Show(&list, &owner, QRect(owner.mapToGlobal(QPoint(0, 0)), QSize(0, 0)), list.events());
    ASSERT_NE(popup, nullptr);
    // If the popup were already open, the Escape below would rightly close it and the test would
    // prove nothing.
    ASSERT_TRUE(popup->isOpening());
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_FALSE(popup->isHidden()) << "Escape came before the popup had opened";
    ASSERT_TRUE(waitUntilOpened(popup));
    EXPECT_EQ(popup->width(), 200);
    // The same key now closes the popup, so it was the unfolding alone that made the first one
    // ineffective.
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_TRUE(popup.isNull() || popup->isHidden());
}

TEST_F(PopupPageListTest, AVisibleListIsFocusedInsteadOfOpeningAPopup) {
    list.show();
    EXPECT_EQ(CPopup::Show(&list, &owner, QRect(), list.events()), nullptr);
    EXPECT_EQ(list.parentWidget(), &owner);
    EXPECT_EQ(CPopup::Show(nullptr, &owner, QRect(), nullptr), nullptr) << "no control, no popup";
}

// The picture window's part: the list appears with the full-screen display
// and goes with it; Ctrl+L's command works only meanwhile.
class FullScreenHost : public ScriptedHost {
public:
    const document::CDrawListDlg* pageStore() const override { return pages; }
    // Only records the id; the store's current page does not change.
    void postSelectPage(int id) override { selected.push_back(id); }
    const document::CDrawListDlg* pages = nullptr;
    std::vector<int> selected;
};

TEST_F(PopupPageListTest, ThePictureWindowKeepsTheListOnlyInFullScreen) {
    FullScreenHost host;
    host.pages = &store;
    RecordingEngine areas;
    PictureFramePanel panel(host, areas);
    panel.resize(600, 400);
    panel.show();
    QApplication::processEvents();
    EXPECT_FALSE(panel.commandState(kCmdFullScreenPageList).enabled);
    EXPECT_EQ(panel.popupPageList(), nullptr);

    panel.EnterFullScreen();
    EXPECT_TRUE(panel.commandState(kCmdFullScreenPageList).enabled);
    CPopupDrawListCtrl* pageList = panel.popupPageList();
    ASSERT_NE(pageList, nullptr);
    // The width is the list's own, and the height of 400 comes from the panel's resize above.
    EXPECT_EQ(pageList->geometry(), QRect(0, 0, 200, 400)) << "at the left edge, as high as the window";
    EXPECT_FALSE(pageList->isVisible());
    ASSERT_TRUE(panel.OnCommand(kCmdFullScreenPageList));
    QPointer<CPopup> popup = panel.pageListPopup();
    ASSERT_TRUE(waitUntilOpened(popup));
    EXPECT_EQ(popup->geometry().topLeft(), panel.view().mapToGlobal(QPoint(0, 0))) << "beside the picture";
    EXPECT_EQ(popup->height(), panel.view().height());
    QTest::keyClick(pageList, Qt::Key_Up);
    QTest::keyClick(pageList, Qt::Key_Return);
    EXPECT_EQ(host.selected, std::vector<int>{2});

    // Leaving with the popup open closes it and takes the list away.
    ASSERT_TRUE(panel.OnCommand(kCmdFullScreenPageList));
    panel.LeaveFullScreen();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panel.popupPageList(), nullptr);
    EXPECT_EQ(panel.pageListPopup(), nullptr);
    EXPECT_FALSE(panel.commandState(kCmdFullScreenPageList).enabled);
    // Still the single choice made with Enter before; closing the popup by leaving must not add a
    // second one.
    EXPECT_EQ(host.selected, std::vector<int>{2}) << "leaving chooses nothing";
}

}  // namespace
}  // namespace varnel::picture::testing
