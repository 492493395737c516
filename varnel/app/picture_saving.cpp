/*
 * Runs one save of a picture document and talks to the user while it lasts. RunPictureDocumentSave
 * sets up a SaveProgress box and a PageImageSaver, hands both to the caller's save function and
 * looks at its result. PictureWindowHost puts the questions and messages that come up on the way
 * and notes them in two flags: declined when the user refuses a question, reported when a message
 * was shown. The flags decide at the end whether a failed save still needs a message of its own.
 */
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

// Filled by snprintf in askOverwrite and by a QString replace in askOverwriteNumbered, so it must
// keep exactly one %s, for the path.
constexpr char kOverwriteQuestion[] = "%s は既に存在します。\n上書きしますか？";
constexpr char kCannotSave[] = "画像ファイルを保存できませんでした。";
constexpr char kColourQuestion[] = "カラー画像は白黒2値に変換して保存されます。よろしいですか？";
// How long a save runs before its progress box shows, in milliseconds.
constexpr int kProgressDelayMs = 500;
// "MaxColorNum" 2, the answer of a step that is not built.
constexpr int kFullColour = 2;

std::string caption() { return LoadMessageString(kIdsAppTitle); }

// The progress box of a save: a bar, the file being written and Cancel.
class SaveProgress : public document::ImageProgress {
public:
    explicit SaveProgress(QWidget* parent) : box_(QString(), QString::fromUtf8("キャンセル"), 0, 100, parent) {
        box_.setWindowTitle(QString::fromStdString(caption()));
        // pump handles events in the middle of a save; the modal box keeps clicks and keys from
        // the other windows meanwhile.
        box_.setWindowModality(Qt::ApplicationModal);
        box_.setMinimumDuration(kProgressDelayMs);
        // With Qt's defaults the box would reset and hide on reaching its maximum, although a save
        // may go on with a new range or text.
        box_.setAutoClose(false);
        box_.setAutoReset(false);
    }
    void setText(const std::string& text) override { box_.setLabelText(QString::fromStdString(text)); }
    void setRange(int low, int high) override { box_.setRange(low, high); }
    void setPosition(int position) override { box_.setValue(position); }
    void step() override {
        // Before the first setValue Qt's value lies below the minimum, so it is lifted first: from
        // -1 in a range of 0 to 100 the first step gives 1. At the maximum the bar stays put, but
        // events are still handled.
        if (box_.value() < box_.maximum()) box_.setValue(std::max(box_.value(), box_.minimum()) + 1);
        pump();
    }
    // True for the user's Cancel button as well as for a stop that the saving code set through
    // setCancelled.
    bool cancelled() const override { return cancelled_ || box_.wasCanceled(); }
    void setCancelled() override { cancelled_ = true; }
    void enableCancel(bool enable) override {
        if (!enable) box_.setCancelButton(nullptr);
    }
    // Lets the box repaint and a click on Cancel arrive while the save holds the thread.
    void pump() override { QApplication::processEvents(); }

private:
    QProgressDialog box_;
    bool cancelled_ = false;
};

}  // namespace

void PictureWindowHost::showMessage(const std::string& text, document::MessageIcon icon) {
    // Keeps notBuilt and the end of RunPictureDocumentSave from adding a second message to this
    // one.
    reported = true;
    const UINT kind = icon == document::MessageIcon::kError     ? MB_ICONERROR
                      : icon == document::MessageIcon::kWarning ? MB_ICONWARNING
                                                                : MB_ICONINFORMATION;
    win::messageBoxUtf8(frame_.GetSafeHwnd(), text.c_str(), caption().c_str(), MB_OK | kind);
}

document::ImagePdfSettings PictureWindowHost::imagePdfSettings() {
    return {frame_.settings().intValue("Settings", keys::kColorImageOutputDpi),
            frame_.settings().intValue("Settings", keys::kImageSaveQuality)};
}

bool PictureWindowHost::askColourReduction() { return ask(kColourQuestion); }

bool PictureWindowHost::askOverwrite(const std::string& path) {
    char text[1024];
    std::snprintf(text, sizeof text, kOverwriteQuestion, path.c_str());
    return ask(text);
}

