#include "reports/tapfile.h"

#include "core/utils.h"
#include "platform/sys/ownfiles.h"

#include <QDir>

namespace gst03 {

namespace {

QString money(double v)
{
    return FloatToStrF(v, FloatFormat::Fixed, 12, 2);
}

}  // namespace

QStringList TapFields(const GroupTable& groups, bool refundCarriedForward, const QList<IndustryRow>& outtax)
{
    const int whole = kColumns - 1;
    QStringList f;
    for (int g = 1; g <= 4; ++g)
        f << money(groups[g - 1][whole]);
    f << (refundCarriedForward ? "1" : "0");
    for (int g = 7; g <= 15; ++g)
        f << money(groups[g - 1][whole]);
    double industries = 0;
    int taken = 0;
    for (const IndustryRow& row : outtax) {
        if (taken == 5 || row.indcode == "others")
            break;
        f << (row.amt == 0 ? QString("00000") : row.indcode) << money(row.amt);
        industries += RoundDecimals(2, row.amt);
        ++taken;
    }
    for (; taken < 5; ++taken)
        f << "00000" << money(0);
    f << money(groups[1][whole] - industries);
    return f;
}

QString TapLine(const QStringList& fields)
{
    return fields.join('|');
}

QByteArray TapFileContents(const QString& line)
{
    return QString(line).replace("|00000|", "||").toLatin1();
}

QString TapFileName(const QDate& ending)
{
    return "TP" + ending.toString("yyMMdd") + ".TXT";
}

bool WriteTapFile(const QString& folder, const QString& name, const QString& line)
{
    // Written beside the target and renamed into place, so an old file of the
    // same name is either replaced whole or left as it was, never taken for
    // this run's.
    // Never through a link planted under its name.
    const QString path = QDir(folder).filePath(name);
    const QByteArray bytes = TapFileContents(line);
    sys::OwnFileReplacement file(path);
    return file.open() && file.device().write(bytes) == bytes.size() && file.commit();
}

}  // namespace gst03
