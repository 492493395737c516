// The template dialog's preview on the offscreen screen: its scroll bars move
// the reduced page, a click picks the field under it at any scroll position,
// and the A4 markers show for the fields that fit the page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "api/screen.h"
#include "modal_dialog.h"  // for whenModalUp
#include "fld.h"
#include "ostrane/ostrane.h"

namespace {

using ostrane::TemplateForm;

constexpr int kVirtualPage = 11000;  // image pixels the preview scrolls over
constexpr int kLine = 20;            // window pixels of a line step
constexpr int kPage = 200;           // window pixels of a page step

using ostrane_tests::whenModalUp;

struct Rect {
    int left, top, right, bottom;
};

// The preview of a browsing dialog and its parts.
struct Preview {
    QWidget* window = nullptr;
    QScrollBar* horizontal = nullptr;
    QScrollBar* vertical = nullptr;
    QComboBox* reductions = nullptr;
    // The window less its scroll bars.
    QSize client() const { return {vertical->x(), horizontal->y()}; }
};

Preview findPreview(QWidget& dialog) {
    Preview p;
    for (QWidget* w : dialog.findChildren<QWidget*>())
        if (w->objectName() == QStringLiteral("LayGazouWnd")) p.window = w;
    if (p.window == nullptr) return p;
    for (QScrollBar* bar : p.window->findChildren<QScrollBar*>())
        (bar->orientation() == Qt::Horizontal ? p.horizontal : p.vertical) = bar;
    for (QComboBox* c : dialog.findChildren<QComboBox*>())
        if (c->currentText().startsWith(QStringLiteral("1/"))) p.reductions = c;
    return p;
}

// Chooses the reduction 1/r in the dialog's list by keys.
void chooseReduction(Preview& p, int r) {
    p.reductions->setFocus();
    QTest::keyClick(p.reductions, Qt::Key_Home);
    for (int step = 4; step < r; step *= 2) QTest::keyClick(p.reductions, Qt::Key_Down);
    ASSERT_EQ(p.reductions->currentText(), QString("1/%1").arg(r));
}

class TemplatePreviewTest : public ::testing::Test {
protected:
    void TearDown() override { free_userfld_all(&fields_); }
    Fld* addField(const Rect& r, std::uint8_t areaType = kAreaText) {
        Fld* f = create_userfld(&fields_);
        f->left = r.left;
        f->top = r.top;
        f->right = r.right;
        f->bottom = r.bottom;
        f->attr.areaType = areaType;
        return f;
    }
    // Browses the fields in the dialog; act runs on its preview at 1/8, then
    // the dialog is cancelled. The selected field's position afterwards.
    int browse(const std::function<void(Preview&)>& act) {
        TemplateForm form;
        form.mode = ostrane::TemplateDialogMode::Browse;
        form.caption = "preview";
        form.previewFields = fields_;
        bool done = false;
        whenModalUp([&](QWidget& dialog) {
            Preview p = findPreview(dialog);
            EXPECT_TRUE(p.window != nullptr && p.horizontal != nullptr && p.vertical != nullptr &&
                        p.reductions != nullptr);
            if (p.window != nullptr && p.horizontal != nullptr && p.vertical != nullptr && p.reductions != nullptr) {
                chooseReduction(p, 8);
                EXPECT_EQ(p.horizontal->value(), 0) << "a new preview starts at the top left";
                EXPECT_EQ(p.vertical->value(), 0);
                act(p);
            }
            done = true;
            dialog.close();
        });
        ostrane::screen()->runTemplateBox(nullptr, &form);
        EXPECT_TRUE(done);
        return form.selectedField;
    }
    Fld* fields_ = nullptr;
};

// A bar's request by a click on its page area near the far end (past the
// thumb while the thumb is not there).
void clickPageDown(QScrollBar& bar) {
    const int extent = bar.orientation() == Qt::Horizontal ? bar.height() : bar.width();
    const QPoint near = bar.orientation() == Qt::Horizontal ? QPoint(bar.width() - extent - 4, bar.height() / 2)
                                                            : QPoint(bar.width() / 2, bar.height() - extent - 4);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, near);
}

