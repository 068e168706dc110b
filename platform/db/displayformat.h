#pragma once
// The display pictures that fields carry for grids and edits.
//
// Numbers: "#,0.00", "#,##0.00", "0.00", "0", "#,0.00;-#,0.00",
// "#,0.00 ;(#,0.00)". Up to three sections split by ";": positive, negative
// (shown for the magnitude, no sign added), zero. Without a negative section
// a negative value gets "-" in front. "0" is a digit always shown, "#" a digit
// shown when significant, "," asks for thousands separators, "." is the
// decimal point; other characters (and text in quotes) are copied where they
// stand before or after the number. The value is rounded half away from zero
// at the picture's decimals, reading it as the decimal it was written as; a
// value that rounds to zero uses the zero section, else the positive one (no
// "-0.00"). The separators are "," and "." whatever the system locale.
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
