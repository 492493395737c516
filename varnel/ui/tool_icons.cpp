/*
 * Paints label tiles at run time and packs them into icons. zoomIcon, and themeIcon when the theme
 * has no picture, go through labelIcon, which has labelPixmap draw a normal and a disabled picture
 * for each toolbar size.
 */
#include "ui/tool_icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace varnel {

namespace {

// The grey of a disabled button's label and the share of white its tile
// takes, so that a greyed button is told from a usable one at a glance.
const QColor kDisabledLabel(150, 150, 150);
constexpr int kDisabledTileLighter = 115;  // percent

QPixmap labelPixmap(const QString& label, QColor tile, QColor text, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel outline on the edge pixels, so that none of it is
    // cut off; at size 20 the corners have radius 4.
    path.addRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    painter.fillPath(path, tile);
    painter.setPen(tile.darker(160));
    painter.drawPath(path);
    QFont font = painter.font();
    // A longer label gets smaller type to fit: at size 20, "1/12" is set at 8 pixels and a single
    // character at 12.
    font.setPixelSize(label.size() > 1 ? size * 2 / 5 : size * 3 / 5);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(text);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, label);
    return pixmap;
}

}  // namespace

QIcon labelIcon(const QString& label, QColor tile) {
    QIcon icon;
    // A third of the saturation fades the tile but keeps its hue: 90 becomes 30.
    const QColor greyTile = QColor::fromHsv(tile.hue(), tile.saturation() / 3, tile.value()).lighter(kDisabledTileLighter);
    for (const int size : {kSmallIcons, kLargeIcons}) {
        icon.addPixmap(labelPixmap(label, tile, Qt::black, size));
        icon.addPixmap(labelPixmap(label, greyTile, kDisabledLabel, size), QIcon::Disabled);
    }
    return icon;
}

QIcon zoomIcon(int step, QColor tile) {
    // Indexed by step, so the order must stay.
    static const char* const kRatios[kZoomSteps] = {"1/1", "1/2", "1/3", "1/4", "1/5", "1/6", "1/8", "1/12", "1/16"};
    if (step < 0 || step >= kZoomSteps) return {};
    return labelIcon(QString::fromLatin1(kRatios[step]), tile);
}

QIcon themeIcon(const char* name, const QString& fallbackLabel) {
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    return icon.isNull() ? labelIcon(fallbackLabel, QColor(230, 236, 250)) : icon;
}

}  // namespace varnel
