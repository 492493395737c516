/*
 * Keeps the program's message texts and version data in constant tables and hands them over in one
 * call. registerResources passes on the string table first, then has the dialogs and menus
 * registered, and ends with the version resource. Each text is tied to its id only by its pair in
 * the table, so the order of the entries carries no meaning.
 */
#include "res/program_resources.h"

#include "resources.h"  // for AfxRegisterStringTable
#include "version.h"    // for win::registerVersionResource

namespace varnel {

void registerDialogs();
void registerMenus();

namespace {

// Texts with a leading space follow the application name: "Varnel" and " は既に起動しています。" join to
// "Varnel は既に起動しています。". Placeholders fix the order of the arguments: kIdsPathTooLong takes the
// byte limit as %d, then the path as %s.
const AFX_STRING_ENTRY kStrings[] = {
    {kIdsAppName, "Varnel"},
    {kIdsWorking, "作業中です。"},
    {kIdsAcknowledgements,
     "本製品は次のオープンソース ソフトウェアを使用しています。\n"
     "Qt、Tesseract OCR、Leptonica、libtiff、libpng、libjpeg-turbo、zlib、poppler、qpdf、libgsf、libzip、"
     "SANE、Hunspell、MeCab、eSpeak NG、HarfBuzz。"},
    {kIdsMakerWebAddress, "https://www.kestrow.example/"},
    {kIdsSupportFormAddress, "https://www.kestrow.example/support/form/"},
    {kIdsRecentFileMissing, "ファイルが見つかりません。ファイルが存在するか確認してください。\n\nファイル名 : %s"},
    {kIdsDiskSpaceLow,
     "作業に必要なハードディスクスペースが不足しているため、処理を続行できません。\n"
     "不要なファイルを削除し、ディスクスペースを確保してください。"},
    {kIdsCannotOpenFile, "ファイルが開けません。"},
    {kIdsAppTitle, "Varnel"},
    {kIdsPathTooLong, "パスが長すぎるため使用できません（%d バイトまで）。\n%s"},
    {kIdsWorkFolderMissing, "作業フォルダを作成できません。\n%s"},
    {kIdsPageOpenFailed, "画像ファイルを読み込めません。\n%s"},
    {kIdsTrashFailed, "%sをゴミ箱に移動できませんでした。"},
    {kIdsAlreadyRunning, " は既に起動しています。"},
    {kIdsUnsupportedFile, "このファイルには対応していません。\n\n%s"},
    {kIdsCommandNotBuilt, "この機能はこのバージョンではまだ使えません。"},
    {kIdsHandOverAdded, " に画像を追加しました。\n%s"},
    {kIdsHandOverRegistered, " には同じ名前の画像がすでに登録されているため、追加しませんでした。\n%s"},
    {kIdsHandOverUnreadable, " はこのファイルを読み込めなかったため、追加しませんでした。\n%s"},
    {kIdsHandOverCancelled, " への画像の追加は取り消されました。\n%s"},
    {kIdsHandOverBusy, " は処理中のため、画像を追加できませんでした。\n%s"},
    {kIdsHandOverNotOpened, " はこのファイルを開けませんでした。\n%s"},
    {kIdsHandOverFailed, " は既に起動していますが、ファイルを渡せませんでした。\n%s"},
    {kIdsAttributeForNewAreas,
     "領域が選択されていないため、この設定は新しく作る領域にだけ使われます。設定済みの領域を変えるには、領域を選択してください。"},
    {kIdsLanguageForWholePage,
     "領域が選択されていないため、この認識言語はこのページのすべての領域と、このページに新しく作る領域に使われます。もう一度認識すると、この言語で読み直します。ほかのページは設定の認識言語で読みます。"},
};

const VersionStringEntry kVersionStrings[] = {
    {"CompanyName", "Kestrow"},
    {"FileDescription", "Varnel"},
    {"FileVersion", "15.0.0.0"},
    {"InternalName", "Varnel"},
    {"ProductName", "Varnel"},
    {"ProductVersion", "15.0"},
    {"SpecialBuild", ""},
};

// Japanese (0x0411), Unicode text (1200).
const VersionStringTable kVersionTables[] = {{0x0411, 1200, kVersionStrings}};

// The file and product versions stand here as numbers and must agree with kVersionStrings. Each
// takes two values of two 16-bit halves: 0x000F0000 gives 15 and 0, the following 0 gives 0 and 0,
// together 15.0.0.0.
const VersionResource kVersion = {
    {VS_FFI_SIGNATURE, 0x00010000, 0x000F0000, 0, 0x000F0000, 0, 0x3F, 0, 0x40004, 1, 0, 0, 0},
    kVersionTables,
};

}  // namespace

void registerResources() {
    AfxRegisterStringTable(kStrings);
    registerDialogs();
    registerMenus();
    win::registerVersionResource(nullptr, kVersion);
}

}  // namespace varnel
