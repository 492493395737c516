#include "ui/navigation_pane.h"

#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <algorithm>
#include <iterator>

#include "base/command_ids.h"
#include "base/vocabulary.h"  // for engine modes

namespace varnel::ui {
namespace {

// The page and the folder its own resources lie in.
constexpr char kPagePath[] = ":/contents/tasknavi.html";
constexpr char kContentsFolder[] = "qrc:/contents/";
// Shown in place of a page that cannot be read.
constexpr char kErrorPage[] =
    "<html><body><span style=\"font-size: 9pt; color: #999999\">操作ナビがロードできません。</span></body></html>";
// Recently used files the page offers.
constexpr size_t kRecentLinks = 5;

struct Link {
    const char* name;
    UINT command;
};

// The link names of the task pages and the commands they run.
constexpr Link kLinks[] = {
    {"scan", kCmdScanPages},         {"file", kCmdOpenImageFile},      {"layout", kCmdAnalyzeSelected},
    {"recog", kCmdRecognizeSelected}, {"save", kCmdTextSaveAs},         {"auto", kCmdAutoProcess},
    {"watchCloud", kCmdCloudWatch},  {"naviWord", kCmdNavigationFirst}, {"naviExcel", kCmdNavigationFirst + 1},
    {"naviTaro", kCmdNavigationFirst + 2}, {"naviPdf", kCmdNavigationLast}, {"word", kCmdTransferWord},
    {"excel", kCmdTransferExcel},    {"browser", kCmdTransferWeb},     {"acrobat", kCmdTransferPdf},
    {"tervane", kCmdTransferText},   {"delPict", kCmdDeletePage},      {"delText", kCmdDeleteResults},
    {"analyzeAll", kCmdWholeTextAnalysis}, {"about", kCmdAbout},        {"help", kCmdHelp},
    {"hist1", kCmdRecentFileFirst},  {"hist2", kCmdRecentFileFirst + 1}, {"hist3", kCmdRecentFileFirst + 2},
    {"hist4", kCmdRecentFileFirst + 3}, {"hist5", kCmdRecentFileFirst + 4}, {"faq", kCmdFaqPageFirst},
    {"faqImage", kCmdFaqPageFirst + 1}, {"faqImgEdit", kCmdFaqPageFirst + 2}, {"faqLayout", kCmdFaqPageFirst + 3},
    {"faqOCR", kCmdFaqPageFirst + 4}, {"faqEdit", kCmdFaqPageFirst + 5}, {"faqSave", kCmdFaqPageLast},
};

// Links each page state leaves unusable, by their id in the page.
const QStringList kClosedLinks[] = {
    {"DoLayout", "DoRecog", "DelPict", "SaveFile", "SaveApp", "DelText", "AnalyzeAll"},
    {"SaveFile", "SaveApp", "DelText", "AnalyzeAll"},
    {},
};
constexpr const char* kExportLinks[] = {"ExportWord", "ExportExcel", "ExportPowerPoint", "ExportBrowser",
                                        "ExportAcrobat", "ExportTervane"};
// The Asian-language engine transfers to the first two targets only.
constexpr size_t kAsianExportTargets = 2;

// The open step of each page state, and the section markers of the page.
constexpr int kOpenSection[] = {1, 2, 3};
constexpr int kSections = 4;  // 0 is the help section, always open
constexpr char kOpenSymbol[] = "▼";
constexpr char kClosedSymbol[] = "▶";

bool linkClosed(const QString& id, const NavigationState& state) {
    const int pageState = std::clamp(state.pageState, 0, 2);
    if (kClosedLinks[pageState].contains(id)) return true;
    if (pageState == 2 && state.engineMode == kAsianEngineMode && id == QLatin1String("AnalyzeAll")) return true;
    const auto exportLink = std::find_if(std::begin(kExportLinks), std::end(kExportLinks),
                                         [&id](const char* link) { return id == QLatin1String(link); });
    if (exportLink != std::end(kExportLinks)) {
        if (pageState != 2) return true;
        if (state.engineMode == kAsianEngineMode &&
            static_cast<size_t>(exportLink - std::begin(kExportLinks)) >= kAsianExportTargets)
            return true;
    }
    if (state.engineMode != kJapaneseEngineMode && id.startsWith(QLatin1String("Start"))) return true;
    if (!state.layoutAllowed && (id == QLatin1String("DoLayout") || id == QLatin1String("AnalyzeAll"))) return true;
    return !state.recognitionAllowed && id == QLatin1String("DoRecog");
}

QString recentLinks(const NavigationState& state) {
    QString links;
    for (size_t i = 0; i < std::min(state.recentFiles.size(), kRecentLinks); ++i) {
        const QString& path = state.recentFiles[i];
        if (path.isEmpty()) break;
        const QString name = path.section('/', -1).toHtmlEscaped();
        links += QStringLiteral("<a id=\"Recent%1\" href=\"app:hist%1\" title=\"%2\">%3</a><br/>")
                     .arg(i + 1)
                     .arg(path.toHtmlEscaped(), name);
    }
    return links.isEmpty() ? QStringLiteral("(なし)") : links;
}

}  // namespace

UINT NavigationLinkCommand(const QString& name) {
    const auto* link = std::find_if(std::begin(kLinks), std::end(kLinks), [&name](const Link& l) {
        return name.compare(QLatin1String(l.name), Qt::CaseInsensitive) == 0;
    });
    return link != std::end(kLinks) ? link->command : 0;
}

QString PrepareNavigationPage(const QString& page, const NavigationState& state,
                              const std::function<bool(UINT)>& available) {
    QString html = page;
    html.replace(QStringLiteral("%History%"), recentLinks(state));
    const int open = kOpenSection[std::clamp(state.pageState, 0, 2)];
    for (int section = 0; section < kSections; ++section) {
        const bool isOpen = section == 0 || section == open;
        const QString id = QString::number(section);
        html.replace("%symbol:oSymbol" + id + "%", QString::fromUtf8(isOpen ? kOpenSymbol : kClosedSymbol));
        html.replace("%class:oSymbol" + id + "%", isOpen ? QStringLiteral("clsSymbol") : QStringLiteral("clsSymbol-disabled"));
        html.replace("%class:header" + id + "%",
                     section == 0 ? QStringLiteral("clsTableHeader clsTableHeaderColor-faq")
                                  : QStringLiteral("clsTableHeader clsTableHeaderColor-") +
                                        (isOpen ? QStringLiteral("select") : QStringLiteral("normal")));
        if (isOpen) continue;
        // A closed step shows its heading only.
        const QString begin = "<!--begin:contents" + id + "-->";
        const QString end = "<!--end:contents" + id + "-->";
        const qsizetype from = html.indexOf(begin);
        const qsizetype to = html.indexOf(end, from);
        if (from >= 0 && to > from) html.remove(from, to - from);
    }
    // Links that cannot be used keep their text without a target.
    static const QRegularExpression linkTag(QStringLiteral("<a id=\"(\\w+)\" href=\"app:(\\w+)\""));
    QString prepared;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = linkTag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        prepared += html.mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QString id = match.captured(1);
        const UINT command = NavigationLinkCommand(match.captured(2));
        const bool usable = command != 0 && !linkClosed(id, state) && available(command);
        // The id served the preparation only: a link whose first letter
        // differs in format from the rest is taken as two by the keyboard.
        prepared += usable ? QStringLiteral("<a href=\"app:%1\"").arg(match.captured(2))
                           : QStringLiteral("<a class=\"link-disabled\"");
    }
    prepared += html.mid(last);
    return prepared;
}

