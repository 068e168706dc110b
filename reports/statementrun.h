#pragma once
// The print and list dialog's two runs over financial-statement formats:
// the format listing (2008530) and the financial statement (2008535).

#include "reports/reportrun.h"

#include <QDate>
#include <QString>

namespace db {
class Query;
}

// Runs Tag for the `glformat` row FormatRecNo on Query (the configured
// qryFormat or qryFinstmt). The statement is built for StatementDate (the
// dialog's "En&ding:" date) and SecondDate; its titles go into `str1` and
// `str2` of the "printformat" report-control row, the last heading column
// into `int1` and the ".#" flag into `bool1`. TemplateName receives the
// statement's template ("repfinst.rtm" up to two columns, else
// "repfins2.rtm") and stays empty for the listing. Progress hears the
// statement's build. Engine errors reach the caller.
BranchResult BuildFormatReport(int Tag, int FormatRecNo, const QDate& StatementDate, const QDate& SecondDate,
                               db::Query& Query, QString& TemplateName, const ui::Progress& Progress = {});
