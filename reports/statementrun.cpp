#include "reports/statementrun.h"

#include "core/globals.h"
#include "core/modulecodes.h"
#include "platform/db/query.h"
#include "reports/formatlanguage.h"
#include "services/reportcontrol.h"

namespace {

const QString kNoData = QStringLiteral("No data available within criteria selected");

bool openFor(db::Query& q, int rec, const ui::Progress& progress = {})
{
    q.paramByName(QStringLiteral("nRecord")).setValue(rec);
    if (progress.connected()) q.OnProgress = [progress] { progress.pulse(); return true; };
    q.open();
    q.OnProgress = nullptr;
    return !q.isEmpty();
}

}  // namespace

BranchResult BuildFormatReport(int Tag, int FormatRecNo, const QDate& StatementDate, const QDate& SecondDate, db::Query& Query,
                               QString& TemplateName)
{
    TemplateName.clear();
    Query.close();
    if (Tag == mod::PrintFinancialStatementFormat) {
        ReportParams[0] = QStringLiteral("listformat");
        ReportParams[4] = QStringLiteral("Format Listing");
        WriteReportControl();
        if (!openFor(Query, FormatRecNo)) return {false, kNoData};
        return {true, {}};
    }
    ReportParams[0] = QStringLiteral("printformat");
    ReportParams[4] = QStringLiteral("Financial Statement");
    ReportParams[6] = 2;
    ReportParams[7] = false;
    WriteReportControl();
    const StatementBuild b = BuildFinancialStatement(FormatRecNo, StatementDate, SecondDate);
    // The statement's own titles head the report.
    ReportParams[4] = b.title1;
    ReportParams[5] = b.title2;
    ReportParams[6] = b.lastHeadingColumn;
    ReportParams[7] = b.reportFlag;
    WriteReportControl();
    if (b.lastHeadingColumn == 1)
        Query.setSqlText(QStringLiteral("select record, glformrecno, subgroup, linedesc, col1, col1 as col2, col3, col4, col5, col6, eject, "
                                        "cols, amt1, amt1 as amt2, amt3, amt4, amt5, amt6, cpramt, amtrow from finstmt where "
                                        "glformrecno=:nRecord "));
    if (!openFor(Query, FormatRecNo)) return {false, kNoData};
    Query.first();
    TemplateName = Query.fieldByName(QStringLiteral("cols")).asInteger() < 3 ? QStringLiteral("repfinst.rtm") : QStringLiteral("repfins2.rtm");
    return {true, {}};
}
