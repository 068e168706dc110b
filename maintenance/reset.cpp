/*
 * Builds the delete scripts of a data reset and runs them in one database transaction while the
 * company folder carries the maintenance mark. ResetScripts turns the chosen options into one
 * script per table group. RunReset executes the scripts in order and reports each group through
 * the progress object. It then puts the default rows back through OpenTables and OpenQueries
 * before committing. A refusal, either from the mark being held elsewhere or from the company
 * being open on another workstation, stops everything before any script runs.
 */
#include "maintenance/reset.h"

#include "maintenance/maintenancejob.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "services/companydata.h"
#include "services/opentables.h"

#include <QRandomGenerator>

namespace {

// Joins one "delete from <table>; " statement per table into a single script string; an empty list
// gives an empty script.
QString deletes(const QStringList& Tables)
{
    QString s;
    for (const QString& t : Tables) s += QStringLiteral("delete from ") + t + QStringLiteral("; ");
    return s;
}

}  // namespace

QStringList ResetScripts(const ResetOptions& O)
{
    QStringList gl;
    if (O.glCodes) gl << QStringLiteral("glac") << QStringLiteral("gltype");
    // The year-end closings go with the ledger they closed: kept, they would
    // take the new books' early entries for a closed year at a rebuild.
    gl << QStringList{QStringLiteral("gltran"), QStringLiteral("gltran2"), QStringLiteral("gledger"), QStringLiteral("arpgl"),
                      QStringLiteral("glclose")};
    QStringList ar;
    if (O.arCodes) ar << QStringLiteral("ardata") << QStringLiteral("arship");
    ar << QStringList{"sales", "salesdet", "arcn", "arcn2", "ardn", "ardn2", "arledger", "quote", "quote2", "price", "sp", "consign",
                      "consign2", "csnsale", "csnsale2", "csnretn", "csnretn2", "order", "orderdet"};
    QStringList ap;
    if (O.apCodes) ap << QStringLiteral("apdata");
    ap << QStringList{"apinv", "apinv2", "apcn", "apcn2", "apdn", "apdn2", "apledger", "porder", "porder2", "csncsal", "csncsal2", "csncret",
                      "csncret2", "csncrct", "csncrct2"};
    QString stock;
    QStringList st;
    if (O.stockCodes) {
        st << QStringLiteral("stokdat") << QStringLiteral("stokcat");
    } else {
        stock = QStringLiteral("update stokdat set qtyonhand=0; ");
    }
    // The stock bring-forwards go with the movements they consolidated, as
    // the closings go with the ledger.
    st << QStringList{"stokadj", "stokadj2", "stokmove", "stokob", "stkclose"};
    const QStringList misc{"prefer", "gstsub", "repctrl", "userlog", "valerror", "mnpsmain", "batch", "paytype", "bdebts"};
    // Five scripts always, in the order RunReset reports them; when the stock codes stay, the
    // stock script first zeroes every item's quantity on hand, since its movements are deleted
    // with it.
    QStringList out{deletes(gl), deletes(ar), deletes(ap), stock + deletes(st), deletes(misc)};
    // The sixth script only comes when both misc and arCodes are set; misc alone adds nothing.
    if (O.misc && O.arCodes) out << deletes({"area", "cctype", "idcode", "indcode", "indtype", "paytype", "arptype"});
    return out;
}

QString DrawResetNumber()
{
    // bounded(999999) yields 0 to 999998, left-padded with zeros to six digits, so 42 becomes
    // "000042".
    return QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(999999), 6, 10, QLatin1Char('0'));
}

bool RunReset(const ResetOptions& Options, const ui::Progress& P, QString* Refusal)
{
    static const QStringList statuses{QStringLiteral("Resetting GL Tables..."), QStringLiteral("Resetting DL Tables..."),
                                      QStringLiteral("Resetting CL Tables..."), QStringLiteral("Resetting SL Tables..."),
                                      QStringLiteral("Resetting Miscellaneous Tables...")};
    const QStringList scripts = ResetScripts(Options);
    try {
        // Other workstations are refused at once while the tables empty.
        const auto mark = MarkCompanyFolder(QStringLiteral("The reset of the data files"));
        // Another program with the company open would go on with the rows
        // it read, and its next save would bring them back.
        const QString open = OpenElsewhereRefusal(QStringLiteral("reset"));
        if (!open.isEmpty()) {
            if (Refusal) *Refusal = open;
            return false;
        }
        db::Transaction t(cdata::database());
        for (int i = 0; i < scripts.size(); ++i) {
            // Scripts past the fifth run under the miscellaneous status. With six scripts the
            // position goes 1, 2, 3, 4 after the first four and reaches 5 of 5 only after the
            // sixth, so the bar never shows done while a script is still to run.
            const int group = std::min<int>(i, 4);
            if (i < 5) P.step(statuses.at(group));
            cdata::execute(scripts.at(i));
            if (i >= 4 && i == scripts.size() - 1) P.position(5, 5);
            if (i < 4) P.position(group + 1, 5);
        }
        P.step(QStringLiteral("Setting Up Initial Values..."));
        // Returning here skips CommitSave, so none of the deletes is committed.
        if (!OpenTables(QStringLiteral("all"), true)) return false;
        OpenTables(QStringLiteral("all"), false);
        if (!OpenQueries(QStringLiteral("cosele"), true)) return false;
        OpenQueries(QStringLiteral("cosele"), false);
        CommitSave(t);
    } catch (const db::Error& e) {
        // Only the maintenance error hands its text to the caller; any other database error
        // returns false with Refusal left as it was.
        if (e.code() == db::ErrMaintenance && Refusal) *Refusal = e.message();
        return false;
    }
    return true;
}