// After each scroll the click at window point (100, 100) lands on the image
// point 8 × (100 + sx, 100 + sy): a field placed there is picked, and not
// the decoy under that window point before scrolling.
TEST_F(TemplatePreviewTest, AClickOnTheScrolledPreviewPicksTheFieldUnderIt) {
    using Steps = std::function<void(Preview&)>;
    struct Row {
        const char* name;
        Steps scroll;
        // The expected scroll positions for the client size.
        std::function<QPoint(QSize)> expected;
    };
    const int last = kVirtualPage / 8;
    const Row rows[] = {
        {"two page clicks right, one line down",
         [](Preview& p) {
             clickPageDown(*p.horizontal);
             clickPageDown(*p.horizontal);
             p.vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         },
         [](QSize) { return QPoint(2 * kPage, kLine); }},
        {"to the end of both bars",
         [](Preview& p) {
             p.horizontal->triggerAction(QAbstractSlider::SliderToMaximum);
             p.vertical->triggerAction(QAbstractSlider::SliderToMaximum);
         },
         [last](QSize c) { return QPoint(std::min(last - kPage, last - c.width()), std::min(last - kPage, last - c.height())); }},
        {"thumb dragged, then a page and a line back",
         [](Preview& p) {
             p.horizontal->setSliderPosition(500);
             p.vertical->setSliderPosition(700);
             p.horizontal->triggerAction(QAbstractSlider::SliderPageStepSub);
             p.vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
         },
         [](QSize) { return QPoint(500 - kPage, 700 - kLine); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The decoy lies under the window point before scrolling; the
        // target is placed once the client size is known.
        free_userfld_all(&fields_);
        addField({700, 700, 900, 900}, kAreaTable);
        Fld* target = addField({0, 0, 0, 0});
        const int picked = browse([&](Preview& p) {
            const QPoint scroll = row.expected(p.client());
            const QPoint image = 8 * (QPoint(100, 100) + scroll);
            target->left = image.x() - 40;
            target->top = image.y() - 40;
            target->right = image.x() + 40;
            target->bottom = image.y() + 40;
            row.scroll(p);
            EXPECT_EQ(QPoint(p.horizontal->value(), p.vertical->value()), scroll);
            QTest::mouseClick(p.window, Qt::LeftButton, {}, QPoint(100, 100));
        });
        EXPECT_EQ(picked, 2) << "the field under the click at the scroll position";
    }
}

// The scroll range is the reduced page less the client area: at 1/32 the
// page is 343 pixels wide, and a position past a smaller range is pulled
// back into it when the reduction changes. Scrolled to the far end at 1/8,
// the page's last pixels are under the bottom right of the client area.
TEST_F(TemplatePreviewTest, RangesFollowTheReduction) {
    addField({10800, 10800, 10990, 10990});
    addField({0, 0, 400, 400});
    const int picked = browse([](Preview& p) {
        const QSize c = p.client();
        EXPECT_EQ(p.horizontal->maximum(), kVirtualPage / 8 - c.width());
        EXPECT_EQ(p.vertical->maximum(), kVirtualPage / 8 - c.height());
        p.horizontal->setSliderPosition(p.horizontal->maximum());
        p.vertical->setSliderPosition(p.vertical->maximum());
        chooseReduction(p, 16);
        EXPECT_EQ(p.horizontal->maximum(), kVirtualPage / 16 - c.width());
        EXPECT_EQ(p.horizontal->value(), kVirtualPage / 16 - c.width()) << "kept inside the smaller range";
        chooseReduction(p, 32);
        EXPECT_EQ(p.horizontal->maximum(), std::max(0, kVirtualPage / 32 - c.width()));
        EXPECT_EQ(p.vertical->maximum(), std::max(0, kVirtualPage / 32 - c.height()));
        chooseReduction(p, 8);
        p.horizontal->setSliderPosition(p.horizontal->maximum());
        p.vertical->setSliderPosition(p.vertical->maximum());
        QTest::mouseClick(p.window, Qt::LeftButton, {}, QPoint(c.width() - 5, c.height() - 5));
    });
    EXPECT_EQ(picked, 1);
}

// A4 markers at 1/32 (both corners inside the client area): fields within
// 3360 × 3360 get the dotted lines of both; a field reaching past x 4752
// gets neither; one reaching past y 3360 only the upright one, past y 4752
// neither.
TEST_F(TemplatePreviewTest, A4MarkersShowForTheFieldsThatFit) {
    struct Row {
        const char* name;
        Rect field;
        bool landscape, portrait;
    } rows[] = {
        {"within 3360 square", {100, 100, 3000, 1000}, true, true},
        {"past x 4752", {100, 100, 5000, 1000}, false, false},
        {"past y 3360", {100, 100, 3000, 4000}, false, true},
        {"past y 4752", {100, 100, 3000, 5000}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        free_userfld_all(&fields_);
        addField(row.field);
        QImage shown;
        browse([&](Preview& p) {
            chooseReduction(p, 32);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                shown = p.window->grab().toImage();
                return shown.pixel(row.field.left / 32 + 1, row.field.top / 32 + 1) == qRgb(127, 191, 127);
            }, 10000));
            if (const char* keep = std::getenv("VARNEL_TEST_SHOTS"))
                p.window->window()->grab().save(QString::fromUtf8(keep) + "/template_preview_" +
                                                QString::number(&row - rows) + ".png");
            chooseReduction(p, 8);
        });
        // A marker's vertical line runs down column X / 32, dotted: some of
        // its pixels below the fields' first rows and above its text are black.
        const auto blackIn = [&](int x, int fromY, int toY) {
            int black = 0;
            for (int y = fromY; y < toY; ++y) black += shown.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
            return black;
        };
        constexpr int kBelowFields = 40, kAboveText = 12;
        EXPECT_EQ(blackIn(4752 / 32, kBelowFields, 3360 / 32 - kAboveText) > 0, row.landscape) << "A4横";
        EXPECT_EQ(blackIn(3360 / 32, kBelowFields, 4752 / 32 - kAboveText) > 0, row.portrait) << "A4縦";
    }
}

