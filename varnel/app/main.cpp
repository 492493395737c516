#include "app/vnl_ocr_app.h"
#include "globalmem.h"              // for win::keepFreedHeapForReuse
#include "res/program_resources.h"
#include "winapp.h"                 // for AfxWinMain

// The program's one application object.
varnel::CVnlOcrApp theApp;

int main(int argc, char* argv[]) {
    win::keepFreedHeapForReuse();
    varnel::registerResources();
    return AfxWinMain(argc, argv);
}
