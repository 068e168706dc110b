#include "ledger/gstauditfile.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/cursor.h"
#include "services/companydata.h"
#include "services/formats.h"
#include "services/moduleaccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cmath>

namespace {

QString S(const char* text) { return QString::fromLatin1(text); }

QString date(const QDate& d) { return d.toString(S("dd/MM/yyyy")); }

qint64 cents(double v) { return std::llround(v * 100.0); }

QString centsText(qint64 c) { return GafAmount(static_cast<double>(c) / 100.0); }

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

// The file being written, with its count of error lines.
class GafWriter {
public:
    explicit GafWriter(QFile& file) : file_(file) {}
    void write(QChar type, const QStringList& fields)
    {
        buffer_ += GafEncode(GafRecord(type, fields, &errors_));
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
    QFile& file_;
    QByteArray buffer_;
    int errors_ = 0;
};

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
                "a.netamt-a.taxamt-a.htaxamt as invamt, d.code as dtaxcode, e.code as htaxcode, upper(f.name) as "
                "country, g.code as fcycode, b.fxamtexgst as purfcy, b.fxamtgst as gstfcy from apinv a left join "
                "apinv2 b on (a.record=b.salerecno) left join apdata c on (a.arprecno=c.record) left join taxcode d "
                "on (b.taxrecno=d.record) left join taxcode e on (a.taxrecno=e.record) left join country f on "
                "(b.cntryrecno=f.record) left join currency g on (b.currecno=g.record) where a.date between :dDate1 "
                "and :dDate2 order by a.date, a.invno, b.record ")
            : S("select c.arpname, c.arpcode, c.arpbrnno, c.arpgstno, a.date as trandate, a.invno as invref, "
                "b.impdeclform, b.maindesc as proddesc, b.total-b.taxamt as amt, b.taxamt, a.htaxamt, "
                "a.netamt-a.taxamt-a.htaxamt as invamt, d.code as dtaxcode, e.code as htaxcode, upper(f.name) as "
                "country, g.code as fcycode, b.fxamtexgst as purfcy, b.fxamtgst as gstfcy from sales a left join "
                "salesdet b on (a.record=b.salerecno) left join ardata c on (a.arprecno=c.record) left join taxcode "
                "d on (b.taxrecno=d.record) left join taxcode e on (a.taxrecno=e.record) left join country f on "
                "(b.cntryrecno=f.record) left join currency g on (b.currecno=g.record) where a.date between :dDate1 "
                "and :dDate2 order by a.date, a.invno, b.record ");
    enum { Name, Code, Brn, Gst, Date, Inv, Decl, Desc, Amt, Tax, HTax, InvAmt, TaxCode, HTaxCode, Country, Fcy,
           FxAmt, FxGst };
    db::Cursor c(cdata::database(), sql, {{S("dDate1"), e.dateFrom}, {S("dDate2"), e.dateTo}});
    DocTotals totals;
    const QChar type = purchases ? QLatin1Char('P') : QLatin1Char('S');

    QStringList party;  // name, registration no., GST no.
    QDate invDate;
    QString invNo, invCode, headerTaxCode;
    double headerTax = 0.0, invAmount = 0.0, fxAmt = 0.0, fxGst = 0.0;
    int line = 0;
    bool open = false, summary = false;

