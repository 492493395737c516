#include "ui/tool_icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace varnel {

QIcon labelIcon(const QString& label, QColor tile) {
    QIcon icon;
    for (const int size : {kSmallIcons, kLargeIcons}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
        painter.fillPath(path, tile);
        painter.setPen(tile.darker(160));
        painter.drawPath(path);
        QFont font = painter.font();
        font.setPixelSize(label.size() > 1 ? size * 2 / 5 : size * 3 / 5);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, label);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon themeIcon(const char* name, const QString& fallbackLabel) {
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    return icon.isNull() ? labelIcon(fallbackLabel, QColor(230, 236, 250)) : icon;
}

}  // namespace varnel
