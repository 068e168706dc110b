/*
 * Builds the GST-03 return of a period from the ledger and the trade documents. GL lines and the
 * document sources in kSources are read with their tax codes, and a Worksheets object sums their
 * values and tax per tax code and month column, adds output tax per industry code and the TX-N43
 * tax per month, then writes work table 3, xouttax, xsecomp, xirrcomp and work table 1. Worksheets
 * expects loadSheets and loadIndustries before any addGl or addDocuments, and writeIndustryTable
 * before save, which reads work table 3 back. BuildGst03Return runs that computation, reads
 * xsecomp back into per-code rows for the groups, fills the rows query, replaces work table 1 with
 * the TAP fields and opens the return query on it.
 */
#include "reports/gst03run.h"

#include "core/dtaqry.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/cursor.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "reports/tapfile.h"
#include "services/companydata.h"
#include "services/reportcontrol.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace gst03 {

namespace {

// Wraps a table name in double quotes so it is used as an identifier in the SQL built here.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Saves what Sql selects as table Name, replacing it.
void saveAs(const QString& name, const QString& sql, const QVariantMap& params = {})
{
    // Turns a select into a select-into by inserting the target before the first "from" with
    // whitespace on both sides: "select a from t" becomes "select a into "x" from t". The table is
    // dropped first so the new one takes the shape of the select; the outer from of Sql must be
    // that first match.
    cdata::execute(QStringLiteral("drop table if exists ") + quoted(name));
    static const QRegularExpression from(QStringLiteral("\\sfrom\\s"), QRegularExpression::CaseInsensitiveOption);
    QString into = sql;
    into.insert(from.match(sql).capturedStart(), QStringLiteral(" into ") + quoted(name));
    cdata::execute(into, params);
}

// Work table n is read from the settings slot n - 1 places after ScratchName1, so work table 3 is
// two slots after work table 1.
QString workTable(int n)
{
    return Settings[slot::ScratchName1 + n - 1].toString();
}

void status(const ui::Progress& p, const QString& text)
{
    p.step(text);
}

// One per-tax-code row of the worksheet.
struct Sheet {
    // The tax code table's record; the bdrlf, bdrcv and cga pseudo rows use -1, -2 and -3, which
    // save inserts rather than updates.
    qint64 record = 0;
    QString type;  // "P" or "S"
    QString code;
    bool outputTax = false;  // mapped to the total output tax
    // Value and tax per month column, with the whole period in the last of the thirteen.
    Amounts amt{};
    Amounts txamt{};
};

// One GL transaction line with a tax code.
struct GlLine {
    QString tranno;
    QDate date;
    qint64 taxrecno = 0;
    double value = 0, tax = 0;
    // Imported goods keep their tax but lose their value; bdrlf, bdrcv and cga also add the line
    // to a pseudo row.
    bool bdrlf = false, impgoods = false, bdrcv = false, cga = false;
    // The line's side, which together with the code's P or S type decides the sign.
    bool debitLine = false;
};

// Document lines (or headers) of one month, tax code, delivery flag and
// party summed; lines with a deposit or a delivery order come one
// by one with their numbers.
struct DocumentAmount {
    QString month;  // "yyyy-mm" of the document's date
    // Set for rows of the header statement, whose tax code is never mapped from ZRL or ZP.
    bool header = false;
    qint64 taxrecno = 0;
    // The document's do4supp flag for invoices, False for other sources; such invoices add no
    // industry output tax.
    bool doFuture = false;
    // Empty for creditors' documents and for a debtor with no industry code; the default code is
    // used then.
    QString indcode;
    double value = 0, tax = 0;
    bool nonZero = false;  // some line of the sum had an amount
    // Filled only on the one-by-one invoice lines; a non-empty one adds or takes off a value in
    // addDocuments.
    QString deposit, deliveryOrder;
};

struct Source {
    const char* name;
    // Header and line tables, joined on the line's salerecno.
    const char* header;
    const char* lines;
    bool debtor;   // industry code from the debtor's business type
    bool negate;   // all amounts negated
    bool invoice;  // the debtors' invoice, with deposits and delivery orders
};

// DINV, DCN and DDN take an industry code from the debtor; DCN and CDN are negated; only DINV has
// deposits and delivery orders.
const Source kSources[] = {
    {"DINV", "sales", "salesdet", true, false, true},  {"CINV", "apinv", "apinv2", false, false, false},
    {"DCN", "arcn", "arcn2", true, true, false},       {"DDN", "ardn", "ardn2", true, false, false},
    {"CCN", "apcn", "apcn2", false, false, false},     {"CDN", "apdn", "apdn2", false, true, false},
};

// Reads every uncancelled GL line of the period with a tax code, ordered by transaction number and
// line record; period binds dDate1 and dDate2.
QList<GlLine> glLines(const QVariantMap& period)
{
    db::Cursor row(cdata::database(), QStringLiteral(
        "select a.tranno, a.trandate, b.debit, b.credit, b.taxdebit, b.taxrecno, b.bdrlf, b.impgoods,"
        " b.bdrcv, b.cga, b.isdebit"
        " from gltran a join gltran2 b on (a.record=b.gltranrecno)"
        " where b.taxrecno>0 and a.trandate between :dDate1 and :dDate2 and not a.cancelled"
        " order by a.tranno, b.record"),
        period);
    QList<GlLine> out;
    while (row.next()) {
        GlLine l;
        l.tranno = row.value(0).toString();
        l.date = row.value(1).toDate();
        // The net is kept as a magnitude and its side goes to debitLine: debit 0 and credit 250
        // give value 250 on a credit line.
        const double net = row.value(2).toDouble() - row.value(3).toDouble();
        l.value = std::fabs(net);
        l.tax = row.value(4).toDouble();
        l.taxrecno = row.value(5).toLongLong();
        l.bdrlf = row.value(6).toBool();
        l.impgoods = row.value(7).toBool();
        l.bdrcv = row.value(8).toBool();
        l.cga = row.value(9).toBool();
        // A zero net falls back to the line's isdebit flag, so a line with tax only still gets a
        // side.
        l.debitLine = net > 0 || (net == 0 && row.value(10).toBool());
        out << l;
    }
    return out;
}

// A source's amounts of the period: the lines with a tax code summed per
// month, tax code, delivery flag and debtor (lines with a deposit or
// a delivery order one by one), then the header amounts with a tax code
// summed the same way. Only sums reach the worksheet, so the lines are
// added up where they are stored.
QList<DocumentAmount> documentAmounts(const Source& s, const QVariantMap& period)
{
    const QString H = QString::fromLatin1(s.header), L = QString::fromLatin1(s.lines);
    // Taken as the "yyyy-mm" month that columnOf matches against the worksheet's month keys.
    const QString month = QStringLiteral("substring(a.date, 1, 7)");
    const QString flag = s.invoice ? QStringLiteral("a.do4supp") : QStringLiteral("False");
    // Debtors' documents are summed per debtor; the debtor's industry code
    // is read once per debtor below.
    const QString party = s.debtor ? QStringLiteral("a.arprecno") : QStringLiteral("0");
    // Cancelled documents stay out, as they stay out of the ledgers: the
    // rebuild posts nothing for them, so a cancelled row that still carries
    // amounts (imported or damaged) must not reach the return either.
    const QString where = QStringLiteral(" where a.date between :dDate1 and :dDate2 and not a.cancelled");
    // A line's value is its total less its tax.
    const QString lineValue = QStringLiteral("b.total-b.taxamt");
    // Groups by month, tax code, delivery flag and party, the first four columns of each
    // statement.
    const QString groups = QStringLiteral(" group by 1, 2, 3, 4");
    // Each statement yields the same nine columns in the same order, read by position below:
    // month, tax code, flag, party, value, tax, the largest line size, deposit and delivery order;
    // the header statement must stay last.
    QStringList statements;
    // Lines, summed.
    statements << QStringLiteral("select ") + month + QStringLiteral(" as mth, b.taxrecno, ") + flag + QStringLiteral(" as dofuture, ") +
                      party + QStringLiteral(" as party, sum(") + lineValue + QStringLiteral(") as amt, sum(b.taxamt) as taxamt, max(abs(") +
                      lineValue + QStringLiteral(")+abs(b.taxamt)) as amounts, cast('' as char(20)) as deposit, cast('' as char(20)) as dono from ") +
                      H + QStringLiteral(" a join ") + L + QStringLiteral(" b on (a.record=b.salerecno)") + where +
                      QStringLiteral(" and b.taxrecno>0") +
                      (s.invoice ? QStringLiteral(" and coalesce(b.gltran4dep,'')='' and coalesce(b.do4supp,'')=''") : QString()) + groups;
    // Lines with a deposit or a delivery order.
    if (s.invoice) {
        // These rows are not grouped, so each keeps its own deposit transaction and delivery order
        // number for addDocuments.
        statements << QStringLiteral("select ") + month + QStringLiteral(" as mth, b.taxrecno, ") + flag + QStringLiteral(" as dofuture, ") +
                          party + QStringLiteral(" as party, ") + lineValue + QStringLiteral(" as amt, b.taxamt, abs(") + lineValue +
                          QStringLiteral(")+abs(b.taxamt) as amounts, b.gltran4dep as deposit, b.do4supp as dono from ") + H +
                          QStringLiteral(" a join ") + L + QStringLiteral(" b on (a.record=b.salerecno)") + where +
                          QStringLiteral(" and b.taxrecno>0 and (coalesce(b.gltran4dep,'')<>'' or coalesce(b.do4supp,'')<>'')");
    }
    // Headers, summed.
    statements << QStringLiteral("select ") + month + QStringLiteral(" as mth, a.taxrecno, ") + flag + QStringLiteral(" as dofuture, ") +
                      party + QStringLiteral(" as party, sum(a.netamt-a.taxamt-a.htaxamt) as amt, sum(a.htaxamt) as taxamt,"
                                               " max(abs(a.netamt-a.taxamt-a.htaxamt)+abs(a.htaxamt)) as amounts,"
                                               " cast('' as char(20)) as deposit, cast('' as char(20)) as dono from ") +
                      H + QStringLiteral(" a") + where + QStringLiteral(" and a.taxrecno>0") + groups;

    // Debtor record to trimmed industry code through the debtor's business type; a debtor with
    // none maps to an empty code.
    QHash<qint64, QString> industries;
    if (s.debtor) {
        db::Cursor row(cdata::database(), QStringLiteral(
            "select d.record, i.code from ardata d left join arptype t on (d.arpdtyperecno=t.record)"
            " left join indcode i on (t.indcoderecno=i.record)"));
        while (row.next()) industries.insert(row.value(0).toLongLong(), row.value(1).toString().trimmed());
    }
    // Debtors' credit notes and creditors' debit notes are negated.
    const double sign = s.negate ? -1 : 1;
    QList<DocumentAmount> out;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        db::Cursor row(cdata::database(), statements[i], period);
        while (row.next()) {
            DocumentAmount a;
            a.month = row.value(0).toString();
            // The header statement is the last one, whatever the source.
            a.header = i == statements.size() - 1;
            a.taxrecno = row.value(1).toLongLong();
            a.doFuture = row.value(2).toBool();
            // Creditors' rows carry party 0, and their map is empty, so their code is empty.
            a.indcode = industries.value(row.value(3).toLongLong());
            a.value = sign * row.value(4).toDouble();
            a.tax = sign * row.value(5).toDouble();
            // The largest absolute value plus tax over the summed lines: non-zero when some line
            // had an amount even if the sum is 0.
            a.nonZero = row.value(6).toDouble() != 0;
            a.deposit = row.value(7).toString().trimmed();
            a.deliveryOrder = row.value(8).toString().trimmed();
            out << a;
        }
    }
    return out;
}

