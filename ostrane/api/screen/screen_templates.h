// The template dialogs of the screen module: the template dialog in its
// modes and the export dialog.
#pragma once

#include "api/screen.h"

namespace ostrane::onscreen {

int runTemplateBox(HWND parent, TemplateForm* form);
int runTemplateExportBox(HWND parent, TemplateExportForm* form);

}  // namespace ostrane::onscreen
