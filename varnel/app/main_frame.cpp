#include "app/main_frame.h"

#include "res/program_resources.h"
#include "resources.h"  // for AfxFindStringResource

namespace varnel {

MainFrame::MainFrame() {
    setWindowTitle(QString::fromUtf8(AfxFindStringResource(kIdsAppTitle)));
    resize(1024, 720);
}

}  // namespace varnel
