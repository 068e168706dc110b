/*
 * Closes a fiscal year by moving the closed profit-and-loss balances to the single
 * retained-earnings account. The closed rows are then either kept or condensed into opening rows
 * dated the day after the closing date. YearEndClosingJob checks for a refusal, marks the company
 * folder and reads the default accounts from the preferences. It then runs the chosen path and the
 * removal of unused codes, advances the preferences to the next year and, when condensing,
 * consolidates stock. ConsolidateStock first replays the stock costs to value each item at the
 * closing date, then replaces its movements up to that date with one opening movement. The cheque
 * log removal is a separate job sharing the date parameter helper.
 */
#include "maintenance/yearend.h"

#include "core/globals.h"
#include "core/utils.h"
#include "maintenance/maintenancejob.h"
#include "maintenance/stockrefresh.h"
#include "platform/db/cursor.h"
#include "platform/ui/jobrunner.h"
#include "services/companydata.h"
#include "services/consignmentholds.h"
#include "services/moduleaccess.h"
#include "services/postingplan.h"
#include "services/stockcosting.h"
#include "services/stockposting.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// Preferences columns holding the default accounts' record numbers. YearEndClosingJob reads them
// in this order and writes them back by index, with the count fixed at 14 in its loop, so this
// list and that loop must stay the same length.
const char* const kDefaultAccounts[] = {"defdrctrl",     "defsales",       "defsalesretn", "defcrctrl",  "defpurchases",
                                        "defpurchasesretn", "defrcvbank",  "defpaybank",   "defbcharge", "defdiscallowed",
                                        "defdiscrcv",    "defcashsale",    "defcashpur",   "defroundingadj"};

// The consignment documents stay after a closing and the rebuild posts
// their movements again: they are no part of a consolidation.
// What a consolidation takes in: every movement but those that move a
// quantity without value, which the cost layers never held.
QString notConsignment()
{
    // coalesce turns a null trantype into '' so that row stays in the result; a bare null tested
    // with "not in" would drop it.
    return QStringLiteral(" and not coalesce(trantype,'') in (") + UnconsolidatedConsignmentCodesSql() + QStringLiteral(")");
}

QVariantMap dateParam(const QDate& C)
{
    // The same date under four names, so each statement can bind whichever of dDate, dDate1,
    // dDate2 or dDate3 it names.
    return {{QStringLiteral("dDate"), C}, {QStringLiteral("dDate1"), C}, {QStringLiteral("dDate2"), C},
            {QStringLiteral("dDate3"), C}};
}

void gauge(ui::JobReport& R, ui::GaugeCommand C, int V = 0)
{
    R.gauge(C, V);
}

