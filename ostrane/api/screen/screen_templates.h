// The template dialog of the screen module, in its registering form.
#pragma once

#include "api/screen.h"

namespace ostrane::onscreen {

int runTemplateRegisterBox(HWND parent, TemplateRegisterForm* form);

}  // namespace ostrane::onscreen