document::OverwriteAnswer PictureWindowHost::askOverwriteNumbered(const std::string& path) {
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
    // No and Cancel both count as declined, so a save that writes nothing after them ends without
    // an error message.
    declined = true;
    // Whatever is not one of the three kept buttons, closing the box with Escape included, answers
    // as Cancel.
    return box.clickedButton() == no ? document::kOverwriteNo : document::kOverwriteCancel;
}

void PictureWindowHost::showImage(const document::PackedDib& dib, int width, int height, Fld* fields) {
    // The view's callbacks are optional; without one the call does nothing, and extractRuledLines
    // reports 0 lines.
    if (view_.show) view_.show(dib, width, height, fields);
}

void PictureWindowHost::setMultilingualImage(CPICT_INFO* layoutPage) {
    if (view_.multilingualImage) view_.multilingualImage(layoutPage);
}

int PictureWindowHost::extractRuledLines() { return view_.findRuledLines ? view_.findRuledLines() : 0; }

// The window's document reads, prepares and registers no pages.
void PictureWindowHost::addPageResult(int) { notBuilt(); }
void PictureWindowHost::removePageResult(int) { notBuilt(); }
document::PreparationSettings PictureWindowHost::preparationSettings(int) {
    notBuilt();
    return {};
}
// The comma operator runs notBuilt first and then returns the value on its right. The answers down
// to pageOrientation are there to give the caller a value, and the yes-or-no ones are all false.
int PictureWindowHost::maxColorNum() { return notBuilt(), kFullColour; }
int PictureWindowHost::standardResolution() { return notBuilt(), document::kDefaultResolution; }
bool PictureWindowHost::quietImageMessages() { return notBuilt(), false; }
void PictureWindowHost::storeCurrentPage() { notBuilt(); }
int PictureWindowHost::checkDuplicateImageFile(const std::string&, bool) { return notBuilt(), document::kDuplicateStop; }
bool PictureWindowHost::enoughDiskSpace() { return notBuilt(), false; }
bool PictureWindowHost::askPageRange(const std::string&, int, std::vector<int>&) { return notBuilt(), false; }
void PictureWindowHost::pageRegistered(int) { notBuilt(); }
bool PictureWindowHost::isCameraJpeg(const std::string&) { return notBuilt(), false; }
bool PictureWindowHost::loadWithFallbackReader(const std::string&, int, CPICT_INFO*) { return notBuilt(), false; }
int PictureWindowHost::transformPageImage(int, CPICT_INFO*) { return notBuilt(), 0; }
int PictureWindowHost::checkDistortion(CPICT_INFO*, CPICT_INFO*) { return notBuilt(), 0; }
void PictureWindowHost::enhanceColour(CPICT_INFO*, CPICT_INFO*, int) { notBuilt(); }
int PictureWindowHost::pageOrientation(CPICT_INFO*) { return notBuilt(), 0; }
void PictureWindowHost::removeNoise(document::PackedDib&, int) { notBuilt(); }

// Said once per save: a failing road may ask several steps.
void PictureWindowHost::notBuilt() {
    // The flag is shared with showMessage, so an earlier message of the same save silences this
    // one too.
    if (reported) return;
    reported = true;
    TellNotBuilt(frame_.GetSafeHwnd());
}

bool PictureWindowHost::ask(const char* text) {
    // MB_DEFBUTTON2 makes Cancel the default button, so pressing Enter at once refuses.
    const bool yes = win::messageBoxUtf8(frame_.GetSafeHwnd(), text, caption().c_str(),
                                         MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
    // One refusal sticks: after a no, a later yes in the same save leaves declined true.
    declined = declined || !yes;
    return yes;
}

// The progress box and the saver live only for this call, so save must be done with both when it
// returns.
int RunPictureDocumentSave(CMainFrame& frame, document::COcrDwDoc& picture, PictureWindowHost& host,
                           const std::string& path,
                           const std::function<int(writers::PageImageSaver&, document::ImageProgress&)>& save) {
    host.beginSave();
    SaveProgress progress(frame.widget());
    writers::PageImageSaver saver(picture);
    // A result of 0 is taken as failure. The message below is added only if the user neither
    // refused nor cancelled and nothing was shown yet; other results go back to the caller without
    // a word.
    const int result = save(saver, progress);
    // The document says nothing when the image library cannot write a file.
    if (result == 0 && !host.declined && !host.reported && !progress.cancelled())
        host.showMessage(path + "\n" + kCannotSave, document::MessageIcon::kError);
    return result;
}

}  // namespace varnel
