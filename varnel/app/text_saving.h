// The main window's side of the saves of recognised text: the output
// options and the settings of the text saves as the settings profile keeps
// them, the questions of the saves, and the save dialog of results.
#pragma once

#include <string>

#include "output/save_host.h"  // for OutputOptions, TextSaveSettings, SaveAsRequest, Answer

class CWnd;

namespace varnel {

class SettingsProfile;

// The output options and the text-save settings (page terminator,
// delimiters, picture resolutions) of the settings, and the options back.
document::OutputOptions OutputOptionsOf(const SettingsProfile& settings);
void StoreOutputOptionsIn(SettingsProfile& settings, const document::OutputOptions& options);
document::TextSaveSettings TextSaveSettingsOf(const SettingsProfile& settings);

// A question of a save in the box of its style: Yes/No with No as default,
// the overwrite box with "yes to all", OK/Cancel with Cancel as default
// (OK answers kYes), or Yes/No/Cancel.
document::Answer AskSaveQuestion(CWnd* owner, const std::string& question, document::AskStyle style);

// The save dialog of results over the request: false on Cancel. Its option
// buttons edit the page terminator and the delimiters in settings (null:
// the buttons stay off), and "追加して保存" is kept there too.
bool RunResultSaveDialog(CWnd* owner, SettingsProfile* settings, int engineMode, document::SaveAsRequest& request);

}  // namespace varnel