void condenseGeneralLedger(ui::JobReport& Report, const QDate& C, int RE)
{
    // Opening rows are dated the day after the closing, so a closing on the 30th of June gives the
    // 1st of July. That date lies outside the "<=" deletes below, which the opening rows must
    // survive.
    const QDate O = C.addDays(1);
    Report.status(QStringLiteral("Extracting B/F PL Amounts..."));
    struct Balance {
        int glrecno;
        QString gltype;
        double amount;
    };
    std::vector<Balance> balances;
    {
        // Each side is rounded to cents before summing, so a balance matches the posted amounts.
        // The left join keeps ledger rows whose account has no glac row, giving them an empty
        // type.
        db::Cursor c(cdata::database(),
                     QStringLiteral("select a.glrecno, b.gltype, sum(round(a.debit,2)-round(a.credit,2)) as nTamt from gledger a "
                                    "left join glac b on (a.glrecno=b.record) where a.trandate<=:dDate group by a.glrecno "),
                     dateParam(C));
        while (c.next()) balances.push_back({c.value(0).toInt(), c.value(1).toString().trimmed(), c.value(2).toDouble()});
    }
    gauge(Report, ui::GaugeCommand::Max, static_cast<int>(balances.size()));
    Report.status(QStringLiteral("Summing PL Amounts..."));
    // The year's profit or loss is the sum of every PL account's balance; for example, +500.00 and
    // -1200.00 give -700.00.
    double P = 0;
    for (const Balance& b : balances) {
        if (b.gltype == QLatin1String("PL")) P += b.amount;
    }
    // The result is added to the first RE balance found. When the RE account had no ledger rows up
    // to C, a row for the RE record is appended instead, so the result is still carried forward.
    if (P != 0) {
        bool added = false;
        for (Balance& b : balances) {
            if (b.gltype == QLatin1String("RE")) {
                b.amount += P;
                added = true;
                break;
            }
        }
        if (!added) balances.push_back({RE, QStringLiteral("RE"), P});
    }
    Report.status(QStringLiteral("B/Forward Amounts..."));
    qint64 first = 0;
    int done = 0;
    for (const Balance& b : balances) {
        gauge(Report, ui::GaugeCommand::Progress, ++done);
        const double amount = RoundDecimals(2, b.amount);
        // PL accounts start the new year at nil, and accounts whose balance rounds to zero get no
        // opening row.
        if (amount == 0 || b.gltype == QLatin1String("PL")) continue;
        // A positive balance becomes a debit and a negative one a credit of the same size, so
        // -250.00 is written as credit 250.00.
        const qint64 record = cdata::insert(QStringLiteral("gledger"),
                                            {{QStringLiteral("tranno"), QStringLiteral("*BFOB*")},
                                             {QStringLiteral("trandate"), O},
                                             {QStringLiteral("addref"), QString()},
                                             {QStringLiteral("desc"), QStringLiteral("Opening Balance")},
                                             {QStringLiteral("sdesc"), QStringLiteral("Opening Balance")},
                                             {QStringLiteral("glrecno"), b.glrecno},
                                             {QStringLiteral("debit"), amount > 0 ? amount : 0.0},
                                             {QStringLiteral("credit"), amount > 0 ? 0.0 : -amount},
                                             {QStringLiteral("trantype"), QStringLiteral("GLOB")},
                                             {QStringLiteral("ob"), true},
                                             {QStringLiteral("tranrecno"), first}});
        // The first opening row takes its own record number as tranrecno, and every later row is
        // written with that number, which ties all the opening rows to one transaction.
        if (first == 0) {
            first = record;
            cdata::update(QStringLiteral("gledger"), record, {{QStringLiteral("tranrecno"), record}});
        }
    }
    Report.status(QStringLiteral("Removing GL Closed Amounts..."));
    // arpgl and gltran2 are cleared through gltran before gltran itself is deleted; in the reverse
    // order their subqueries would find no closed gltran rows.
    cdata::execute(QStringLiteral("delete from gledger where trandate<=:dDate "), dateParam(C));
    cdata::execute(QStringLiteral("delete from arpgl where gltranrecno in (select record from gltran where trandate<=:dDate1); "),
                   dateParam(C));
    cdata::execute(QStringLiteral("delete from gltran2 where gltranrecno in (select record from gltran where trandate<=:dDate2); "),
                   dateParam(C));
    cdata::execute(QStringLiteral("delete from gltran where trandate<=:dDate3; "), dateParam(C));
}

void removeClosedDocuments(ui::JobReport& Report, const QDate& C)
{
    // Each kind lists its header table first, followed by the tables that point at it through
    // salerecno.
    const struct {
        const char* word;
        std::vector<std::vector<const char*>> kinds;  // header, lines, invoice references
    } sides[] = {
        {"DL", {{"sales", "salesdet"}, {"arcn", "arcn2", "arcninv"}, {"ardn", "ardn2", "ardninv"}}},
        {"CL", {{"apinv", "apinv2"}, {"apdn", "apdn2", "apdninv"}, {"apcn", "apcn2", "apcninv"}}},
    };
    for (const auto& s : sides) {
        Report.status(QStringLiteral("Removing ") + QLatin1String(s.word) + QStringLiteral(" Closed Amounts..."));
        for (const auto& k : s.kinds) {
            const QString header = QLatin1String(k[0]);
            for (size_t i = 1; i < k.size(); ++i) {
                // Child rows go first because they are found through header rows that must still
                // exist; deleting the header first would leave them unreachable.
                cdata::execute(QStringLiteral("delete from ") + QLatin1String(k[i]) +
                                   QStringLiteral(" where salerecno in (select record from ") + header +
                                   QStringLiteral(" where \"date\"<=:dDate1); "),
                               dateParam(C));
            }
            cdata::execute(QStringLiteral("delete from ") + header + QStringLiteral(" where \"date\"<=:dDate2; "), dateParam(C));
        }
    }
}

