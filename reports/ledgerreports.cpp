#include "reports/ledgerreports.h"

#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/db/cursor.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "reports/ageing.h"
#include "services/companydata.h"
#include "services/reportcontrol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace {

QString q(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString scratch(int slot)
{
    return q(Settings[slot].toString());
}

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// A run over every debtor sorts and groups more rows than any page cache
// keeps: its sorts spill to temporary files past this much memory, so the
// run's memory does not grow with the ledger.
constexpr qsizetype kRunSortMemory = 2 * 1024 * 1024;

void status(const ui::Progress& p, const QString& text)
{
    p.step(text);
}

// A select into made in two steps: the table is made empty (a select into
// gives back the rows it wrote, and a run over every debtor must not hold
// them), then filled by an insert of the same select.
void dropAndSelectInto(const QString& table, const QString& selectBeforeFrom, const QString& rest, const QVariantMap& params = {})
{
    cdata::execute(QStringLiteral("drop table if exists ") + table);
    cdata::execute(selectBeforeFrom + QStringLiteral(" into ") + table + QLatin1Char(' ') + rest + QStringLiteral(" limit 0"), params);
    cdata::execute(QStringLiteral("insert into ") + table + QLatin1Char(' ') + selectBeforeFrom + QLatin1Char(' ') + rest, params);
}

// The statement's ageing of the saved rows dated up to the ending date, read
// in one ordered pass (the cursor holds bounded memory) and worked out a
// slice of debtors at a time, so a run over every debtor never holds all
// their items or ages.
void WriteAgeingOfRows(const QString& s116, const QDate& ending, const AgeLimits& limits, const QString& workTable)
{
    db::Cursor rows(cdata::database(),
                    QStringLiteral("select arprecno, trantype, trandate, invref, debit+discamt from ") + s116 +
                        QStringLiteral(" where trandate<=:d order by arprecno, invref, trandate"),
                    {{QStringLiteral("d"), ending}});
    bool more = rows.next();
    constexpr int kSlice = 1000;
    WriteStatementAgeing(
        [&]() -> std::optional<std::map<int, StatementAge>> {
            if (!more) return std::nullopt;
            QVector<LedgerItem> items;
            int parties = 0;
            int party = 0;
            for (; more; more = rows.next()) {
                const int p = rows.value(0).toInt();
                if (parties == 0 || p != party) {
                    if (parties == kSlice) break;
                    ++parties;
                    party = p;
                }
                items.append(LedgerItem{p, rows.value(1).toString(), rows.value(2).toDate(), rows.value(3).toString(),
                                        rows.value(4).toDouble()});
            }
            return StatementAgeing(items, ending, limits);
        },
        workTable);
}

// The ageing's empty item table S116, the table the report reads, with
// its day and month columns.
void MakeAgeingItemTable(const QString& ar, const QString& S116)
{
    QStringList cols;
    for (int i = 1; i <= 6; ++i) cols << QStringLiteral("0.00 as days%1").arg(i);
    for (int i = 1; i <= 14; ++i) cols << QStringLiteral("0.00 as month%1").arg(i);
    dropAndSelectInto(S116,
                      QStringLiteral("select arprecno, trandate, invref, debit as nDebit, ") + cols.join(QStringLiteral(", ")) +
                          QStringLiteral(", 0.00 as tamt, 'B' as sorder"),
                      QStringLiteral("from ") + ar + QStringLiteral("ledger where arprecno=-199 "));
}

}  // namespace

