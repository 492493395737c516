// Continuous automatic processing (F4): bring pages in from files or the
// scanner, lay them out, recognise them and save the result, stopping after
// the step the settings name. The run works page by page and looks between
// pages whether F4 asked it to stop; the pages finished by then keep their
// results (and, saved page by page, their files), the others stay as they
// were. Also the saving of a list of pages' results under a chosen name, which
// folder watching uses too.
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QShortcutEvent>

#include "app/auto_process.h"
#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/text_overlay.h"  // for EndTextOnPicture
#include "app/text_saving.h"   // for AskSaveQuestion
#include "app/vnl_ocr_app.h"
#include "base/settings_keys.h"
#include "output/output_formats.h"  // for GetOutputExtension
#include "document/page_store.h"
#include "document/text_document.h"
#include "output/save_commands.h"
#include "output/text_saves.h"

namespace varnel {
namespace {

constexpr char kAutoProc[] = "AutoProc";
// A second press this soon after a stop request starts nothing: a quick
// double press must not begin a new run at once.
constexpr qint64 kStopGuardMs = 2 * 1000;

using namespace autoprocess;

qint64 monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// F4 while a run is under way: every command is locked then, so the key is
// taken here, before the menus' shortcuts see it.
class StopKey : public QObject {
public:
    explicit StopKey(std::function<void()> stop) : stop_(std::move(stop)) { qApp->installEventFilter(this); }
    ~StopKey() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (isF4(*static_cast<QKeyEvent*>(event))) {
                event->accept();  // the key press follows; the shortcut is not used
                return true;
            }
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (isF4(*key)) {
                if (!key->isAutoRepeat()) stop_();
                return true;
            }
            break;
        }
        case QEvent::Shortcut:
            if (static_cast<QShortcutEvent*>(event)->key() == QKeySequence(Qt::Key_F4)) {
                stop_();
                return true;
            }
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool isF4(const QKeyEvent& key) { return key.key() == Qt::Key_F4 && key.modifiers() == Qt::NoModifier; }
    std::function<void()> stop_;
};

}  // namespace

bool CMainFrame::saveResultPages(const std::vector<std::int16_t>& ids, const std::string& path, int kind) {
    document::PageSelection list;
    if (!m_recognition || m_recognition->pages().GetResultPageNameList(list) <= 0) return false;
    bool any = false;
    for (document::PageSelectItem& item : list) {
        item.selected = std::find(ids.begin(), ids.end(), item.pageId) != ids.end() ? 1 : 0;
        any = any || item.selected != 0;
    }
    if (!any) return false;
    const int pictures = m_recognition->textSaves().options().imageOutput;
    m_recognition->textDocument().SavePageText();
    return m_recognition->saveCommands().SaveByFormat(path, kind, list, false, pictures) != 0 &&
           QFileInfo::exists(QString::fromStdString(path));
}

void CMainFrame::OnAutoProcess() {
    if (m_autoStopMs >= 0 && monotonicMs() - m_autoStopMs < kStopGuardMs) return;
    if (m_nAutoState == kAutoRunning || m_nAutoState == kAutoStopRequested) {
        m_nAutoState = kAutoStopRequested;
        m_autoStopMs = monotonicMs();
        return;
    }
    if (m_busyMode != kBusyIdle || !m_recognition) return;
    if (!m_bAutoNoPanel && m_settings.intValue(kAutoProc, keys::kPanelInAutomaticRun) != 0 &&
        EditOperationSettings(0) != 1)
        return;
    EndTextOnPicture(*this);
    runAutoProcess();
}

