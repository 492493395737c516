/*
 * Answers DocuWorks commands with a short notice, and a document handed to the program with a
 * longer error text that carries a help topic.
 */
#include "app/docuworks_commands.h"

#include "app/frame_context.h"
#include "app/vnl_ocr_app.h"  // for CVnlOcrApp::ShowMessageWithHelp
#include "base/command_ids.h"
#include "msgbox.h"  // for MB_ICONINFORMATION

namespace varnel {

namespace {

constexpr char kImportFailed[] =
    "DocuWorks文書ファイル : %s\nの読み込みに失敗しました。\nイメージ文書ページが無いか、または読み込めない形式です。";
constexpr char kImportTopic[] = "::/エラーメッセージ/msg_11.htm";
constexpr char kNoDocuWorks[] = "このシステムにはDocuWorksがないため、DocuWorks文書から画像を読み込むことはできません。";
constexpr char kNoDocuWorksSave[] = "このシステムにはDocuWorksがないため、DocuWorks文書形式で保存することはできません。";

}  // namespace

void RefuseDocuWorksDocument(const std::string& path) {
    std::string text = kImportFailed;
    // The message text must keep its %s, because replace throws std::out_of_range when find
    // returns npos. The path goes in as plain text and is not formatted here.
    text.replace(text.find("%s"), 2, path);
    text += "\n\n";
    text += kNoDocuWorks;
    if (CVnlOcrApp* app = GetVnlApp()) app->ShowMessageWithHelp(text.c_str(), kImportTopic);
}

std::vector<CommandRange> DocuWorksCommands::commands() const {
    return {{kCmdDocuWorksImport, kCmdDocuWorksImport}, {kCmdDocuWorksSave, kCmdDocuWorksSave}};
}

CommandState DocuWorksCommands::state(unsigned) const { return CommandState::enabledIf(context_.isIdle()); }

void DocuWorksCommands::run(unsigned id) {
    // Repeats the condition of state, so a command sent while busy shows no message.
    if (!context_.isIdle()) return;
    context_.tell(id == kCmdDocuWorksImport ? kNoDocuWorks : kNoDocuWorksSave, MB_ICONINFORMATION);
}

}  // namespace varnel
