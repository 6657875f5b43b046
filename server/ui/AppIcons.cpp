#include "AppIcons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace lmt::server {

namespace {

QPixmap Draw(int size, const QColor& face, const QColor& text, bool ring) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal margin = size / 16.0;
    const QRectF box(margin, margin, size - 2 * margin, size - 2 * margin);
    p.setPen(QPen(face.darker(160), size / 16.0));
    p.setBrush(face);
    p.drawRoundedRect(box, size / 6.0, size / 6.0);
    if (ring) {
        p.setPen(QPen(QColor(255, 255, 255, 200), size / 10.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.adjusted(size / 8.0, size / 8.0, -size / 8.0, -size / 8.0));
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(int(size * 0.5));
    p.setFont(font);
    p.setPen(text);
    p.drawText(box, Qt::AlignCenter, QStringLiteral("L9"));
    return pixmap;
}

QIcon Make(const QColor& face, const QColor& text, bool ring) {
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64})
        icon.addPixmap(Draw(size, face, text, ring));
    return icon;
}

} // namespace

QIcon ApplicationIcon() { return Make(QColor(0x1f, 0x4e, 0x9c), Qt::white, false); }

QIcon BlinkIcon() { return Make(QColor(0xf0, 0x8c, 0x00), Qt::black, true); }

} // namespace lmt::server
