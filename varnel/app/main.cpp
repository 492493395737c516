#include <QApplication>

#include "app/main_frame.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    varnel::MainFrame frame;
    frame.show();
    return app.exec();
}