void condensePartyLedgers(ui::JobReport& Report, const QDate& C)
{
    const QDate O = C.addDays(1);
    // Every party with rows up to C gets one 'B/Forward' row dated C+1, whose debit and left both
    // hold the sum of its closed debits, even when that sum is zero. The closed rows are then
    // deleted.
    for (const QString& x : {QStringLiteral("ar"), QStringLiteral("ap")}) {
        Report.status(QStringLiteral("Bringing Forward ") + (x == QLatin1String("ar") ? QStringLiteral("D") : QStringLiteral("C")) +
                      QStringLiteral("L..."));
        // Written before the delete: they are dated after the closing date.
        cdata::execute(QStringLiteral("insert into ") + x +
                           QStringLiteral("ledger (arprecno, trandate, invref, debit, \"left\", trantype, ob, batchno) "
                                          "select arprecno, :dOpen, 'B/Forward', sum(debit), sum(debit), 'OB', True, 0 from ") +
                           x + QStringLiteral("ledger where trandate<=:dDate group by arprecno "),
                       {{QStringLiteral("dOpen"), O}, {QStringLiteral("dDate"), C}});
        cdata::execute(QStringLiteral("delete from ") + x + QStringLiteral("ledger where trandate<=:dDate "), dateParam(C));
    }
    for (const QString& x : {QStringLiteral("ar"), QStringLiteral("ap")}) {
        Report.status(QStringLiteral("Recreating Balance Fields For ") +
                      (x == QLatin1String("ar") ? QStringLiteral("D") : QStringLiteral("C")) + QStringLiteral("L..."));
        // Every row's left is cleared, then each party-and-invref group's sum of debit is written
        // on its earliest row. For example, an invoice row of 100 and a later row of -60 under the
        // same invref leave 40 on the invoice row and 0 on the other. Each party's B/Forward row
        // forms a group of its own.
        cdata::execute(QStringLiteral("update ") + x + QStringLiteral("ledger set \"left\"=0 "));
        db::Cursor groups(cdata::database(), QStringLiteral("select arprecno, invref, sum(debit) from ") + x +
                                                 QStringLiteral("ledger group by arprecno, invref"));
        int done = 0;
        while (groups.next()) {
            gauge(Report, ui::GaugeCommand::Progress, ++done);
            const QVariantMap key{{QStringLiteral("nArprecno"), groups.value(0)}, {QStringLiteral("cInvref"), groups.value(1)}};
            // The earliest row is the first record of this ordering, by trandate and then by
            // record.
            const QVariant first = cdata::scalar(QStringLiteral("select record from ") + x +
                                                     QStringLiteral("ledger where arprecno=:nArprecno and invref=:cInvref "
                                                                    "order by trandate, record"),
                                                 key);
            cdata::execute(QStringLiteral("update ") + x + QStringLiteral("ledger set \"left\"=:nLeft where record=:nRecord"),
                           {{QStringLiteral("nLeft"), groups.value(2)}, {QStringLiteral("nRecord"), first}});
        }
    }
}

