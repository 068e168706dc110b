/*
 * Builds, reads and saves the 24 monthly budget buckets of one chart account. The fills are pure
 * functions that turn a start value, or a second account's reference figures, into 24 months.
 * Reads select one account row by code and take its bucket fields by prefix. The save writes the
 * edited months against those read, in one transaction with a user-log entry.
 */
#include "reports/budgets.h"

#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"

#include <QRegularExpression>

BudgetMonths BudgetConstant(double Start)
{
    BudgetMonths m;
    m.fill(Start);
    return m;
}

BudgetMonths BudgetIncrement(double Start, double V)
{
    BudgetMonths m;
    m[0] = Start;
    // Each month adds V to the month before, unrounded: Start 100 with V 2.5 gives 100, 102.5, 105
    // and so on.
    for (size_t i = 1; i < m.size(); ++i) m[i] = m[i - 1] + V;
    return m;
}

BudgetMonths BudgetGrowth(double Start, double Percent)
{
    BudgetMonths m;
    m[0] = Start;
    // Growth compounds on the rounded month before: Start 100 at 10 percent gives 100, 110, 121,
    // 133.1, each rounded before the next is taken from it.
    for (size_t i = 1; i < m.size(); ++i) m[i] = RoundDecimals(2, false, m[i - 1] * ((Percent + 100) / 100));
    return m;
}

BudgetMonths BudgetShown(const BudgetMonths& Reference)
{
    return Reference;
}

BudgetMonths BudgetRefIncrement(const BudgetMonths& Reference, double Value)
{
    BudgetMonths m;
    for (size_t i = 0; i < m.size(); ++i) m[i] = RoundDecimals(2, false, Reference[i] + Value);
    return m;
}

BudgetMonths BudgetRefGrowth(const BudgetMonths& Reference, double Percent)
{
    BudgetMonths m;
    // Unlike BudgetGrowth, each month grows from its own reference figure, not from the month
    // before: a reference of 200 at 5 percent gives 210.
    for (size_t i = 0; i < m.size(); ++i) m[i] = RoundDecimals(2, false, Reference[i] * ((Percent + 100) / 100));
    return m;
}

QString NextBudgetSource(const QString& Source)
{
    // Cycles cy, ly, bg and back to cy; any other text also leads to cy.
    if (Source == QLatin1String("cy")) return QStringLiteral("ly");
    if (Source == QLatin1String("ly")) return QStringLiteral("bg");
    return QStringLiteral("cy");
}

QString BudgetSourceCaption(const QString& Source)
{
    if (Source == QLatin1String("ly")) return QStringLiteral("Last Year");
    if (Source == QLatin1String("bg")) return QStringLiteral("Budget");
    return QStringLiteral("Current Year");
}

namespace {

bool readBuckets(const QString& glcode, const QString& prefix, BudgetMonths& out, db::Result* whole = nullptr)
{
    const db::Result r = cdata::select(QStringLiteral("select * from glac where glcode=:cGlcode"), {{QStringLiteral("cGlcode"), glcode}});
    if (r.rows.isEmpty()) return false;
    // Reads prefix1 to prefix24 (for example glb1 to glb24) from the first row only.
    for (int i = 0; i < 24; ++i) out[static_cast<size_t>(i)] = r.value(0, prefix + QString::number(i + 1)).toDouble();
    if (whole) *whole = r;
    return true;
}

}  // namespace

bool ReadBudgetReference(const QString& Glcode, const QString& Source, BudgetMonths& Figures)
{
    // Any source other than ly or bg reads the current-year buckets.
    const QString prefix = Source == QLatin1String("ly") ? QStringLiteral("glast") : Source == QLatin1String("bg") ? QStringLiteral("glb")
                                                                                                                  : QStringLiteral("glcurr");
    return readBuckets(Glcode, prefix, Figures);
}

bool ReadBudget(const QString& Glcode, int& Record, QString& Glname, BudgetMonths& Months)
{
    db::Result r;
    if (!readBuckets(Glcode, QStringLiteral("glb"), Months, &r)) return false;
    Record = r.value(0, QStringLiteral("record")).toInt();
    Glname = r.value(0, QStringLiteral("glname")).toString();
    return true;
}

QString CheckBudgetAmount(const QString& Text)
{
    // The pattern allows only digits, dots and one leading minus; the extra tests reject a second
    // dot and a lone minus or dot. Empty text passes. For example, -12.5 passes, while 1.2.3 and -
    // fail.
    static const QRegularExpression numeric(QStringLiteral("^-?[0-9.]*$"));
    const QString t = Text.trimmed();
    if (t.isEmpty() || (numeric.match(t).hasMatch() && t.count(QLatin1Char('.')) <= 1 && t != QLatin1String("-") && t != QLatin1String(".")))
        return {};
    return QStringLiteral("Field contains non-numeric values");
}

QString SaveBudget(int Record, const QString& Glcode, const BudgetMonths& Months, const BudgetMonths& AsRead)
{
    QVariantMap read;
    db::FieldValues values;
    for (int i = 1; i <= 24; ++i) {
        const QString field = QStringLiteral("glb%1").arg(i);
        read.insert(field, AsRead[static_cast<size_t>(i - 1)]);
        values.append({field, Months[static_cast<size_t>(i - 1)]});
    }
    db::Transaction tx(cdata::database());
    // Only the months changed here are written, each held against its value
    // as read: another workstation's budget of the other months stays.
    cdata::updateChanged(QStringLiteral("glac"), Record, read, values);
    WriteUserLog(QStringLiteral("Manage Budget"), QStringLiteral("CHANGE"), Glcode);
    return CommitSave(tx);
}
