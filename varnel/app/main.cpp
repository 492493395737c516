#include <QApplication>

#include "app/main_frame.h"
#include "res/program_resources.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    varnel::registerResources();
    varnel::MainFrame frame;
    frame.show();
    return app.exec();
}