// Reading: the fold button shows, disabled, until the template is shown on
// the page; then the dialog folds away to the part above the row of its
// buttons with the fold button saying "▼▼", which unfolds it ("▲▲") and
// folds it again.
TEST(TemplateReadDialog, ShowingTheTemplateFoldsTheDialogAndTheButtonToggles) {
    TemplateForm form;
    form.mode = ostrane::TemplateDialogMode::Read;
    form.caption = "read";
    form.names = {{0, "form"}};
    form.slot = 0;
    form.confirmable = false;
    form.act = [](TemplateForm& f, HWND) { f.confirmable = true; };
    bool done = false;
    whenModalUp([&](QWidget& dialog) {
        const auto button = [&dialog](const char* text) -> QPushButton* {
            for (QPushButton* b : dialog.findChildren<QPushButton*>())
                if (b->text() == QString::fromUtf8(text) && b->isVisibleTo(&dialog)) return b;
            return nullptr;
        };
        QPushButton* fold = button("▲▲");
        QPushButton* show = button("画像に表示");
        QPushButton* ok = button("OK");
        ASSERT_TRUE(fold != nullptr && show != nullptr && ok != nullptr);
        EXPECT_FALSE(fold->isEnabled()) << "nothing shown on the page yet";
        EXPECT_FALSE(ok->isEnabled());
        const int full = dialog.height();
        show->click();
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_TRUE(fold->isEnabled());
        EXPECT_EQ(fold->text(), QString::fromUtf8("▼▼"));
        const int folded = dialog.height();
        EXPECT_LT(folded, full / 2);
        EXPECT_LE(folded, ok->y()) << "the row of the buttons folded away";
        EXPECT_GT(folded, fold->y() + fold->height()) << "the fold button stays";
        fold->click();
        EXPECT_EQ(dialog.height(), full);
        EXPECT_EQ(fold->text(), QString::fromUtf8("▲▲"));
        show->click();
        EXPECT_EQ(dialog.height(), full) << "only the first showing folds";
        fold->click();
        EXPECT_EQ(dialog.height(), folded);
        EXPECT_EQ(fold->text(), QString::fromUtf8("▼▼"));
        done = true;
        dialog.close();
    });
    ostrane::screen()->runTemplateBox(nullptr, &form);
    EXPECT_TRUE(done);
}

}  // namespace
