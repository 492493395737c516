#include "app/unbuilt_commands.h"

#include <algorithm>
#include <iterator>

#include "base/command_ids.h"
#include "base/messages.h"            // for ShowFormattedMessage
#include "msgbox.h"                   // for MB_OK, MB_ICONINFORMATION
#include "res/program_resources.h"    // for kIdsCommandNotBuilt

namespace varnel {
namespace {

struct CommandRange {
    unsigned first;
    unsigned last;
};

// Sorted by first id; one line per command or range, named by what it does.
constexpr CommandRange kNotBuilt[] = {
    {kCmdCameraImport, kCmdCameraImport},                  // camera import
    {kCmdQuelloryExport, kCmdQuelloryExport},              // document-system export
    {kCmdTextBehindImage, kCmdTextBehindImage},            // page image behind the text
    {kCmdCandidateFirst, kCmdCandidateLast},               // candidate buttons
    {kCmdUpdateCheckDialog, kCmdUpdateCheckDialog},        // update check dialog
    {kCmdStorePageRecord, kCmdStorePageRecord},            // page record store
    {kCmdTemplateRegisterButton, kCmdTemplateRegisterButton},  // page templates: the layout library keeps none
    {kCmdWholeTextAnalysis, kCmdWholeTextAnalysis},        // whole-text analysis
    {kCmdMergeDictionaries, kCmdMergeDictionaries},        // dictionary merge
    {kCmdStartApplication, kCmdStartApplication},          // start-application settings
    {kCmdShowPictureToolBars, kCmdShowTextToolBar},        // picture and text toolbars
    {kCmdTemplateRegister, kCmdTemplateModify},            // page templates: the layout library keeps none
    {kCmdCopyWholePage, kCmdCopyWholePage},                // copy the whole text page
    {kCmdCharKindRegister, kCmdCharKindDelete},            // character-kind table
    {kCmdCancelInput, kCmdCancelInput},                    // cancel a hand-over to another program
    {kCmdShowCandidates, kCmdFolderWatchStart},            // candidate toolbar, folder watching
    {kCmdCloudWatchEnd, kCmdCloudWatchEnd},                // cloud watch end
    {kCmdUpdateCheck1, kCmdUpdateCheck3},                  // update check
    {kCmdStopSpeech, kCmdTranslateProgramLast},            // reading aloud, translation
    {kCmdTransferFirst, kCmdTransferLast},                 // one-touch transfers
    {kCmdHomePage, kCmdHomePage},                          // maker's home page
    {kCmdFaxImage, kCmdFaxImage},                          // fax images
    {kCmdRectangleCorrection, kCmdRectangleCorrection},    // picture: perspective correction
    {kCmdBarrelCorrection, kCmdBarrelCorrection},          // picture: barrel-distortion correction
    {kCmdOnlineSupport, kCmdOnlineSupport},                // online support
    {kCmdDocuWorksSave, kCmdDocuWorksSave},                // DocuWorks save
    {kCmdTemplateExport, kCmdTemplateExport},              // page templates: the layout library keeps none
    {kCmdAutoImageCorrection, kCmdShakeCorrection},        // picture: tone, colour and shake correction
    {kCmdTrainingStart, kCmdTrainingStepLast},             // training
    {kCmdBookmarkSettings, kCmdBookmarkSettings},          // bookmarks
    {kCmdTrainingEnd, kCmdTrainingEnd},                    // training end
    {kCmdShowTaskNavi, kCmdShowTaskNavi},                  // navigation pane
    {kCmdCloudTargetFirst, kCmdCloudTargetLast},           // cloud targets
    {kCmdCharKindSettings, kCmdCharKindSettings},          // character kinds of recognition
    {kCmdUpdateCheck4, kCmdUpdateCheck4},                  // update check
    {kCmdInputScanner, kCmdInputCloudWatch},               // input source
    {kCmdAuxiliaryLines, kCmdAuxiliaryLines},              // picture: auxiliary ruled lines
    {kCmdAutoKindFirst, kCmdAutoKindNavigation},           // automatic-processing kind
    {kCmdNavigationFirst, kCmdNavigationLast},             // basic navigation
    {kCmdMergeImages, kCmdMergeImages},                    // picture: merging two images
    {kCmdTextScaleFirst, kCmdTextScaleLast},               // text display scale
};

}  // namespace

bool IsCommandNotBuilt(unsigned id) {
    const auto* after = std::upper_bound(std::begin(kNotBuilt), std::end(kNotBuilt), id,
                                         [](unsigned value, const CommandRange& range) { return value < range.first; });
    return after != std::begin(kNotBuilt) && id <= std::prev(after)->last;
}

void TellNotBuilt(HWND owner) { ShowFormattedMessage(owner, MB_OK | MB_ICONINFORMATION, kIdsCommandNotBuilt); }

}  // namespace varnel
