// What the automation object drives of the main window beyond the frame's
// context (app/frame_context.h): the frame's routines whose result a client
// is answered, which the menu commands running them do not give back, and
// the client's session in the frame. The main frame makes one for the
// automation server (MakeAutomationFrame, main_frame_automation.cpp).
#pragma once

#include <string>

#include "app/image_file_result.h"
#include "input/pdf_pages.h"  // for PdfImportResult

namespace varnel {

class AutomationFrame {
public:
    virtual ~AutomationFrame() = default;

    // Page input. Which pages the current import added is forgotten first;
    // openImageFiles asks for files in the open dialog (1 when pages were
    // added); a PDF file's pages come as one file's; readWorkFile answers
    // the frame's WorkFileReadResult.
    virtual void clearImportedPages() = 0;
    virtual int openImageFiles() = 0;
    virtual ImageFileResult addImageFile(const std::string& path) = 0;
    virtual input::PdfImportResult loadPdfPages(const std::string& path) = 0;
    virtual bool scanPages() = 0;
    virtual int readWorkFile(const std::string& path, bool showProgress) = 0;

    // The whole-text analysis of the text window, shown or not.
    virtual bool analyseWholeText() = 0;
    // The recognition language command without the question before an
    // engine switch: false when refused.
    virtual bool setRecognitionLanguage(unsigned command) = 0;
    // The page template of the next layouts: mode 1 automatic matching
    // (answers 0), mode 2 the template folder's template named name (its
    // number, or a negative value without one), any other mode none (0).
    virtual int setLayoutTemplate(int mode, const std::string& name) = 0;

    // The page made current in both windows; the current page deleted,
    // asked first when ask (1 deleted); every page gone.
    virtual void selectPage(int pageId) = 0;
    virtual int deleteCurrentImage(bool ask) = 0;
    virtual void discardAllPages() = 0;

    // The client's session: the operation status it polls, whether the user
    // handed the work back (paste or cancel), the user edit mode's items
    // appended and taken out (every paste item, and with cancelToo every
    // cancel item), and the program ended without a question.
    virtual int operationStatus() const = 0;
    virtual void setOperationStatus(int status) = 0;
    virtual bool handedBack() const = 0;
    virtual void appendHandBackItems() = 0;
    virtual void removeHandBackItems(bool cancelToo) = 0;
    virtual void closeForClient() = 0;
};

}  // namespace varnel
