// The program's main window.
#pragma once

#include <QMainWindow>

namespace varnel {

class MainFrame : public QMainWindow {
public:
    MainFrame();
};

}  // namespace varnel
