// The template dialogs of the screen module: the template dialog in its
// modes and the export dialog.
#pragma once

#include "api/screen.h"

namespace ostrane::onscreen {

int runTemplateBox(HWND parent, TemplateForm* form);
int runTemplateExportBox(HWND parent, TemplateExportForm* form);
void chooseFolder(HWND owner, const char* title, const char* start, char* chosen, int capacity);
// The procedure of the preview windows ("LayGazouWnd"): the open template
// dialog's preview.
LRESULT templatePreviewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace ostrane::onscreen
