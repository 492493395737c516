#include "app/picture_saving.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include "app/main_frame.h"
#include "app/recognition_workspace.h"
#include "app/unbuilt_commands.h"             // for TellNotBuilt
#include "base/messages.h"                    // for LoadMessageString
#include "base/settings_keys.h"
#include "document/page_store.h"
#include "document/picture_document.h"
#include "document/picture_host.h"
#include "msgbox.h"                           // for win::messageBoxUtf8, MB_*
#include "output/image_saving.h"              // for PageImageSaver
#include "recognition/recognition_library.h"  // for OstraneLibrary, a LayoutEngine
#include "res/program_resources.h"

namespace varnel {

namespace {

constexpr char kOverwriteQuestion[] = "%s は既に存在します。\n上書きしますか？";
constexpr char kCannotSave[] = "画像ファイルを保存できませんでした。";
constexpr char kColourQuestion[] = "カラー画像は白黒2値に変換して保存されます。よろしいですか？";
// How long a save runs before its progress box shows, in milliseconds.
constexpr int kProgressDelayMs = 500;

std::string caption() { return LoadMessageString(kIdsAppTitle); }

// The progress box of a save: a bar, the file being written and Cancel.
class SaveProgress : public document::ImageProgress {
public:
    explicit SaveProgress(QWidget* parent) : box_(QString(), QString::fromUtf8("キャンセル"), 0, 100, parent) {
        box_.setWindowTitle(QString::fromStdString(caption()));
        box_.setWindowModality(Qt::ApplicationModal);
        box_.setMinimumDuration(kProgressDelayMs);
        box_.setAutoClose(false);
        box_.setAutoReset(false);
    }
    void setText(const std::string& text) override { box_.setLabelText(QString::fromStdString(text)); }
    void setRange(int low, int high) override { box_.setRange(low, high); }
    void setPosition(int position) override { box_.setValue(position); }
    void step() override {
        if (box_.value() < box_.maximum()) box_.setValue(std::max(box_.value(), box_.minimum()) + 1);
        pump();
    }
    bool cancelled() const override { return cancelled_ || box_.wasCanceled(); }
    void setCancelled() override { cancelled_ = true; }
    void enableCancel(bool enable) override {
        if (!enable) box_.setCancelButton(nullptr);
    }
    void pump() override { QApplication::processEvents(); }

private:
    QProgressDialog box_;
    bool cancelled_ = false;
};

// What the picture document asks while it saves; the rest of its host is
// for reading images and is not used here.
class SavingHost : public document::PictureHost {
public:
    explicit SavingHost(CMainFrame& frame) : frame_(frame) {}

