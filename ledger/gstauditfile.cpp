#include "ledger/gstauditfile.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/cursor.h"
#include "platform/sys/ownfiles.h"
#include "services/companydata.h"
#include "services/formats.h"
#include "services/moduleaccess.h"
#include "services/reportcontrol.h"
#include "services/saveoutcome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cmath>

namespace {

QString twoDigits(int n)
{
    const QChar digits[2] = {QLatin1Char(static_cast<char>('0' + n / 10 % 10)),
                             QLatin1Char(static_cast<char>('0' + n % 10))};
    return QString(digits, 2);
}

// dd/mm/yyyy; empty for no date.
QString date(const QDate& d)
{
    if (!d.isValid()) return QString();
    return twoDigits(d.day()) + QLatin1Char('/') + twoDigits(d.month()) + QLatin1Char('/') +
           QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
}

qint64 cents(double v) { return std::llround(v * 100.0); }

// Cents as the file writes them. Below 10^12 cents every digit is
// significant within the 12-digit rounding, so the text is the cents' own
// digits; larger amounts go through the rounding.
QString centsText(qint64 c)
{
    constexpr qint64 exact = 1000000000000LL;
    if (c <= -exact || c >= exact) return GafAmount(static_cast<double>(c) / 100.0);
    const qint64 whole = (c < 0 ? -c : c) / 100;
    const int fraction = static_cast<int>((c < 0 ? -c : c) % 100);
    QString text;
    if (c < 0) text += QLatin1Char('-');
    text += QString::number(whole);
    text += QLatin1Char('.');
    text += QLatin1Char(static_cast<char>('0' + fraction / 10));
    text += QLatin1Char(static_cast<char>('0' + fraction % 10));
    return text;
}

// Windows-1252 at 0x80..0x9F; 0 where the code page holds nothing.
constexpr char16_t cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The listing shows each line up to this many characters.
constexpr int ListingWidth = 160;

constexpr int expectedBars(QChar type)
{
    switch (type.unicode()) {
    case 'C': return 9;
    case 'P': return 16;
    case 'S': return 16;
    case 'L': return 13;
    case 'F': return 11;
    default: return 0;
    }
}

// Text in Windows-1252 appended to Out, "?" for a character it does not hold
// (one for a character outside the Basic Multilingual Plane too, which the
// string holds as two UTF-16 units).
void appendEncoded(QByteArray& Out, const QString& Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar ch = Text.at(i);
        if (ch.isHighSurrogate() && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate()) {
            Out += '?';
            ++i;
            continue;
        }
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            Out += static_cast<char>(u);
            continue;
        }
        char byte = '?';
        for (int k = 0; k < 32; ++k) {
            if (cp1252High[k] != 0 && cp1252High[k] == u) byte = static_cast<char>(0x80 + k);
        }
        Out += byte;
    }
}

// The file being written, with its count of error lines.
class GafWriter {
public:
    explicit GafWriter(QFileDevice& file) : file_(file) {}
    void write(QChar type, const QStringList& fields)
    {
        int bars = 1;
        for (const QString& f : fields) bars += 1 + static_cast<int>(f.count(QLatin1Char('|')));
        if (bars != expectedBars(type)) {
            buffer_ += GafEncode(GafRecord(type, fields, &errors_));
        } else {
            buffer_ += static_cast<char>(type.unicode());
            buffer_ += '|';
            for (const QString& f : fields) {
                appendEncoded(buffer_, f);
                buffer_ += '|';
            }
        }
        buffer_ += "\r\n";
        if (buffer_.size() > (1 << 16)) flush();
    }
    void flush()
    {
        if (!buffer_.isEmpty() && file_.write(buffer_) != buffer_.size())
            throw std::runtime_error("The GAF file could not be written");
        buffer_.clear();
    }
    int errors() const { return errors_; }

private:
    QFileDevice& file_;
    QByteArray buffer_;
    int errors_ = 0;
};

