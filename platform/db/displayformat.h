#pragma once
// The display pictures that fields carry for grids and edits.
//
// Numbers: formatPicture of decimal.h, the one rounding and picture language
// of amounts ("#,0.00;-#,0.00", "#,0.00 ;(#,0.00)", a zero shown blank...).
//
// Dates and times: "dd/mm/yyyy" style pictures: d dd ddd dddd, m mm mmm mmmm,
// yy yyyy, h hh, n nn (minutes; "m"/"mm" right after an hour also means
// minutes), s ss, am/pm; text in quotes is copied. English names.

#include <QDateTime>
#include <QString>

namespace db {

QString formatFloat(const QString& picture, double value);
QString formatDateTime(const QString& picture, const QDateTime& value);

}  // namespace db
