// The guided training: a pane beside the pictures walks the user through
// the basic operations step by step. It keeps the user's settings in a
// settings file of the user data folder while it runs and puts them back at
// its end; each step starts from an empty page list.
#include <QDockWidget>
#include <QMainWindow>
#include <QTextBrowser>

#include "app/attribute_menu_commands.h"  // for SyncRecognitionAttributes
#include "app/main_bars.h"
#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "base/command_ids.h"
#include "base/folders.h"  // for GetUserDataFolder
#include "base/settings_keys.h"
#include "document/page_store.h"
#include "msgbox.h"  // for win::messageBoxUtf8
#include "ui/dialogs/training_choice_dialog.h"
#include "ui/page_commands.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

constexpr char kPaneTitle[] = "トレーニングナビ";
// The user's settings while the training runs.
constexpr char kKeptSettingsName[] = "/$vnlDefSettings.ini";
constexpr char kLinkScheme[] = "app";
constexpr char kStartQuestion[] =
    "トレーニングでは各ステップの開始時に、読み込まれている画像、認識結果を削除します。\n"
    "必要であれば、ここでキャンセルボタンを押して、画像、認識結果を保存してください。";
constexpr char kEndQuestion[] =
    "トレーニング終了時には開かれている画像、認識結果を削除します。\n"
    "必要であれば、ここでキャンセルボタンを押して、画像、認識結果を保存してください。";

// The steps: their title and what the user does in them.
struct Step {
    const char* title;
    const char* task;
};
constexpr Step kSteps[] = {
    {"画像ファイルを開く", "ファイルメニューの「画像ファイルを開く」で、原稿の画像を開きます。"},
    {"レイアウトを解析する", "認識メニューの「選択画像の解析」で、文字、表、図の領域を自動で分けます。"},
    {"文字を認識する", "F6キーで、選択した画像の文字を認識します。"},
    {"認識結果を修正する", "テキストウィンドウで誤った文字を選び、正しい文字に書き換えます。"},
    {"テキストとして保存する", "F8キーで、認識結果を名前を付けて保存します。"},
    {"領域を指定して認識する", "画像の上で認識したい範囲をドラッグし、その領域だけを認識します。"},
    {"表を認識する", "表の領域の種類を「表」にして認識し、Excel形式で保存します。"},
    {"Wordへ転送する", "ワンタッチ転送メニューの「Word」で、認識結果を文書として開きます。"},
    {"連続自動処理", "F4キーで、読み込みから保存までを続けて自動で行います。"},
    {"認識設定ファイル", "ファイルメニューの「認識設定ファイル」で、設定を保存し、読み込みます。"},
};
static_assert(std::size(kSteps) == kCmdTrainingStepLast - kCmdTrainingStepFirst + 1);

// Pages by number: 0 the step index, 1-10 the steps, 100 the training index.
constexpr int kStepIndexPage = 0;
constexpr int kTrainingIndexPage = 100;

QString link(const QString& name, const QString& text) {
    return QStringLiteral("<a href=\"%1:%2\">%3</a>").arg(QLatin1String(kLinkScheme), name, text);
}

QString stepLinkName(int step) { return QStringLiteral("trainingStep%1").arg(step, 2, 10, QChar('0')); }

QString trainingPage(int page) {
    QString html = QStringLiteral("<html><body>");
    if (page >= 1 && page <= static_cast<int>(std::size(kSteps))) {
        const Step& step = kSteps[page - 1];
        html += QStringLiteral("<h3>ステップ%1　%2</h3><p>%3</p><p>")
                    .arg(page)
                    .arg(QString::fromUtf8(step.title), QString::fromUtf8(step.task));
        if (page < static_cast<int>(std::size(kSteps)))
            html += link(stepLinkName(page + 1), QStringLiteral("次のステップへ")) + QStringLiteral("　");
        html += link(QStringLiteral("trainingIndex"), QStringLiteral("ステップ一覧へ")) + QStringLiteral("</p>");
    } else {
        if (page == kTrainingIndexPage)
            html += QStringLiteral("<h3>トレーニング</h3><p>サンプル画像を使って、基本的な操作を順に練習します。</p>");
        html += QStringLiteral("<h3>ステップ一覧</h3><ol>");
        for (int n = 1; n <= static_cast<int>(std::size(kSteps)); ++n)
            html += QStringLiteral("<li>") + link(stepLinkName(n), QString::fromUtf8(kSteps[n - 1].title)) +
                    QStringLiteral("</li>");
        html += QStringLiteral("</ol>");
    }
    html += QStringLiteral("<p>") + link(QStringLiteral("trainingEnd"), QStringLiteral("トレーニングの終了")) +
            QStringLiteral("</p></body></html>");
    return html;
}

// The command of a pane link; 0 for the step index, which the pane shows itself.
UINT trainingLinkCommand(const QString& name) {
    if (name == QLatin1String("trainingEnd")) return kCmdTrainingEnd;
    for (int n = 1; n <= static_cast<int>(std::size(kSteps)); ++n)
        if (name == stepLinkName(n)) return kCmdTrainingStepFirst + static_cast<UINT>(n - 1);
    return 0;
}

}  // namespace