// The computation in memory, written out at the end.
class Worksheets {
public:
    // The twelve month keys start at the starting date's month whatever the ending date: a start
    // in November gives November through October of the next year.
    Worksheets(const QDate& from, const QDate& to, const QString& defaultMsic)
        : from_(from), to_(to), defaultMsic_(defaultMsic.trimmed())
    {
        const QDate first(from.year(), from.month(), 1);
        for (int i = 0; i < 12; ++i) monthKeys_ << first.addMonths(i).toString(QStringLiteral("yyyy-MM"));
    }

    // Expects record, type, code and gst03maptax in that order; a code mapped to "5b" is an
    // output-tax row.
    void loadSheets(const db::Result& r)
    {
        for (const db::Row& row : r.rows) {
            Sheet s;
            s.record = row.value(0).toLongLong();
            s.type = row.value(1).toString().left(1);
            s.code = row.value(2).toString().trimmed();
            s.outputTax = row.value(3).toString().trimmed() == QLatin1String("5b");
            // index_ maps a tax record to its position so the add methods find a row without a
            // search.
            index_.insert(s.record, sheets_.size());
            sheets_ << s;
        }
        // SR-0 and TX-0 fall back to SR and TX; ZRL and ZP stay 0 when absent, and since only tax
        // records above 0 are added, an absent one never matches.
        sr0_ = recordOf(QStringLiteral("SR-0"), QStringLiteral("SR"));
        tx0_ = recordOf(QStringLiteral("TX-0"), QStringLiteral("TX"));
        zrl_ = recordOf(QStringLiteral("ZRL"), QString());
        zp_ = recordOf(QStringLiteral("ZP"), QString());
    }

