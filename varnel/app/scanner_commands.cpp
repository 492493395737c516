// The scanner commands of the main window: scan (F5 and the toolbar's
// button), the choice of the scanner, and two-sided documents scanned in two
// passes. Each scanned page is written into the work folder and read as an
// image file prepared by the scanner's settings: the reader keeps the
// resolution the scanner really used (a scanner reads at any resolution, and
// one rounded to 200, 300, 400 or 600 dpi would misstate the page's size to
// the layout), and takes the colour mode and the name check of every page.
#include <QApplication>
#include <QInputDialog>
#include <QStringList>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/sound_event.h"                // for kSoundScanEnd
#include "app/vnl_ocr_app.h"
#include "base/messages.h"                  // for LoadMessageString
#include "base/settings_keys.h"
#include "document/page_store.h"            // for CDrawListDlg
#include "input/scanned_pages.h"
#include "msgbox.h"
#include "res/program_resources.h"          // for kIdsAppTitle
#include "skelvane.h"
#include "ui/dialogs/scan_dialogs.h"
#include "ui/progress_boxes.h"              // for CProgShow

namespace varnel {

namespace {

constexpr char kAdviceTitle[] = "スキャン時の解像度について";
constexpr char kAdviceText[] =
    "原稿を読み込む時の画像の解像度は300～600DPIに設定してください。\n\n\n通常の原稿は400DPIで十分ですが、"
    "小さい文字が多い場合は600DPIに\n設定して読み込んでください。";
constexpr char kStoreFailed[] = "スキャン処理中にエラーが発生しました。\nメモリ容量またはディスク空き容量不足です。";
constexpr char kPageZero[] =
    "ページ番号が０ページ以下になりました。\n両面印刷原稿の偶数面スキャン（降順）では、これ以上登録できません。";
constexpr char kNoScanner[] = "スキャナが見つかりません。スキャナの接続と電源を確認してください。";
constexpr char kScanFailed[] = "スキャナから読み込めませんでした。\n";
constexpr char kScanningText[] = "スキャン中です";
constexpr char kPagesScanned[] = " ページ読み込みました";
constexpr char kChooseTitle[] = "スキャナの選択";
constexpr char kChooseLabel[] = "使用するスキャナを選択してください。";

// Outcomes of the scanner commands, left for the automation interface.
enum ScanStatus : int { kStatusScanned = 3, kStatusScannerChosen = 4, kStatusScanFailed = -9 };

// "MaxColorNum": 0 black and white, 1 256 colours (scanned in gray), 2 full colour.
skelvane::ColourMode colourModeOf(int maxColorNum) {
    switch (maxColorNum) {
        case 0: return skelvane::ColourMode::kBlackWhite;
        case 1: return skelvane::ColourMode::kGray;
        default: return skelvane::ColourMode::kColour;
    }
}

}  // namespace

void CMainFrame::OnScanPages() {
    if (m_busyMode != kBusyIdle) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool scanned = ScanPages();
    QApplication::restoreOverrideCursor();
    if (scanned) {
        if (CVnlOcrApp* app = GetVnlApp()) app->m_soundEvent.PlayEvent(m_settings, kSoundScanEnd, false);
    } else {
        m_nOperationStatus = kStatusScanFailed;
    }
}

void CMainFrame::OnSelectScanner() {
    if (m_busyMode != kBusyIdle) return;
    QStringList names;
    int current = 0;
    const std::string chosen = skelvane::ChosenSource();
    for (const skelvane::Device& device : skelvane::ListDevices()) {
        if (device.name == chosen) current = static_cast<int>(names.size());
        names << QString::fromStdString(device.name + "  (" + device.description + ")");
    }
    if (names.isEmpty()) {
        win::messageBoxUtf8(GetSafeHwnd(), kNoScanner, LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    bool ok = false;
    const QString item = QInputDialog::getItem(widget(), QString::fromUtf8(kChooseTitle), QString::fromUtf8(kChooseLabel),
                                               names, current, false, &ok);
    if (!ok) return;
    skelvane::SetChosenSource(item.section(QStringLiteral("  ("), 0, 0).toStdString());
    m_nOperationStatus = kStatusScannerChosen;
}

void CMainFrame::OnDuplexScan() {
    if (m_busyMode != kBusyIdle) return;
    CAutoScan dialog(this);
    const input::DuplexNumbering::Proposal proposal = m_duplex.propose();
    dialog.m_nStartPage = proposal.start;
    dialog.m_bBacks = proposal.backs;
    dialog.m_strName = m_duplex.name;
    if (dialog.DoModal() != IDOK) return;
    m_duplex.next = dialog.m_nStartPage;
    m_duplex.name = dialog.m_strName;
    m_bDuplexScan = true;
    OnScanPages();
}

bool CMainFrame::ScanPages() {
    const bool duplex = m_bDuplexScan;
    m_bDuplexScan = false;
    if (!m_recognition || !roomForPages()) return false;
    if (m_settings.intValue("Settings", keys::kShowScanMessage) != 0) {
        COnceMessage advice(this);
        advice.m_strTitle = kAdviceTitle;
        advice.m_strText = kAdviceText;
        advice.DoModal();
        m_settings.setIntValue("Settings", keys::kShowScanMessage, advice.m_bDontShow != 0 ? 0 : 1);
    }
    // Scanned pages wait in their own folder until the page store has them.
    const std::filesystem::path folder = std::filesystem::path(m_workFolder) / "SCAN";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    skelvane::ScanSettings scan;
    scan.dpi = m_settings.standardDpi;
    scan.colour = colourModeOf(m_settings.intValue("Settings", keys::kMaxColorNum));
    scan.source = skelvane::PaperSource::kAutomatic;
    document::CDrawListDlg& store = m_recognition->pages();
    const int busyBefore = m_busyMode;
    SetBusyMode(kBusyScanning);
    ClearImportedPages();
    CProgShow box(this);
    if (box.Create(0, this)) {
        box.SetWindowText(kScanningText);
        box.m_progress.SetRange32(0, 100);
        box.CenterOnWindow(this);
        box.ShowWindow(SW_SHOW);
    }
    const auto tell = [this](const char* text) {
        win::messageBoxUtf8(GetSafeHwnd(), text, LoadMessageString(kIdsAppTitle).c_str(), MB_OK | MB_ICONERROR);
    };
    int stored = 0;
    const skelvane::ScanResult result = skelvane::Acquire(
        scan,
        [&](skelvane::Page&& page) {
            std::string name = m_settings.textValue("AutoProc", keys::kImageName);
            if (duplex) {
                name = m_duplex.nextName();
                if (name.empty()) {
                    tell(kPageZero);
                    return true;
                }
            } else if (store.MakeNewImageFileName(name) == 0) {
                tell(kStoreFailed);
                return true;
            }
            const std::string path = (folder / name).string();
            if (!input::WriteScannedPage(page, path)) {
                tell(kStoreFailed);
                return true;
            }
            const ImageFileResult added = AddImageFile(path.c_str(), document::kSourceScanner);
            std::filesystem::remove(path, error);
            if (added == ImageFileResult::Added) {
                ++stored;
                if (duplex) m_duplex.step();
            }
            box.SetPathText((std::to_string(stored) + kPagesScanned).c_str());
            return added != ImageFileResult::StoreFull && added != ImageFileResult::Cancelled;
        },
        [&box](int percent) {
            box.m_progress.SetPos(percent);
            return box.IsCancelled() == 0;
        });
    if (box.GetSafeHwnd() != nullptr) box.DestroyWindow();
    SetBusyMode(busyBefore);
    if (result == skelvane::ScanResult::kNoDevice) tell(kNoScanner);
    if (result == skelvane::ScanResult::kFailed) tell((kScanFailed + skelvane::LastError()).c_str());
    // Fronts and backs interleave once the store is in name order.
    if (duplex && stored > 0) store.SortPagesBySourceName();
    if (stored == 0) return false;
    m_nOperationStatus = kStatusScanned;
    return true;
}

}  // namespace varnel
