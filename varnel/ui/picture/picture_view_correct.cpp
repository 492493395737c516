// The picture view's corrections of a photographed page: the perspective
// and barrel dialogs, and the automatic shake and tone correction; each
// result becomes the page's image.
#include <cstdint>
#include <cstring>
#include <vector>

#include "document/auto_tone.h"
#include "document/dib_pict.h"  // for ConvertDibToPict, CreateDibFromPict, ScopedPict
#include "drevant.h"
#include "ui/dialogs/camera_correction_dialogs.h"
#include "ui/picture/dib_region.h"  // for dibBitCount
#include "ui/picture/wait_cursor.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/picture_view_host.h"

namespace varnel::picture {

namespace {

constexpr char kTextBilevelPage[] = "２値画像の補整はできません";
// The dialogs' remembered check boxes, on by default.
constexpr char kRectangleGrid[] = "ImageDCRectangleGrid";
constexpr char kRectangleClip[] = "DCScanClipDoClip";
constexpr char kBarrelGrid[] = "ImageDCBarretGrid";
constexpr char kTextNotColourPage[] =
    " この画像は256色、フルカラー画像ではないので色合い・手ぶれ自動補整を行うことができません。";
constexpr char kTextCannotCorrect[] = "この画像は自動補整できません。";
// The automatic correction restores shake and defocus at this strength of
// the manual dialog's 0..10 scale.
constexpr double kAutoShakeStrength = 3.0;
constexpr double kStrengthScale = 10.0;

enum class ShakeOutcome { kSharp, kRestored, kFailed };

// Shake and defocus of a 24-bit page, restored in place when the analysis
// finds any. The library takes rows without padding.
ShakeOutcome restoreShake(CPICT_INFO& page) {
    const int rowBytes = page.width * 3;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(rowBytes) * page.height);
    for (int y = 0; y < page.height; ++y)
        std::memcpy(rows.data() + static_cast<std::size_t>(y) * rowBytes,
                    page.bits + static_cast<std::size_t>(y) * page.bytesPerRow, rowBytes);
    double shake = 0, angle = 0, defocus = 0;
    const int analysed =
        DrevantGetPSF(rows.data(), page.width, page.height, &shake, &angle, &defocus, nullptr, nullptr);
    if (analysed == kDrevantNoBlur || (analysed == kDrevantOk && shake == 0 && angle == 0 && defocus == 0))
        return ShakeOutcome::kSharp;
    if (analysed != kDrevantOk) return ShakeOutcome::kFailed;
    std::vector<std::uint8_t> restored(rows.size());
    if (DrevantGetImage(rows.data(), restored.data(), page.width, page.height, shake, angle, defocus,
                        kAutoShakeStrength, kAutoShakeStrength / kStrengthScale, nullptr, nullptr) != kDrevantOk)
        return ShakeOutcome::kFailed;
    for (int y = 0; y < page.height; ++y)
        std::memcpy(page.bits + static_cast<std::size_t>(y) * page.bytesPerRow,
                    restored.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    return ShakeOutcome::kRestored;
}

}  // namespace

int COcrDwView::AutoCorrectImage() {
    if (m_dib == nullptr || m_dib->empty()) return 0;
    WaitCursor wait;
    document::ScopedPict page;
    if (document::ConvertDibToPict(*m_dib, &page) != 1) return 0;
    if (page.bitsPerPixel < 8) {
        m_host.showMessage(kTextNotColourPage);
        return 0;
    }
    if (page.bitsPerPixel == 24 && restoreShake(page) == ShakeOutcome::kFailed) {
        m_host.showMessage(kTextCannotCorrect);
        return 0;
    }
    document::AutoTone(page);
    document::PackedDib corrected = document::CreateDibFromPict(&page);
    return !corrected.empty() && replacePageByOperation(std::move(corrected)) ? 1 : 0;
}

bool COcrDwView::geometricCorrectionPossible() {
    if (m_dib == nullptr || m_dib->empty()) return false;
    if (dibBitCount(*m_dib) != 1) return true;
    m_host.showMessage(kTextBilevelPage);
    return false;
}

int COcrDwView::CorrectPerspective() {
    if (!geometricCorrectionPossible()) return 0;
    CImageCorRect dialog(this);
    dialog.SetImage(*m_dib);
    dialog.SetGrid(m_host.setting(kRectangleGrid, 1) != 0);
    dialog.SetClip(m_host.setting(kRectangleClip, 1) != 0);
    if (dialog.exec() != QDialog::Accepted) return 0;
    m_host.writeSetting(kRectangleGrid, dialog.grid() ? 1 : 0);
    m_host.writeSetting(kRectangleClip, dialog.clip() ? 1 : 0);
    return dialog.changed() && replacePageByOperation(dialog.takeResult()) ? 1 : 0;
}

int COcrDwView::CorrectBarrel() {
    if (!geometricCorrectionPossible()) return 0;
    CImageCorrection dialog(this);
    dialog.SetImage(*m_dib);
    dialog.SetGrid(m_host.setting(kBarrelGrid, 1) != 0);
    if (dialog.exec() != QDialog::Accepted) return 0;
    m_host.writeSetting(kBarrelGrid, dialog.grid() ? 1 : 0);
    return dialog.changed() && replacePageByOperation(dialog.takeResult()) ? 1 : 0;
}

}  // namespace varnel::picture
