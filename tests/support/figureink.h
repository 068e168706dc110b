#pragma once
// What a figure drawn in a narrow room looks like beside the same figure
// drawn with room to spare: the pixels of its text ("ink") over the columns
// they cover, so that two drawings can be compared wherever they stand. A
// figure cut on its left shows as the right-hand part of the whole one,
// pixel for pixel: what a reader takes for another, smaller figure; one cut
// on its right shows as its left-hand part.

#include <QImage>

#include <algorithm>
#include <functional>

namespace testsupport {

// The ink of an image (black where IsInk, white elsewhere), its full height
// kept and its width cut to the columns that hold ink; a null image when
// none does.
inline QImage inkColumns(const QImage& Image, const std::function<bool(QRgb)>& IsInk)
{
    const QImage source = Image.convertToFormat(QImage::Format_RGB32);
    QImage mask(source.size(), QImage::Format_RGB32);
    int left = source.width(), right = -1;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const bool ink = IsInk(source.pixel(x, y));
            mask.setPixel(x, y, ink ? 0xFF000000u : 0xFFFFFFFFu);
            if (ink) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    if (right < 0) return QImage();
    return mask.copy(left, 0, right - left + 1, mask.height());
}

// Whether Part is a narrower right-hand part of Whole: Whole cut on its left.
inline bool isCutOnTheLeft(const QImage& Part, const QImage& Whole)
{
    if (Part.isNull() || Whole.isNull() || Part.height() != Whole.height() || Part.width() >= Whole.width()) return false;
    return Part == Whole.copy(Whole.width() - Part.width(), 0, Part.width(), Whole.height());
}

// Whether Part is a narrower left-hand part of Whole: Whole cut on its right
// (8.99 read as 8).
inline bool isCutOnTheRight(const QImage& Part, const QImage& Whole)
{
    if (Part.isNull() || Whole.isNull() || Part.height() != Whole.height() || Part.width() >= Whole.width()) return false;
    return Part == Whole.copy(0, 0, Part.width(), Whole.height());
}

}  // namespace testsupport
