#pragma once
// The lines of the profit and loss account, built from the statement query
// (the chart in section order after the period columns were computed) into
// the rows the statement template prints.

#include "platform/db/database.h"
#include "reports/bsplcompute.h"

#include <QString>
#include <QVector>

#include <array>

// One printed line: the label and the texts of `col2` .. `col13` and
// `coltotal` (index 12).
struct BsplLine {
    QString col1;
    std::array<QString, 13> cols;
    bool required = false;
};

// The statement query's rows: the chart (`glac`, or a rolled-up copy named
// in double quotes) in `fincategory`, `finorder` order with each account's
// group code.
db::Result StatementQueryRows(const QString& Chart = QStringLiteral("glac"));

// Whether the accounts of Category have figures (current buckets, and the
// earlier ones with WithLast); shareholders' funds without figures of their
// own look at the profit and loss sections.
bool HasCategoryFigures(const db::Result& Chart, const QString& Category, bool WithLast, const BsplOptions& O);

// The period heading of the profit and loss account.
QString ProfitAndLossTitle(const BsplOptions& O, bool CurrentYearOnly);

// The lines of the profit and loss account. ToFile chooses the short single
// rule; CurrentYearOnly words the net-profit label of the plain layout.
QVector<BsplLine> ProfitAndLossLines(const db::Result& Chart, const BsplOptions& O, bool CurrentYearOnly, bool ToFile,
                                     const ui::Progress& Progress = {});

QString BsplSingleRule(bool ToFile);
QString BsplDoubleRule();

// The period heading of the balance sheet.
QString BalanceSheetTitle(const BsplOptions& O);

// The lines of the balance sheet. Carry is the computation's profit and
// loss before and within the comparison window; Cumulate gives running
// balances in the twelve-month layout (else monthly movements); Caps puts
// the profit line in capitals. FixedAssetWithDepreciation is set when a
// fixed asset with a linked depreciation account was written (plain layout).
QVector<BsplLine> BalanceSheetLines(const db::Result& Chart, const BsplOptions& O, const BsplCarry& Carry,
                                    bool Cumulate, bool Caps, bool ToFile, bool& FixedAssetWithDepreciation,
                                    const ui::Progress& Progress = {});

// Creates the work table (scratch slot 110, the fields of `bspltemp` and
// `required`) and appends the lines in printing order; its name in double
// quotes.
QString WriteWorkTable(const QVector<BsplLine>& Lines);
// The select that keeps, from the saved copy of the work table (slot 112),
// the required lines and the lines with an amount other than the zero text
// in a column of the layout; the copy is made first.
QString ZeroLinesFilter(const BsplOptions& O);
// Whether the amount columns of the layout, summed over the kept lines
// other than rules, hold anything but zero.
bool HasDataAfterProcessing(const db::Result& Kept, const BsplOptions& O);
