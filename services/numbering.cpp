/*
 * Draws document numbers and asset codes from counters kept in the company's `prefer` row and its
 * `assetcat` rows, and judges whether a number's parts fit the fields that keep it. A document key
 * becomes a stem through DocumentNumberStem, using the stems table or a GL type's source document.
 * The stem names four `prefer` fields, and NextDocumentNumber reads them, builds the number with
 * formatNumber, checks it against DocumentNumberRoom and raises the counter, all in one
 * transaction. numberedKinds ties each drawn stem to its user-facing name and to the fields whose
 * smallest defined size bounds the number's length. partsText and adviceText build the messages
 * for both the refusal at draw time and CheckDocumentNumbering.
 */
#include "services/numbering.h"

#include "core/dtamod.h"
#include "core/dtaqry3.h"
#include "core/utils.h"
#include "database/companytabledefs.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "services/companydata.h"
#include "services/statements.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <algorithm>

namespace {

// Number key to the stem of its four `prefer` fields.
const QHash<QString, QString>& stems()
{
    // Several keys share a stem and so share one counter. "APPAY" draws from the PV fields and
    // "ARINV" from the INV fields, so both raise `nextinvno` along with "INV". A key missing here
    // falls back to "OT" in DocumentNumberStem.
    static const QHash<QString, QString> map = {
        {QStringLiteral("PC"), QStringLiteral("PC")},
        {QStringLiteral("PV"), QStringLiteral("PV")},
        {QStringLiteral("APPAY"), QStringLiteral("PV")},
        {QStringLiteral("JV"), QStringLiteral("JV")},
        {QStringLiteral("RT"), QStringLiteral("RCT")},
        {QStringLiteral("ARDN"), QStringLiteral("DN")},
        {QStringLiteral("ARCN"), QStringLiteral("CN")},
        {QStringLiteral("APDN"), QStringLiteral("CDN")},
        {QStringLiteral("INV"), QStringLiteral("INV")},
        {QStringLiteral("ARINV"), QStringLiteral("INV")},
        {QStringLiteral("BL"), QStringLiteral("BL")},
        {QStringLiteral("DO"), QStringLiteral("DO")},
        {QStringLiteral("GR"), QStringLiteral("GRN")},
        {QStringLiteral("OT"), QStringLiteral("OT")},
        {QStringLiteral("WC"), QStringLiteral("WC")},
        {QStringLiteral("EX"), QStringLiteral("EX")},
        {QStringLiteral("QT"), QStringLiteral("QT")},
        {QStringLiteral("PO"), QStringLiteral("PO")},
        {QStringLiteral("APCN"), QStringLiteral("CCN")},
        {QStringLiteral("SA"), QStringLiteral("SA")},
        {QStringLiteral("CSN"), QStringLiteral("CSN")},
        {QStringLiteral("CSNS"), QStringLiteral("CSNSALE")},
        {QStringLiteral("CSNR"), QStringLiteral("CSNRETN")},
        {QStringLiteral("CSNCRETN"), QStringLiteral("CSNCRETN")},
        {QStringLiteral("CSNCSALE"), QStringLiteral("CSNCSALE")},
    };
    return map;
}

QString formatNumber(const QString& prefix, int number, int width, const QString& suffix)
{
    // The prefix is trimmed but the suffix is kept exactly as given. For example, prefix "INV-",
    // number 42, width 5 and suffix "/A" give "INV-00042/A".
    return TrimText(prefix) + PadZeros(number, width) + suffix;
}

// The documents a stem numbers: what the user calls them and the fields
// ("table.field") that keep a number drawn for them. The voucher stems are
// those a GL transaction type can name, so they number GL transactions and
// expense claim payments alike.
struct NumberedKind {
    // Matched case-insensitively by numberedKind, so the lowercased stem NextDocumentNumber works
    // with still finds its entry.
    const char* stem;
    // The words put into the messages, e.g. "The sales invoice number ...".
    const char* name;
    // Read by DocumentNumberRoom: the text before the dot is the table and the text after it is
    // the field.
    QStringList fields;
};

const QVector<NumberedKind>& numberedKinds()
{
    // All five voucher stems point at these same two fields. A receipt number and a journal
    // voucher number are therefore both bounded by the shorter of gltran.tranno and expay.tranno.
    const QStringList vouchers{QStringLiteral("gltran.tranno"), QStringLiteral("expay.tranno")};
    // Built once, on first use. Its order is the order DrawnDocumentNumberStems returns.
    static const QVector<NumberedKind> kinds = {
        {"RCT", "receipt", vouchers},
        {"JV", "journal voucher", vouchers},
        {"PC", "petty cash voucher", vouchers},
        {"PV", "payment voucher", vouchers},
        {"OT", "other voucher", vouchers},
        {"INV",
         "sales invoice",
         {QStringLiteral("sales.invno"), QStringLiteral("wcbill.invno"), QStringLiteral("csnsale.invno")}},
        {"CN", "debtors' credit note", {QStringLiteral("arcn.invno")}},
        {"DN", "debtors' debit note", {QStringLiteral("ardn.invno")}},
        {"QT", "quotation", {QStringLiteral("quote.invno")}},
        {"CSN", "consignment delivery", {QStringLiteral("consign.invno")}},
        {"CSNSALE", "debtors' consignment sale", {QStringLiteral("csnsale.tranno")}},
        {"CSNRETN", "debtors' consignment return", {QStringLiteral("csnretn.tranno")}},
        {"CDN", "creditors' debit note", {QStringLiteral("apdn.invno")}},
        {"PO", "purchase order", {QStringLiteral("porder.invno")}},
        {"CSNCRETN", "creditors' consignment return", {QStringLiteral("csncret.tranno")}},
        {"CSNCSALE", "creditors' consignment sale", {QStringLiteral("csncsal.tranno")}},
        {"SA", "stock adjustment", {QStringLiteral("stokadj.tranno")}},
        {"WC", "warranty claim", {QStringLiteral("wclaims.tranno")}},
        {"EX", "expense claim", {QStringLiteral("exclaim.tranno")}},
    };
    return kinds;
}

const NumberedKind* numberedKind(const QString& stem)
{
    for (const NumberedKind& k : numberedKinds()) {
        // Returns null for a stem not listed, such as "GRN". Callers read null as "no name" and a
        // room of 0.
        if (stem.compare(QLatin1String(k.stem), Qt::CaseInsensitive) == 0) return &k;
    }
    return nullptr;
}

// The digits the counter takes: the padding, or more once the counter has
// outgrown it.
int counterDigits(int counter, int width)
{
    // A counter below 1 is counted as 1, matching the number actually drawn. Width 6 with counter
    // 42 gives 6; width 6 with counter 1234567 gives 7; width 0 with counter 42 gives 2.
    return std::max<int>(width, static_cast<int>(QString::number(std::max(1, counter)).size()));
}

// "1 digit", "6 digits".
QString counted(qsizetype n, const char* noun)
{
    // Adds "s" for every count except 1, so 0 gives "0 digits".
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(noun) + (n == 1 ? QString() : QStringLiteral("s"));
}

// "a prefix of 10 characters, 6 digits and a suffix of 9 characters": the
// parts the number has (the digits always), with the next number where it
// has outgrown the padding.
QString partsText(const QString& prefix, int counter, int width, const QString& suffix)
{
    QStringList parts;
    // Counted after trimming, as formatNumber does, while the suffix's full length is counted
    // below. This keeps the parts adding up to the length reported.
    const qsizetype p = TrimText(prefix).size();
    if (p > 0) parts << QStringLiteral("a prefix of %1").arg(counted(p, "character"));
    const int digits = counterDigits(counter, width);
    // Counter 1234567 with width 6 gives "7 digits for the next number 1234567". This tells the
    // user the padding is not what makes the number long.
    if (digits > width)
        parts << QStringLiteral("%1 digits for the next number %2").arg(digits).arg(std::max(1, counter));
    else
        parts << counted(digits, "digit");
    if (!suffix.isEmpty()) parts << QStringLiteral("a suffix of %1").arg(counted(suffix.size(), "character"));
    // With only digits, e.g. no prefix and no suffix, the lone part is returned without "and".
    if (parts.size() == 1) return parts.first();
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// What the user can do: shorten the prefix or suffix the number has, or use
// fewer digits while the padding is what makes them. Where names the place
// ("" or " in the preferences"); Whose goes before the boxes' names.
QString adviceText(const QString& prefix, int counter, int width, const QString& suffix, const QString& whose,
                   const QString& where)
{
    const bool hasPrefix = !TrimText(prefix).isEmpty();
    const bool hasSuffix = !suffix.isEmpty();
    // Padded means the width is more than the digits the counter needs by itself. Width 6 with
    // counter 42 is padded, so fewer digits would help; with counter 1234567 it is not, so that
    // advice is left out.
    const bool padded = width > counterDigits(counter, 0);
    QString boxes = hasPrefix && hasSuffix ? QStringLiteral("prefix or suffix")
                    : hasPrefix            ? QStringLiteral("prefix")
                    : hasSuffix            ? QStringLiteral("suffix")
                                           : QString();
    QString advice;
    if (!boxes.isEmpty()) advice = QStringLiteral("Shorten the ") + whose + boxes;
    if (padded) {
        advice += advice.isEmpty() ? QStringLiteral("Use fewer digits") : QStringLiteral(", or use fewer digits");
        // The kind is named here only when no box was named, because whose already stands before
        // the box names.
        if (boxes.isEmpty() && !whose.isEmpty())
            advice += QStringLiteral(" for the ") + whose.trimmed() + QStringLiteral(" number");
    }
    if (advice.isEmpty()) return QString();
    // Traced for a drawn sales invoice with prefix and padding: "Shorten the sales invoice prefix"
    // + ", or use fewer digits" + "," + " in the preferences". The function returns empty when
    // there is neither prefix, suffix nor padding, and the message then ends without advice.
    if (!where.isEmpty()) advice += (padded && !boxes.isEmpty() ? QStringLiteral(",") : QString()) + where;
    return QLatin1Char(' ') + advice + QLatin1Char('.');
}

}  // namespace

QString DocumentNumberKindName(const QString& Stem)
{
    const NumberedKind* k = numberedKind(Stem);
    return k ? QString::fromLatin1(k->name) : QString();
}

// Fields whose table or field definition is not found, or whose size is not positive, are skipped.
// When none is left the result stays 0, which callers read as "no limit". INV gives the smallest
// of sales.invno, wcbill.invno and csnsale.invno.
int DocumentNumberRoom(const QString& Stem)
{
    const NumberedKind* k = numberedKind(Stem);
    if (!k) return 0;
    int room = 0;
    for (const QString& place : k->fields) {
        const db::TableDef* table = FindCompanyTableDef(place.section(QLatin1Char('.'), 0, 0));
        const db::FieldDef* field = table ? table->findField(place.section(QLatin1Char('.'), 1)) : nullptr;
        if (!field || field->size <= 0) continue;
        room = room == 0 ? field->size : std::min(room, field->size);
    }
    return room;
}

QStringList DrawnDocumentNumberStems()
{
    QStringList stems;
    for (const NumberedKind& k : numberedKinds()) stems << QString::fromLatin1(k.stem);
    return stems;
}

QString CheckDocumentNumbering(const QString& Stem, const QString& Prefix, int Counter, int Width,
                               const QString& Suffix)
{
    const int room = DocumentNumberRoom(Stem);
    if (room <= 0) return QString();
    // The same floor of 1 that NextDocumentNumber applies, so a stored counter of 0 is judged as
    // the number 1 it would draw.
    const qsizetype length = formatNumber(Prefix, std::max(1, Counter), Width, Suffix).size();
    if (length <= room) return QString();
    return QStringLiteral("The %1 number (%2) would have %3 characters; it can have at most %4.")
               .arg(DocumentNumberKindName(Stem), partsText(Prefix, Counter, Width, Suffix))
               .arg(length)
               .arg(room) +
           adviceText(Prefix, Counter, Width, Suffix, QString(), QString());
}

QString DocumentNumberStem(const QString& DocType)
{
    QString key = DocType;
    // A GL type number stands for its type's source document. A null `srcdoc`, from no row or an
    // empty field, gives "NA", which the map lacks, so the lookup below yields "OT".
    if (IsNumeric(key)) {
        const QVariant srcdoc = cdata::scalar(QStringLiteral("select srcdoc from gltype where typeno=:cTypeno"),
                                              {{QStringLiteral("cTypeno"), key}});
        key = srcdoc.isNull() ? QStringLiteral("NA") : srcdoc.toString();
    }
    return stems().value(key, QStringLiteral("OT"));
}

void NextDocumentNumber(const QString& DocType, QString& DocNo)
{
    // Lowercased so that the field names come out as e.g. "invprefix", "invsuffix", "nextinvno"
    // and "invlpad".
    const QString stem = DocumentNumberStem(DocType).toLower();
    const QString prefixField = stem + QStringLiteral("prefix");
    const QString suffixField = stem + QStringLiteral("suffix");
    const QString nextField = QStringLiteral("next") + stem + QStringLiteral("no");
    const QString padField = stem + QStringLiteral("lpad");

    // The stems come from the list above, never from the caller: the field
    // names are safe to place in the statements.
    db::Transaction tx(cdata::database());
    // Read inside the transaction, so the counter raised below is the one read here.
    const db::Result pref = cdata::select(
        QStringLiteral("select %1, %2, %3, %4 from prefer").arg(prefixField, suffixField, nextField, padField));
    if (pref.rows.isEmpty()) throw db::Error(db::ErrEngine, QStringLiteral("The preferences record does not exist"));
    const QString prefix = pref.value(0, prefixField).toString();
    const QString suffix = pref.value(0, suffixField).toString();
    // A counter of 0 or null draws 1 and stores 2.
    const int number = std::max(1, pref.value(0, nextField).toInt());
    const int width = pref.value(0, padField).toInt();
    // A number its documents cannot keep whole is refused before it is
    // drawn (the counter stays): cut, it would be another number, perhaps
    // one already in use. Preferences saved before they were checked, or a
    // counter grown past its padding, can make one.
    const QString drawn = formatNumber(prefix, number, width, suffix);
    // Passing the lowercased stem works because numberedKind compares without case.
    const int room = DocumentNumberRoom(stem);
    if (room > 0 && drawn.size() > room) {
        const QString kind = DocumentNumberKindName(stem);
        throw db::Error(db::ErrTextTooLong,
                        QStringLiteral("The %1 number %2 has %3 characters; it can have at most %4.")
                                .arg(kind, drawn)
                                .arg(drawn.size())
                                .arg(room) +
                            adviceText(prefix, number, width, suffix, kind + QLatin1Char(' '),
                                       QStringLiteral(" in the preferences")));
    }
    // Stores the counter after the one drawn. The number itself is built from the value read
    // above.
    cdata::execute(QStringLiteral("update prefer set %1=:nNext").arg(nextField),
                   {{QStringLiteral("nNext"), number + 1}});
    // Committed before the query is read again, so the reread shows the raised counter.
    tx.commit();

    // A job's worker thread leaves the shared query to the window, which
    // reads it again when the job has ended.
    const bool mainThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    // The query is reread only when it is open and browsing. A query being edited is left as it
    // is.
    if (mainThread && dtaQry3 && dtaQry3->qryPrefer.active() &&
        dtaQry3->qryPrefer.state() == db::DataSetState::Browse) {
        dtaQry3->qryPrefer.close();
        dtaQry3->qryPrefer.open();
    }
    // DocNo is set only after the commit. When anything above throws, DocNo keeps its old value.
    DocNo = drawn;
}

void ReloadPreferences()
{
    // Unlike the reread inside NextDocumentNumber, this checks neither the thread nor the query's
    // state.
    if (dtaQry3 && dtaQry3->qryPrefer.active()) {
        dtaQry3->qryPrefer.close();
        dtaQry3->qryPrefer.open();
    }
}

void NextAssetCode(int CategoryRecNo, QString& Code)
{
    const QVariantMap key{{QStringLiteral("nRecord"), CategoryRecNo}};
    db::Transaction tx(cdata::database());
    // Only the category's own row is read and raised, so each category keeps its own counter.
    // Unlike document numbers, no length check is made here.
    const db::Result cat = cdata::select(
        QStringLiteral("select catprefix, catsuffix, catnextno, catlpad from assetcat where record=:nRecord"), key);
    if (cat.rows.isEmpty()) {
        throw db::Error(db::ErrEngine, QStringLiteral("Asset category %1 does not exist").arg(CategoryRecNo));
    }
    const QString prefix = cat.value(0, QStringLiteral("catprefix")).toString();
    const QString suffix = cat.value(0, QStringLiteral("catsuffix")).toString();
    const int number = std::max(1, cat.value(0, QStringLiteral("catnextno")).toInt());
    const int width = cat.value(0, QStringLiteral("catlpad")).toInt();
    cdata::execute(QStringLiteral("update assetcat set catnextno=:nNext where record=:nRecord"),
                   {{QStringLiteral("nNext"), number + 1}, {QStringLiteral("nRecord"), CategoryRecNo}});
    tx.commit();

    // Reread only when the table is browsing and stands on this category. The emptiness test comes
    // first so that the record field is never read with no current row.
    if (dtaMod && dtaMod->tblAssetcat.active() && dtaMod->tblAssetcat.state() == db::DataSetState::Browse &&
        !dtaMod->tblAssetcat.isEmpty() &&
        dtaMod->tblAssetcat.fieldByName(QStringLiteral("record")).asInteger() == CategoryRecNo) {
        dtaMod->tblAssetcat.refreshRecord();
    }
    // Built from the values read before the increment. With catnextno 7 the code carries 7 and the
    // row now holds 8.
    Code = formatNumber(prefix, number, width, suffix);
}