void CMainFrame::setTextDisplayForTraining(UINT mode) {
    m_settings.textDisplayMode = mode;
    // The display command switches an open text view between its two displays.
    auto* text = dynamic_cast<text::CChildFrameText*>(GetChildFrame(ChildKind::Text));
    if (text == nullptr || text->view() == nullptr) return;
    if ((text->view()->displayMode() == text::kLayoutDisplay) != (mode == kCmdTextLayoutDisplay))
        text->SendMessage(WM_COMMAND, kCmdTextLayoutDisplay, 0);
}

void CMainFrame::OnTrainingToggle() {
    if (m_trainingMode) EndTraining();
    else StartTraining(false);
}

bool CMainFrame::clearPagesForTraining(const char* question) {
    if (!m_recognition) return false;
    if (question != nullptr && GetChildFrame(ChildKind::Picture) != nullptr &&
        win::messageBoxUtf8(GetSafeHwnd(), question, nullptr, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    // Every page goes with its image and its result; the windows let the
    // shown page go first.
    m_recognition->ShowPage(0);
    m_recognition->pageCommands().DeleteAllPages();
    return true;
}

void CMainFrame::StartTraining(bool fromFirstUse) {
    if (m_trainingMode || m_busyMode != kBusyIdle) return;
    if (!fromFirstUse && !clearPagesForTraining(kStartQuestion)) return;
    m_trainingMode = true;
    if (m_bars) m_bars->setTrainingButton(true);
    writeSettingsFile(GetUserDataFolder() + kKeptSettingsName);
    QMainWindow* window = mainWindow();
    m_training.wasMaximized = window->isMaximized();
    if (!m_training.wasMaximized) window->showMaximized();
    // The training's pages are image files: the input button opens them
    // (folder watching keeps its own).
    OnInputSource(kCmdInputFile);
    m_training.textDisplayMode = m_settings.textDisplayMode;
    m_training.backgroundImage = m_settings.intValue("Settings", keys::kUseBackgroundImage);
    m_settings.setIntValue("認識条件", keys::kImmediateLayoutMode, 1);
    RefreshAttributeCommands();
    // The training pane takes the place of the task navigation pane.
    QDockWidget* taskPane = GetPane(kIdTaskNaviPane);
    m_training.taskPaneShown = taskPane != nullptr && taskPane->isVisible();
    if (taskPane) taskPane->hide();
    showTrainingPage(fromFirstUse ? kTrainingIndexPage : kStepIndexPage);
}

void CMainFrame::ShowTrainingChoice() {
    COcrTrainingDlg dialog(this);
    if (dialog.DoModal() == IDOK && dialog.choice() == TrainingChoice::kGuidedTraining) StartTraining(true);
}

void CMainFrame::OnTrainingStep(UINT id) {
    clearPagesForTraining(nullptr);
    RefreshAttributeCommands();
    m_settings.setIntValue("Settings", keys::kUseBackgroundImage, 0);
    setTextDisplayForTraining(kCmdTextLayoutDisplay);
    showTrainingPage(static_cast<int>(id - kCmdTrainingStepFirst) + 1);
}

void CMainFrame::EndTraining() {
    if (!m_trainingMode || !clearPagesForTraining(kEndQuestion)) return;
    // The user's recognition conditions and learning dictionary come back.
    const std::string kept = GetUserDataFolder() + kKeptSettingsName;
    LoadSettings(kept.c_str(), kSettingsRecognition | kSettingsEnvironment);
    SyncRecognitionAttributes(context());
    SaveSettings(nullptr, kSettingsRecognition);
    RefreshAttributeCommands();
    RebuildAppToolBar();
    if (m_bars) m_bars->refreshAttributeImages();
    if (!m_training.wasMaximized) mainWindow()->showNormal();
    if (QDockWidget* taskPane = GetPane(kIdTaskNaviPane); taskPane && m_training.taskPaneShown) taskPane->show();
    if (QDockWidget* pane = GetPane(kIdTrainingPane)) pane->hide();
    m_trainingMode = false;
    if (m_bars) m_bars->setTrainingButton(false);
    m_settings.setIntValue("Settings", keys::kUseBackgroundImage, m_training.backgroundImage);
    setTextDisplayForTraining(m_training.textDisplayMode);
}

void CMainFrame::showTrainingPage(int page) {
    QDockWidget* pane = GetPane(kIdTrainingPane);
    if (pane == nullptr) {
        auto* browser = new QTextBrowser;
        browser->setObjectName(QStringLiteral("trainingPage"));
        browser->setOpenLinks(false);
        const HWND self = GetSafeHwnd();
        QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [this, self](const QUrl& url) {
            if (url.scheme() != QLatin1String(kLinkScheme)) return;
            // The command runs once the click has been handled.
            if (const UINT id = trainingLinkCommand(url.path())) ::PostMessage(self, WM_COMMAND, id, 0);
            else showTrainingPage(kStepIndexPage);
        });
        pane = AddPane(kIdTrainingPane, kPaneTitle, browser);
        if (pane == nullptr) return;
        // No close box: the pane stays while the training runs, and its
        // end link ends both.
        pane->setFeatures(QDockWidget::DockWidgetMovable);
    }
    if (auto* browser = qobject_cast<QTextBrowser*>(pane->widget())) browser->setHtml(trainingPage(page));
    pane->show();
}

}  // namespace varnel