void removeUnusedCodes(ui::JobReport& Report, const YearEndOptions& O, const QString& DefaultCodes)
{
    // An account is removed only when both balances are zero and no ledger row refers to it. The
    // default list wraps each code in commas, so ",100," cannot match inside ",1000,".
    if (O.RemoveUnusedGL) {
        Report.status(QStringLiteral("Removing Unused GL Codes..."));
        db::Cursor c(cdata::database(), QStringLiteral("select glcode, record from glac where glcurr=0.00 and glast=0.00 and not "
                                                       "record in (select distinct glrecno from gledger) "));
        while (c.next()) {
            // The default accounts and the retained-earnings account stay:
            // the next rebuild needs the latter.
            if (DefaultCodes.contains(QLatin1Char(',') + c.value(0).toString() + QLatin1Char(','))) continue;
            if (c.value(1).toInt() == O.RERecNo) continue;
            cdata::execute(QStringLiteral("delete from glac where record=:nRecord"), {{QStringLiteral("nRecord"), c.value(1)}});
        }
    }
    if (O.RemoveUnusedDebtors) {
        Report.status(QStringLiteral("Removing Unused Debtor Codes..."));
        // Codes starting with "!" are kept; other debtors go when no ledger row refers to them.
        // After condensing, a party that had closed rows still has its B/Forward row and stays.
        cdata::execute(QStringLiteral("delete from ardata where left(arpcode,1)<>'!' and not record in (select distinct arprecno from arledger) "));
    }
    if (O.RemoveUnusedCreditors) {
        Report.status(QStringLiteral("Removing Unused Creditor Codes..."));
        cdata::execute(QStringLiteral("delete from apdata where left(arpcode,1)<>'!' and not record in (select distinct arprecno from apledger) "));
    }
    if (O.RemoveUnusedStock) {
        Report.status(QStringLiteral("Removing Unused Stock Codes..."));
        // Runs before ConsolidateStock, so the stokmove rows tested here are still the
        // unconsolidated ones.
        cdata::execute(QStringLiteral("delete from stokdat where left(code,1)<>'!' and not record in (select distinct stkrecno from stokmove) "));
    }
}

}  // namespace

FiscalYear FiscalYearOf(int FirstMonth, int Year)
{
    FiscalYear f;
    // A month outside 1 to 12 is clamped. FirstMonth 4 in year Y gives 1 April Y to 31 March of
    // Y+1.
    f.Start = QDate(Year, std::clamp(FirstMonth, 1, 12), 1);
    f.End = f.Start.addMonths(12).addDays(-1);
    return f;
}

FiscalYear CurrentFiscalYear()
{
    const db::Result r = cdata::select(QStringLiteral("select fiscalmonth1, currentyear from prefer"));
    // Without a preferences row the result is a default-constructed FiscalYear.
    if (r.rows.isEmpty()) return {};
    return FiscalYearOf(r.rows.first().value(0).toInt(), r.rows.first().value(1).toInt());
}

bool ValidClosingDate(const QDate& Date, const FiscalYear& Year)
{
    // The fiscal year's first day is refused, so a year starting 1 April accepts 2 April through
    // 31 March.
    return Date.isValid() && Date >= Year.Start.addDays(1) && Date <= Year.End;
}

int SingleRetainedEarningsAccount(QString& Warning)
{
    // Exactly one RE account is required; none or several return 0 with the matching warning.
    // Warning is cleared first, so a pass leaves it empty.
    const db::Result r = cdata::select(QStringLiteral("select record from glac where gltype='RE' "));
    Warning.clear();
    if (r.rows.isEmpty()) {
        Warning = QStringLiteral("There must be one RE account type in the GL codes table");
        return 0;
    }
    if (r.rows.size() > 1) {
        Warning = QStringLiteral("There can only be one RE account type in the GL codes table");
        return 0;
    }
    return r.rows.first().value(0).toInt();
}

QString YearEndClosingRefusal(const YearEndOptions& Options)
{
    // Keeping the closed data removes no invoices, so the check is skipped.
    if (Options.KeepClosedData) return QString();
    // The condensing way removes the closed year's invoices but keeps what
    // they posted; the creditor's share of the consigned goods they sold
    // is only accounted by Extract and Assign, from the invoices.
    return AwaitingInvoicesRefusal(InvoicesAwaitingCreditorConsignmentSales(
        QStringLiteral("s.\"date\"<=:dDate"), {{QStringLiteral("dDate"), Options.CloseDate}}));
}

