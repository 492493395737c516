// A rendered page with a bar chart whose axis carries year labels, a
// caption under the chart and a paragraph beside it.
#pragma once

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace varnel::testing {

inline QImage chartAndCaptionPage() {
    constexpr int kDpi = 300;
    constexpr double kDotsPerMetre = kDpi / 0.0254;
    QImage page(2480, 1700, QImage::Format_RGB32);
    page.setDotsPerMeterX(static_cast<int>(kDotsPerMetre));
    page.setDotsPerMeterY(static_cast<int>(kDotsPerMetre));
    page.fill(Qt::white);
    QPainter painter(&page);
    // The chart: shaded bars on a grey ground, as a printed chart scanned in
    // grey looks, with its year labels just under it.
    const QRect chart(250, 200, 1100, 900);
    QLinearGradient ground(chart.topLeft(), chart.bottomRight());
    ground.setColorAt(0, QColor(200, 200, 200));
    ground.setColorAt(1, QColor(120, 120, 120));
    painter.fillRect(chart, ground);
    const int heights[] = {300, 520, 740, 610};
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(30);
    painter.setFont(small);
    painter.setPen(Qt::black);
    for (int i = 0; i < 4; ++i) {
        const QRect bar(chart.left() + 80 + i * 250, chart.bottom() - heights[i], 150, heights[i]);
        painter.fillRect(bar, QColor(40 + 30 * i, 40 + 30 * i, 40 + 30 * i));
        painter.drawText(bar.left() + 10, chart.bottom() + 40, QString::number(2019 + i));
    }
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPixelSize(50);
    painter.setFont(body);
    painter.drawText(250, 1250, QStringLiteral("Figure 1. Sales by year"));
    const char* lines[] = {"The chart shows how the sales", "grew from one year to the", "next, with a small fall in",
                           "the last year of the period."};
    for (int i = 0; i < 4; ++i) painter.drawText(1500, 300 + i * 90, QString::fromLatin1(lines[i]));
    return page;
}

}  // namespace varnel::testing
