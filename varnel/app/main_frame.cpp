#include "app/main_frame.h"

namespace varnel {

MainFrame::MainFrame() {
    setWindowTitle(QStringLiteral("Varnel"));
    resize(1024, 720);
}

}  // namespace varnel
