// The framework in one include, for the system's sources that expect it.
#pragma once

#include "afxmsg.h"
#include "afxstyles.h"
#include "afxtypes.h"
#include "cmdtarget.h"
#include "commandaction.h"
#include "controls.h"
#include "cstring.h"
#include "dc.h"
#include "dialog.h"
#include "dialogtemplate.h"
#include "doctemplate.h"
#include "menu.h"
#include "messagepump.h"
#include "resources.h"
#include "winapp.h"
#include "wnd.h"
