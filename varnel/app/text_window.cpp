#include "app/text_window.h"

#include <memory>

#include "app/main_frame.h"
#include "app/messages.h"  // for LoadMessageString
#include "app/text_overlay.h"
#include "app/vnl_ocr_app.h"
#include "msgbox.h"  // for win::messageBoxUtf8, MB_*
#include "res/program_resources.h"
#include "text_document.h"  // for COcrTxDoc
#include "plain_text_engine.h"  // for textMessageText
#include "text_frame.h"     // for CChildFrameText, TextFrameHost

namespace varnel {

namespace {

constexpr char kSettingsSection[] = "Settings";
constexpr char kWindowTitle[] = "テキスト";

class MainFrameTextHost : public text::TextFrameHost {
public:
    MainFrameTextHost(CMainFrame& frame, document::COcrTxDoc& document) : frame_(frame), document_(document) {}

    int busyMode() const override { return frame_.GetBusyMode(); }
    int engineMode() const override {
        const CVnlOcrApp* app = GetVnlApp();
        return app != nullptr ? app->m_nRecgEngineMode : 0;
    }
    text::TextColors colors() const override {
        text::TextColors c;
        const SettingsProfile& s = frame_.m_settings;
        c.text = static_cast<text::ColorRef>(s.intValue(kSettingsSection, "ﾃｷｽﾄ色"));
        c.background = static_cast<text::ColorRef>(s.intValue(kSettingsSection, "ﾃｷｽﾄ背景色"));
        c.mode = s.intValue(kSettingsSection, "TextDispColor");
        std::copy(s.charClassColors.begin(), s.charClassColors.end(), c.classColors.begin());
        return c;
    }
    text::DisplayFont displayFont() const override {
        text::DisplayFont font;
        font.face = frame_.m_settings.textValue(kSettingsSection, "ﾃｷｽﾄﾌｫﾝﾄ");
        font.pointSize = frame_.GetTextFontSize();
        font.charset = frame_.GetTextFontCharSet();
        int italic = 0;
        frame_.GetTextFontStyle(font.weight, italic);
        font.italic = italic != 0;
        return font;
    }
    int caretShape() const override { return frame_.GetCaretShape(); }
    void showWarning(unsigned messageId) override {
        const CVnlOcrApp* app = GetVnlApp();
        if (app != nullptr && !app->m_bShowMessage) return;
        win::messageBoxUtf8(frame_.GetSafeHwnd(), text::textMessageText(messageId), caption().c_str(),
                            MB_OK | MB_ICONWARNING);
    }
    void showPageNumber(int current, int count) override { frame_.ShowPageNumber(current, count); }
    void endSyncDisplay() override {
        if (CVnlOcrApp* app = GetVnlApp()) app->m_nSyncDisplay = 0;
    }
    text::CloseAnswer askSaveResult(const std::string& question) override {
        switch (win::messageBoxUtf8(frame_.GetSafeHwnd(), question.c_str(), caption().c_str(),
                                    MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: return text::CloseAnswer::kYes;
        case IDNO: return text::CloseAnswer::kNo;
        default: return text::CloseAnswer::kCancel;
        }
    }
    bool saveResultAs() override { return document_.SaveResultAs("", "") != 0; }
    void setTextColorMode(int mode) override { frame_.m_settings.setIntValue(kSettingsSection, "TextDispColor", mode); }
    void hideTextWindow() override {
        if (CMDIChildWnd* text = frame_.GetChildFrame(ChildKind::Text)) text->ShowWindow(SW_HIDE);
        frame_.RetileWindows();
    }
    bool showTextOnPicture(bool on) override { return SwitchTextOnPicture(frame_, on); }
    bool canShowTextOnPicture() const override { return CanShowTextOnPicture(frame_); }
    void updatePictureTextOverlay() override { UpdatePictureTextOverlay(frame_); }
    void tileForSyncDisplay(int arrangement) override {
        if (CVnlOcrApp* app = GetVnlApp()) app->m_nSyncDisplay = static_cast<short>(arrangement);
        frame_.RetileWindows();
    }

private:
    static std::string caption() { return LoadMessageString(kIdsAppTitle); }

    CMainFrame& frame_;
    document::COcrTxDoc& document_;
};

// The text child with the host it answers to; the host is a base so that it
// is made before the child that refers to it.
struct HostHolder {
    std::unique_ptr<MainFrameTextHost> host;
};

class TextWindow : private HostHolder, public text::CChildFrameText {
public:
    TextWindow(CMainFrame& frame, document::COcrTxDoc& document, document::CTextPage& textPages)
        : HostHolder{std::make_unique<MainFrameTextHost>(frame, document)},
          CChildFrameText(document, textPages, *HostHolder::host) {}
};

}  // namespace

text::CChildFrameText* OpenTextWindow(CMainFrame& frame, document::COcrTxDoc& document,
                                      document::CTextPage& textPages) {
    auto* window = new TextWindow(frame, document, textPages);
    if (!window->Create(kWindowTitle, &frame)) {
        delete window;
        return nullptr;
    }
    frame.RegisterChildFrame(ChildKind::Text, window);
    frame.PlaceNewChildWindow();
    return window;
}

}  // namespace varnel