    // The industry rows in the order of work table 3; an amount goes to the
    // first row of its code.
    void loadIndustries(const db::Result& r)
    {
        for (const db::Row& row : r.rows) {
            const QString code = row.value(0).toString().trimmed();
            // A duplicated code keeps the position of its first row, but every row is still listed
            // so work table 3 is written back with all its rows.
            if (!industryIndex_.contains(code)) industryIndex_.insert(code, industries_.size());
            industries_ << IndustryRow{code, 0.0};
        }
    }

    // GL transaction lines: a credit line with a purchase code and a debit
    // line with a supply code count negative; no header tax, no industry.
    void addGl(const QList<GlLine>& lines)
    {
        for (const GlLine& l : lines) {
            // Lines whose tax code is not in the tax code table are left out.
            if (l.taxrecno <= 0 || !index_.contains(l.taxrecno)) continue;
            const int column = columnOf(l.date.toString(QStringLiteral("yyyy-MM")));
            // The line's own date decides the mapping, so one period can hold lines under both
            // rules.
            const qint64 taxrecno = mapped(l.taxrecno, l.date >= QDate(2018, 6, 1));
            Sheet& s = sheets_[index_.value(taxrecno)];
            double value = l.value, tax = l.tax;
            // A purchase code on a credit line or a supply code on a debit line counts negative: a
            // credit of 100 with tax 6 on a P code adds -100 and -6.
            if ((!l.debitLine && s.type == QLatin1String("P")) || (l.debitLine && s.type == QLatin1String("S"))) {
                value = -value;
                tax = -tax;
            }
            // The TX-N43 tax is kept per month, signed, for the recovery rates.
            if (s.code == QLatin1String("TX-N43")) txn43Month_[static_cast<size_t>(column - 1)] += tax;
            // Imported goods add their tax but no value, here and in the pseudo row.
            if (l.impgoods) value = 0;
            // s is used before pseudoRow runs, since appending a pseudo row to sheets_ can move
            // the list's elements.
            put(s, column, value, tax);
            if (l.bdrlf || l.bdrcv || l.cga) {
                // One pseudo row per line, bdrlf first, then bdrcv, then cga; the amount is
                // unsigned and cga adds the tax: value -100 with tax -6 puts 106.
                const QString pseudo = l.bdrlf ? QStringLiteral("bdrlf") : l.bdrcv ? QStringLiteral("bdrcv") : QStringLiteral("cga");
                put(pseudoRow(pseudo), column, std::fabs(value + (l.cga ? tax : 0)), 0);
            }
        }
    }

