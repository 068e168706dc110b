/*
 * Reads the financial-statement format language and turns a stored format into the rows of its
 * statement. ParseFormat splits the text into FormatLine records: header controls before
 * @contents, and statement, underline and break lines after it. ReplaceTitleMacros fills in the
 * date codes of titles. BuildFinancialStatement feeds the parsed lines to a Builder, which tracks
 * column codes, headings and running totals. It asks LedgerSums or the chart's period buckets for
 * each account amount and appends one Row per output line after three rows kept for headings. Its
 * finish step adds percentages, shifts narrow reports right and drops zero rows, and the rows then
 * replace the format's old ones in finstmt.
 */
#include "reports/formatlanguage.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/validation.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <optional>

namespace {

// These are the eight codes a column line may name; the Builder also walks them in this order to
// collect the ledger date ranges.
const QStringList kColumnCodes{QStringLiteral("CCM"), QStringLiteral("CYM"), QStringLiteral("CLM"), QStringLiteral("LCM"),
                               QStringLiteral("LYM"), QStringLiteral("CCB"), QStringLiteral("CYB"), QStringLiteral("CPR")};

bool startsCI(const QString& s, const char* prefix)
{
    return s.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

bool equalsCI(const QString& s, const char* word)
{
    return s.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The line without its "//" comment, trimmed.
QString withoutComment(const QString& line)
{
    const qsizetype at = line.indexOf(QLatin1String("//"));
    return (at < 0 ? line : line.left(at)).trimmed();
}

// Only the first occurrence is removed, and it is matched without case.
QString removeFirstCI(const QString& s, const QString& what)
{
    const qsizetype at = s.indexOf(what, 0, Qt::CaseInsensitive);
    if (at < 0) return s;
    return s.left(at) + s.mid(at + what.size());
}

bool allDigits(const QString& s)
{
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Controls match without case, except .#. .D, .M, .G and .DW matter only to the checker and are
// kept as CheckerOption. A dot line that fits no rule, such as ".7x", or ".1" with no heading
// text, keeps the kind FormatLine starts with.
FormatLine headerLine(const QString& raw)
{
    FormatLine l;
    l.raw = raw;
    const QString w = withoutComment(raw);
    if (equalsCI(w, ".Z")) l.kind = FormatLine::ZeroSuppress;
    else if (equalsCI(w, ".B")) l.kind = FormatLine::Brackets;
    else if (w == QLatin1String(".#")) l.kind = FormatLine::ReportFlag;
    else if (equalsCI(w, ".D") || equalsCI(w, ".M") || equalsCI(w, ".G") || startsCI(w, ".DW")) l.kind = FormatLine::CheckerOption;
    else if (startsCI(w, ".RH")) {
        l.kind = FormatLine::Title;
        l.text = w.mid(3);
    } else if (w.startsWith(QLatin1Char('.'))) {
        // "." + column 1..6 + at least one character of heading.
        if (w.size() > 2 && w[1] >= QLatin1Char('1') && w[1] <= QLatin1Char('6')) {
            l.kind = FormatLine::Heading;
            l.column = w[1].digitValue();
            l.text = w.mid(2);
        }
    } else if (startsCI(w, "@REF")) {
        l.kind = FormatLine::Reference;
        l.text = w.mid(4).trimmed();
    } else if (w.contains(QLatin1String("1:"))) {
        l.kind = FormatLine::Columns;
        l.columnCodes = QStringList(6, QString());
        for (int n = 1; n <= 6; ++n) {
            const qsizetype at = w.indexOf(QString::number(n) + QLatin1Char(':'));
            if (at < 0) continue;
            const QString code = w.mid(at + 2, 3);
            if (!IsColumnCode(code)) break;  // the columns before it stay
            l.columnCodes[n - 1] = code;
        }
    }
    return l;
}

// W0 is the line without its comment. The negation and GL-description flags are read before the
// markers are cut out. @DESC is removed before @D so that no "ESC" is left behind as a term.
// rawDesc keeps the whole trimmed line as the fallback description.
FormatLine statementLine(const QString& raw, const QString& w0)
{
    FormatLine l;
    l.raw = raw;
    l.kind = FormatLine::Statement;
    l.negate = w0.contains(QLatin1String("@-"));
    l.glDescription = raw.contains(QLatin1String("@D"), Qt::CaseInsensitive);
    l.rawDesc = removeFirstCI(raw.trimmed(), QStringLiteral("@-"));
    QString w = removeFirstCI(w0, QStringLiteral("@-"));
    w = removeFirstCI(w, QStringLiteral("@DESC"));
    w = removeFirstCI(w, QStringLiteral("@D")).trimmed();
    // The line is split on blanks into terms. A caret at the start of a term takes the next
    // character as an operator; a > there takes the rest up to the next blank as the target.
    // Quoted runs go to quoted, joined with nothing between. "01250 ^~ 11900 ^+ INPTAX "Profit"
    // >*T3" gives terms 01250, 11900 and INPTAX, operators ~ and +, quoted text Profit and target
    // *T3.
    bool inQuote = false;
    QString term;
    auto endTerm = [&] {
        if (!term.isEmpty()) l.terms << term;
        term.clear();
    };
    for (qsizetype i = 0; i < w.size(); ++i) {
        const QChar c = w[i];
        if (c == QLatin1Char('"')) {
            endTerm();
            inQuote = !inQuote;
            l.hasQuoted = true;
            continue;
        }
        if (inQuote) {
            l.quoted += c;
            continue;
        }
        if (c == QLatin1Char(' ')) {
            endTerm();
        } else if (c == QLatin1Char('^') && term.isEmpty()) {
            if (i + 1 < w.size()) l.operators << QString(w[++i]);
        } else if (c == QLatin1Char('>') && term.isEmpty()) {
            qsizetype j = i + 1;
            while (j < w.size() && w[j] != QLatin1Char(' ')) ++j;
            l.target = w.mid(i + 1, j - i - 1);
            i = j;
        } else {
            term += c;
        }
    }
    endTerm();
    return l;
}

}  // namespace

FormatLine ParseStatementLine(const QString& Raw)
{
    return statementLine(Raw, withoutComment(Raw));
}

bool IsColumnCode(const QString& Code)
{
    return kColumnCodes.contains(Code);
}

bool IsStockTerm(const QString& Term)
{
    return equalsCI(Term, "+OS") || equalsCI(Term, "-OS") || equalsCI(Term, "+CS") || equalsCI(Term, "-CS");
}

QVector<FormatLine> ParseFormat(const QString& Text)
{
    QString t = Text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = t.split(QLatin1Char('\n'));
    QVector<FormatLine> out;
    bool contents = false;
    for (const QString& raw : lines) {
        FormatLine l;
        l.raw = raw;
        // Only a line starting with // at its first character is a comment, so "//.M" turns .M
        // off; a // later in a line is cut off by withoutComment.
        if (raw.startsWith(QLatin1String("//"))) {
            l.kind = FormatLine::Comment;
        } else if (raw.trimmed().isEmpty()) {
            l.kind = FormatLine::Blank;
        } else if (startsCI(raw, "@header")) {
            l.kind = FormatLine::HeaderRow;
            l.text = raw.mid(7);
        } else if (!contents) {
            if (startsCI(raw, "@contents")) {
                contents = true;
                l.kind = FormatLine::ContentsStart;
            } else {
                l = headerLine(raw);
            }
        } else {
            const QString w = withoutComment(raw);
            if (equalsCI(w, "V") || equalsCI(w, "V2")) {
                l.kind = FormatLine::Underline;
                l.rule2 = w.size() == 2;
            } else if (equalsCI(w, ".P") || equalsCI(w, ".T")) {
                l.kind = FormatLine::Break;
                l.text = w;
            } else if (w.startsWith(QLatin1Char('.'))) {
                l.kind = FormatLine::Nothing;
            } else {
                l = statementLine(raw, w);
            }
        }
        out << l;
    }
    return out;
}

bool ReplaceTitleMacros(QString& Title, const QDate& Date, const QDate& Date2, int FiscalMonth1, int CurrentYear)
{
    static const QStringList names{QStringLiteral("DAY2"),  QStringLiteral("MONTHWC2"), QStringLiteral("MONTHW2"),
                                   QStringLiteral("MONTHF2"), QStringLiteral("YEAR2"),   QStringLiteral("FSCM2"),
                                   QStringLiteral("DAY"),   QStringLiteral("MONTHWC"),  QStringLiteral("MONTHW"),
                                   QStringLiteral("MONTHF"), QStringLiteral("YEAR"),    QStringLiteral("FSCM")};
    // Every backslash must start one of the names above, and the name runs to the next blank or
    // the end. Otherwise false is returned and Title is left as it was, so "\YEAR," fails because
    // "YEAR," is not a name.
    for (qsizetype at = Title.indexOf(QLatin1Char('\\')); at >= 0; at = Title.indexOf(QLatin1Char('\\'), at + 1)) {
        qsizetype end = Title.indexOf(QLatin1Char(' '), at);
        if (end < 0) end = Title.size();
        if (!names.contains(Title.mid(at + 1, end - at - 1))) return false;
    }
    QString t = Title;
    // Names are replaced in list order, the 2 forms before the plain ones and MONTHWC before
    // MONTHW, so a shorter name never takes the start of a longer one. The 2 forms read Date2 and
    // the rest read Date.
    for (const QString& name : names) {
        const QDate& d = name.endsWith(QLatin1Char('2')) ? Date2 : Date;
        const QString base = name.endsWith(QLatin1Char('2')) ? name.chopped(1) : name;
        QString v;
        if (base == QLatin1String("DAY")) v = QString::number(d.day());
        else if (base == QLatin1String("MONTHWC")) v = GetMonthName(d.month(), QStringLiteral("eng")).toUpper();
        else if (base == QLatin1String("MONTHW")) v = GetMonthName(d.month(), QStringLiteral("eng"));
        else if (base == QLatin1String("MONTHF")) v = QString::number(d.month());
        else if (base == QLatin1String("YEAR")) v = QString::number(d.year());
        else v = GetPeriodNumber(FiscalMonth1, CurrentYear, d);
        t.replace(QLatin1Char('\\') + name, v);
    }
    Title = t;
    return true;
}

QString DefaultFormatText(const QDate& Created, const QString& CreatedBy)
{
    // This is the text of a new format. Column 1 shows CYM, the contents add accounts into totals
    // *T1 to *T3, and .M and one .P are written commented out.
    const QStringList lines{
        QStringLiteral("// Report format: Balance Sheet"),
        QStringLiteral("// Date Created:  ") + Created.toString(QStringLiteral("dd/MM/yyyy")),
        QStringLiteral("// Created by:    ") + CreatedBy,
        QStringLiteral("// Modified:"),
        QStringLiteral("1:CYM"),
        QStringLiteral(".RHBalance Sheet"),
        QStringLiteral(".RHAs At \\DAY \\MONTHWC \\YEAR"),
        QStringLiteral(".DW9"),
        QStringLiteral(".1Year"),
        QStringLiteral(".1To-Date"),
        QStringLiteral(".1RM"),
        QStringLiteral("// Report control"),
        QStringLiteral(".Z"),
        QStringLiteral(".B"),
        QStringLiteral("//.M"),
        QStringLiteral("// Start of contents"),
        QStringLiteral("@contents"),
        QStringLiteral("@headerCURRENT ASSETS"),
        QString(),
        QStringLiteral("01000 @desc >*T1"),
        QStringLiteral("01050 @desc >*T1"),
        QStringLiteral("01100 @desc >*T1"),
        QStringLiteral("v"),
        QStringLiteral("*T1"),
        QStringLiteral("//.P"),
        QStringLiteral(".T"),
        QString(),
        QStringLiteral("01150 @desc >*T2"),
        QStringLiteral("v"),
        QStringLiteral("*T2 >*T1"),
        QStringLiteral("v"),
        QStringLiteral("*T1"),
        QStringLiteral("v2"),
        QString(),
        QStringLiteral("01200 @desc >*T3 @-"),
        QStringLiteral("01250 ^~ 11900 ^+ INPTAX ^+ DL ^+ CL ^+ OUTTAX \"Profit/(Loss) For The Period\" >*T3 @-"),
        QStringLiteral("v"),
        QStringLiteral("*T3 @-"),
        QStringLiteral("v2"),
    };
    return lines.join(QLatin1String("\r\n"));
}

namespace {

using Six = std::array<double, 6>;

using DateRange = std::pair<QDate, QDate>;

// The ledger's amounts (debit less credit) a statement sums, by account and
// date range: each account's sums over every range the statement's columns
// may ask for come from one grouped statement over the ledger's account and
// date index, run once for the accounts of a code range not read before.
// Sums are kept in cents, so that adding accounts up loses nothing.
class LedgerSums {
public:
    // From_ and to_ span all ranges, so a single date condition on the query covers every column's
    // range.
    explicit LedgerSums(const QVector<DateRange>& Ranges) : ranges_(Ranges)
    {
        for (const DateRange& r : ranges_) {
            if (!from_.isValid() || r.first < from_) from_ = r.first;
            if (!to_.isValid() || r.second > to_) to_ = r.second;
        }
    }

    // The sum over the accounts coded A to B between the dates of Range (one
    // of the ranges given).
    double sum(const QString& A, const QString& B, const DateRange& Range)
    {
        // A range not given at construction sums to 0.
        const qsizetype at = ranges_.indexOf(Range);
        if (at < 0) return 0;
        const QVector<qint64>& accounts = accountsBetween(A, B);
        read(accounts);
        qint64 cents = 0;
        for (qint64 account : accounts) cents += sums_.value(account).value(at);
        return static_cast<double>(cents) / 100.0;
    }

private:
    const QVector<qint64>& accountsBetween(const QString& a, const QString& b)
    {
        // Account lists are cached per code pair; the NUL separator keeps pairs such as ("1","23")
        // and ("12","3") apart.
        const QString key = a + QChar(0) + b;
        auto it = accounts_.find(key);
        if (it == accounts_.end()) {
            QVector<qint64> records;
            const db::Result r = cdata::select(QStringLiteral("select record from glac where glcode between :cGlcode1 and :cGlcode2"),
                                               {{QStringLiteral("cGlcode1"), a}, {QStringLiteral("cGlcode2"), b}});
            for (const db::Row& row : r.rows) records << row.value(0).toLongLong();
            it = accounts_.insert(key, records);
        }
        return it.value();
    }

    // Each account gets a zero vector before the query, so one without ledger rows in the span
    // stays at 0 and is not asked for again. With two ranges the query is "select glrecno,
    // sum(case when trandate between :dDate0a and :dDate0b then debit-credit end),
    // sum(...:dDate1a...:dDate1b...) from gledger where glrecno in (...) and trandate between
    // :dFrom and :dTo group by glrecno".
    void read(const QVector<qint64>& accounts)
    {
        QStringList unread;
        for (qint64 account : accounts) {
            if (sums_.contains(account)) continue;
            sums_.insert(account, QVector<qint64>(ranges_.size(), 0));
            unread << QString::number(account);
        }
        if (unread.isEmpty() || ranges_.isEmpty()) return;
        QVariantMap params{{QStringLiteral("dFrom"), from_}, {QStringLiteral("dTo"), to_}};
        QString sql = QStringLiteral("select glrecno");
        for (qsizetype i = 0; i < ranges_.size(); ++i) {
            sql += QStringLiteral(", sum(case when trandate between :dDate%1a and :dDate%1b then debit-credit end)").arg(i);
            params.insert(QStringLiteral("dDate%1a").arg(i), ranges_[i].first);
            params.insert(QStringLiteral("dDate%1b").arg(i), ranges_[i].second);
        }
        sql += QStringLiteral(" from gledger where glrecno in (") + unread.join(QLatin1Char(',')) +
               QStringLiteral(") and trandate between :dFrom and :dTo group by glrecno");
        const db::Result r = cdata::select(sql, params);
        for (const db::Row& row : r.rows) {
            QVector<qint64>& sums = sums_[row.value(0).toLongLong()];
            // A null sum, meaning no rows in that range, becomes 0; the others are rounded to
            // whole cents, so 12.34 is kept as 1234.
            for (qsizetype i = 0; i < ranges_.size(); ++i) sums[i] = std::llround(row.value(i + 1).toDouble() * 100.0);
        }
    }

    QVector<DateRange> ranges_;
    QDate from_, to_;
    QHash<QString, QVector<qint64>> accounts_;
    QHash<qint64, QVector<qint64>> sums_;
};

// A Row is one output row of finstmt. Rows 0 to 2 carry the headings: row 0's cols holds the
// number of shown columns, and cols 8 marks an @header text row. col holds the formatted text and
// amt the numbers, eject holds .P or .T, and keep is false for a suppressed zero row.
struct Row {
    int subgroup = 1;
    QString linedesc;
    std::array<QString, 6> col;
    QString eject;
    int cols = 1;
    Six amt{};
    double cpramt = 0;
    bool amtrow = false;
    bool underline = false;
    bool keep = true;
};

class Builder {
public:
    // N_ is the period number of the statement date; above 12, the year codes count from period 13
    // and read last year from the ledger. CYM and CPR share one range, so it is summed once. Stock
    // balances come from the first row of stokbal, keyed by lower-case column name.
    Builder(const QDate& d, const QDate& d2) : date_(d), date2_(d2)
    {
        fiscal1_ = cdata::scalar(QStringLiteral("select fiscalmonth1 from prefer")).toInt();
        year_ = cdata::scalar(QStringLiteral("select currentyear from prefer")).toInt();
        n_ = GetPeriodNumber(fiscal1_, year_, d).toInt();
        QVector<DateRange> ranges;
        for (const QString& code : kColumnCodes)
            if (const auto r = datedRange(code); r && !ranges.contains(*r)) ranges << *r;
        ledger_.emplace(ranges);
        const db::Result s = cdata::select(QStringLiteral("select * from stokbal"));
        if (!s.rows.isEmpty())
            for (int i = 0; i < s.columns.size(); ++i) stock_[s.columns[i].toLower()] = s.value(0, s.columns[i]).toDouble();
    }

    QVector<Row> rows;
    StatementBuild result;

    void run(const QVector<FormatLine>& lines, const ui::Progress& progress)
    {
        // The first three rows are kept for the heading rows that finish fills in.
        rows.resize(3);
        progress.step(QStringLiteral("Parsing..."));
        const int total = static_cast<int>(lines.size());
        progress.position(0, total);
        for (int i = 0; i < total; ++i) {
            line(lines[i]);
            progress.position(i + 1, total);
        }
        progress.step(QStringLiteral("Updating..."));
        finish(progress);
    }

private:
    QDate date_, date2_;
    int fiscal1_ = 1, year_ = 0, n_ = 0;
    std::optional<LedgerSums> ledger_;
    QHash<QString, double> stock_;
    std::array<QString, 6> codes_;
    std::array<std::array<QString, 6>, 3> headings_;
    std::array<int, 6> headingCount_{};
    // These are totals *T1 to *T99 by column; totalNumber rejects 0, so index 0 is never used.
    std::array<Six, 100> totals_{};
    double reference_ = 0;
    bool referenceSet_ = false;
    QString format_ = QStringLiteral("#,0.00;-#,0.00");
    bool zeroSuppress_ = false, titleSeen_ = false, repeat_ = false;
    int group_ = 1;

    QString text(double v) const { return FormatFloat(format_, v); }

    static QDate first(const QDate& d) { return QDate(d.year(), d.month(), 1); }
    static QDate last(const QDate& d) { return QDate(d.year(), d.month(), d.daysInMonth()); }


    // Sums the chart's period fields from..to over a code range, so LYM at period 3 reads
    // sum(glast1+glast2+glast3). An empty or inverted span gives 0 without a query.
    static double buckets(const QString& a, const QString& b, const QString& field, int from, int to)
    {
        if (from < 1 || to < from) return 0;
        QStringList parts;
        for (int i = from; i <= to; ++i) parts << field + QString::number(i);
        return cdata::scalar(QStringLiteral("select sum(") + parts.join(QLatin1Char('+')) +
                                 QStringLiteral(") as nAmt from glac where glcode between :cGlcode1 and :cGlcode2 "),
                             {{QStringLiteral("cGlcode1"), a}, {QStringLiteral("cGlcode2"), b}})
            .toDouble();
    }

    // The dates a column code sums the ledger between; none for the codes
    // read from the chart's buckets.
    std::optional<DateRange> datedRange(const QString& code) const
    {
        // All ranges are measured from the statement date. CCM is the month up to d. CYM and CPR
        // cover the whole ledger up to d through period 12; from period 13 they start at period
        // 13, so at period 15 they start on the first of the month two months back. CLM is the
        // whole previous month. LCM and LYM get dates only above period 12: LCM is the same month
        // a year back, and LYM at period 15 runs from 14 months back to the end of the month 12
        // months back.
        const QDate& d = date_;
        const QDate m = first(d);
        if (code == QLatin1String("CCM")) return DateRange{m, d};
        if (code == QLatin1String("CYM") || code == QLatin1String("CPR")) {
            if (n_ <= 12) return DateRange{QDate(1980, 1, 1), d};
            return DateRange{m.addMonths(-(n_ - 13)), d};
        }
        if (code == QLatin1String("CLM")) return DateRange{m.addMonths(-1), m.addDays(-1)};
        if (code == QLatin1String("LCM") && n_ > 12) return DateRange{m.addMonths(-12), last(m.addMonths(-12))};
        if (code == QLatin1String("LYM") && n_ > 12) return DateRange{m.addMonths(-(n_ - 1)), last(m.addMonths(-12))};
        return std::nullopt;
    }

public:
    double columnAmount(const QString& a, const QString& b, const QString& code)
    {
        // Once the reference code is set, its amount replaces the ledger for CPR. Codes without a
        // date range read the chart buckets: LCM and LYM read glast, CCB and CYB read glb, and
        // from period 13 on CYB starts at bucket 13. An unknown code gives 0.
        if (code == QLatin1String("CPR") && referenceSet_) return reference_;
        if (const auto r = datedRange(code)) return ledger_->sum(a, b, *r);
        if (code == QLatin1String("LCM")) return buckets(a, b, QStringLiteral("glast"), n_, n_);
        if (code == QLatin1String("LYM")) return buckets(a, b, QStringLiteral("glast"), 1, n_);
        if (code == QLatin1String("CCB")) return buckets(a, b, QStringLiteral("glb"), n_, n_);
        if (code == QLatin1String("CYB")) return buckets(a, b, QStringLiteral("glb"), n_ <= 12 ? 1 : 13, n_);
        return 0;
    }

    // +OS and -OS give the opening stock of the column's span, +CS and -CS its closing stock, and
    // a leading - negates the value. At period 3, CLM opening reads cclosestk1 and closing reads
    // cclosestk2; at period 1 it reads last year's closings 11 and 12. A missing field reads as 0.
    double stockAmount(const QString& term, const QString& code) const
    {
        if (code.isEmpty() || n_ < 1) return 0;
        const bool opening = term.mid(1).compare(QLatin1String("OS"), Qt::CaseInsensitive) == 0;
        auto f = [&](const char* name, int i = -1) {
            return stock_.value(QLatin1String(name) + (i < 0 ? QString() : QString::number(i)));
        };
        double v = 0;
        const int n = n_;
        if (code == QLatin1String("CCM")) v = opening ? (n == 1 ? f("copenstk") : f("cclosestk", n - 1)) : f("cclosestk", n);
        else if (code == QLatin1String("CYM") || code == QLatin1String("CPR")) v = opening ? f("copenstk") : f("cclosestk", n);
        else if (code == QLatin1String("CLM")) {
            // The month before the first period lies in last year's buckets.
            if (n == 1) v = opening ? f("lclosestk", 11) : f("lclosestk", 12);
            else v = opening ? (n == 2 ? f("copenstk") : f("cclosestk", n - 2)) : f("cclosestk", n - 1);
        } else if (code == QLatin1String("LCM")) v = opening ? (n == 1 ? f("lopenstk") : f("lclosestk", n - 1)) : f("lclosestk", n);
        else if (code == QLatin1String("LYM")) v = opening ? f("lopenstk") : f("lclosestk", n);
        else if (code == QLatin1String("CCB")) v = opening ? (n == 1 ? f("bopenstk") : f("bclosestk", n - 1)) : f("bclosestk", n);
        else if (code == QLatin1String("CYB")) v = opening ? f("bopenstk") : f("bclosestk", n);
        return term.startsWith(QLatin1Char('-')) && v != 0 ? -v : v;
    }

private:
    void append(Row r, bool isBreak = false)
    {
        // After a .P, the next row that is not itself a break is preceded by the three heading
        // rows, placed in the new page group.
        if (!isBreak && repeat_) {
            repeat_ = false;
            for (int h = 0; h < 3; ++h) {
                Row hr;
                hr.subgroup = group_;
                hr.col = headings_[h];
                rows << hr;
            }
        }
        r.subgroup = group_;
        rows << r;
    }

    void line(const FormatLine& l)
    {
        switch (l.kind) {
        case FormatLine::Blank: append(Row{}); break;
        case FormatLine::HeaderRow: {
            Row r;
            r.linedesc = l.text;
            r.cols = 8;
            append(r);
            break;
        }
        case FormatLine::ZeroSuppress: zeroSuppress_ = true; break;
        // Negative amounts are shown in brackets instead of with a minus sign.
        case FormatLine::Brackets: format_ = QStringLiteral("#,0.00 ;(#,0.00)"); break;
        case FormatLine::ReportFlag: result.reportFlag = true; break;
        case FormatLine::Title: {
            QString t = l.text;
            // The first valid title goes to title1 and each later one overwrites title2; a title
            // with an unknown macro is skipped.
            if (!ReplaceTitleMacros(t, date_, date2_, fiscal1_, year_)) break;
            (titleSeen_ ? result.title2 : result.title1) = t;
            titleSeen_ = true;
            break;
        }
        case FormatLine::Heading: {
            const int c = l.column - 1;
            // Up to three headings per column fill heading rows 0 to 2 in order; a fourth is
            // dropped.
            if (headingCount_[c] < 3) headings_[headingCount_[c]++][c] = l.text;
            result.lastHeadingColumn = l.column;
            break;
        }
        case FormatLine::Reference:
            // Only the first reference code found in the chart counts, and its CYM amount becomes
            // the base of the percentage column.
            if (!referenceSet_ && cdata::scalar(QStringLiteral("select count(*) from glac where glcode=:c"), {{QStringLiteral("c"), l.text}}).toInt() > 0) {
                reference_ = columnAmount(l.text, l.text, QStringLiteral("CYM"));
                referenceSet_ = true;
            }
            break;
        case FormatLine::Columns:
            // A later column line changes only the columns it names.
            for (int c = 0; c < 6; ++c)
                if (!l.columnCodes[c].isEmpty()) codes_[c] = l.columnCodes[c];
            break;
        case FormatLine::Underline: {
            Row r;
            r.underline = true;
            // Every column gets twelve dashes, or twelve equals signs for V2.
            r.col.fill(QString(12, l.rule2 ? QLatin1Char('=') : QLatin1Char('-')));
            append(r);
            break;
        }
        case FormatLine::Break: {
            // The break belongs to the format's last row.
            if (rows.size() <= 3) append(Row{}, true);
            rows.last().eject = l.text;
            rows.last().subgroup = group_;
            // .P starts a new page group whose headings repeat; .T only marks the row.
            if (equalsCI(l.text, ".P")) {
                ++group_;
                repeat_ = true;
            }
            break;
        }
        case FormatLine::Statement: statement(l); break;
        default: break;
        }
    }

    std::optional<int> totalNumber(const QString& t) const
    {
        // Returns nullopt for a term that is not a total, and -1 for a *T with bad digits or
        // outside 1 to 99, which makes statement drop its line.
        if (!t.startsWith(QLatin1String("*T"), Qt::CaseInsensitive)) return std::nullopt;
        const QString digits = t.mid(2);
        if (!allDigits(digits)) return -1;
        const int k = digits.toInt();
        return k >= 1 && k <= 99 ? k : -1;
    }

    void statement(const FormatLine& l)
    {
        // No row at all comes from a line with more than ten terms or operators, a ~ that is not
        // the first operator, or a GL code missing from the chart.
        if (l.terms.size() > 10 || l.operators.size() > 10) return;
        Six g{};
        QString desc;
        bool onlyGl = l.operators.isEmpty();
        for (int i = 0; i < l.operators.size(); ++i) {
            const QString& o = l.operators[i];
            if (o != QLatin1String("+") && o != QLatin1String("-") && (o != QLatin1String("~") || i > 0)) return;
        }
        for (const QString& t : l.terms) {
            if (IsStockTerm(t)) {
                onlyGl = false;
                for (int c = 0; c < 6; ++c) g[c] += stockAmount(t, codes_[c]);
            } else if (const auto k = totalNumber(t)) {
                onlyGl = false;
                if (*k < 0) return;
                // A total term replaces whatever has been summed so far with the total's columns,
                // and the description becomes the upper-cased line with the *T code blanked out.
                g = totals_[*k];
                desc = l.rawDesc.toUpper();
                const qsizetype at = desc.indexOf(t.toUpper());
                if (at >= 0) desc.replace(at, t.size(), QStringLiteral(" "));
            } else {
                const db::Result a = cdata::select(QStringLiteral("select glname from glac where glcode=:c"), {{QStringLiteral("c"), t}});
                if (a.rows.isEmpty()) return;
                if (l.glDescription) desc = a.value(0, QStringLiteral("glname")).toString();
                // Without operators, each GL term sets the columns to its own amount, so the last
                // such term wins.
                if (l.operators.isEmpty())
                    for (int c = 0; c < 6; ++c)
                        if (!codes_[c].isEmpty()) g[c] = columnAmount(t, t, codes_[c]);
            }
        }
        auto isGl = [](const QString& t) { return !IsStockTerm(t) && !t.startsWith(QLatin1String("*T"), Qt::CaseInsensitive); };
        // Operator i joins term i and term i+1: ~ sums the range between them, while + and - add
        // or subtract the second term. The first term is added on its own unless it opens a ~
        // range. For "01250 ^~ 11900 ^+ INPTAX" a column sums 01250 to 11900, then adds INPTAX. A
        // CPR column takes the reference amount instead.
        if (!l.operators.isEmpty() && !l.terms.isEmpty()) {
            for (int c = 0; c < 6; ++c) {
                if (codes_[c].isEmpty()) continue;
                if (codes_[c] == QLatin1String("CPR")) {
                    g[c] = reference_;
                    continue;
                }
                if (l.operators[0] != QLatin1String("~") && isGl(l.terms[0])) g[c] += columnAmount(l.terms[0], l.terms[0], codes_[c]);
                for (int i = 0; i < l.operators.size() && i + 1 < l.terms.size(); ++i) {
                    const QString& a = l.terms[i];
                    const QString& b = l.terms[i + 1];
                    if (l.operators[i] == QLatin1String("~")) {
                        if (isGl(a) && isGl(b)) g[c] += columnAmount(a, b, codes_[c]);
                    } else if (isGl(b)) {
                        const double v = columnAmount(b, b, codes_[c]);
                        g[c] += l.operators[i] == QLatin1String("+") ? v : -v;
                    }
                }
            }
        }
        // A valid target adds the line's amounts to that total and blanks ">*Tk" out of the
        // description; a bad target drops the line.
        if (const auto k = totalNumber(l.target)) {
            if (*k < 0) return;
            if (!desc.isEmpty()) {
                const qsizetype at = desc.indexOf(QLatin1Char('>') + l.target, 0, Qt::CaseInsensitive);
                if (at >= 0) desc.replace(at, l.target.size() + 1, QStringLiteral(" "));
            }
            for (int c = 0; c < 6; ++c) totals_[*k][c] += g[c];
        }
        // Quoted text becomes the description when the one found is blank or is itself in quotes.
        if (l.hasQuoted) {
            const QString t = desc.trimmed();
            if (t.isEmpty() || (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))) desc = l.quoted;
        }
        Row r;
        r.linedesc = desc.isEmpty() ? l.rawDesc.toUpper() : desc;
        // A line with only GL terms leaves columns without a code blank, while totals and stock
        // fill all six. @- flips only the shown text; amt, which feeds the percentages, keeps its
        // sign.
        for (int c = 0; c < 6; ++c) {
            if (onlyGl && codes_[c].isEmpty()) continue;
            r.col[c] = text(l.negate ? -g[c] : g[c]);
        }
        r.amt = g;
        QString joined;
        for (const QString& s : r.col) joined += s;
        r.amtrow = !joined.trimmed().isEmpty();
        append(r);
    }

    void finish(const ui::Progress& progress)
    {
        // D counts the columns with a code, and p is the 1-based position of the last CPR column.
        int d = 0, p = 0;
        for (int c = 0; c < 6; ++c) {
            if (codes_[c].isEmpty()) continue;
            ++d;
            if (codes_[c] == QLatin1String("CPR")) p = c + 1;
        }
        result.columns = d;
        for (int h = 0; h < 3; ++h) rows[h].col = headings_[h];
        rows[0].cols = d;
        rows[0].cpramt = reference_;
        // The CPR column shows the column to its left as a percent of the reference, rounded to
        // two decimals: 2,500 against 10,000 shows 25.00.
        if (p > 1)
            for (Row& r : rows) {
                if (!r.amtrow) continue;
                r.amt[p - 1] = RoundDecimals(2, false, SafeDivide(r.amt[p - 2], reference_) * 100);
                r.col[p - 1] = text(r.amt[p - 1]);
            }
        // Three to five columns are moved right so that the last one ends in column 6. With four,
        // columns 1 to 4 become 3 to 6 and columns 1 and 2 are cleared; every row moves, headings
        // included.
        if (d >= 3 && d <= 5) {
            const int shift = 6 - d;
            for (Row& r : rows) {
                for (int c = 5; c >= 0; --c) {
                    r.col[c] = c >= shift ? r.col[c - shift] : QString();
                    r.amt[c] = c >= shift ? r.amt[c - shift] : 0.0;
                }
            }
        }
        // After the heading rows, a row with a description that is not an @header row is dropped
        // when every filled column shows the formatted zero. The last row is kept as well.
        if (zeroSuppress_) {
            progress.step(QStringLiteral("Removing zeroes..."));
            const QString zero = text(0);
            for (int i = 3; i < rows.size(); ++i) {
                Row& r = rows[i];
                if (r.linedesc.isEmpty() || r.cols == 8) continue;
                bool zeroRow = true;
                for (const QString& s : r.col)
                    if (!s.isEmpty() && s != zero) zeroRow = false;
                if (!zeroRow) continue;
                // An underline row below keeps it (its first column may be empty after the shift).
                if (i + 1 == rows.size() || rows[i + 1].underline) continue;
                r.keep = false;
            }
        }
    }
};

}  // namespace

StatementBuild BuildFinancialStatement(int FormatRecNo, const QDate& StatementDate, const QDate& SecondDate,
                                       const ui::Progress& Progress)
{
    Progress.step(QStringLiteral("Preparing Data..."));
    const QString text = cdata::scalar(QStringLiteral("select formcontent from glformat where record=:r"), {{QStringLiteral("r"), FormatRecNo}}).toString();
    // One transaction from the first sum to the last row written: every
    // amount of the statement reads the same ledger.
    db::Transaction tx(cdata::database());
    Builder b(StatementDate, SecondDate);
    b.run(ParseFormat(text), Progress);

    // The format's previous rows are deleted and every kept row is written again with its amounts
    // rounded to two decimals. The titles and column count go back to the caller in the result.
    cdata::execute(QStringLiteral("delete from finstmt where glformrecno=:r"), {{QStringLiteral("r"), FormatRecNo}});
    QStringList fields{QStringLiteral("glformrecno"), QStringLiteral("subgroup"), QStringLiteral("linedesc"), QStringLiteral("eject"),
                       QStringLiteral("cols"), QStringLiteral("cpramt"), QStringLiteral("amtrow")};
    for (int c = 1; c <= 6; ++c) fields << QStringLiteral("col%1").arg(c) << QStringLiteral("amt%1").arg(c);
    QStringList names;
    for (const QString& f : fields) names << QLatin1Char(':') + f;
    const QString insert = QStringLiteral("insert into finstmt (") + fields.join(QLatin1String(", ")) + QStringLiteral(") values (") +
                           names.join(QLatin1String(", ")) + QLatin1Char(')');
    for (const Row& r : b.rows) {
        if (!r.keep) continue;
        QVariantMap v{{QStringLiteral("glformrecno"), FormatRecNo}, {QStringLiteral("subgroup"), r.subgroup},
                      {QStringLiteral("linedesc"), r.linedesc},      {QStringLiteral("eject"), r.eject},
                      {QStringLiteral("cols"), r.cols},              {QStringLiteral("cpramt"), r.cpramt},
                      {QStringLiteral("amtrow"), r.amtrow}};
        for (int c = 0; c < 6; ++c) {
            v[QStringLiteral("col%1").arg(c + 1)] = r.col[c];
            v[QStringLiteral("amt%1").arg(c + 1)] = RoundDecimals(2, r.amt[c]);
        }
        cdata::execute(insert, v);
    }
    tx.commit();
    return b.result;
}