// A statement read as SQLite steps it: nothing of the result is held but
// the current row, so the export's memory does not grow with the period's
// rows. The statement holds the files' read lock until it is read to its end
// or let go, which the export does without waiting on anyone: the invoices'
// statements for as long as their records take to write, the ledger's one
// account at a time.
class Rows {
public:
    explicit Rows(const QString& sql, const QVariantMap& params = {}) : c_(cdata::database(), sql, params)
    {
        c_.setStreamed(true);
    }
    bool next() { return c_.next(); }
    QString text(int column) const { return c_.value(column).toString(); }
    double number(int column) const { return c_.value(column).toDouble(); }
    qint64 integer(int column) const { return c_.value(column).toLongLong(); }
    QDate day(int column) const { return c_.value(column).toDate(); }

private:
    db::Cursor c_;
};

// The connection's page cache kept small while the export reads: every page
// is read once in one pass, so a large cache would only fill up with pages
// of this period (and grow with it) without saving a read. The setting is
// put back afterwards.
class OnePassCache {
public:
    OnePassCache()
    {
        Rows r(S("pragma cache_size"));
        if (r.next()) size_ = r.integer(0);
        cdata::execute(S("pragma cache_size=-2000"));
    }
    ~OnePassCache()
    {
        try {
            if (size_ != 0) cdata::execute(S("pragma cache_size=") + QString::number(size_));
        } catch (...) {
        }
    }
    OnePassCache(const OnePassCache&) = delete;
    OnePassCache& operator=(const OnePassCache&) = delete;

private:
    qint64 size_ = 0;
};

QVariantMap periodParams(const GafExport& e) { return {{S("dDate1"), e.dateFrom}, {S("dDate2"), e.dateTo}}; }

// P or S records of the invoices dated in the period: one per line, or one
// summary per invoice with a header tax amount. Counts and totals in cents.
struct DocTotals {
    int count = 0;
    qint64 amount = 0;
    qint64 tax = 0;
};

