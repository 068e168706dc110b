/*
 * Runs one statement in a single transaction: the balance-sheet check, the period columns, the
 * chart (rolled up when grouping), the chosen statement's lines and title, then the work table,
 * with the commit last.
 */
#include "reports/bsplstatement.h"

#include "services/companydata.h"

BsplRun RunStatement(const BsplOptions& O, const BsplChoices& C, const ui::Progress& Progress)
{
    BsplRun run;
    db::Transaction tx(cdata::database());
    if (O.BalanceSheet) {
        run.check = CheckBalanceSheetChart();
        // A failed check returns before any columns are computed, without reaching the commit.
        if (run.check != BsplCheck::Passed) return run;
    }
    const BsplCarry carry = ComputePeriodColumns(O, Progress);
    const QString chart = O.Grouping ? RollUpGroups(Progress) : QStringLiteral("glac");
    const db::Result rows = StatementQueryRows(chart);
    QVector<BsplLine> lines;
    if (O.BalanceSheet) {
        lines = BalanceSheetLines(rows, O, carry, C.Cumulate, C.Caps, C.ToFile, run.fixedAssetWithDepreciation, Progress);
        run.title = BalanceSheetTitle(O);
    } else {
        lines = ProfitAndLossLines(rows, O, C.CurrentYearOnly, C.ToFile, Progress);
        run.title = ProfitAndLossTitle(O, C.CurrentYearOnly);
    }
    run.workTable = WriteWorkTable(lines);
    run.lines = static_cast<int>(lines.size());
    tx.commit();
    return run;
}
