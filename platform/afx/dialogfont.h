// Dialog fonts and dialog units. A dialog's geometry is given in units of
// its font's average character size; these functions compute that size the
// way the original platform does, with the installed fonts that stand in for
// the original faces.
#pragma once

#include "windef.h"

class QFont;
class QSize;
class QString;

// The font a template's face and point size stand for ("ＭＳ Ｐゴシック" is
// IPAPGothic, "ＭＳ ゴシック" IPAGothic, "ＭＳ 明朝" IPAMincho), sized in
// pixels at 96 dots per inch as the original rounds it.
QFont dialogFont(const char* face, int pointSize);
// Average character width (the width of the 52 ASCII letters / 52, rounded)
// and character height of font: one horizontal dialog unit is a quarter of
// the width, one vertical unit an eighth of the height.
QSize dialogBaseUnits(const QFont& font);
// The pixel rectangle of a dialog-unit rectangle, as MapDialogRect.
void mapDialogUnits(const QSize& baseUnits, LPRECT rect);
// The face name to ask Qt for, with the original Japanese faces mapped to
// the installed ones.
QString mappedFaceName(const QString& face);