DocTotals writeInvoices(GafWriter& out, const GafExport& e, bool purchases)
{
    const QString sql =
        purchases
            ? S("select c.arpname, c.arpcode, c.arpbrnno, c.arpgstno, a.date as trandate, a.invno as invref, "
                "b.impdeclform, b.maindesc as proddesc, b.total-b.taxamt as amt, b.taxamt, a.htaxamt, "
                "a.netamt-a.taxamt-a.htaxamt as invamt, d.code as dtaxcode, e.code as htaxcode, f.name as "
                "country, g.code as fcycode, b.fxamtexgst as purfcy, b.fxamtgst as gstfcy from apinv a left join "
                "apinv2 b on (a.record=b.salerecno) left join apdata c on (a.arprecno=c.record) left join taxcode d "
                "on (b.taxrecno=d.record) left join taxcode e on (a.taxrecno=e.record) left join country f on "
                "(b.cntryrecno=f.record) left join currency g on (b.currecno=g.record) where a.date between :dDate1 "
                "and :dDate2 order by a.date, a.invno, b.record ")
            : S("select c.arpname, c.arpcode, c.arpbrnno, c.arpgstno, a.date as trandate, a.invno as invref, "
                "b.impdeclform, b.maindesc as proddesc, b.total-b.taxamt as amt, b.taxamt, a.htaxamt, "
                "a.netamt-a.taxamt-a.htaxamt as invamt, d.code as dtaxcode, e.code as htaxcode, f.name as "
                "country, g.code as fcycode, b.fxamtexgst as purfcy, b.fxamtgst as gstfcy from sales a left join "
                "salesdet b on (a.record=b.salerecno) left join ardata c on (a.arprecno=c.record) left join taxcode "
                "d on (b.taxrecno=d.record) left join taxcode e on (a.taxrecno=e.record) left join country f on "
                "(b.cntryrecno=f.record) left join currency g on (b.currecno=g.record) where a.date between :dDate1 "
                "and :dDate2 order by a.date, a.invno, b.record ");
    enum { Name, Code, Brn, Gst, Date, Inv, Decl, Desc, Amt, Tax, HTax, InvAmt, TaxCode, HTaxCode, Country, Fcy,
           FxAmt, FxGst };
    // The gauge counts the rows read; their number is asked only when
    // someone watches.
    int rowCount = 0;
    if (e.progress.connected()) {
        const QString count = purchases ? S("select count(*) from apinv a left join apinv2 b on (a.record=b.salerecno) "
                                            "where a.date between :dDate1 and :dDate2")
                                        : S("select count(*) from sales a left join salesdet b on "
                                            "(a.record=b.salerecno) where a.date between :dDate1 and :dDate2");
        Rows n(count, periodParams(e));
        if (n.next()) rowCount = static_cast<int>(n.integer(0));
    }
    int rowsRead = 0;
    e.progress.position(0, rowCount);
    Rows c(sql, periodParams(e));
    DocTotals totals;
    const QChar type = purchases ? QLatin1Char('P') : QLatin1Char('S');

    QStringList party;  // name, registration no., GST no.
    QString invDate;
    QString invNo, invCode, headerTaxCode;
    double headerTax = 0.0, invAmount = 0.0, fxAmt = 0.0, fxGst = 0.0;
    int line = 0;
    bool open = false, summary = false;

    auto head = [&](const QString& declaration, int lineNo) {
        QStringList f = party;
        f << invDate;
        if (purchases) f << invDate;
        f << invNo << declaration << QString::number(lineNo);
        return f;
    };
    auto closeInvoice = [&] {
        if (!open || !summary) return;
        QStringList f = head(QString(), 1);
        f << (purchases ? S("Purchases") : S("Supplies")) << GafAmount(invAmount) << GafAmount(headerTax)
          << headerTaxCode;
        if (!purchases) f << QString();
        f << QString() << GafAmount(fxAmt, 5) << GafAmount(fxGst, 5);
        out.write(type, f);
        ++totals.count;
        totals.amount += cents(invAmount);
        totals.tax += cents(headerTax);
    };

    while (c.next()) {
        e.progress.position(++rowsRead, rowCount);
        const QString number = c.text(Inv);
        const QString code = c.text(Code);
        if (!open || number != invNo || code != invCode) {
            closeInvoice();
            open = true;
            invNo = number;
            invCode = code;
            invDate = date(c.day(Date));
            party = {c.text(Name), c.text(Brn), c.text(Gst)};
            headerTax = c.number(HTax);
            headerTaxCode = c.text(HTaxCode);
            invAmount = c.number(InvAmt);
            summary = headerTax > 0.0;
            fxAmt = fxGst = 0.0;
            line = 0;
        }
        if (summary) {
            fxAmt += c.number(FxAmt);
            fxGst += c.number(FxGst);
            continue;
        }
        const double amount = c.number(Amt);
        const double tax = c.number(Tax);
        QStringList f = head(c.text(Decl), ++line);
        f << c.text(Desc) << GafAmount(amount) << GafAmount(tax) << c.text(TaxCode);
        // Capitals through Qt: the engine's upper() folds ASCII letters only.
        if (!purchases) f << c.text(Country).toUpper();
        f << c.text(Fcy) << GafAmount(c.number(FxAmt), 5) << GafAmount(c.number(FxGst), 5);
        out.write(type, f);
        ++totals.count;
        totals.amount += cents(amount);
        totals.tax += cents(tax);
    }
    closeInvoice();
    return totals;
}

struct Account {
    QString code, name, type;
    QVariantList records;  // its `glac` rows
    bool hasOpening = false;
    qint64 openingDebit = 0, openingCredit = 0;
};

struct LedgerTotals {
    int count = 0;
    qint64 debit = 0, credit = 0, before = 0;
};

