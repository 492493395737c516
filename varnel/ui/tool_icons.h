// Button images of the toolbars: a picture of the icon theme, or, for the
// commands the theme has no picture for, a short label drawn on a tile.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace varnel {

// Icon sizes of the toolbars, in pixels.
inline constexpr int kSmallIcons = 20;
inline constexpr int kLargeIcons = 32;

// A label on a rounded tile, drawn at both toolbar icon sizes, with a
// paler tile and a grey label for a disabled button.
QIcon labelIcon(const QString& label, QColor tile);
// The theme's icon of the name; the drawn label when the theme has none.
QIcon themeIcon(const char* name, const QString& fallbackLabel);

// The zoom steps of the picture and text zoom commands: 1/1, 1/2, 1/3,
// 1/4, 1/5, 1/6, 1/8, 1/12 and 1/16.
inline constexpr int kZoomSteps = 9;
// A zoom button's image: its step's ratio drawn on a tile (step 0 is 1/1,
// step 8 is 1/16); a null icon for another step.
QIcon zoomIcon(int step, QColor tile);

}  // namespace varnel