    void showMessage(const std::string& text, document::MessageIcon icon) override {
        reported = true;
        const UINT kind = icon == document::MessageIcon::kError     ? MB_ICONERROR
                          : icon == document::MessageIcon::kWarning ? MB_ICONWARNING
                                                                    : MB_ICONINFORMATION;
        win::messageBoxUtf8(frame_.GetSafeHwnd(), text.c_str(), caption().c_str(), MB_OK | kind);
    }
    document::ImagePdfSettings imagePdfSettings() override {
        return {frame_.settings().intValue("Settings", keys::kColorImageOutputDpi),
                frame_.settings().intValue("Settings", keys::kImageSaveQuality)};
    }
    bool askColourReduction() override { return ask(kColourQuestion); }
    bool askOverwrite(const std::string& path) override {
        char text[1024];
        std::snprintf(text, sizeof text, kOverwriteQuestion, path.c_str());
        return ask(text);
    }
    document::OverwriteAnswer askOverwriteNumbered(const std::string& path) override {
        QMessageBox box(QMessageBox::Question, QString::fromStdString(caption()),
                        QString::fromUtf8(kOverwriteQuestion).replace("%s", QString::fromStdString(path)),
                        QMessageBox::NoButton, frame_.widget());
        QPushButton* yes = box.addButton(QString::fromUtf8("はい(&Y)"), QMessageBox::YesRole);
        QPushButton* all = box.addButton(QString::fromUtf8("すべて上書き(&A)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QString::fromUtf8("いいえ(&N)"), QMessageBox::NoRole);
        box.addButton(QString::fromUtf8("キャンセル"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        box.exec();
        if (box.clickedButton() == yes) return document::kOverwriteYes;
        if (box.clickedButton() == all) return document::kOverwriteAll;
        declined = true;
        return box.clickedButton() == no ? document::kOverwriteNo : document::kOverwriteCancel;
    }

    // The document made for a save reads, prepares and shows no pages: the
    // pages come in through the page intake. Should a save ever take that
    // road, the user is told it is not built here and each step declines.
    void addPageResult(int) override { notBuilt(); }
    void removePageResult(int) override { notBuilt(); }
    document::PreparationSettings preparationSettings(int) override {
        notBuilt();
        return {};
    }
    int maxColorNum() override { return notBuilt(), kFullColour; }
    int standardResolution() override { return notBuilt(), document::kDefaultResolution; }
    bool quietImageMessages() override { return notBuilt(), false; }
    void storeCurrentPage() override { notBuilt(); }
    int checkDuplicateImageFile(const std::string&, bool) override { return notBuilt(), document::kDuplicateStop; }
    bool enoughDiskSpace() override { return notBuilt(), false; }
    bool askPageRange(const std::string&, int, std::vector<int>&) override { return notBuilt(), false; }
    void pageRegistered(int) override { notBuilt(); }
    bool isCameraJpeg(const std::string&) override { return notBuilt(), false; }
    bool loadWithFallbackReader(const std::string&, int, CPICT_INFO*) override { return notBuilt(), false; }
    void showImage(const document::PackedDib&, int, int, Fld*) override { notBuilt(); }
    int transformPageImage(int, CPICT_INFO*) override { return notBuilt(), 0; }
    int extractRuledLines() override { return notBuilt(), 0; }
    void setMultilingualImage(CPICT_INFO*) override { notBuilt(); }
    int checkDistortion(CPICT_INFO*, CPICT_INFO*) override { return notBuilt(), 0; }
    void enhanceColour(CPICT_INFO*, CPICT_INFO*, int) override { notBuilt(); }
    int pageOrientation(CPICT_INFO*) override { return notBuilt(), 0; }
    void removeNoise(document::PackedDib&, int) override { notBuilt(); }

    // A question answered No or Cancel, and a failure the document said itself.
    bool declined = false;
    bool reported = false;

private:
    static constexpr int kFullColour = 2;  // "MaxColorNum" 2

    // Said once per save: a failing road may ask several steps.
    void notBuilt() {
        if (reported) return;
        reported = true;
        TellNotBuilt(frame_.GetSafeHwnd());
    }
    bool ask(const char* text) {
        const bool yes = win::messageBoxUtf8(frame_.GetSafeHwnd(), text, caption().c_str(),
                                             MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
        declined = declined || !yes;
        return yes;
    }

    CMainFrame& frame_;
};

}  // namespace

int RunPictureDocumentSave(CMainFrame& frame, const document::PackedDib* shownDib, const std::string& path,
                           const std::function<int(writers::PageImageSaver&, document::ImageProgress&)>& save) {
    recognition::RecognitionWorkspace* workspace = frame.GetRecognition();
    if (workspace == nullptr) return 0;
    SavingHost host(frame);
    document::COcrDwDoc picture(workspace->pages(), workspace->library(), host);
    if (shownDib != nullptr) {
        // The page's resolution and turn stay as the store has them.
        document::PageRecord record;
        workspace->pages().GetPageImageInfo(workspace->pages().GetCurrentPageId(), record, false);
        picture.setImage(*shownDib, shownDib->width(), shownDib->height(),
                         record.resolution > 0 ? record.resolution : document::kDefaultResolution);
        picture.AddRotation(record.rotation);
    }
    SaveProgress progress(frame.widget());
    writers::PageImageSaver saver(picture);
    const int result = save(saver, progress);
    // The document says nothing when the image library cannot write a file.
    if (result == 0 && !host.declined && !host.reported && !progress.cancelled())
        host.showMessage(path + "\n" + kCannotSave, document::MessageIcon::kError);
    return result;
}

}  // namespace varnel