// The period's postings copied once, in one pass through the date index,
// into a temporary table keyed by account and listing order. The group
// numbers and each account's rows are then read from it in order, where
// reading them from the ledger through its indexes would fetch a page of
// the ledger for nearly every row, once for the numbers and again for the
// accounts.
class PeriodRows {
public:
    explicit PeriodRows(const GafExport& e)
    {
        drop();
        cdata::execute(S("create temp table gafrows (glrecno INTEGER, trandate TEXT DATE, trantype VARCHAR(10), "
                         "tranno VARCHAR(20), record INTEGER, sdesc VARCHAR(50), debit REAL BCD(2), credit REAL "
                         "BCD(2), n INTEGER, primary key (glrecno, trandate, trantype, tranno, record)) without rowid"));
        // Numbered over all the period's rows, then sorted once and written
        // in key order; a row without an account is never listed.
        cdata::execute(S("insert into temp.gafrows (glrecno, trandate, trantype, tranno, record, sdesc, debit, "
                         "credit, n) select * from (select glrecno, trandate, trantype, tranno, record, sdesc, debit, "
                         "credit, case when trantype is null or tranno is null then null else dense_rank() over "
                         "(order by trantype, tranno) end from gledger where trandate between :dDate1 and :dDate2) "
                         "where glrecno is not null order by glrecno, trandate, trantype, tranno, record"),
                       periodParams(e));
    }
    ~PeriodRows()
    {
        try {
            drop();
        } catch (...) {
        }
    }
    PeriodRows(const PeriodRows&) = delete;
    PeriodRows& operator=(const PeriodRows&) = delete;

private:
    static void drop() { cdata::execute(S("drop table if exists temp.gafrows")); }
};

LedgerTotals writeLedger(GafWriter& out, const GafExport& e)
{
    LedgerTotals t;
    const QVariantMap period = periodParams(e);
    // Accounts by code; the figures come per `glac` row, read in the order
    // of the ledger's account index so that nothing is sorted.
    QHash<int, QString> codeOf;
    QHash<QString, Account> accounts;
    {
        Rows c(S("select record, glcode, glname, gltype from glac"));
        while (c.next()) {
            const QString code = c.text(1);
            codeOf.insert(static_cast<int>(c.integer(0)), code);
            Account& a = accounts[code];
            if (!a.records.isEmpty()) {
                a.records << c.integer(0);
                continue;
            }
            a.records << c.integer(0);
            a.code = code;
            a.name = c.text(2);
            const QString type = c.text(3);
            a.type = (type == S("BS") || type == S("PL") || type == S("RE")) ? type : S("BS");
        }
    }
    {
        // The rows before the period are most of the ledger: read in file
        // order rather than through the date index.
        Rows c(S("select glrecno, sum(debit), sum(credit) from gledger not indexed where trandate<:dDate1 group "
                 "by glrecno"),
               period);
        while (c.next()) {
            t.before += cents(c.number(1)) - cents(c.number(2));
            const auto found = codeOf.constFind(static_cast<int>(c.integer(0)));
            if (found == codeOf.constEnd()) continue;  // postings without their account are not listed
            Account& a = accounts[*found];
            a.hasOpening = true;
            a.openingDebit += cents(c.number(1));
            a.openingCredit += cents(c.number(2));
        }
    }
    // The width of the transaction ids' group numbers: from the count of
    // the period's postings, which the date index alone gives.
    int postings = 0;
    {
        Rows c(S("select count(*) from gledger where trandate between :dDate1 and :dDate2"), period);
        if (c.next()) postings = static_cast<int>(c.integer(0));
    }
    const int width = std::max(4, static_cast<int>(QString::number(postings).size()));
    // The period's postings numbered by transaction, then listed per account.
    e.progress.step(S("Serializing Transactions..."));
    const PeriodRows rows(e);
    e.progress.step(S("Creating GL Data..."));

    QList<const Account*> ordered;
    for (const Account& a : std::as_const(accounts)) ordered << &a;
    // By name, then code: two accounts of one name never interleave.
    std::sort(ordered.begin(), ordered.end(), [](const Account* x, const Account* y) {
        return x->name != y->name ? x->name < y->name : x->code < y->code;
    });

    struct Posting {
        QDate day;
        QString sdesc, tranno, trantype;
        qint64 debit = 0, credit = 0, group = 0;
    };
    const QString from = date(e.dateFrom);
    const int accountCount = static_cast<int>(ordered.size());
    int accountsDone = 0;
    for (const Account* a : std::as_const(ordered)) {
        e.progress.position(accountsDone++, accountCount);
        // One account's rows come together in date order; the rows of one
        // date keep the order of their transactions.
        const bool single = a->records.size() == 1;
        QVariantMap params = period;
        params.insert(S("cAccount"), single ? a->records.first() : QVariant(a->code));
        Rows c(S("select a.trandate, a.sdesc, a.tranno, a.trantype, a.debit, a.credit, a.n from temp.gafrows a "
                 "where ") +
                   (single ? S("a.glrecno=:cAccount")
                           : S("a.glrecno in (select record from glac where glcode=:cAccount)")) +
                   S(" and a.trandate between :dDate1 and :dDate2 order by a.trandate, a.trantype, a.tranno, "
                     "a.record"),
               params);
        const auto read = [&c] {
            return Posting{c.day(0),          c.text(1),          c.text(2), c.text(3), cents(c.number(4)),
                           cents(c.number(5)), c.integer(6)};
        };
        // Listed with more than one row (its opening row counted), or a
        // single row with a debit or credit above 0.00.
        QList<Posting> first;
        if (c.next()) first << read();
        if (first.size() == 1 && !a->hasOpening && c.next()) first << read();
        const bool listed =
            a->hasOpening ? (!first.isEmpty() || a->openingDebit > 0 || a->openingCredit > 0)
                          : (first.size() > 1 || (first.size() == 1 && (first[0].debit > 0 || first[0].credit > 0)));
        if (!listed) continue;

        const qint64 opening = a->openingDebit - a->openingCredit;
        qint64 balance = opening;
        t.debit += a->openingDebit;
        t.credit += a->openingCredit;
        out.write(QLatin1Char('L'), {from, a->code, a->type, a->name, S("OPENING BALANCE"), QString(), QString(),
                                      QString(), QString(), S("0.00"), S("0.00"), centsText(opening)});
        ++t.count;
        const auto write = [&](Posting p) {
            balance += p.debit - p.credit;
            t.debit += p.debit;
            t.credit += p.credit;
            const QString id = QString::number(p.day.year()) + QLatin1Char('-') + twoDigits(p.day.month()) +
                               QLatin1Char('-') + QString::number(p.group).rightJustified(width, QLatin1Char('0'));
            p.sdesc.replace(QLatin1Char('|'), QLatin1Char('_'));
            out.write(QLatin1Char('L'), {date(p.day), a->code, a->type, a->name, p.sdesc, QString(), id,
                                          p.tranno, p.trantype, centsText(p.debit), centsText(p.credit),
                                          centsText(balance)});
            ++t.count;
        };
        const bool more = first.size() == 2 || (a->hasOpening && !first.isEmpty());
        for (const Posting& p : std::as_const(first)) write(p);
        if (more) {
            while (c.next()) write(read());
        }
    }
    e.progress.position(accountCount, accountCount);
    return t;
}

}  // namespace

