#include "ui/rebar_bands.h"

#include <QMainWindow>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <string>

#include "base/settings_keys.h"
#include "winapp.h"  // for AfxGetApp, the profile

namespace varnel {

namespace {

constexpr int kBandLayoutVersion = 1;
constexpr unsigned kBandBreak = 0x0001;     // the band starts a row
constexpr unsigned kBandHidden = 0x0008;
constexpr unsigned kBandGripper = 0x0080;   // a gripper: the bar is movable
constexpr unsigned kBandNoGripper = 0x0100;
constexpr unsigned kBandChevron = 0x0200;   // shows a chevron when too narrow

std::string layoutValueName(size_t index) { return "ReBarLayout" + std::to_string(index); }

}  // namespace

ReBarBands::ReBarBands(QMainWindow& window, const char* section) : m_window(window), m_section(section) {}

void ReBarBands::add(UINT id, QToolBar* bar, bool rowBreak) {
    m_order.push_back(m_entries.size());
    m_entries.push_back({id, bar, rowBreak});
}

size_t ReBarBands::indexOf(UINT id) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == id) return i;
    return m_entries.size();
}

std::vector<ReBarBands::Band> ReBarBands::layout() const {
    // Shown bars take the order the user left them in (rows from the top,
    // each row from the left) in the places shown bars hold in the band
    // order; hidden bars keep their places and row breaks. A row starts
    // where the window's own row break stands, which holds even while the
    // window has never been laid out.
    std::vector<size_t> shown;
    for (const size_t index : m_order)
        if (!m_entries[index].bar->isHidden()) shown.push_back(index);
    std::stable_sort(shown.begin(), shown.end(), [this](size_t a, size_t b) {
        const QPoint pa = m_entries[a].bar->pos(), pb = m_entries[b].bar->pos();
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    std::vector<Band> bands;
    auto nextShown = shown.begin();
    bool first = true;
    for (const size_t slot : m_order) {
        const bool hidden = m_entries[slot].bar->isHidden();
        const size_t index = hidden ? slot : *nextShown++;
        const Entry& entry = m_entries[index];
        unsigned style = kBandChevron | (entry.bar->isMovable() ? kBandGripper : kBandNoGripper);
        if (hidden) {
            style |= kBandHidden | (entry.breakBefore ? kBandBreak : 0);
        } else if (first || m_window.toolBarBreak(entry.bar)) {
            style |= kBandBreak;
        }
        first = false;
        bands.push_back({entry.id, entry.bar->width(), style});
    }
    return bands;
}

void ReBarBands::apply(const std::vector<Band>& bands) {
    std::vector<size_t> order;
    std::vector<const Band*> stored;
    for (const Band& band : bands) {
        const size_t index = indexOf(band.id);
        if (index >= m_entries.size() || std::find(order.begin(), order.end(), index) != order.end()) continue;
        order.push_back(index);
        stored.push_back(&band);
    }
    // Bars the layout does not name follow in their own order, as they are.
    for (const size_t index : m_order) {
        if (std::find(order.begin(), order.end(), index) == order.end()) {
            order.push_back(index);
            stored.push_back(nullptr);
        }
    }
    for (const Entry& entry : m_entries) {
        if (m_window.toolBarBreak(entry.bar)) m_window.removeToolBarBreak(entry.bar);
    }
    for (size_t i = 0; i < order.size(); ++i) {
        Entry& entry = m_entries[order[i]];
        const bool hidden = stored[i] != nullptr ? (stored[i]->style & kBandHidden) != 0 : entry.bar->isHidden();
        const bool rowBreak = stored[i] != nullptr ? (stored[i]->style & kBandBreak) != 0 : entry.breakBefore;
        entry.breakBefore = rowBreak;
        if (i > 0 && rowBreak) m_window.addToolBarBreak();
        m_window.addToolBar(Qt::TopToolBarArea, entry.bar);
        entry.bar->setVisible(!hidden);
    }
    m_order = order;
}

void ReBarBands::save() const {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return;
    app->WriteProfileInt(m_section, keys::kVersion, kBandLayoutVersion);
    const std::vector<Band> bands = layout();
    for (size_t i = 0; i < bands.size(); ++i) {
        char value[32];
        std::snprintf(value, sizeof value, "%04X,%d,%08X", bands[i].id, bands[i].width, bands[i].style);
        app->WriteProfileString(m_section, layoutValueName(i).c_str(), value);
    }
}

void ReBarBands::load() {
    const CWinApp* app = AfxGetApp();
    if (app == nullptr || static_cast<int>(app->GetProfileInt(m_section, keys::kVersion, -1)) != kBandLayoutVersion)
        return;
    std::vector<Band> bands;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const std::string value = app->GetProfileString(m_section, layoutValueName(i).c_str(), "");
        Band band{};
        if (std::sscanf(value.c_str(), "%04X,%d,%08X", &band.id, &band.width, &band.style) == 3) bands.push_back(band);
    }
    if (!bands.empty()) apply(bands);
}

}  // namespace varnel
