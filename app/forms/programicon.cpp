/*
 * Paints the program's icon with QPainter on a 64-unit grid and gathers copies at seven sizes,
 * from 16 to 256 pixels, into one QIcon.
 */
#include "app/forms/programicon.h"

#include <QPainter>
#include <QPixmap>

namespace {

// The icon's drawing on a 64 by 64 grid, scaled to Size.
QPixmap paintIcon(int Size)
{
    QPixmap pixmap(Size, Size);
    // The pixmap is filled transparent first, so the corners outside the rounded rectangle stay
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling by Size/64 maps the grid onto the pixmap, for example by 0.25 for the 16-pixel copy.
    p.scale(Size / 64.0, Size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.drawRoundedRect(QRectF(4, 10, 56, 44), 4, 4);
    p.fillRect(QRectF(8, 14, 22, 36), Qt::white);
    p.fillRect(QRectF(34, 14, 22, 36), QColor(0xf4, 0xf7, 0xfb));
    p.fillRect(QRectF(30, 12, 4, 40), QColor(0x16, 0x3a, 0x5a));
    p.setPen(QPen(QColor(0x9f, 0xb3, 0xc8), 1.5));
    for (const int y : {21, 27, 33, 39, 45}) p.drawLine(QLineF(11, y, 27, y));
    for (const int y : {21, 45}) p.drawLine(QLineF(37, y, 53, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x8b, 0x57));
    p.drawRoundedRect(QRectF(42, 25, 6, 16), 1, 1);
    p.drawRoundedRect(QRectF(37, 30, 16, 6), 1, 1);
    return pixmap;
}

}  // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    // Each size is painted separately rather than scaled from one bitmap, so the thin lines are
    // antialiased at every size.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(paintIcon(size));
    return icon;
}