QString GafAmount(double Value, int Decimals)
{
    return FloatToStrF(Value, FloatFormat::Fixed, 12, Decimals);
}

QByteArray GafEncode(const QString& Text)
{
    QByteArray out;
    out.reserve(Text.size());
    appendEncoded(out, Text);
    return out;
}

QString GafDecode(const QByteArray& Bytes)
{
    QString text;
    text.reserve(Bytes.size());
    for (const char c : Bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte < 0xA0)
            text += cp1252High[byte - 0x80] != 0 ? QChar(cp1252High[byte - 0x80]) : QLatin1Char('?');
        else
            text += QChar(byte);
    }
    return text;
}

QStringList GafListingLines(const QString& Path)
{
    QStringList lines;
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) return lines;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n')) line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        lines << GafDecode(line).left(ListingWidth);
    }
    return lines;
}

QString GafRecord(QChar Type, const QStringList& Fields, int* ErrorLines)
{
    QString text = QString(Type) + QLatin1Char('|');
    for (const QString& f : Fields) text += f + QLatin1Char('|');
    const int bars = static_cast<int>(text.count(QLatin1Char('|')));
    const int expected = expectedBars(Type);
    if (bars != expected) {
        text = S(">>Error (") + QString::number(bars) + S("/") + QString::number(expected) + S(") ") + text;
        if (ErrorLines) ++*ErrorLines;
    }
    return text;
}

