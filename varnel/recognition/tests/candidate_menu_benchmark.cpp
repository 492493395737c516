// Latency of the candidate menu on a full page: the program started on the
// page, the page read, then for characters spread over the text the time
// from asking for the menu at the caret until it is on the screen.
//   varnel_candidate_menu_benchmark PAGE [RUNS]
// Run it under a display (xvfb-run) with a page of some 2,000 characters.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "document/page_store.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace {

constexpr int kDefaultRuns = 50;
constexpr int kReadWaitMs = 300000;
constexpr int kPollMs = 1;

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PAGE [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRuns;
    QApplication qt(argc, argv);
    varnel::CVnlOcrApp app;
    char* programArgs[] = {argv[0], argv[1], nullptr};
    app.SetCommandLine(2, programArgs);
    if (!app.InitInstance()) return 1;
    varnel::CMainFrame* frame = app.GetMainFrame();
    varnel::recognition::RecognitionWorkspace* workspace = frame->GetRecognition();
    frame->SendMessage(WM_COMMAND, varnel::kCmdRecognizeAll, 0);
    const int id = workspace->pages().GetPageIdByNumber(1, false);
    if (!QTest::qWaitFor([&] { return workspace->pages().GetPageStatus(id) == varnel::document::kPageDone &&
                                      frame->GetBusyMode() == varnel::kBusyIdle; },
                         kReadWaitMs))
        return 1;
    auto* window = static_cast<varnel::text::CChildFrameText*>(frame->GetChildFrame(varnel::ChildKind::Text));
    varnel::text::COcrTxView* view = window->view();
    const int records = view->engine().recordCount();
    std::printf("page: %d records\n", records);

    std::vector<double> ms;
    QElapsedTimer clock;
    // Escape closes the menu as soon as it shows; the time is taken then.
    QTimer closer;
    closer.setInterval(kPollMs);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* menu = QApplication::activePopupWidget();
        if (menu == nullptr || !menu->isVisible()) return;
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        closer.stop();
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    for (int run = 0; run < runs; ++run) {
        int start = 0;
        int length = 0;
        int index = (run + 1) * records / (runs + 1);
        view->engine().setCaret(index);
        while (!view->CandidateRange(start, length) && index + 1 < records) view->engine().setCaret(++index);
        closer.start();
        clock.start();
        if (view->ShowCandidateMenu() == 0) closer.stop();
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty())
        std::printf("candidate menu: %zu shown, median %.1f ms, 90th percentile %.1f ms, worst %.1f ms\n", ms.size(),
                    ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back());
    app.ExitInstance();
    return 0;
}