    // A document source's amounts: output tax by industry for the debtors'
    // documents (not for an invoice of a delivery order for future supply),
    // ZRL and ZP as SR-0 and TX-0 on lines dated from 01/06/2018, deposits
    // added and delivery orders taken off an invoice line's value.
    void addDocuments(const Source& src, const QList<DocumentAmount>& amounts)
    {
        for (const DocumentAmount& a : amounts) {
            if (a.taxrecno <= 0 || !index_.contains(a.taxrecno)) continue;
            const int column = columnOf(a.month);
            // Header amounts keep their own tax code; only lines are mapped, by their month from
            // "2018-06" on.
            const qint64 taxrecno = a.header ? a.taxrecno : mapped(a.taxrecno, a.month >= QLatin1String("2018-06"));
            Sheet& s = sheets_[index_.value(taxrecno)];
            // The tax must be non-zero and the mapped code must be an output-tax row.
            if (src.debtor && !(src.invoice && a.doFuture) && a.tax != 0 && s.outputTax) {
                // An empty industry code takes the default code and an unknown one the "others"
                // row, which ComputeTaxWorksheets adds before loadIndustries.
                auto it = industryIndex_.find(a.indcode.isEmpty() ? defaultMsic_ : a.indcode);
                if (it == industryIndex_.end()) it = industryIndex_.find(QStringLiteral("others"));
                industries_[it.value()].amt += a.tax;
            }
            if (s.code == QLatin1String("TX-N43")) txn43Month_[static_cast<size_t>(column - 1)] += a.tax;
            double value = a.value;
            // Adds the debit less credit of the deposit's GL lines that carry the line's own,
            // unmapped tax code.
            if (!a.deposit.isEmpty()) value += depositValue(a.deposit, a.taxrecno);
            // Takes off the values of that invoice's lines with the same unmapped tax code.
            if (!a.deliveryOrder.isEmpty()) value -= deliveryOrderValue(a.deliveryOrder, a.taxrecno);
            put(s, column, value, a.tax);
            // Rows whose amounts sum to 0 still count as data when some line had an amount; put
            // counts only non-zero sums.
            if (a.nonZero) any_ = true;
        }
    }

    bool any() const { return any_; }

    // Work table 3 gets the output tax of every industry row, in its order.
    void writeIndustryTable(const QString& table) const
    {
        // Rows are deleted and written again in industries_ order, amounts rounded to two
        // decimals.
        cdata::execute(QStringLiteral("delete from ") + quoted(table));
        const QString insert = QStringLiteral("insert into ") + quoted(table) + QStringLiteral(" (indcode, amt) values (:c, :a)");
        for (const IndustryRow& r : industries_)
            cdata::execute(insert, {{QStringLiteral("c"), r.indcode}, {QStringLiteral("a"), RoundDecimals(2, r.amt)}});
    }