QString GafFolderError(const QString& Folder)
{
    if (Folder.trimmed().isEmpty()) return S("Directory cannot be blank");
    if (!QFileInfo(Folder).isDir()) return S("Directory does not exist");
    return {};
}

QString GafFilePath(const QString& Folder, const QString& FileName)
{
    QString folder = Folder;
    if (folder.endsWith(QLatin1Char('/')) && folder.size() > 1) folder.chop(1);
    return folder + QLatin1Char('/') + FileName;
}

QString GafCompanyName(const QString& Stored)
{
    if (!Stored.trimmed().isEmpty()) return Stored.trimmed();
    // The company's name as it was typed, as the report headings show it.
    return ReportCompanyName().trimmed();
}

GafResult ExportGAF(const GafExport& Export)
{
    GafResult r;
    r.path = GafFilePath(Export.folder, Export.fileName);
    const auto status = [&Export](const QString& Text) { Export.progress.step(Text); };
    try {
        const db::Result p = cdata::select(S("select coname, conumber, cogstno, gafversion from prefer"));
        // Written beside the file and put in its place only once whole: an
        // export that fails leaves the file of the last one as it was.
        // Never through a link planted under its name.
        sys::OwnFileReplacement file(r.path);
        if (!file.open()) throw std::runtime_error(file.problem().toStdString());
        GafWriter out(file.device());
        status(S("Creating Company Data..."));
        out.write(QLatin1Char('C'),
                  {GafCompanyName(p.rows.isEmpty() ? QString() : p.value(0, S("coname")).toString()),
                   p.rows.isEmpty() ? QString() : p.value(0, S("conumber")).toString(),
                   p.rows.isEmpty() ? QString() : p.value(0, S("cogstno")).toString(), date(Export.dateFrom),
                   date(Export.dateTo), date(ProgramDate), ProgramTitle + S(" ") + ProgramVersion.trimmed(),
                   p.rows.isEmpty() ? QString() : p.value(0, S("gafversion")).toString()});
        const OnePassCache cache;
        status(S("Creating Purchases Data..."));
        const DocTotals purchases = writeInvoices(out, Export, true);
        status(S("Creating Supplies Data..."));
        const DocTotals supplies = writeInvoices(out, Export, false);
        status(S("Creating GL Data..."));
        const LedgerTotals ledger = writeLedger(out, Export);
        out.write(QLatin1Char('F'), {QString::number(purchases.count), centsText(purchases.amount),
                                      centsText(purchases.tax), QString::number(supplies.count),
                                      centsText(supplies.amount), centsText(supplies.tax),
                                      QString::number(ledger.count), centsText(ledger.debit),
                                      centsText(ledger.credit), centsText(ledger.before)});
        out.flush();
        // The log row goes with the file: neither stays without the other.
        db::Transaction logged(cdata::database());
        WriteUserLog(S("Export GAF"), S("EXPGAF"),
                     date(Export.dateFrom) + S(" To ") + date(Export.dateTo) + S(", ") + r.path);
        if (!file.commit()) throw std::runtime_error(file.problem().toStdString());
        CommitSave(logged);
        r.errorLines = out.errors();
        if (!QFileInfo::exists(r.path)) {
            r.message = S("GAF could not be created");
            return r;
        }
        r.ok = true;
        r.message = r.errorLines > 0 ? QString::number(r.errorLines) + S(" line") +
                                           (r.errorLines == 1 ? QString() : S("s")) +
                                           S(" detected with more vertical bars than allowed. Please review "
                                             "contents of the GAF file.")
                                     : S("GAF created successfully");
    } catch (const db::Error& e) {
        // The cause on a second line: a full disk, a folder not writable.
        r.ok = false;
        r.message = S("Unable to create GAF") + QLatin1Char('\n') + e.message();
    } catch (const std::exception& e) {
        r.ok = false;
        r.message = S("Unable to create GAF") + QLatin1Char('\n') + QString::fromLocal8Bit(e.what());
    }
    return r;
}
