// The bands of a rebar: their order, row breaks, hidden bands and grippers,
// read from the window's toolbars whether or not it was ever laid out, and
// placed from a stored layout.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QToolBar>
#include <vector>

#include "ui/rebar_bands.h"

namespace varnel {
namespace {

constexpr unsigned kBreak = 0x0001;
constexpr unsigned kHidden = 0x0008;
constexpr unsigned kGripper = 0x0080;
constexpr unsigned kNoGripper = 0x0100;
constexpr unsigned kChevron = 0x0200;

struct Rebar {
    QMainWindow window;
    ReBarBands bands{window, "TestBar"};
    std::vector<QToolBar*> bars;

    // Toolbars with ids 1, 2, 3...; a row starts at those rowBreaks marks.
    explicit Rebar(const std::vector<bool>& rowBreaks) {
        for (size_t i = 0; i < rowBreaks.size(); ++i) {
            if (i > 0 && rowBreaks[i]) window.addToolBarBreak();
            auto* bar = new QToolBar(&window);
            window.addToolBar(Qt::TopToolBarArea, bar);
            bands.add(static_cast<UINT>(i + 1), bar, rowBreaks[i]);
            bars.push_back(bar);
        }
    }
    std::vector<std::pair<UINT, UINT>> idsAndStyles() const {
        std::vector<std::pair<UINT, UINT>> out;
        for (const ReBarBands::Band& band : bands.layout()) out.emplace_back(band.id, band.style);
        return out;
    }
};

using Bands = std::vector<std::pair<UINT, UINT>>;

TEST(ReBarBands, AWindowNeverLaidOutKeepsItsRows) {
    // The rebar of a window hidden from the start: every bar stands at 0, 0.
    Rebar rebar({true, true, false});
    rebar.bars[2]->setMovable(false);
    EXPECT_EQ(rebar.idsAndStyles(), (Bands{{1, kChevron | kGripper | kBreak},
                                           {2, kChevron | kGripper | kBreak},
                                           {3, kChevron | kNoGripper}}));
}

TEST(ReBarBands, AStoredLayoutPlacesOrderRowsAndHiddenBands) {
    const struct {
        const char* name;
        std::vector<ReBarBands::Band> stored;
        Bands expected;
    } kCases[] = {
        {"reordered onto one row",
         {{3, 50, kBreak}, {1, 50, 0}, {2, 50, kBreak}},
         {{3, kChevron | kGripper | kBreak}, {1, kChevron | kGripper}, {2, kChevron | kGripper | kBreak}}},
        {"a hidden band keeps its row break",
         {{2, 50, kBreak | kHidden}, {1, 50, kBreak}, {3, 50, 0}},
         {{2, kChevron | kGripper | kBreak | kHidden}, {1, kChevron | kGripper | kBreak}, {3, kChevron | kGripper}}},
        {"unknown and repeated ids are passed over, unnamed bars follow",
         {{9, 50, kBreak}, {2, 50, kBreak}, {2, 50, 0}},
         {{2, kChevron | kGripper | kBreak}, {1, kChevron | kGripper | kBreak}, {3, kChevron | kGripper | kBreak}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Rebar rebar({true, true, true});
        rebar.bands.apply(c.stored);
        EXPECT_EQ(rebar.idsAndStyles(), c.expected);
    }
}

}  // namespace
}  // namespace varnel
