// The main frame's AutomationFrame: each call answered by the frame.
#include "app/automation_frame.h"
#include "app/main_frame.h"

namespace varnel {
namespace {

// Keeps no state of its own beyond the frame reference, so each answer comes from the frame at the
// moment of the call. The unnamed namespace hides the type, so other sources reach it through
// MakeAutomationFrame.
class MainFrameAutomation final : public AutomationFrame {
public:
    explicit MainFrameAutomation(CMainFrame& frame) : frame_(frame) {}

    void clearImportedPages() override { frame_.ClearImportedPages(); }
    int openImageFiles() override { return frame_.OpenImageFiles(); }
    // The pointer from c_str() is good only while the caller's string lives unchanged, so it must
    // not be kept past that.
    ImageFileResult addImageFile(const std::string& path) override { return frame_.AddImageFile(path.c_str()); }
    // The second argument is fixed at false here, so callers of this interface cannot choose it.
    input::PdfImportResult loadPdfPages(const std::string& path) override { return frame_.LoadPdfPages(path, false); }
    bool scanPages() override { return frame_.ScanPages(); }
    int readWorkFile(const std::string& path, bool showProgress) override {
        return frame_.ReadWorkFile(path, showProgress);
    }
    bool analyseWholeText() override { return frame_.AnalyseWholeText(); }
    bool setRecognitionLanguage(unsigned command) override { return frame_.SetRecognitionLanguage(command); }
    int setLayoutTemplate(int mode, const std::string& name) override { return frame_.SetLayoutTemplate(mode, name); }
    void selectPage(int pageId) override { frame_.SelectPage(pageId); }
    int deleteCurrentImage(bool ask) override { return frame_.DeleteCurrentImage(ask); }
    void discardAllPages() override { frame_.DiscardAllPages(); }
    int operationStatus() const override { return frame_.GetOperationStatus(); }
    void setOperationStatus(int status) override { frame_.SetOperationStatus(status); }
    // Pasted and cancelled both count as handed back; any other status gives false. The status is
    // read once, so both comparisons test the same value.
    bool handedBack() const override {
        const int status = frame_.GetOperationStatus();
        return status == CMainFrame::kStatusPasted || status == CMainFrame::kStatusCancelled;
    }
    void appendHandBackItems() override { frame_.AppendHandBackItems(); }
    void removeHandBackItems(bool cancelToo) override { frame_.RemoveHandBackItems(cancelToo); }
    void closeForClient() override { frame_.CloseForClient(); }

private:
    // Not owned: the frame must outlive this object, since every call goes through the reference.
    CMainFrame& frame_;
};

}  // namespace

// The caller owns the returned object but not the frame, and must drop it before the frame is
// destroyed. Each call builds a new object, and several made for one frame all act on that same
// frame.
std::unique_ptr<AutomationFrame> MakeAutomationFrame(CMainFrame& frame) {
    return std::make_unique<MainFrameAutomation>(frame);
}

}  // namespace varnel
