#pragma once
// The TAP file: the one-line text of the GST-03 return submitted to the tax
// authority.

#include "reports/gst03.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace gst03 {

// The 25 fields of the line: the whole-period amounts of the groups, the
// refund carry-forward flag, the five industry codes ("00000" where the
// amount is 0) with their amounts, and the output tax left to the other
// industries. outtax holds the five rows before "others" (as ArrangeOutputTax
// gives them; "others" itself, when present, is ignored).
QStringList TapFields(const GroupTable& groups, bool refundCarriedForward, const QList<IndustryRow>& outtax);
// The fields joined by "|".
QString TapLine(const QStringList& fields);
// The bytes written: the line with every empty industry code left blank.
QByteArray TapFileContents(const QString& line);
// "TP" + yymmdd of the ending date + ".TXT".
QString TapFileName(const QDate& ending);
// Creates or replaces folder/name with the contents, in one piece; false
// (and any old file left untouched) when it could not be written.
bool WriteTapFile(const QString& folder, const QString& name, const QString& line);

}  // namespace gst03
