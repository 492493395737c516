// One-touch transfers: the recognised text handed in one step to another
// program of the desktop. Word, Excel and PowerPoint transfers write the
// pages in the office format and open them in LibreOffice as a new,
// untitled document; a selection goes by the clipboard, with LibreOffice
// raised (or opened) to paste it into. PDF (written, or printed through the
// PDF printer driver), Ichitaro and web transfers
// write their file and hand it to the desktop's handler; the keyword web
// search offers the page's keywords and hands the query to the browser;
// mail hands the text to the desktop's mail composer. Cloud transfers write the result
// file of the service's output type and hand it to the service's plug-in.
#pragma once

#include <QString>
#include <vector>

namespace varnel {

class CloudPlugins;
class FrameContext;
class TransferOptions;
namespace recognition {
class RecognitionWorkspace;
}

// The office programs a quick reading's text is handed to.
enum class QuickResultTarget { kWord, kExcel };

// The commands of the transfers to programs of the desktop (the cloud
// transfers aside).
std::vector<unsigned> OneTouchTransferCommands();
// The cloud service of a fixed-service command (kCmdCloudTargetFirst to kCmdCloudTargetLast).
int CloudServiceOfCommand(unsigned id);
// The transfer of command id (one of OneTouchTransferCommands) with its
// questions; what goes wrong is said.
void RunTransfer(FrameContext& context, const TransferOptions& options, recognition::RecognitionWorkspace& workspace,
                 unsigned id);
// The transfer to the cloud service of "CloudKinds" through its plug-in.
void RunCloudTransfer(FrameContext& context, const TransferOptions& options,
                      recognition::RecognitionWorkspace& workspace, const CloudPlugins& plugins);

// A quick reading's text pasted into the document open in the office suite
// (a new one when none is open), as a selection's transfer pastes it: at
// Writer's cursor for Word, from Calc's active cell for Excel (a line a
// row, tabs between cells). False after the failure message when the suite
// is not installed, does not answer or the paste fails.
bool TransferQuickResult(FrameContext& context, const QString& text, QuickResultTarget target);

}  // namespace varnel
