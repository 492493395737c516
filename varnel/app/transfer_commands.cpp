#include "app/transfer_commands.h"

#include <cstdint>
#include <vector>

#include "app/cloud_plugins.h"  // for CloudPlugins::HasService
#include "app/frame_context.h"
#include "app/one_touch_transfer.h"
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"  // for GetVnlApp
#include "base/command_ids.h"
#include "base/settings_keys.h"
#include "base/settings_profile.h"
#include "document/page_store.h"  // for CDrawListDlg::GetAllPageIds

namespace varnel {
namespace {

constexpr char kSettings[] = "Settings";

bool isCloudTransfer(unsigned id) {
    return id == kCmdTransferCloud || (id >= kCmdCloudTargetFirst && id <= kCmdCloudTargetLast);
}

}  // namespace

std::vector<CommandRange> TransferCommands::commands() const {
    std::vector<CommandRange> ranges;
    for (const unsigned id : OneTouchTransferCommands()) ranges.push_back({id, id});
    ranges.push_back({kCmdTransferCloud, kCmdTransferCloud});
    ranges.push_back({kCmdCloudTargetFirst, kCmdCloudTargetLast});
    return ranges;
}

CommandState TransferCommands::state(unsigned id) const {
    recognition::RecognitionWorkspace* workspace = context_.recognition();
    std::vector<std::int16_t> pages;
    CommandState state = CommandState::enabledIf(context_.isIdle() && workspace != nullptr &&
                                                 workspace->pages().GetAllPageIds(pages) > 0);
    if (!isCloudTransfer(id)) return state;
    const CVnlOcrApp* app = GetVnlApp();
    state.enabled = state.enabled && app != nullptr;
    if (id == kCmdTransferCloud) return state;
    const int service = CloudServiceOfCommand(id);
    state.enabled = state.enabled && app->m_cloudPlugins.HasService(service);
    state.checked = context_.settings().intValue(kSettings, keys::kCloudKinds) == service;
    return state;
}

void TransferCommands::run(unsigned id) {
    if (!state(id).enabled) return;
    recognition::RecognitionWorkspace& workspace = *context_.recognition();
    if (!isCloudTransfer(id)) {
        RunTransfer(context_, options_, workspace, id);
        return;
    }
    if (id != kCmdTransferCloud)
        context_.settings().setIntValue(kSettings, keys::kCloudKinds, CloudServiceOfCommand(id));
    RunCloudTransfer(context_, options_, workspace, GetVnlApp()->m_cloudPlugins);
}

}  // namespace varnel