    // Rewrites the three company tables; work table 1 ends as the copy of
    // `xsecomp`.
    void save(const QString& work1, const QString& work3)
    {
        // xouttax: work table 3 as it stands, then its rows with an amount
        // (kept in work table 1, in table order) arranged into the five
        // codes and "others".
        saveAs(QStringLiteral("xouttax"), QStringLiteral("select indcode, amt from ") + quoted(work3));
        // Work table 1 holds, for now, the rows with an amount; it is replaced by the copy of
        // xsecomp below.
        saveAs(work1, QStringLiteral("select indcode, amt from xouttax where amt<>0"));
        // xouttax keeps the columns of work table 3 but receives only the arranged rows.
        cdata::execute(QStringLiteral("delete from xouttax"));
        QList<IndustryRow> kept;
        for (const db::Row& r : cdata::select(QStringLiteral("select indcode, amt from ") + quoted(work1)).rows)
            kept << IndustryRow{r.value(0).toString().trimmed(), r.value(1).toDouble()};
        for (const IndustryRow& r : ArrangeOutputTax(kept, defaultMsic_)) {
            cdata::execute(QStringLiteral("insert into xouttax (indcode, amt) values (:c, :a)"),
                           {{QStringLiteral("c"), r.indcode}, {QStringLiteral("a"), RoundDecimals(2, r.amt)}});
        }

        // xsecomp: every tax code with the period and its amounts.
        saveAs(QStringLiteral("xsecomp"), dtaQry->qrySuppexp.sqlText());
        // Sets the period on every row of xsecomp.
        cdata::execute(QStringLiteral("update xsecomp set date1=:d1, date2=:d2"),
                       {{QStringLiteral("d1"), from_}, {QStringLiteral("d2"), to_}});
        QStringList sets;
        for (int k = 1; k <= kColumns; ++k) sets << QStringLiteral("amt%1=:a%1, txamt%1=:t%1").arg(k);
        // Thirteen pairs amtk and txamtk are set per record, amt13 and txamt13 being the whole
        // period.
        const QString update = QStringLiteral("update xsecomp set ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" where record=:r");
        QStringList names, values;
        for (int k = 1; k <= kColumns; ++k) {
            names << QStringLiteral("amt%1, txamt%1").arg(k);
            values << QStringLiteral(":a%1, :t%1").arg(k);
        }
        // Pseudo rows are not in the tax code table, so they are inserted with an empty type and
        // their negative record.
        const QString insert = QStringLiteral("insert into xsecomp (record, type, code, date1, date2, ") + names.join(QStringLiteral(", ")) +
                               QStringLiteral(") values (:r, '', :c, :d1, :d2, ") + values.join(QStringLiteral(", ")) + QStringLiteral(")");
        for (const Sheet& s : sheets_) {
            QVariantMap p{{QStringLiteral("r"), s.record}, {QStringLiteral("c"), s.code},
                          {QStringLiteral("d1"), from_}, {QStringLiteral("d2"), to_}};
            for (int k = 1; k <= kColumns; ++k) {
                p.insert(QStringLiteral("a%1").arg(k), RoundDecimals(2, s.amt[static_cast<size_t>(k - 1)]));
                p.insert(QStringLiteral("t%1").arg(k), RoundDecimals(2, s.txamt[static_cast<size_t>(k - 1)]));
            }
            // A real code's row is updated by record and must already be in xsecomp for the update
            // to change it.
            cdata::execute(s.record > 0 ? update : insert, p);
        }
        // Work table 1 ends as a copy of xsecomp.
        saveAs(work1, QStringLiteral("select * from xsecomp"));

        // xirrcomp: the recovery rates from the rounded amounts.
        QList<TaxCodeRow> rows;
        // The rates are worked from the amounts rounded as stored, so they match what xsecomp
        // holds.
        for (const Sheet& s : sheets_) {
            TaxCodeRow t{s.code, {}, {}};
            for (int k = 0; k < kColumns; ++k) {
                t.amt[static_cast<size_t>(k)] = RoundDecimals(2, s.amt[static_cast<size_t>(k)]);
                t.txamt[static_cast<size_t>(k)] = RoundDecimals(2, s.txamt[static_cast<size_t>(k)]);
            }
            rows << t;
        }
        const Recovery rec = RecoveryRates(rows, from_, to_, txn43Month_);
        saveAs(QStringLiteral("xirrcomp"), dtaQry->qrySuppexp2.sqlText());
        QStringList cols{QStringLiteral("date1"), QStringLiteral("date2"), QStringLiteral("txn43")};
        QStringList binds{QStringLiteral(":d1"), QStringLiteral(":d2"), QStringLiteral(":n")};
        // The period's TX-N43 total from RecoveryRates, rounded to two decimals.
        QVariantMap p{{QStringLiteral("d1"), from_}, {QStringLiteral("d2"), to_}, {QStringLiteral("n"), RoundDecimals(2, rec.txn43)}};
        // Rate k goes to amt1k, the exempt share to amt2k and 0.00 to amt3k, k running 1 to 13, so
        // amt113 is the whole period's rate.
        for (int k = 1; k <= kColumns; ++k) {
            cols << QStringLiteral("amt1%1").arg(k) << QStringLiteral("amt2%1").arg(k) << QStringLiteral("amt3%1").arg(k);
            binds << QStringLiteral(":r%1").arg(k) << QStringLiteral(":s%1").arg(k) << QStringLiteral("0.00");
            p.insert(QStringLiteral("r%1").arg(k), rec.rate[static_cast<size_t>(k - 1)]);
            p.insert(QStringLiteral("s%1").arg(k), rec.exemptShare[static_cast<size_t>(k - 1)]);
        }
        cdata::execute(QStringLiteral("insert into xirrcomp (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                           binds.join(QStringLiteral(", ")) + QLatin1Char(')'),
                       p);
    }

private:
    // The month column of a "yyyy-mm" month; 1 when it is not one of the twelve.
    int columnOf(const QString& month) const
    {
        // A month outside the twelve falls into column 1: indexOf gives -1, k is 0 and 1 is
        // returned.
        const int k = monthKeys_.indexOf(month) + 1;
        return k < 1 ? 1 : k;
    }

    // From 01/06/2018 a line's ZRL counts as SR-0 and its ZP as TX-0.
    qint64 mapped(qint64 taxrecno, bool newRules) const
    {
        // Only when the replacement code exists; otherwise the code stays as it is.
        if (newRules && taxrecno == zrl_ && sr0_ > 0) return sr0_;
        if (newRules && taxrecno == zp_ && tx0_ > 0) return tx0_;
        return taxrecno;
    }

    qint64 recordOf(const QString& code, const QString& fallback) const
    {
        for (const Sheet& s : sheets_)
            if (s.code == code) return s.record;
        // Falls back once: the fallback is looked up with no fallback of its own, and no match
        // gives 0.
        return fallback.isEmpty() ? 0 : recordOf(fallback, QString());
    }

    const Sheet* sheet(qint64 record) const
    {
        const auto it = index_.find(record);
        return it == index_.end() ? nullptr : &sheets_[it.value()];
    }

    Sheet& pseudoRow(const QString& code)
    {
        // Pseudo rows are made on first use with -1, -2 and -3 as records; they stay out of
        // index_, so no tax record reaches them.
        for (Sheet& s : sheets_)
            if (s.record < 0 && s.code == code) return s;
        Sheet s;
        s.code = code;
        s.record = code == QLatin1String("bdrlf") ? -1 : code == QLatin1String("bdrcv") ? -2 : -3;
        sheets_ << s;
        return sheets_.last();
    }

    void put(Sheet& s, int column, double value, double tax)
    {
        // Each amount goes to its month column and to the last column, the whole period.
        s.amt[static_cast<size_t>(column - 1)] += value;
        s.txamt[static_cast<size_t>(column - 1)] += tax;
        s.amt[kColumns - 1] += value;
        s.txamt[kColumns - 1] += tax;
        if (value != 0 || tax != 0) any_ = true;
    }

    static double depositValue(const QString& tranno, qint64 taxrecno)
    {
        // Debit less credit of the GL lines of transaction tranno with that tax code; a sum over
        // no lines is null and reads as 0.
        return cdata::scalar(QStringLiteral("select sum(b.debit-b.credit) from gltran a join gltran2 b on (a.record=b.gltranrecno)"
                                            " where a.tranno=:t and b.taxrecno=:x"),
                             {{QStringLiteral("t"), tranno}, {QStringLiteral("x"), taxrecno}})
            .toDouble();
    }

    static double deliveryOrderValue(const QString& invno, qint64 taxrecno)
    {
        // Values of the lines of the sales document numbered invno with that tax code, as total
        // less tax; none reads as 0.
        return cdata::scalar(QStringLiteral("select sum(b.total-b.taxamt) from sales a join salesdet b on (a.record=b.salerecno)"
                                            " where a.invno=:i and b.taxrecno=:x"),
                             {{QStringLiteral("i"), invno}, {QStringLiteral("x"), taxrecno}})
            .toDouble();
    }

    QDate from_, to_;
    QString defaultMsic_;
    // Twelve "yyyy-MM" keys; column k is monthKeys_[k - 1].
    QStringList monthKeys_;
    QList<Sheet> sheets_;
    // Tax record to position in sheets_; pseudo rows are never added.
    QHash<qint64, qsizetype> index_;
    // Records of SR-0 (or SR), TX-0 (or TX), ZRL and ZP, 0 when not found.
    qint64 sr0_ = 0, tx0_ = 0, zrl_ = 0, zp_ = 0;
    QList<IndustryRow> industries_;
    // Industry code to the position of its first row in industries_.
    QHash<QString, qsizetype> industryIndex_;
    // TX-N43 tax per month, indexed by column - 1.
    std::array<double, 12> txn43Month_{};
    // Set when any non-zero amount was put or any document row had an amount.
    bool any_ = false;
};

QString money(double v)
{
    // Fixed-point text with two decimals, written straight into the casts of the return query.
    return FloatToStrF(v, FloatFormat::Fixed, 12, 2);
}

}  // namespace

namespace {
// The months of a return from the preferences, at least 1.
int ReturnMonths()
{
    // A period of no months would end before it begins.
    return std::max(1, cdata::scalar(QStringLiteral("select gstretnmonth from prefer")).toInt());
}
}  // namespace

void CurrentReturnPeriod(const QDate& Date, QDate& From, QDate& To)
{
    // A submitted period holding Date is returned as it stands.
    const db::Result holding = cdata::select(
        QStringLiteral("select taxdate1, taxdate2 from gstsub where taxdate1<=:dDate and taxdate2>=:dDate"),
        {{QStringLiteral("dDate"), Date}});
    if (!holding.rows.isEmpty()) {
        From = holding.rows.first().value(0).toDate();
        To = holding.rows.first().value(1).toDate();
        return;
    }
    const int months = ReturnMonths();
    // The end of the latest submitted period before Date; with none, periods start at Date's
    // month.
    const QDate last = cdata::scalar(QStringLiteral("select max(taxdate2) from gstsub where taxdate2<:dDate"),
                                     {{QStringLiteral("dDate"), Date}})
                           .toDate();
    // The periods run on from the last one submitted, so that a quarter
    // begun in February stays on February, May, August and November.
    QDate start = last.isValid() ? last.addDays(1) : FirstDayOfMonth(Date);
    // A start inside a month goes back to its 1st, then whole periods are stepped until one ends
    // on or after Date: three months after a period ending 31 January, for a date in September,
    // February to April and May to July end before it, so August to October is chosen.
    start = FirstDayOfMonth(start);
    while (LastDayOfMonth(start.addMonths(months - 1)) < Date) start = start.addMonths(months);
    From = start;
    To = LastDayOfMonth(start.addMonths(months - 1));
}

bool IsReturnPeriodLength(const QDate& From, const QDate& To)
{
    // Only whole months qualify, from a 1st to a month's last day.
    if (!From.isValid() || !To.isValid() || From != FirstDayOfMonth(From) || To != LastDayOfMonth(To)) return false;
    // Counts months with both ends included: February to April is 4 - 2 + 1 = 3.
    return To.year() * 12 + To.month() - (From.year() * 12 + From.month()) + 1 == ReturnMonths();
}

QString MissingTaxCode()
{
    // Returns the first of the four codes the ZRL and ZP mapping needs that has no record above 0,
    // or an empty string when all exist.
    for (const char* code : {"SR-0", "TX-0", "ZRL", "ZP"}) {
        const QVariant r = cdata::scalar(QStringLiteral("select record from taxcode where code=:c"),
                                         {{QStringLiteral("c"), QString::fromLatin1(code)}});
        if (!r.isValid() || r.isNull() || r.toLongLong() <= 0) return QString::fromLatin1(code);
    }
    return {};
}

QString MissingTaxCodeMessage(const QString& Code)
{
    return QStringLiteral("Tax code ") + Code + QStringLiteral(" not found in tax code table");
}

bool ComputeTaxWorksheets(const QDate& From, const QDate& To, const QString& DefaultMsic, const ui::Progress& Progress)
{
    // The whole computation runs in one transaction, committed only after all tables are written.
    db::Transaction tx(cdata::database());
    Worksheets w(From, To, DefaultMsic);
    status(Progress, QStringLiteral("Setting Dates..."));
    // Rows come by type and suppexporder, the order sheets_ keeps and xsecomp's inserted rows
    // follow.
    w.loadSheets(cdata::select(QStringLiteral(
        "select record, substring(type,1,1), code, gst03maptax from taxcode order by type, suppexporder")));
    // Work table 3: every industry code and "others", each with no output tax yet.
    const QString work3 = workTable(3);
    // Made before loadIndustries so every code, and "others", has a row to take output tax.
    saveAs(work3, QStringLiteral("select code as indcode, cast(0.00 as decimal(12,2)) as amt from indcode order by record"));
    cdata::execute(QStringLiteral("insert into ") + quoted(work3) + QStringLiteral(" (indcode, amt) values ('others', 0.00)"));
    w.loadIndustries(cdata::select(QStringLiteral("select indcode from ") + quoted(work3)));
    // dDate1 and dDate2 bind the period in every query of GL lines and documents.
    const QVariantMap period{{QStringLiteral("dDate1"), From}, {QStringLiteral("dDate2"), To}};
    status(Progress, QStringLiteral("Extracting taxes from GL..."));
    w.addGl(glLines(period));
    for (const Source& s : kSources) {
        status(Progress, QStringLiteral("Extracting taxes from ") + QString::fromLatin1(s.name) + QStringLiteral("..."));
        Progress.pulse();
        w.addDocuments(s, documentAmounts(s, period));
    }
    // Work table 3 is written before save, which reads it back into xouttax.
    w.writeIndustryTable(work3);
    w.save(workTable(1), work3);
    tx.commit();
    status(Progress, QStringLiteral("Processing Done"));
    // False when the period put no amount anywhere; BuildGst03Return then stops.
    return w.any();
}

double FutureSupplyOutputTax(const QDate& From, const QDate& To)
{
    const QVariantMap period{{QStringLiteral("dDate1"), From}, {QStringLiteral("dDate2"), To}};
    // Tax codes mapped to the total output tax.
    const QString output = QStringLiteral("(select record from taxcode where gst03maptax='5b')");
    const QString where = QStringLiteral(" where a.do4supp and not a.cancelled and a.date between :dDate1 and :dDate2");
    // Line tax plus header tax of uncancelled invoices in the period flagged as delivery orders
    // for future supply, with an output-tax code; null sums read as 0.
    const double lines = cdata::scalar(QStringLiteral("select sum(b.taxamt) from sales a join salesdet b on (a.record=b.salerecno)") +
                                           where + QStringLiteral(" and b.taxrecno in ") + output,
                                       period)
                             .toDouble();
    const double headers =
        cdata::scalar(QStringLiteral("select sum(a.htaxamt) from sales a") + where + QStringLiteral(" and a.taxrecno in ") + output, period)
            .toDouble();
    return RoundDecimals(2, lines + headers);
}

ReturnResult BuildGst03Return(const ReportCriteria& c, const QString& TapFolder, const QString& DefaultMsic, db::Query& RowsQuery,
                              db::Query& ReturnQuery, const ui::Progress& Progress)
{
    ReturnResult result;
    db::Transaction tx(cdata::database());
    // With nothing in the period the result carries only the message, and no rows or TAP file are
    // made.
    if (!ComputeTaxWorksheets(c.date1, c.date2, DefaultMsic, Progress)) {
        result.data = {false, QStringLiteral("No data available after processing")};
        return result;
    }

    ReportHeadings& h = result.headings;
    h = CurrentReportHeadings();
    h.reportname = QStringLiteral("repgst03");
    h.str1 = ReturnTitle(c.date1, c.date2);
    const QStringList labels = MonthLabels(c.date1);
    // The twelve labels go to sstr[1] to sstr[12].
    for (int i = 0; i < 12; ++i) h.sstr[static_cast<size_t>(1 + i)] = labels[i];
    PublishReportHeadings(h);

    // The groups from the worksheet rows.
    QList<TaxCodeRow> rows;
    QStringList cols;
    for (int k = 1; k <= kColumns; ++k) cols << QStringLiteral("amt%1, txamt%1").arg(k);
    // Read by record, which puts the pseudo rows with their negative records first.
    const db::Result sheet = cdata::select(QStringLiteral("select code, ") + cols.join(QStringLiteral(", ")) +
                                           QStringLiteral(" from xsecomp order by record"));
    for (const db::Row& r : sheet.rows) {
        TaxCodeRow t{r.value(0).toString().trimmed(), {}, {}};
        for (int k = 0; k < kColumns; ++k) {
            t.amt[static_cast<size_t>(k)] = r.value(1 + 2 * k).toDouble();
            t.txamt[static_cast<size_t>(k)] = r.value(2 + 2 * k).toDouble();
        }
        rows << t;
    }
    const GroupTable groups = ComputeGroups(rows);

    // The printed rows, in their order, appended to the rows query.
    status(Progress, QStringLiteral("Saving..."));
    RowsQuery.close();
    RowsQuery.open();
    // Heading and spacer rows get item and details only.
    for (const ReportRow& r : ReportRows(groups)) {
        RowsQuery.append();
        RowsQuery.fieldByName(QStringLiteral("item")).setAsString(r.item);
        RowsQuery.fieldByName(QStringLiteral("details")).setAsString(r.details);
        if (r.hasAmounts) {
            for (int k = 1; k <= kColumns; ++k)
                RowsQuery.fieldByName(QStringLiteral("amt%1").arg(k)).setAsFloat(RoundDecimals(2, r.amt[static_cast<size_t>(k - 1)]));
        }
        RowsQuery.post();
    }
    RowsQuery.first();

    // The TAP line and work table 1 with its fields.
    QList<IndustryRow> outtax;
    for (const db::Row& r : cdata::select(QStringLiteral("select indcode, amt from xouttax")).rows)
        outtax << IndustryRow{r.value(0).toString().trimmed(), r.value(1).toDouble()};
    const bool refund = cdata::scalar(QStringLiteral("select gstrefundcf from prefer")).toBool();
    // Built from the groups, the gstrefundcf preference and the arranged output tax read from
    // xouttax.
    const QStringList fields = TapFields(groups, refund, outtax);
    QStringList select;
    QVariantMap codes;
    for (int i = 0; i < fields.size(); ++i) {
        const int n = i + 1;
        // Fields 15, 17, 19, 21 and 23 are industry codes, bound as text; the others are written
        // into the SQL as decimals, so they must hold numeric text.
        if (n >= 15 && n <= 23 && n % 2 == 1) {
            select << QStringLiteral("cast(:c%1 as char(10)) as c%1").arg(n);
            codes.insert(QStringLiteral("c%1").arg(n), fields[i]);
        } else {
            select << QStringLiteral("cast(%1 as decimal(14,2)) as c%2").arg(fields[i]).arg(n);
        }
    }
    const QString returnTable = workTable(1);
    // Work table 1 is replaced by one row of columns c1 onward, selected from prefer.
    saveAs(returnTable, QStringLiteral("select ") + select.join(QStringLiteral(", ")) + QStringLiteral(" from prefer"), codes);
    tx.commit();

    // fields[1] is c2, the whole output tax; fields[15] to fields[23] at odd indexes are c16 to
    // c24, the amounts after each industry code.
    const double outputTax = fields[1].toDouble();
    const std::array<double, 5> industries{fields[15].toDouble(), fields[17].toDouble(), fields[19].toDouble(),
                                           fields[21].toDouble(), fields[23].toDouble()};
    // The five industry shares and the remainder, appended as prct1 to prct6.
    const std::array<double, 6> prct = IndustryPercentages(outputTax, industries);
    QStringList shares;
    for (int i = 0; i < 6; ++i) shares << QStringLiteral("cast(%1 as decimal(12,2)) as prct%2").arg(money(prct[static_cast<size_t>(i)])).arg(i + 1);
    // The output tax the ledger does not hold: delivery orders for future
    // supply are taxed in the return when issued but post nothing.
    result.futureSupplyTax = FutureSupplyOutputTax(c.date1, c.date2);
    shares << QStringLiteral("cast(%1 as decimal(12,2)) as dotax").arg(money(result.futureSupplyTax));
    ReturnQuery.close();
    // The return query reads work table 1 with the shares and dotax added as computed columns.
    ReturnQuery.setSqlText(QStringLiteral("select *, ") + shares.join(QStringLiteral(", ")) + QStringLiteral(" from ") + quoted(returnTable));
    ReturnQuery.open();

    status(Progress, QStringLiteral("Creating TAP File..."));
    // The file name depends on the ending date; tapWritten holds what WriteTapFile returns.
    const QString name = TapFileName(c.date2);
    result.tapFile = QDir(TapFolder).filePath(name);
    result.tapWritten = WriteTapFile(TapFolder, name, TapLine(fields));
    result.data = {true, {}};
    return result;
}

}  // namespace gst03
