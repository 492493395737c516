// Builds the control object and widget for one template control of a dialog.
#pragma once

#include <memory>

class CWnd;
class QSize;
struct DialogItemTemplate;

// The widget is made, placed (baseUnits converts the template's dialog units)
// and attached; user changes notify parent. Radio buttons join the group
// that the last WS_GROUP control started.
std::unique_ptr<CWnd> createDialogControl(const DialogItemTemplate& item, CWnd* parent, const QSize& baseUnits);
