// Colours as the settings and the stored pages keep them (0x00BBGGRR), to
// and from Qt's colours.
#pragma once

#include <QColor>
#include <cstdint>

namespace varnel {

inline QColor QColorOfColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

inline std::uint32_t ColorRefOfQColor(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

}  // namespace varnel
