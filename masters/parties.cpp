/*
 * Reads, checks and saves debtors in ardata and creditors in apdata, chosen by the Debtor flag,
 * with debtors' shipping addresses in arship. SaveParty first turns the form's map into typed
 * field values, then inside RunSave rechecks the code, writes a user-log row and either inserts
 * the party or updates it against the row as read. For a debtor it then either writes only the
 * address differences or deletes the stored addresses and inserts the kept list. After a debtor
 * change, arpsp is rewritten from the salesman now stored.
 */
#include "masters/parties.h"

#include "core/utils.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"

#include <QDate>
#include <QSet>

#include <algorithm>

#include <exception>

namespace {

// Debtor true selects ardata, false apdata.
QString table(bool debtor) { return debtor ? QStringLiteral("ardata") : QStringLiteral("apdata"); }

// The first column of the first row as an int, 0 when the query returns no rows; NewParty's
// lookups rely on this 0 for an empty list.
int firstRecord(const QString& sql, const QVariantMap& params = {})
{
    const db::Result r = cdata::select(sql, params);
    return r.rows.isEmpty() ? 0 : r.rows.first().value(0).toInt();
}

// Pairs each column name with the cell at the same position in the given row, which must be a
// valid index into r.rows.
QVariantMap rowMap(const db::Result& r, int row)
{
    QVariantMap m;
    for (int c = 0; c < r.columns.size(); ++c) m.insert(r.columns.at(c), r.rows.at(row).value(c));
    return m;
}

// How a field's value is written: 'l' logical, 'n' number, 'd' date, 'c' text.
QChar valueKind(const QString& field)
{
    static const QSet<QString> logical{"arpstmt", "arprmd", "arpstmtbyemail", "arpstmtbydays", "arpreminder",
                                       "arpinvoice", "arpodinv", "arpocinv", "arpagebydays"};
    static const QSet<QString> numbers{"arpterms", "arpcredit", "arparearecno", "arpdtyperecno", "arpsprecno",
                                       "arppriceno"};
    static const QSet<QString> dates{"arpgstdate", "arpsbappdate", "arpbdate"};
    // Example: "arpterms" gives 'n', "arpgstdate" 'd', and "arpname", in no set, falls through to
    // 'c'.
    return logical.contains(field) ? u'l' : numbers.contains(field) ? u'n' : dates.contains(field) ? u'd' : u'c';
}

// Converts a form value to the stored type: logicals and numbers are coerced, so a null becomes
// false or 0, and null text becomes an empty string.
QVariant writtenValue(const QString& field, const QVariant& v)
{
    const QChar t = valueKind(field);
    if (t == u'd') {
        const QDate d = v.toDate();
        // Invalid dates and dates before 01/01/1900 are written as null; for example 31/12/1899 or
        // an empty date field.
        return d.isValid() && d >= QDate(1900, 1, 1) ? QVariant(d) : QVariant();
    }
    if (t == u'l') return v.toBool();
    if (t == u'n') return v.toInt();
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

// A creditor gets the 31 shared fields and a debtor 37, so a creditor save never writes the six
// debtor-only flags.
QStringList PartySaveFields(bool Debtor)
{
    QStringList f = QStringList{"arpcode", "arpname", "arpbrnno", "arpgstdate", "arpgstno", "arpsbappno",
                                "arpsbappdate", "arpadd1", "arpadd2", "arpadd3", "arptel1", "arptel2", "arpfax",
                                "arpcp", "arpterms", "arpcredit", "arpemail", "arpwebsite", "arpsp", "arpstmt",
                                "arprmd", "arparearecno", "arpdtyperecno", "arpsprecno", "arpstmtbyemail",
                                "arpremarks", "arppostcode", "arpbdate", "arphp", "arppriceno", "arpcurrency"};
    if (Debtor) f << QStringList{"arpstmtbydays", "arpreminder", "arpinvoice", "arpodinv", "arpocinv", "arpagebydays"};
    return f;
}

QVariantMap NewParty(bool Debtor)
{
    QVariantMap m;
    // Every saved field starts as a null QVariant so the map carries each key; only the defaults
    // set below replace them.
    for (const QString& f : PartySaveFields(Debtor)) m.insert(f, QVariant());
    m[QStringLiteral("record")] = 0;
    m[QStringLiteral("arpcode")] = QStringLiteral("NEW CODE");
    m[QStringLiteral("arpname")] = QStringLiteral("New Name");
    m[QStringLiteral("arpterms")] = 0;
    m[QStringLiteral("arpcredit")] = 0;
    m[QStringLiteral("arpstmt")] = true;
    m[QStringLiteral("arprmd")] = true;
    m[QStringLiteral("arpcurrency")] = QStringLiteral("MYR");
    m[QStringLiteral("arppriceno")] = 0;
    m[QStringLiteral("arpstmtbyemail")] = false;
    if (Debtor) {
        // The flags a new debtor does not choose start as the table declares.
        m[QStringLiteral("arpstmtbydays")] = true;
        m[QStringLiteral("arpreminder")] = true;
        m[QStringLiteral("arpinvoice")] = true;
        m[QStringLiteral("arpodinv")] = false;
        m[QStringLiteral("arpocinv")] = false;
        m[QStringLiteral("arpagebydays")] = true;
        // Each of the three lookups takes the record of the first row by code and falls back to 0
        // through firstRecord when its table is empty.
        m[QStringLiteral("arparearecno")] = firstRecord(QStringLiteral("select record from area order by code"));
        m[QStringLiteral("arpdtyperecno")] = firstRecord(QStringLiteral("select record from arptype order by code"));
        m[QStringLiteral("arpsprecno")] = firstRecord(QStringLiteral("select record from sp order by code"));
    }
    return m;
}

QVariantMap ReadParty(bool Debtor, int RecordNo)
{
    const db::Result r =
        cdata::select(QStringLiteral("select * from ") + table(Debtor) + QStringLiteral(" where record=:nRecord"),
                      {{QStringLiteral("nRecord"), RecordNo}});
    // Only the first matching row is mapped; a record that is not there gives an empty map.
    return r.rows.isEmpty() ? QVariantMap() : rowMap(r, 0);
}

QVector<ShipAddress> ReadShipAddresses(int ArpRecNo)
{
    QVector<ShipAddress> out;
    const db::Result r =
        cdata::select(QStringLiteral("select * from arship where arprecno=:nArprecno order by shipcode"),
                      {{QStringLiteral("nArprecno"), ArpRecNo}});
    // Addresses come back ordered by shipcode; null cells read as 0 or empty text.
    for (int i = 0; i < r.rows.size(); ++i) {
        ShipAddress a;
        a.record = r.value(i, QStringLiteral("record")).toInt();
        a.shipcode = r.value(i, QStringLiteral("shipcode")).toString();
        a.shipdesc = r.value(i, QStringLiteral("shipdesc")).toString();
        a.shipadd1 = r.value(i, QStringLiteral("shipadd1")).toString();
        a.shipadd2 = r.value(i, QStringLiteral("shipadd2")).toString();
        a.shipadd3 = r.value(i, QStringLiteral("shipadd3")).toString();
        a.shipcp = r.value(i, QStringLiteral("shipcp")).toString();
        a.shiptel = r.value(i, QStringLiteral("shiptel")).toString();
        out << a;
    }
    return out;
}

QString CheckPartyCode(bool Debtor, const QString& Code, int Record)
{
    // The blank test trims, but the query compares Code exactly as given.
    if (Code.trimmed().isEmpty()) return QStringLiteral("Code cannot be blank");
    const db::Result r = cdata::select(
        QStringLiteral("select record from ") + table(Debtor) + QStringLiteral(" where arpcode=:cCode and record>0 "),
        {{QStringLiteral("cCode"), Code}});
    // Rows with record 0 or less are left out by the query. Any other row with the code clashes
    // unless it is the party itself; while adding, every match clashes. Example: Record 12 with
    // rows 12 and 30 holding the code gives the duplicate message from row 30.
    for (const db::Row& row : r.rows)
        if (Record <= 0 || row.value(0).toInt() != Record) return QStringLiteral("Duplicate code found");
    return {};
}

QString CheckPartyName(const QString& Name)
{
    return Name.trimmed().isEmpty() ? QStringLiteral("Name cannot be blank") : QString();
}

QString CheckNotNegativeInteger(const QString& Text)
{
    // Only a parsed value below 0 is refused.
    return ParseInteger(Text) < 0 ? QStringLiteral("Value cannot be less than 0") : QString();
}

QString CheckPostcode(const QString& Text)
{
    // Empty passes; otherwise exactly five characters, all digits as IsDigits judges. Example:
    // "4300" is refused, "43000" passes.
    if (Text.isEmpty() || (Text.size() == 5 && IsDigits(Text))) return {};
    return QStringLiteral("Postcode must be exactly 5 digits");
}

QString CheckEmail(const QString& Text)
{
    // Whitespace-only text counts as blank and passes; otherwise IsValidEmail judges the untrimmed
    // text.
    if (Text.trimmed().isEmpty() || IsValidEmail(Text)) return {};
    return QStringLiteral("Email address is not valid");
}

// A name of ten characters or fewer comes back whole.
QString PartySalesmanText(const QString& Name) { return Name.left(10); }

namespace {

// The arship columns written for an address, tied to the party by arprecno; the address's own
// record is not among them.
db::FieldValues shipValues(int ArpRecNo, const ShipAddress& a)
{
    return {{QStringLiteral("arprecno"), ArpRecNo},   {QStringLiteral("shipcode"), a.shipcode},
            {QStringLiteral("shipdesc"), a.shipdesc}, {QStringLiteral("shipadd1"), a.shipadd1},
            {QStringLiteral("shipadd2"), a.shipadd2}, {QStringLiteral("shipadd3"), a.shipadd3},
            {QStringLiteral("shipcp"), a.shipcp},     {QStringLiteral("shiptel"), a.shiptel}};
}

// The same values keyed by name, in the shape of the row as read that updateChanged compares
// against.
QVariantMap shipMap(int ArpRecNo, const ShipAddress& a)
{
    QVariantMap m;
    for (const auto& [name, value] : shipValues(ArpRecNo, a)) m.insert(name, value);
    return m;
}

// The addresses as the user left them: blank codes left out, a code
// repeated kept once.
QVector<ShipAddress> keptAddresses(const QVector<ShipAddress>& Addresses)
{
    QVector<ShipAddress> kept;
    QSet<QString> codes;
    for (const ShipAddress& a : Addresses) {
        // Codes compare exactly, so "A1" and "A1 " both survive, while of two "A1" only the first
        // is kept.
        if (a.shipcode.trimmed().isEmpty() || codes.contains(a.shipcode)) continue;
        codes.insert(a.shipcode);
        kept << a;
    }
    return kept;
}

// Writes the addresses the user added, changed or removed since the window
// read them, each held against the address as read; the others stay as
// another workstation may have left them.
void saveChangedAddresses(int ArpRecNo, const QVector<ShipAddress>& AsRead, const QVector<ShipAddress>& Addresses)
{
    // Works on the kept list, so a stored address the user blanked or repeated counts as removed
    // and is deleted below.
    const QVector<ShipAddress> kept = keptAddresses(Addresses);
    QSet<int> stillThere;
    for (const ShipAddress& a : kept)
        if (a.record > 0) stillThere.insert(a.record);
    // Addresses read with record 0 or less were never stored, so nothing is deleted for them.
    for (const ShipAddress& a : AsRead) {
        if (a.record <= 0 || stillThere.contains(a.record)) continue;
        // Removed here: gone already on the other workstation is as good.
        cdata::execute(QStringLiteral("delete from arship where record=:nRecord"), {{QStringLiteral("nRecord"), a.record}});
    }
    for (const ShipAddress& a : kept) {
        // A kept address is held against its as-read copy only when this window read that record;
        // one with no record, or a record not among those read, is inserted as a new row.
        const auto read = std::find_if(AsRead.cbegin(), AsRead.cend(), [&](const ShipAddress& r) { return r.record == a.record; });
        if (a.record > 0 && read != AsRead.cend())
            cdata::updateChanged(QStringLiteral("arship"), a.record, shipMap(ArpRecNo, *read), shipValues(ArpRecNo, a));
        else
            cdata::insert(QStringLiteral("arship"), shipValues(ArpRecNo, a));
    }
}

// A change of the party's row against the row as read. A debtor's salesman
// name follows the salesman stored, whoever chose it: were it held like a
// typed field, two windows that both fill in a name left blank before would
// refuse each other.
void saveChangedParty(bool Debtor, int Record, const QVariantMap& AsRead, db::FieldValues Values)
{
    // Creditors have no salesman-name rule, so all their values go to the held update.
    if (!Debtor) {
        cdata::updateChanged(table(Debtor), Record, AsRead, Values);
        return;
    }
    // arpsp is taken out of the held values, so the change check neither writes it nor compares it
    // with the row as read.
    Values.erase(std::remove_if(Values.begin(), Values.end(),
                                [](const auto& v) { return v.first == QLatin1String("arpsp"); }),
                 Values.end());
    cdata::updateChanged(table(Debtor), Record, AsRead, Values);
    const QVariantMap rec{{QStringLiteral("nRecord"), Record}};
    // Read after the update, so the salesman changed by this save or kept from the stored row both
    // feed the name.
    const int salesman = cdata::scalar(QStringLiteral("select arpsprecno from ardata where record=:nRecord"), rec).toInt();
    const QString name = PartySalesmanText(
        cdata::scalar(QStringLiteral("select name from sp where record=:nSp"), {{QStringLiteral("nSp"), salesman}}).toString());
    // Written by a plain update, not held against the row as read, so two windows setting the name
    // do not clash.
    cdata::execute(QStringLiteral("update ardata set arpsp=:cArpsp where record=:nRecord"),
                   {{QStringLiteral("cArpsp"), name}, {QStringLiteral("nRecord"), Record}});
}

}  // namespace

int SaveParty(bool Debtor, const QVariantMap& Row, const QVector<ShipAddress>& Addresses, const PartyAsRead& AsRead,
              SaveResult* Outcome)
{
    const QStringList fields = PartySaveFields(Debtor);
    // A record of 0 or less means adding.
    const int record = Row.value(QStringLiteral("record")).toInt();
    const bool adding = record <= 0;
    db::FieldValues values;
    for (const QString& f : fields) {
        // A debtor's salesman text is cut to ten characters; every other field, and a creditor's
        // arpsp, goes through writtenValue.
        const bool salesman = Debtor && f == QLatin1String("arpsp");
        values.append(
            {f, salesman ? QVariant(PartySalesmanText(Row.value(f).toString())) : writtenValue(f, Row.value(f))});
    }
    const QString code = Row.value(QStringLiteral("arpcode")).toString();
    // saved starts as the record being changed and becomes the new record after an insert; it is
    // returned only when the result reports the save kept.
    int saved = record;
    // The body returns the check's message to refuse the save and an empty string once every write
    // is done.
    const SaveResult result = RunSave(QStringLiteral("SaveParty"), [&]() -> QString {
        // Checked again under the write lock: another workstation may have
        // taken the code since the field was left.
        if (const QString why = CheckPartyCode(Debtor, code, record); !why.isEmpty()) return why;
        // The log row, with the code as remark, is written before the party row within the same
        // save.
        WriteUserLog((adding ? QStringLiteral("Add ") : QStringLiteral("Change ")) +
                         (Debtor ? QStringLiteral("Debtors") : QStringLiteral("Creditors")),
                     adding ? QStringLiteral("ADD") : QStringLiteral("CHANGE"), code);
        // A change of a party deleted meanwhile fails (db::Error) rather
        // than reporting the save of a row that is not there.
        if (adding)
            saved = static_cast<int>(cdata::insert(table(Debtor), values));
        else
            saveChangedParty(Debtor, record, AsRead.row, values);
        if (!Debtor) return QString();
        // A debtor change with a row as read saves only the address differences; adding, or a
        // change without it, deletes every stored address of the party and inserts the kept list.
        if (!adding && !AsRead.row.isEmpty()) {
            saveChangedAddresses(saved, AsRead.addresses, Addresses);
            return QString();
        }
        cdata::execute(QStringLiteral("delete from arship where arprecno=:nArprecno"),
                       {{QStringLiteral("nArprecno"), saved}});
        for (const ShipAddress& a : keptAddresses(Addresses)) cdata::insert(QStringLiteral("arship"), shipValues(saved, a));
        return QString();
    });
    // Outcome is filled on success and failure alike, so the caller can tell why no record came
    // back.
    if (Outcome) *Outcome = result;
    return result.saved() ? saved : 0;
}

// Own is an index into List, so the entry being edited is skipped; with Own -1 every entry is
// checked. Codes compare untrimmed. Example: codes "A" and "B" with Code "A" pass for Own 0 and
// give the duplicate message for Own 1.
QString CheckShipCode(const QVector<ShipAddress>& List, const QString& Code, int Own)
{
    if (Code.trimmed().isEmpty()) return QStringLiteral("Code cannot be blank");
    for (int i = 0; i < List.size(); ++i)
        if (i != Own && List.at(i).shipcode == Code) return QStringLiteral("Duplicate code found");
    return {};
}