void YearEndClosingJob(ui::JobReport& Report, const YearEndOptions& Options)
{
    // Judged again where no other save slips in; nothing is written.
    if (const QString refusal = YearEndClosingRefusal(Options); !refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
    // Other workstations' saves are refused at once meanwhile, whoever
    // started the job.
    const auto mark = MarkCompanyFolder(QStringLiteral("The year-end closing"));
    const QDate C = Options.CloseDate;
    WriteUserLog(Options.Caption, QStringLiteral("CLOSEGL"), DateToStr(C));
    const db::Result prefer = cdata::select(QStringLiteral("select * from prefer"));
    // Without a preferences row the job stops here, before any ledger change.
    if (prefer.rows.isEmpty()) throw db::Error(db::ErrEngine, QStringLiteral("The preferences have no row"));
    QStringList codes;
    QString list = QStringLiteral(",");
    // Each default account's record number is turned into its code now and back into a record
    // after the cleanup. A default whose record has no glac row, or whose code has gone by then,
    // is written back as -1. The comma-wrapped list is passed to removeUnusedCodes.
    for (const char* f : kDefaultAccounts) {
        const QString code = cdata::scalar(QStringLiteral("select glcode from glac where record=:nRecord"),
                                           {{QStringLiteral("nRecord"), prefer.value(0, QLatin1String(f))}})
                                 .toString();
        codes << code;
        list += code + QLatin1Char(',');
    }
    // Read before the preferences are updated, so N below is built from the year being closed.
    const int month = prefer.value(0, QStringLiteral("fiscalmonth1")).toInt();
    const int year = prefer.value(0, QStringLiteral("currentyear")).toInt();

    if (Options.KeepClosedData) {
        Report.status(QStringLiteral("Calculating B/F PL Amounts..."));
        Report.status(QStringLiteral("Updating GL Balances..."));
        Report.status(QStringLiteral("Updating B/F PL Records..."));
        // When keeping the data, the closed rows stay, but every PL account's rows up to C are
        // moved onto the RE account, so the PL accounts open at nil.
        cdata::execute(QStringLiteral("update gledger set glrecno=:nGlrecno where trandate<=:dDate and glrecno in (select record "
                                      "from glac where gltype='PL') "),
                       {{QStringLiteral("nGlrecno"), Options.RERecNo}, {QStringLiteral("dDate"), C}});
    } else {
        condenseGeneralLedger(Report, C, Options.RERecNo);
        removeClosedDocuments(Report, C);
        condensePartyLedgers(Report, C);
    }
    removeUnusedCodes(Report, Options, list);
    gauge(Report, ui::GaugeCommand::Done);

    // N is the first day of the next fiscal year, so fiscalmonth1 7 and currentyear Y give 1 July
    // of Y+1.
    const QDate N(year + 1, std::clamp(month, 1, 12), 1);
    QVariantMap p;
    QStringList set;
    for (int i = 0; i < 14; ++i) {
        const QString f = QLatin1String(kDefaultAccounts[i]);
        QVariant record = codes[i].isEmpty() ? QVariant() : cdata::scalar(QStringLiteral("select record from glac where glcode=:cCode"),
                                                                             {{QStringLiteral("cCode"), codes[i]}});
        p.insert(QStringLiteral("n") + f, record.isValid() ? record.toInt() : -1);
        set << f + QStringLiteral("=:n") + f;
    }
    // Only the condensing path moves entrydate1 forward to N.
    if (!Options.KeepClosedData) {
        set << QStringLiteral("entrydate1=:dEntry1");
        p.insert(QStringLiteral("dEntry1"), N);
    }
    set << QStringLiteral("entrydate2=:dEntry2") << QStringLiteral("currentyear=:nYear") << QStringLiteral("lastclosedate=:dClose");
    // N plus 24 months less a day is the end of the second fiscal year from N, so an N of 1 July
    // of Y+1 gives 30 June of Y+3.
    p.insert(QStringLiteral("dEntry2"), N.addMonths(24).addDays(-1));
    p.insert(QStringLiteral("nYear"), year + 1);
    p.insert(QStringLiteral("dClose"), C);
    cdata::execute(QStringLiteral("update prefer set ") + set.join(QStringLiteral(", ")), p);
    // The closing's date and way, which every later save and rebuild keep to.
    RecordYearEndClosing(C, Options.KeepClosedData);

    // The stock consolidation follows only the condensing path and runs once the preferences
    // already carry the new year.
    if (!Options.KeepClosedData) ConsolidateStock(Report, C, Options.Caption);
    Report.status(QStringLiteral("Completed"));
}

void ConsolidateStock(ui::JobReport& Report, const QDate& C, const QString& Caption)
{
    WriteUserLog(Caption, QStringLiteral("BFSTOCK"), DateToStr(C));
    // Until the costs are refreshed a sale's movement carries what it sold
    // for: the movements are costed first, as the cost refresh costs them,
    // and what comes forward is each item's value at the end of C.
    QHash<int, StockAtDate> atDate;
    // Every item is replayed. ClearStaleFlags false leaves the stale flags for the later refresh,
    // and AtDate collects each replayed item's value, average and issue cost at the end of C.
    StockReplayOptions costing;
    costing.AllItems = true;
    costing.ValueUpTo = C;
    costing.AtDate = &atDate;
    costing.ClearStaleFlags = false;
    ReplayStockCosts(Report, costing);
    Report.status(QStringLiteral("Extracting Consolidated Transactions..."));
    struct Item {
        int stkrecno;
        double qty, value, average, issueCost;
        bool costed;
    };
    std::vector<Item> items;
    {
        // Net quantity and amount per item up to C, with issues counted negative and consignment
        // movements excluded.
        db::Cursor c(cdata::database(),
                     QStringLiteral("select stkrecno, sum(if(isin,qty,-qty)) as qty, sum(if(isin,netamt,-netamt)) as netamt from "
                                    "stokmove where trandate<=:dDate") +
                         notConsignment() + QStringLiteral(" group by stkrecno "),
                     dateParam(C));
        while (c.next()) {
            const int item = c.value(0).toInt();
            // An item the costing does not replay (one made non-stock since)
            // comes forward at the amounts its movements carry.
            const auto costed = atDate.constFind(item);
            // Items absent from the replay keep their summed netamt as their value, with no
            // average or issue cost.
            if (costed == atDate.cend()) {
                items.push_back({item, c.value(1).toDouble(), c.value(2).toDouble(), 0.0, 0.0, false});
            } else {
                items.push_back({item, c.value(1).toDouble(), costed->value, costed->average, costed->issueCost, true});
            }
        }
    }
    // Recorded with the movements it takes in: from now on no job posts
    // them again and no road changes them.
    RecordStockConsolidation(C);
    Report.status(QStringLiteral("Removing Transactions Up To Date Specified..."));
    // Uses the same filter as the sum above, so exactly the rows that were summed are deleted.
    cdata::execute(QStringLiteral("delete from stokmove where trandate<=:dDate") + notConsignment(), dateParam(C));
    Report.status(QStringLiteral("Inserting Opening Balances..."));
    const StockCostMethod method = CurrentStockCostMethod();
    const bool movingAverage = method == StockCostMethod::Average;
    const bool layered = method == StockCostMethod::Fifo || method == StockCostMethod::Lifo;
    gauge(Report, ui::GaugeCommand::Max, static_cast<int>(items.size()));
    int done = 0;
    for (const Item& i : items) {
        gauge(Report, ui::GaugeCommand::Progress, ++done);
        // An item whose net quantity rounds to zero at four decimals gets no opening movement,
        // even if value is left over.
        if (RoundDecimals(4, i.qty) == 0) continue;
        // Written as every opening movement is; the movement replaces the
        // rows it sums, so the item's quantity on hand stays as it was.
        const QVariantMap item{{QStringLiteral("nRecord"), i.stkrecno}};
        const QVariant onHand = cdata::scalar(QStringLiteral("select qtyonhand from stokdat where record=:nRecord"), item);
        // Quantity and value with their own signs: stock sold before it was
        // bought may stand below zero and still be worth something. The
        // unit amount is the cost the method carries where the opening
        // cannot be valued at its average: under the moving average the
        // average as the method carried it (rounded at each receipt, not the
        // value over the quantity), and under FIFO and LIFO for stock short
        // at the date the cost its next issue would have taken, so that what
        // is issued later costs what it would have cost without the
        // bring-forward.
        double unitamt = RoundDecimals(2, i.value / i.qty);
        // The default unit amount is value over quantity to the cent: 105.00 over 3 gives 35.00,
        // and -30.00 over -2 gives 15.00. A costed item then takes its average under the moving
        // average method. Under FIFO or LIFO with a negative quantity, it takes the next issue's
        // cost instead.
        if (i.costed && movingAverage) unitamt = i.average;
        if (i.costed && layered && i.qty < 0) unitamt = i.issueCost;
        PostStockMovement(PlanOpeningStock({.stkrecno = i.stkrecno,
                                            .trandate = C.addDays(1),
                                            .ref = QStringLiteral("*B/F*"),
                                            .desc = QStringLiteral("Brought Forward"),
                                            .qty = i.qty,
                                            .unitamt = unitamt,
                                            .netamt = RoundDecimals(2, i.value)}));
        // The quantity on hand saved before posting is written back afterwards.
        cdata::execute(QStringLiteral("update stokdat set qtyonhand=:nQty where record=:nRecord"),
                       {{QStringLiteral("nQty"), onHand}, {QStringLiteral("nRecord"), i.stkrecno}});
    }
    // Opening balances are kept signed: an issue's positive quantity goes
    // back in as a negative one, so that posting it again issues the stock.
    Report.status(QStringLiteral("Updating Opening Stock Balances File..."));
    // stokob is emptied and rebuilt from every opening movement left in stokmove, with issues'
    // quantities and amounts turned negative.
    cdata::execute(QStringLiteral("delete from stokob "));
    cdata::execute(QStringLiteral("insert into stokob (stkrecno, trandate, ref, \"desc\", qty, unitamt, netamt, expdate) select "
                                  "stkrecno, trandate, ref, \"desc\", if(isin,qty,-qty), unitamt, if(isin,netamt,-netamt), "
                                  "expdate from stokmove where ob "));
    Report.status(QStringLiteral("Removing Stock Transactions Up To Closing Date..."));
    // Receipt and adjustment lines are deleted before their headers, because they are found
    // through the headers' dates.
    cdata::execute(QStringLiteral("delete from stokrct2 where tranrecno in (select record from stokrct where \"date\"<=:dDate) "), dateParam(C));
    cdata::execute(QStringLiteral("delete from stokrct where \"date\"<=:dDate "), dateParam(C));
    cdata::execute(QStringLiteral("delete from stokadj2 where tranrecno in (select record from stokadj where \"date\"<=:dDate) "), dateParam(C));
    cdata::execute(QStringLiteral("delete from stokadj where \"date\"<=:dDate "), dateParam(C));
    gauge(Report, ui::GaugeCommand::Done);
}

void StockBringForwardJob(ui::JobReport& Report, const QDate& CloseDate, const QString& Caption)
{
    // The mark lives until the job returns, so it covers the whole consolidation.
    const auto mark = MarkCompanyFolder(QStringLiteral("The stock bring-forward"));
    ConsolidateStock(Report, CloseDate, Caption);
    Report.status(QStringLiteral("Completed"));
}

QString ChequeLogRemovedText(qint64 Count)
{
    // A count of zero or less gives the no-records text; 1 gives "1 record removed successfully"
    // and 3 gives "3 records removed successfully".
    if (Count <= 0) return QStringLiteral("No records found within criteria requested");
    return QString::number(Count) + QStringLiteral(" record") + (Count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" removed successfully");
}

void RemoveChequeLogJob(ui::JobReport& Report, const QDate& CloseDate, const QString& Caption)
{
    WriteUserLog(Caption, QStringLiteral("REMCWLOG"), DateToStr(CloseDate));
    Report.status(QStringLiteral("Removing Data..."));
    // n is the count cdata::execute returns for the delete, and it is turned into the finishing
    // text below.
    const qint64 n = cdata::execute(QStringLiteral("delete from cwlog where chqdate<=:dDate "), dateParam(CloseDate));
    gauge(Report, ui::GaugeCommand::Done);
    Report.status(QStringLiteral("Completed"));
    Report.finish(ChequeLogRemovedText(n));
}