int CMainFrame::runAutoProcess() {
    const auto& o = m_settings.processOptions;
    m_nAutoState = kAutoRunning;
    SetBusyMode(kBusyAutomatic);
    const HWND frame = GetSafeHwnd();
    StopKey key([frame] {
        if (auto* self = dynamic_cast<CMainFrame*>(CWnd::FromHandle(frame))) self->OnAutoProcess();
    });
    // Between steps the window answers, and a stop request ends the run.
    const auto stopped = [this] {
        PumpMessages();
        return m_nAutoState == kAutoStopRequested;
    };
    document::CDrawListDlg& pages = m_recognition->pages();
    int last = 0;
    do {
        if (stopped()) break;
        last = o[kFromFile] == 1 ? OpenImageFiles() : (ScanPages() ? 1 : 0);
        if (last == 0 || o[kStopAfterInput] != 0) break;
        if (engineMode() == kMultilingualEngineMode && o[kStopAfterLayout] != 0) break;
        if (stopped()) break;
        if (o[kStopAfterLayout] != 0) {
            last = m_recognition->OnAnalyzeAll() ? 1 : 0;
            break;
        }
        const bool saving = o[kStopAfterRecognition] == 0 && engineMode() == kJapaneseEngineMode;
        const bool perPage = saving && o[kAutoSave] == 1 &&
                             (o[kSaveNaming] == kNamePerImage || o[kSaveNaming] == kNameNumbered);
        std::vector<std::int16_t> waiting;
        for (int i = 0; i < pages.entryCount(); ++i) {
            const int id = pages.entryAt(i).pageId;
            if (pages.GetPageStatus(id) != document::kPageDone && pages.PageHasImage(id) == 1)
                waiting.push_back(static_cast<std::int16_t>(id));
        }
        int number = 0;
        for (const std::int16_t id : waiting) {
            if (stopped()) break;
            last = m_recognition->RecognizePageList({id}, true) == recognition::kRecognizeDone ? 1 : 0;
            if (last == 0) break;
            if (perPage) savePageAutomatically(id, ++number);
        }
        if (last == 0 || m_nAutoState == kAutoStopRequested || !saving || perPage) break;
        if (stopped()) break;
        last = saveAutomaticResult();
    } while (false);
    if (m_nAutoState != kAutoStopRequested && last == 1)
        if (CVnlOcrApp* app = GetVnlApp()) app->m_soundEvent.PlayEvent(m_settings, kSoundAutoProcessEnd, false);
    m_nAutoState = kAutoFinished;
    SetBusyMode(kBusyIdle);
    return last;
}

void CMainFrame::savePageAutomatically(int pageId, int number) {
    const int kind = m_settings.intValue(kAutoProc, keys::kSaveFileType);
    document::CDrawListDlg& pages = m_recognition->pages();
    std::string stem;
    if (m_settings.processOptions[kSaveNaming] == kNameNumbered) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "_%03d", number);
        stem = m_settings.textValue(kAutoProc, keys::kAutomaticFileName) + digits;
    } else {
        document::PageSelection list;
        pages.GetResultPageNameList(list);
        for (const document::PageSelectItem& item : list)
            if (item.pageId == pageId) stem = QFileInfo(QString::fromUtf8(item.name)).completeBaseName().toStdString();
    }
    const std::string path = m_settings.autoSaveFolder + "/" + stem + document::GetOutputExtension(kind);
    if (QFileInfo::exists(QString::fromStdString(path)) &&
        AskSaveQuestion(this, QFileInfo(QString::fromStdString(path)).fileName().toStdString() +
                                  " は既に存在します。\n上書きしますか？",
                        document::AskStyle::kYesNoDefaultNo) != document::Answer::kYes)
        return;
    if (saveResultPages({static_cast<std::int16_t>(pageId)}, path, kind)) pages.SetPageNewResultMark(pageId, 0);
}

int CMainFrame::saveAutomaticResult() {
    writers::SaveCommands& saves = m_recognition->saveCommands();
    if (m_settings.processOptions[kAutoSave] != 1) {
        // The user saves: the save dialog of the result.
        if (CMDIChildWnd* text = GetChildFrame(ChildKind::Text)) MDIActivate(text);
        return m_recognition->saveRecognisedTextAs() ? 1 : 0;
    }
    const int kind = m_settings.intValue(kAutoProc, keys::kSaveFileType);
    const std::string& folder = m_settings.autoSaveFolder;
    std::string name = m_settings.textValue(kAutoProc, keys::kAutomaticFileName);
    int result = 0;
    switch (m_settings.processOptions[kSaveNaming]) {
    case kNameOneFile: result = saves.SaveAllPagesToNamedFile(folder, name, kind); break;
    case kNameFirstLine: {
        const int first = m_recognition->pages().GetPageIdByNumber(1, false);
        const std::string line =
            m_recognition->AreaFirstLineName(first, m_settings.intValue(kAutoProc, keys::kSaveFilenameRcgNo));
        // Without a line of text the name base and the time make the name.
        name = !line.empty() ? line
                             : name + QDateTime::currentDateTime().toString("yyyyMMddHHmmss").toStdString();
        result = saves.SaveAllPagesToNamedFile(folder, name, kind);
        break;
    }
    default: break;
    }
    m_recognition->pages().ClearNewResultMarks();
    return result;
}

}  // namespace varnel