    auto head = [&](const QString& declaration, int lineNo) {
        QStringList f = party;
        f << date(invDate);
        if (purchases) f << date(invDate);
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
        const QString number = c.value(Inv).toString();
        const QString code = c.value(Code).toString();
        if (!open || number != invNo || code != invCode) {
            closeInvoice();
            open = true;
            invNo = number;
            invCode = code;
            invDate = c.value(Date).toDate();
            party = {c.value(Name).toString(), c.value(Brn).toString(), c.value(Gst).toString()};
            headerTax = c.value(HTax).toDouble();
            headerTaxCode = c.value(HTaxCode).toString();
            invAmount = c.value(InvAmt).toDouble();
            summary = headerTax > 0.0;
            fxAmt = fxGst = 0.0;
            line = 0;
        }
        if (summary) {
            fxAmt += c.value(FxAmt).toDouble();
            fxGst += c.value(FxGst).toDouble();
            continue;
        }
        const double amount = c.value(Amt).toDouble();
        const double tax = c.value(Tax).toDouble();
        QStringList f = head(c.value(Decl).toString(), ++line);
        f << c.value(Desc).toString() << GafAmount(amount) << GafAmount(tax) << c.value(TaxCode).toString();
        if (!purchases) f << c.value(Country).toString();
        f << c.value(Fcy).toString() << GafAmount(c.value(FxAmt).toDouble(), 5)
          << GafAmount(c.value(FxGst).toDouble(), 5);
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
    bool hasOpening = false;
    qint64 openingDebit = 0, openingCredit = 0;
    int rows = 0;
    qint64 debit = 0, credit = 0;
};

struct LedgerTotals {
    int count = 0;
    qint64 debit = 0, credit = 0, before = 0;
};

LedgerTotals writeLedger(GafWriter& out, const GafExport& e)
{
    LedgerTotals t;
    QHash<QString, Account> accounts;
    const auto accountOf = [&](const db::Cursor& c) -> Account& {
        Account& a = accounts[c.value(0).toString()];
        a.code = c.value(0).toString();
        a.name = c.value(1).toString();
        const QString type = c.value(2).toString();
        a.type = (type == S("BS") || type == S("PL") || type == S("RE")) ? type : S("BS");
        return a;
    };
    {
        db::Cursor c(cdata::database(),
                     S("select b.glcode, b.glname, b.gltype, sum(a.debit) as debit, sum(a.credit) as credit from "
                       "gledger a left join glac b on (a.glrecno=b.record) where a.trandate<:dDate1 group by "
                       "b.glcode "),
                     {{S("dDate1"), e.dateFrom}});
        while (c.next()) {
            Account& a = accountOf(c);
            a.hasOpening = true;
            a.openingDebit = cents(c.value(3).toDouble());
            a.openingCredit = cents(c.value(4).toDouble());
            t.before += a.openingDebit - a.openingCredit;
        }
    }
    const QVariantMap period = {{S("dDate1"), e.dateFrom}, {S("dDate2"), e.dateTo}};
    {
        db::Cursor c(cdata::database(),
                     S("select b.glcode, b.glname, b.gltype, count(*) as nCount, sum(a.debit) as nDebit, "
                       "sum(a.credit) as nCredit from gledger a left join glac b on (a.glrecno=b.record) where "
                       "a.trandate between :dDate1 and :dDate2 group by b.glcode "),
                     period);
        while (c.next()) {
            Account& a = accountOf(c);
            a.rows = c.value(3).toInt();
            a.debit = cents(c.value(4).toDouble());
            a.credit = cents(c.value(5).toDouble());
        }
    }
    // Transaction ids: the period's postings grouped by (trantype, tranno).
    QHash<QString, int> groups;
    int postings = 0;
    {
        db::Cursor c(cdata::database(),
                     S("select trantype, tranno from gledger where trandate between :dDate1 and :dDate2 order by "
                       "trantype, tranno "),
                     period);
        QString last;
        bool first = true;
        while (c.next()) {
            ++postings;
            const QString key = c.value(0).toString() + QChar(0x1F) + c.value(1).toString();
            if (first || key != last) groups.insert(key, static_cast<int>(groups.size()) + 1);
            first = false;
            last = key;
        }
    }
    const int width = std::max(4, static_cast<int>(QString::number(postings).size()));

    QList<Account> listed;
    for (const Account& a : std::as_const(accounts)) {
        const int n = a.rows + (a.hasOpening ? 1 : 0);
        const qint64 debit = a.debit + a.openingDebit;
        const qint64 credit = a.credit + a.openingCredit;
        if (n > 1 || (n == 1 && (debit > 0 || credit > 0))) listed << a;
    }
    // By name, then code: two accounts of one name never interleave.
    std::sort(listed.begin(), listed.end(), [](const Account& x, const Account& y) {
        return x.name != y.name ? x.name < y.name : x.code < y.code;
    });

    const QString from = date(e.dateFrom);
    for (const Account& a : listed) {
        const qint64 opening = a.openingDebit - a.openingCredit;
        qint64 balance = opening;
        t.debit += a.openingDebit;
        t.credit += a.openingCredit;
        out.write(QLatin1Char('L'), {from, a.code, a.type, a.name, S("OPENING BALANCE"), QString(), QString(),
                                      QString(), QString(), S("0.00"), S("0.00"), centsText(opening)});
        ++t.count;
        if (a.rows == 0) continue;
        db::Cursor c(cdata::database(),
                     S("select a.trandate, a.sdesc, a.tranno, a.trantype, a.debit, a.credit from gledger a where "
                       "a.glrecno in (select record from glac where glcode=:cCode) and a.trandate between :dDate1 "
                       "and :dDate2 order by a.trandate, a.trantype, a.tranno, a.record "),
                     {{S("cCode"), a.code}, {S("dDate1"), e.dateFrom}, {S("dDate2"), e.dateTo}});
        while (c.next()) {
            const QDate d = c.value(0).toDate();
            const qint64 debit = cents(c.value(4).toDouble());
            const qint64 credit = cents(c.value(5).toDouble());
            balance += debit - credit;
            t.debit += debit;
            t.credit += credit;
            const QString tranno = c.value(2).toString();
            const QString trantype = c.value(3).toString();
            const int group = groups.value(trantype + QChar(0x1F) + tranno);
            const QString id = QString::number(d.year()) + S("-") + d.toString(S("MM")) + S("-") +
                               QString::number(group).rightJustified(width, QLatin1Char('0'));
            QString sdesc = c.value(1).toString();
            sdesc.replace(QLatin1Char('|'), QLatin1Char('_'));
            out.write(QLatin1Char('L'), {date(d), a.code, a.type, a.name, sdesc, QString(), id, tranno, trantype,
                                          centsText(debit), centsText(credit), centsText(balance)});
            ++t.count;
        }
    }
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
    for (const QChar ch : Text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += static_cast<char>(u);
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 32; ++i) {
            if (cp1252High[i] != 0 && cp1252High[i] == u) byte = static_cast<char>(0x80 + i);
        }
        out += byte;
    }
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

GafResult ExportGAF(const GafExport& Export)
{
    GafResult r;
    r.path = GafFilePath(Export.folder, Export.fileName);
    try {
        const db::Result p = cdata::select(S("select coname, conumber, cogstno, gafversion from prefer"));
        QFile file(r.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot create");
        GafWriter out(file);
        out.write(QLatin1Char('C'),
                  {p.rows.isEmpty() ? QString() : p.value(0, S("coname")).toString(),
                   p.rows.isEmpty() ? QString() : p.value(0, S("conumber")).toString(),
                   p.rows.isEmpty() ? QString() : p.value(0, S("cogstno")).toString(), date(Export.dateFrom),
                   date(Export.dateTo), date(ProgramDate), ProgramTitle + S(" ") + ProgramVersion.trimmed(),
                   p.rows.isEmpty() ? QString() : p.value(0, S("gafversion")).toString()});
        const DocTotals purchases = writeInvoices(out, Export, true);
        const DocTotals supplies = writeInvoices(out, Export, false);
        const LedgerTotals ledger = writeLedger(out, Export);
        out.write(QLatin1Char('F'), {QString::number(purchases.count), centsText(purchases.amount),
                                      centsText(purchases.tax), QString::number(supplies.count),
                                      centsText(supplies.amount), centsText(supplies.tax),
                                      QString::number(ledger.count), centsText(ledger.debit),
                                      centsText(ledger.credit), centsText(ledger.before)});
        out.flush();
        file.close();
        if (file.error() != QFileDevice::NoError) throw std::runtime_error("cannot write");
        WriteUserLog(S("Export GAF"), S("EXPGAF"),
                     date(Export.dateFrom) + S(" To ") + date(Export.dateTo) + S(", ") + r.path);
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
    } catch (const std::exception&) {
        r.ok = false;
        r.message = S("Unable to create GAF");
    }
    return r;
}