BranchResult BuildLedgerReport(const LedgerCriteria& c, db::Query& query, const ui::Progress& progress,
                               ReportHeadings* unpublished)
{
    const int tag = c.tag;
    const bool creditors = tag == mod::PrintCreditorsLedger || tag == mod::PrintCreditorsAgeingReport;
    const bool ageing = tag == mod::PrintDebtorsAgeing || tag == mod::PrintCreditorsAgeingReport;
    const bool statement = tag == mod::PrintBFStatementOfAccounts;
    const QString ar = creditors ? QStringLiteral("ap") : QStringLiteral("ar");
    // The ledgers and statements sort and group the saved rows of every
    // debtor in range (see kRunSortMemory).
    std::optional<db::SortMemoryBound> bound;
    const QString invoiceType = creditors ? QStringLiteral("APINV") : QStringLiteral("INV");
    const QString S111 = scratch(slot::ScratchName1 + 1), S112 = scratch(slot::ScratchName1 + 2),
                  S113 = scratch(slot::ScratchName1 + 3), S116 = scratch(slot::ScratchName1 + 6), S117 = scratch(slot::ScratchName1 + 7);

    // 1. Age limits.
    const db::Result pref = cdata::select(QStringLiteral("select age1, age2, age3, age4, age5, agefollowmonth from prefer"));
    AgeLimits prefs{30, 60, 90, 120, 150};
    bool follow = false;
    if (!pref.rows.isEmpty()) {
        for (int i = 0; i < 5; ++i) prefs[static_cast<size_t>(i)] = pref.rows.first().value(i).toInt();
        follow = pref.rows.first().value(5).toBool();
    }
    const AgeLimits limits = AgeLimitsFor(c.date2, follow, prefs);

    // 2 to 4. Report-control values.
    const QString S = RangeWord(c.start), E = RangeWord(c.end);
    // The headings of the last run stay where this report sets none.
    ReportHeadings h = CurrentReportHeadings();
    QString key, title;
    if (tag == mod::PrintDebtorsLedger || tag == mod::PrintCreditorsLedger) {
        key = creditors ? QStringLiteral("reppclgr") : QStringLiteral("reppdlgr");
        title = (creditors ? QStringLiteral("Creditors' Ledger From Codes ") : QStringLiteral("Debtors' Ledger From Codes ")) + S +
                QStringLiteral(" To ") + E + QStringLiteral(" And Dates From ") + dateText(c.date1) + QStringLiteral(" To ") + dateText(c.date2);
    } else if (ageing) {
        key = creditors ? QStringLiteral("repcageing") : QStringLiteral("repdageing");
        title = (creditors ? QStringLiteral("Creditor") : QStringLiteral("Debtor")) + QStringLiteral("s' Ageing Report For Codes ") + S +
                QStringLiteral(" To ") + E + QStringLiteral(" And Dates From ") + dateText(c.date1) + QStringLiteral(" To ") +
                dateText(c.date2) + (c.orderbyinv ? QStringLiteral(". (By Invoice Order)") : QString());
    } else {
        key = QStringLiteral("repdstmt");
        h.repdate = c.date2;
    }
    h.reportname = key;
    h.str1 = title;
    h.bool1 = creditors;
    if (!statement) h.bool2 = c.summary;
    if (ageing) h.sstr[0] = c.zero ? QStringLiteral("seppage") : QString();
    if (statement || ageing) {
        // The current month and the thirteen before it, then the age limits.
        const QDate d(c.date2.year(), c.date2.month(), 15);
        auto monthText = [](const QDate& m) { return GetMonthName(m.month(), QStringLiteral("eng")).left(3) + QLatin1Char(' ') + QString::number(m.year()); };
        for (int n = 0; n <= 13; ++n) h.sstr[static_cast<size_t>(1 + n)] = monthText(d.addMonths(-n));
        for (int n = 0; n < 5; ++n)
            h.sstr[static_cast<size_t>(20 + n)] = QString::number(limits[static_cast<size_t>(n)]);
    }
    if (unpublished)
        *unpublished = h;
    else
        PublishReportHeadings(h);

    // The ledger rows of the range up to the ending date.
    const QVariantMap range{{QStringLiteral("cArpcode1"), c.start}, {QStringLiteral("cArpcode2"), c.end},
                            {QStringLiteral("dDate1"), QDate(1980, 1, 1)}, {QStringLiteral("dDate2"), c.date2}};
    if (ageing) {
        // 5 to 10. The ageing works out its open items in the database from
        // the ledger rows of the range: accounts whose total is zero go
        // (unless kept), then each party and invoice sums to one item. Only
        // the items are written, into the one table the report reads (S116).
        status(progress, QStringLiteral("Saving ..."));
        const db::Result any = cdata::select(QStringLiteral("select 1 from ") + ar + QStringLiteral("ledger a left join ") + ar +
                                                 QStringLiteral("data d on (a.arprecno=d.record) where (d.arpcode between :cArpcode1 "
                                                                "and :cArpcode2) and (a.trandate between :dDate1 and :dDate2) limit 1"),
                                             range);
        if (any.rows.isEmpty())
            return {false, QStringLiteral("No data available within criteria selected")};
        status(progress, QStringLiteral("Totalling ..."));
        if (!c.zero) status(progress, QStringLiteral("Removing ..."));
        status(progress, QStringLiteral("Ageing ..."));
        {
            // The table made and filled in one save: one commit, and its
            // syncs, in place of one per statement.
            db::Transaction tx(cdata::database());
            MakeAgeingItemTable(ar, S116);
            InsertAgeingItems(S116, creditors, c.start, c.end, c.date2, limits, c.zero);
            tx.commit();
        }

        // 11. Brought forward per account, then the report rows.
        status(progress, QStringLiteral("Merging ..."));
        QStringList sums{QStringLiteral("sum(nDebit) as nTotal")};
        QStringList names;
        for (int n = 1; n <= 6; ++n) names << QStringLiteral("days%1").arg(n);
        for (int n = 1; n <= 14; ++n) names << QStringLiteral("month%1").arg(n);
        names << QStringLiteral("tamt");
        for (const QString& n : names) sums << QStringLiteral("sum(") + n + QStringLiteral(") as ") + n;
        dropAndSelectInto(S117, QStringLiteral("select arprecno, ") + sums.join(QStringLiteral(", ")),
                          QStringLiteral("from ") + S116 + QStringLiteral(" where trandate<:d1 group by arprecno"),
                          {{QStringLiteral("d1"), c.date1}});
        status(progress, QStringLiteral("Inserting ..."));
        cdata::execute(QStringLiteral("insert into ") + S116 + QStringLiteral(" (arprecno, trandate, invref, sorder, nDebit, ") +
                           names.join(QStringLiteral(", ")) + QStringLiteral(") select arprecno, :d1, '*B/F*', 'A', nTotal, ") +
                           names.join(QStringLiteral(", ")) + QStringLiteral(" from ") + S117,
                       {{QStringLiteral("d1"), c.date1}});
        // The report's order, sorted over the keys and the row ids alone
        // (S113, one row per report row, its row ids in the report's order):
        // a sort carrying every column of the item and its party spills to
        // disk on a large ledger. The report reads the rows back by id.
        dropAndSelectInto(S113, QStringLiteral("select a.rowid as itemrow"),
                          QStringLiteral("from ") + S116 + QStringLiteral(" a left join ") + ar +
                              QStringLiteral("data d on (a.arprecno=d.record) where a.trandate between :dDate1 and :dDate2 order by d.arpcode, ") +
                              (c.orderbyinv ? QStringLiteral("a.invref,") : QString()) + QStringLiteral("a.trandate ") +
                              (c.orderbyinv ? QString() : QStringLiteral(", a.invref")),
                          {{QStringLiteral("dDate1"), c.date1}, {QStringLiteral("dDate2"), c.date2}});
        query.close();
        query.setSqlText(QStringLiteral("select a.*, d.arpcode, d.arpname, d.arpsp, d.arptel1, d.arpcp, ") +
                         (creditors ? QStringLiteral("'' as spname,") : QStringLiteral("e.name as spname,")) +
                         QStringLiteral(" d.arpcredit, d.arpterms from ") + S113 + QStringLiteral(" k cross join ") + S116 +
                         QStringLiteral(" a on (a.rowid=k.itemrow) left join ") + ar + QStringLiteral("data d on (a.arprecno=d.record) ") +
                         (creditors ? QString() : QStringLiteral(" left join sp e on (d.arpsprecno=e.record)")) +
                         QStringLiteral(" order by k.rowid"));
    } else {
        // 5 and 6. The ledger rows saved.
        status(progress, QStringLiteral("Saving ..."));
        dropAndSelectInto(S116, QStringLiteral("select a.*, a.debit+a.discamt as runbal, 'B' as sorder"),
                          QStringLiteral("from ") + ar + QStringLiteral("ledger a left join ") + ar +
                              QStringLiteral("data d on (a.arprecno=d.record) where (d.arpcode between :cArpcode1 and :cArpcode2) "
                                             "and (a.trandate between :dDate1 and :dDate2) "),
                          range);
        if (cdata::scalar(QStringLiteral("select count(*) from ") + S116).toInt() == 0)
            return {false, QStringLiteral("No data available within criteria selected")};
        // From here on (the saving above reads the ledger in date order and
        // wants its cache).
        bound.emplace(cdata::database().connection(), kRunSortMemory);

        // 7. Totals per account.
        status(progress, QStringLiteral("Totalling ..."));
        dropAndSelectInto(S117, QStringLiteral("select arprecno, sum(debit+discamt) as nTotal"),
                          QStringLiteral("from ") + S116 + QStringLiteral(" group by arprecno"));

        // 8. Zero balances.
        if (!c.zero) {
            status(progress, QStringLiteral("Removing ..."));
            const QString zeroAccounts = QStringLiteral("(select arprecno from ") + S117 + QStringLiteral(" where abs(nTotal)<0.005)");
            // A zero balance with movement in the period stays.
            dropAndSelectInto(S113, QStringLiteral("select distinct arprecno"),
                              QStringLiteral("from ") + S116 + QStringLiteral(" where trandate between :d1 and :d2 and arprecno in ") + zeroAccounts,
                              {{QStringLiteral("d1"), c.date1}, {QStringLiteral("d2"), c.date2}});
            cdata::execute(QStringLiteral("delete from ") + S116 + QStringLiteral(" where arprecno in ") + zeroAccounts +
                           QStringLiteral(" and not arprecno in (select arprecno from ") + S113 + QLatin1Char(')'));
        }

        // 9. The statement's ageing.
        if (statement) {
            status(progress, QStringLiteral("Ageing ..."));
            WriteAgeingOfRows(S116, c.date2, limits, Settings[slot::ScratchName1 + 4].toString());
        }

        // 11. Ledgers and statement.
        status(progress, QStringLiteral("Merging ..."));
        if (c.unpaid) {
            dropAndSelectInto(S112,
                              QStringLiteral("select arprecno, min(trandate) as trandate, invref, cast('' as char(15)) as ref, "
                                             "sum(debit) as debit, sum(discamt) as discamt, sum(debit+discamt) as runbal, 'B' as sorder"),
                              QStringLiteral("from ") + S116 + QStringLiteral(" group by arprecno, invref"));
            dropAndSelectInto(S116, QStringLiteral("select *, 'SUM' as trantype, '' as ckoref"), QStringLiteral("from ") + S112);
        } else {
            // Payments applied to several invoices show once under their own
            // reference; opening-balance rows stay as they are (and are not
            // summed as well, which would count them twice).
            dropAndSelectInto(S111,
                              QStringLiteral("select trantype, arprecno, min(trandate) as trandate, ref as invref, cast('' as char(15)) as ref, "
                                             "ckoref, sum(debit) as debit, sum(discamt) as discamt, sum(debit+discamt) as runbal, 'B' as sorder"),
                              QStringLiteral("from ") + S116 + QStringLiteral(" where trantype<>:inv and trantype<>'OB' group by trantype, arprecno, ref, ckoref"),
                              {{QStringLiteral("inv"), invoiceType}});
            cdata::execute(QStringLiteral("delete from ") + S116 + QStringLiteral(" where trantype<>:inv and trantype<>'OB'"),
                           {{QStringLiteral("inv"), invoiceType}});
            cdata::execute(QStringLiteral("insert into ") + S116 +
                               QStringLiteral(" (trantype, arprecno, trandate, invref, ref, ckoref, debit, discamt, runbal, sorder) "
                                              "select trantype, arprecno, trandate, invref, ref, ckoref, debit, discamt, runbal, sorder from ") +
                               S111);
        }
        status(progress, QStringLiteral("Opening ..."));
        dropAndSelectInto(S117, QStringLiteral("select a.arprecno, sum(a.debit+a.discamt) as nTotal"),
                          QStringLiteral("from ") + ar + QStringLiteral("ledger a where a.trandate<:d1 and a.arprecno in (select arprecno from ") +
                              S116 + QStringLiteral(") group by a.arprecno"),
                          {{QStringLiteral("d1"), c.date1}});
        if (!c.unpaid) {
            status(progress, QStringLiteral("Inserting ..."));
            cdata::execute(QStringLiteral("insert into ") + S116 + QStringLiteral(" (arprecno, trandate, invref, sorder, runbal) select arprecno, :d1, '*B/F*', 'A', nTotal from ") +
                               S117,
                           {{QStringLiteral("d1"), c.date1}});
        }
        query.close();
        query.setSqlText(QStringLiteral("select a.*, ") +
                         (statement ? QStringLiteral("d.*, e.name as spname") : QStringLiteral("d.arpcode, d.arpname")) +
                         QStringLiteral(" from ") + S116 + QStringLiteral(" a left join ") + ar + QStringLiteral("data d on (a.arprecno=d.record) ") +
                         (statement ? QStringLiteral(" left join sp e on (d.arpsprecno=e.record)") : QString()) +
                         QStringLiteral(" where a.trandate between :dDate1 and :dDate2 and a.invref<>'' ") +
                         (statement && c.emailExcluded ? QStringLiteral(" and not d.arpstmtbyemail ") : QString()) +
                         (c.unpaid ? QStringLiteral(" and a.runbal<>0.00 ") : QString()) + QStringLiteral(" order by d.arpcode, ") +
                         (c.orderbyinv ? QStringLiteral("a.invref,") : QString()) + QStringLiteral("a.trandate ") +
                         (c.orderbyinv ? QString() : QStringLiteral(", a.invref")));
    }

    // 12. The report rows. The ledgers and statements read theirs sorted
    // over every debtor, as the run's own sorts.
    query.setSortMemoryLimit(ageing ? 0 : kRunSortMemory);
    const bool fromStart = !ageing && c.unpaid;
    if (db::Param* p = query.findParam(QStringLiteral("dDate1"))) p->setValue(fromStart ? QDate(1980, 1, 1) : c.date1);
    if (db::Param* p = query.findParam(QStringLiteral("dDate2"))) p->setValue(c.date2);
    status(progress, QStringLiteral("Extracting ..."));
    // The rows are left to the report to read as it prints (a statement run
    // over every debtor never holds them all); here only whether any is left.
    // The report rows' own conditions without their order: the first row
    // found answers.
    QVariantMap values;
    for (int i = 0; i < query.paramCount(); ++i) values.insert(query.param(i).name(), query.param(i).value());
    QString probe = query.sqlText();
    probe = QStringLiteral("select 1 ") + probe.mid(probe.indexOf(QLatin1String(" from "))).section(QStringLiteral(" order by "), 0, 0) +
            QStringLiteral(" limit 1");
    if (cdata::select(probe, values).rows.isEmpty()) {
        status(progress, QStringLiteral("Done"));
        return {false, QStringLiteral("No data available after processing")};
    }
    return {true, {}};
}