NavigationBrowser::NavigationBrowser(std::function<bool(UINT)> available, std::function<void(UINT)> run,
                                     QWidget* parent)
    : QTextBrowser(parent), m_available(std::move(available)), m_run(std::move(run)) {
    setObjectName(QStringLiteral("taskNavigation"));
    // Links are the program's to follow: the browser opens nothing itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setSearchPaths({});
    QFile file(QString::fromLatin1(kPagePath));
    if (file.open(QIODevice::ReadOnly)) m_page = QString::fromUtf8(file.readAll());
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { follow(link); });
}

void NavigationBrowser::showState(const NavigationState& state) {
    const QString prepared = m_page.isEmpty() ? QString::fromUtf8(kErrorPage) : PrepareNavigationPage(m_page, state, m_available);
    if (prepared == m_prepared) return;
    m_prepared = prepared;
    const int scrolled = verticalScrollBar()->value();
    setHtml(prepared);
    verticalScrollBar()->setValue(scrolled);
}

QVariant NavigationBrowser::loadResource(int type, const QUrl& name) {
    // The page's own images and stylesheets only; nothing from outside.
    const QUrl resolved = QUrl(QString::fromLatin1(kContentsFolder)).resolved(name);
    if (resolved.scheme() == QLatin1String("qrc") && resolved.path().startsWith(QLatin1String("/contents/")))
        return QTextBrowser::loadResource(type, resolved);
    m_refused.push_back(name);
    return {};
}

void NavigationBrowser::follow(const QUrl& link) {
    if (link.scheme() != QLatin1String("app")) return;
    const UINT command = NavigationLinkCommand(link.path());
    // The page was prepared a moment ago: ask again before running.
    if (command != 0 && m_available(command)) m_run(command);
}

}  // namespace varnel::ui
