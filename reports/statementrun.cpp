/*
 * Builds the print dialog's format listing or financial statement on the caller's query. Both
 * paths publish the report headings first, then open the query for the chosen format record,
 * failing with the no-data message when no rows come back. The statement path builds the statement
 * rows before that, copies their titles and flags into the headings, and takes the template from
 * the first row.
 */
#include "reports/statementrun.h"

#include "core/modulecodes.h"
#include "platform/db/query.h"
#include "reports/formatlanguage.h"
#include "services/reportcontrol.h"

namespace {

const QString kNoData = QStringLiteral("No data available within criteria selected");

// Binds the format record to :nRecord and lets each fetch pulse Progress only when it is
// connected; the hook is cleared after open so later uses of the query never pulse it.
bool openFor(db::Query& q, int rec, const ui::Progress& progress = {})
{
    q.paramByName(QStringLiteral("nRecord")).setValue(rec);
    if (progress.connected()) q.OnProgress = [progress] { progress.pulse(); return true; };
    q.open();
    q.OnProgress = nullptr;
    return !q.isEmpty();
}

}  // namespace

BranchResult BuildFormatReport(int Tag, int FormatRecNo, const QDate& StatementDate, const QDate& SecondDate,
                               db::Query& Query, QString& TemplateName, const ui::Progress& Progress)
{
    TemplateName.clear();
    Query.close();
    ReportHeadings h = CurrentReportHeadings();
    if (Tag == mod::PrintFinancialStatementFormat) {
        h.reportname = QStringLiteral("listformat");
        h.str1 = QStringLiteral("Format Listing");
        PublishReportHeadings(h);
        if (!openFor(Query, FormatRecNo, Progress)) return {false, kNoData};
        return {true, {}};
    }
    const StatementBuild b = BuildFinancialStatement(FormatRecNo, StatementDate, SecondDate, Progress);
    // The statement's own titles head the report.
    h.reportname = QStringLiteral("printformat");
    h.str1 = b.title1;
    h.str2 = b.title2;
    h.int1 = b.lastHeadingColumn;
    h.bool1 = b.reportFlag;
    PublishReportHeadings(h);
    // With one heading column the second column and amount repeat the first (col1 as col2, amt1 as
    // amt2), so the template's second column is filled too.
    if (b.lastHeadingColumn == 1)
        Query.setSqlText(QStringLiteral("select record, glformrecno, subgroup, linedesc, col1, col1 as col2, col3, col4, col5, col6, eject, "
                                        "cols, amt1, amt1 as amt2, amt3, amt4, amt5, amt6, cpramt, amtrow from finstmt where "
                                        "glformrecno=:nRecord "));
    if (!openFor(Query, FormatRecNo, Progress)) return {false, kNoData};
    Query.first();
    // The first row's cols picks the template: 2 gives "repfinst.rtm", 3 gives "repfins2.rtm".
    TemplateName = Query.fieldByName(QStringLiteral("cols")).asInteger() < 3 ? QStringLiteral("repfinst.rtm") : QStringLiteral("repfins2.rtm");
    return {true, {}};
}
