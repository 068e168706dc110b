/*
 * Builds the advice shown after a closing from the current fiscal year, the program date and each
 * module's batches. NewYearAdvice adds one step for each obstacle, and ModulesWithoutBatchFor
 * lists the modules none of whose selectable batches holds the year's first day.
 */
#include "maintenance/newyear.h"

#include "core/globals.h"
#include "core/utils.h"
#include "maintenance/yearend.h"
#include "services/batchrules.h"

QStringList ModulesWithoutBatchFor(const QDate& Date)
{
    QStringList out;
    if (!BatchProcessingOn()) return out;
    for (const BatchModule& m : BatchModules()) {
        bool held = false;
        // A batch holds Date when Date lies between its start and end dates, both ends included;
        // one such batch is enough for its module.
        for (const BatchInfo& b : SelectableBatches(m.word)) held = held || (b.startdate <= Date && Date <= b.enddate);
        if (!held) out << m.caption;
    }
    return out;
}

QString NewYearAdvice()
{
    const FiscalYear year = CurrentFiscalYear();
    const QDate start = year.Start, end = year.End;
    // Without a valid start date the advice is an empty string.
    if (!start.isValid()) return QString();
    QStringList steps;
    if (ProgramDate < start || ProgramDate > end) {
        steps << QStringLiteral("- The program date ") + DateToStr(ProgramDate) +
                     QStringLiteral(" lies outside the new year, so new entries open on a refused date: set it in "
                                    "Housekeeping > Change Program Date.");
    }
    const QStringList modules = ModulesWithoutBatchFor(start);
    if (!modules.isEmpty()) {
        steps << QStringLiteral("- No batch holds ") + DateToStr(start) + QStringLiteral(" for ") + modules.join(QStringLiteral(", ")) +
                     QStringLiteral(". In Housekeeping > Manage Batches choose each module, then Add a batch for the new year "
                                    "(or Change a batch's end date); then choose it in the batch box of the module's manager.");
    }
    QString text = QStringLiteral("The new fiscal year starts on ") + DateToStr(start) + QLatin1Char('.');
    // With no steps the advice is a single sentence; otherwise each step follows on its own line
    // after the opening sentence.
    if (steps.isEmpty()) return text + QStringLiteral(" Its entries can be made now.");
    return text + QStringLiteral(" Before its entries can be saved:\n") + steps.join(QLatin1Char('\n'));
}
