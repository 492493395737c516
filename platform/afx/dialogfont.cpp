/*
 * Turns a template's font face and point size into a QFont and derives from it the scale for
 * dialog units. The steps build on each other: dialogFont picks the font, dialogBaseUnits measures
 * it, and mapDialogUnits scales rectangles by the result, so a different font changes the size of
 * the whole dialog.
 */
#include "dialogfont.h"

#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <QString>
#include <array>
#include <utility>

namespace {

constexpr int kDesignDotsPerInch = 96;

// Windows' MulDiv: a * b / c rounded half away from zero.
int mulDiv(int a, int b, int c)
{
    // The product is 64-bit so it cannot overflow, and c must be positive. For -3 * 6 / 4, (-18 -
    // 2) / 4 gives -5.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

QString mappedFaceName(const QString& face)
{
    static const std::array<std::pair<const char*, const char*>, 6> kFaces{{
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"ＭＳ 明朝", "IPAMincho"},
        {"MS UI Gothic", "IPAPGothic"},
        {"MS Shell Dlg", "IPAPGothic"},
    }};
    // Only exact names match; others pass through unchanged.
    for (const auto& [original, installed] : kFaces)
        if (face == QString::fromUtf8(original))
            return QString::fromLatin1(installed);
    return face;
}

QFont dialogFont(const char* face, int pointSize)
{
    QFont font(mappedFaceName(QString::fromUtf8(face ? face : "MS Shell Dlg")));
    // 9 points become 9 * 96 / 72 = 12 pixels, whatever the screen's resolution.
    font.setPixelSize(mulDiv(pointSize > 0 ? pointSize : 9, kDesignDotsPerInch, 72));
    return font;
}

QSize dialogBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Average letter width, rounded: 338 pixels for 52 letters give 13 per pair, then (13 + 1) / 2
    // = 7.
    return QSize((letters / 26 + 1) / 2, metrics.height());
}

void mapDialogUnits(const QSize& baseUnits, LPRECT rect)
{
    rect->left = mulDiv(rect->left, baseUnits.width(), 4);
    rect->right = mulDiv(rect->right, baseUnits.width(), 4);
    rect->top = mulDiv(rect->top, baseUnits.height(), 8);
    rect->bottom = mulDiv(rect->bottom, baseUnits.height(), 8);
}
