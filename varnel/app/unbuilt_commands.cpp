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
    {kCmdCandidateFirst, kCmdCandidateLast},               // candidate buttons
    {kCmdUpdateCheckDialog, kCmdUpdateCheckDialog},        // update check dialog
    {kCmdStorePageRecord, kCmdStorePageRecord},            // page record store
    {kCmdFolderWatchStart, kCmdFolderWatchStart},          // folder watching by its own command
    {kCmdTranslateButton, kCmdTranslateProgramLast},       // translation
    {kCmdTransferTaro + 1, kCmdTransferPdf - 1},           // transfer to InfoPath
    {kCmdTransferText, kCmdTransferText},                  // transfer to the form product
    {kCmdTransferWebKeywords + 1, kCmdTransferCloud - 1},  // tablet transfer
    {kCmdFaxImage, kCmdFaxImage},                          // fax images
    {kCmdUpdateCheck4, kCmdUpdateCheck4},                  // update check
};

}  // namespace

bool IsCommandNotBuilt(unsigned id) {
    const auto* after = std::upper_bound(std::begin(kNotBuilt), std::end(kNotBuilt), id,
                                         [](unsigned value, const CommandRange& range) { return value < range.first; });
    return after != std::begin(kNotBuilt) && id <= std::prev(after)->last;
}

void TellNotBuilt(HWND owner) { ShowFormattedMessage(owner, MB_OK | MB_ICONINFORMATION, kIdsCommandNotBuilt); }

}  // namespace varnel
