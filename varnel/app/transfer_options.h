// The transfer menu's options: how text goes to Word and Excel (kept for the
// session), and the web, cloud and PDF kinds (kept in the settings).
#pragma once

#include <functional>

#include "afxtypes.h"  // for UINT

class CCmdUI;

namespace varnel {

class SettingsProfile;

class TransferOptions {
public:
    // A command of kCmdWordLayout..kCmdCloudSkyDrive.
    void OnCommand(UINT id, SettingsProfile& settings);
    // Its check mark (and for some its state); engineMode 2 is the Asian
    // languages mode, which always transfers Excel with its layout.
    // cloudServiceLoaded: whether a plug-in serves a cloud service number.
    void OnUpdate(CCmdUI* ui, const SettingsProfile& settings, int engineMode,
                  const std::function<bool(int)>& cloudServiceLoaded) const;

    // The Word transfer's layout: 0 text, 1 text boxes, 2 columns.
    int wordLayout() const { return static_cast<int>(m_wordTransfer); }
    // Whether Excel gets the layout (cells, ruled lines and widths) rather
    // than delimited text.
    bool excelLayout(int engineMode) const;

private:
    enum class WordTransfer { Text = 0, Layout = 1, Columns = 2 };
    WordTransfer m_wordTransfer = WordTransfer::Text;
    bool m_excelLayout = true;
};

}  // namespace varnel
