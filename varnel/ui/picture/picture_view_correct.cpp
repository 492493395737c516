// The picture view's corrections of a photographed page: the perspective,
// barrel, colour and shake dialogs, and the automatic shake and tone
// correction, each of
// whose results becomes the page's image; and the merge of two photographs
// (or scans) of one page into a new page.
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/messages.h"     // for kStoreFullMessage
#include "base/settings_keys.h"
#include "document/auto_tone.h"
#include "document/dib_pict.h"  // for ConvertDibToPict, CreateDibFromPict, ScopedPict
#include "document/image_merge.h"
#include "document/manual_corrections.h"  // for AnalyseShake, RestoreShake
#include "document/page_store.h"  // for CDrawListDlg, MakeWorkTiffPath, MakeWorkFilePath
#include "ui/dialogs/camera_correction_dialogs.h"
#include "ui/dialogs/colour_correction_dialogs.h"
#include "ui/dialogs/merge_image_dialog.h"
#include "ui/picture/draw_edit.h"
#include "ui/picture/dib_region.h"  // for dibBitCount
#include "ui/picture/wait_cursor.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/picture_view_host.h"

namespace varnel::picture {

namespace {

constexpr char kTextBilevelPage[] = "２値画像の補整はできません";
constexpr char kTextNotColourPage[] =
    " この画像は256色、フルカラー画像ではないので色合い・手ぶれ自動補整を行うことができません。";
constexpr char kTextCannotCorrect[] = "この画像は自動補整できません。";
// The automatic correction restores shake and defocus at this strength of
// the manual dialog's 0..10 scale.
constexpr double kAutoShakeStrength = 3.0;

constexpr char kTextChooseTwoImages[] = "合成する２つの画像を選択してください。";
constexpr char kTextResolutionsDiffer[] = "２つの画像のDPIが異なります。同じDPIの画像を選択してください。";
constexpr char kTextNameTooLong[] = "ファイル名が長すぎるため登録できません。\n";
constexpr char kTextNameUsed[] = "同じ名前の画像がすでに登録されています。\n";
constexpr char kTextUnreadableImage[] = "画像ファイルを読み込めません。\n";
// The new page's name before its page number.
constexpr char kMergedPageName[] = "画像結合";
// White border around the merged page, millimetres.
constexpr double kMergeMarginMm = 20.0;
constexpr double kMmPerInch = 25.4;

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
    // Shake and defocus first, when the analysis finds any.
    if (page.bitsPerPixel == 24) {
        document::ShakeValues shake;
        document::ShakeResult result = document::AnalyseShake(page, shake, {});
        if (result == document::ShakeResult::kDone && !shake.none())
            result = document::RestoreShake(page, shake, kAutoShakeStrength, {});
        if (result != document::ShakeResult::kDone) {
            m_host.showMessage(kTextCannotCorrect);
            return 0;
        }
    }
    document::AutoTone(page);
    document::PackedDib corrected = document::CreateDibFromPict(&page);
    return !corrected.empty() && replacePageByOperation(std::move(corrected)) ? 1 : 0;
}

int COcrDwView::CorrectColoursByHand() {
    if (m_dib == nullptr || m_dib->empty()) return 0;
    CDlgModifyManual dialog(this, [this](const char* text) { m_host.showMessage(text); });
    if (!dialog.SetImage(*m_dib) || dialog.exec() != QDialog::Accepted) return 0;
    return replacePageByOperation(dialog.takeResult()) ? 1 : 0;
}

int COcrDwView::CorrectShakeByHand() {
    if (m_dib == nullptr || m_dib->empty()) return 0;
    CDlgModifyTebure dialog(this, [this](const char* text) { m_host.showMessage(text); });
    if (!dialog.SetImage(*m_dib) || dialog.exec() != QDialog::Accepted) return 0;
    return replacePageByOperation(dialog.takeResult()) ? 1 : 0;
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
    dialog.SetGrid(m_host.setting(keys::kImageDCRectangleGrid, 1) != 0);
    dialog.SetClip(m_host.setting(keys::kDCScanClipDoClip, 1) != 0);
    if (dialog.exec() != QDialog::Accepted) return 0;
    m_host.writeSetting(keys::kImageDCRectangleGrid, dialog.grid() ? 1 : 0);
    m_host.writeSetting(keys::kDCScanClipDoClip, dialog.clip() ? 1 : 0);
    return dialog.changed() && replacePageByOperation(dialog.takeResult()) ? 1 : 0;
}

int COcrDwView::CorrectBarrel() {
    if (!geometricCorrectionPossible()) return 0;
    CImageCorrection dialog(this);
    dialog.SetImage(*m_dib);
    dialog.SetGrid(m_host.setting(keys::kImageDCBarretGrid, 1) != 0);
    if (dialog.exec() != QDialog::Accepted) return 0;
    m_host.writeSetting(keys::kImageDCBarretGrid, dialog.grid() ? 1 : 0);
    return dialog.changed() && replacePageByOperation(dialog.takeResult()) ? 1 : 0;
}

bool COcrDwView::MergeImages() {
    const std::vector<std::int16_t> pages = m_host.selectedPages();
    const document::CDrawListDlg* store = m_host.pageStore();
    document::PageEntry entries[2]{};
    if (pages.size() != 2 || store == nullptr || store->CopyPageEntry(pages[0], entries[0]) == 0 ||
        store->CopyPageEntry(pages[1], entries[1]) == 0) {
        m_host.showMessage(kTextChooseTwoImages);
        return false;
    }
    if (entries[0].resolution != entries[1].resolution) {
        m_host.showMessage(kTextResolutionsDiffer);
        return false;
    }
    // The new page is named after the lowest free page number, as no page is.
    std::string name = kMergedPageName;
    // The short base name fails only for want of a free page number.
    if (store->MakeNewImageFileName(name) == 0) {
        m_host.showMessage(kStoreFullMessage);
        return false;
    }
    if (const int used = store->FindPageByImageName(name); used != 0) {
        m_host.showMessage((used < 0 ? kTextNameTooLong : kTextNameUsed) + name);
        return false;
    }
    const std::string output =
        std::filesystem::path(document::MakeWorkTiffPath(store->workFolder(), name)).replace_extension(".png").string();
    const int margin = static_cast<int>(entries[0].resolution * kMergeMarginMm / kMmPerInch);

    CDlgMergeImage dialog(this);
    dialog.SetImageFiles(document::MakeWorkFilePath(store->workFolder(), entries[0].imagePath),
                         document::MakeWorkFilePath(store->workFolder(), entries[1].imagePath));
    dialog.SetOutputFile(output);
    dialog.SetMargin(margin);
    if (std::string failed; !dialog.LoadImages(failed)) {
        m_host.showMessage(kTextUnreadableImage + failed);
        return false;
    }
    if (dialog.exec() != QDialog::Accepted || dialog.positionCode() == document::kMergeCancelled) return false;

    // Where the second image now stands, from the pages' sizes turned as in the dialog.
    const auto turnedSize = [](const document::PageEntry& entry, int rotation) {
        const bool across = rotation == 90 || rotation == 270;
        return QSize(across ? entry.height : entry.width, across ? entry.width : entry.height);
    };
    const QSize first = turnedSize(entries[0], dialog.firstRotation());
    const QSize second = turnedSize(entries[1], dialog.secondRotation());
    const document::MergeLayout layout =
        document::PlanMerge(first.width(), first.height(), second.width(), second.height(), dialog.side(), margin);

    const bool added = m_host.addImageFile(output);
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    if (!added) return false;
    // The new page is the one shown: its second image is selected for the edit tools.
    SelectEditTool(kToolRange);
    editTool().SetSelectionRect(QRect(layout.secondX / m_reduction, layout.secondY / m_reduction,
                                      second.width() / m_reduction, second.height() / m_reduction));
    viewport()->update();
    return true;
}

}  // namespace varnel::picture
