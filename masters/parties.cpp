#include "masters/parties.h"

#include "core/utils.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"

#include <QDate>
#include <QSet>

#include <exception>

namespace {

QString table(bool debtor) { return debtor ? QStringLiteral("ardata") : QStringLiteral("apdata"); }

int firstRecord(const QString& sql, const QVariantMap& params = {})
{
    const db::Result r = cdata::select(sql, params);
    return r.rows.isEmpty() ? 0 : r.rows.first().value(0).toInt();
}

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
    return logical.contains(field) ? u'l' : numbers.contains(field) ? u'n' : dates.contains(field) ? u'd' : u'c';
}

QVariant writtenValue(const QString& field, const QVariant& v)
{
    const QChar t = valueKind(field);
    if (t == u'd') {
        const QDate d = v.toDate();
        return d.isValid() && d >= QDate(1900, 1, 1) ? QVariant(d) : QVariant();
    }
    if (t == u'l') return v.toBool();
    if (t == u'n') return v.toInt();
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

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
    return r.rows.isEmpty() ? QVariantMap() : rowMap(r, 0);
}

QVector<ShipAddress> ReadShipAddresses(int ArpRecNo)
{
    QVector<ShipAddress> out;
    const db::Result r =
        cdata::select(QStringLiteral("select * from arship where arprecno=:nArprecno order by shipcode"),
                      {{QStringLiteral("nArprecno"), ArpRecNo}});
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
    if (Code.trimmed().isEmpty()) return QStringLiteral("Code cannot be blank");
    const db::Result r = cdata::select(
        QStringLiteral("select record from ") + table(Debtor) + QStringLiteral(" where arpcode=:cCode and record>0 "),
        {{QStringLiteral("cCode"), Code}});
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
    return ParseInteger(Text) < 0 ? QStringLiteral("Value cannot be less than 0") : QString();
}

QString CheckPostcode(const QString& Text)
{
    if (Text.isEmpty() || (Text.size() == 5 && IsDigits(Text))) return {};
    return QStringLiteral("Postcode must be exactly 5 digits");
}

QString CheckEmail(const QString& Text)
{
    if (Text.trimmed().isEmpty() || IsValidEmail(Text)) return {};
    return QStringLiteral("Email address is not valid");
}

QString PartySalesmanText(const QString& Name) { return Name.left(10); }

int SaveParty(bool Debtor, const QVariantMap& Row, const QVector<ShipAddress>& Addresses)
{
    const QStringList fields = PartySaveFields(Debtor);
    const int record = Row.value(QStringLiteral("record")).toInt();
    const bool adding = record <= 0;
    db::FieldValues values;
    for (const QString& f : fields) {
        const bool salesman = Debtor && f == QLatin1String("arpsp");
        values.append(
            {f, salesman ? QVariant(PartySalesmanText(Row.value(f).toString())) : writtenValue(f, Row.value(f))});
    }
    const QString code = Row.value(QStringLiteral("arpcode")).toString();
    try {
        db::Transaction tx(cdata::database());
        WriteUserLog((adding ? QStringLiteral("Add ") : QStringLiteral("Change ")) +
                         (Debtor ? QStringLiteral("Debtors") : QStringLiteral("Creditors")),
                     adding ? QStringLiteral("ADD") : QStringLiteral("CHANGE"), code);
        // A change of a party deleted meanwhile fails (db::Error) rather
        // than reporting the save of a row that is not there.
        int saved = record;
        if (adding)
            saved = static_cast<int>(cdata::insert(table(Debtor), values));
        else
            cdata::update(table(Debtor), record, values);
        if (saved <= 0) return 0;
        if (Debtor) {
            cdata::execute(QStringLiteral("delete from arship where arprecno=:nArprecno"),
                           {{QStringLiteral("nArprecno"), saved}});
            QSet<QString> stored;
            for (const ShipAddress& a : Addresses) {
                if (a.shipcode.trimmed().isEmpty() || stored.contains(a.shipcode)) continue;
                stored.insert(a.shipcode);
                cdata::execute(QStringLiteral("insert into arship (arprecno, shipcode, shipdesc, shipadd1, shipadd2, "
                                              "shipadd3, shipcp, shiptel) values (:nArprecno, :cShipcode, :cShipdesc, "
                                              ":cShipadd1, :cShipadd2, :cShipadd3, :cShipcp, :cShiptel) "),
                               {{QStringLiteral("nArprecno"), saved},
                                {QStringLiteral("cShipcode"), a.shipcode},
                                {QStringLiteral("cShipdesc"), a.shipdesc},
                                {QStringLiteral("cShipadd1"), a.shipadd1},
                                {QStringLiteral("cShipadd2"), a.shipadd2},
                                {QStringLiteral("cShipadd3"), a.shipadd3},
                                {QStringLiteral("cShipcp"), a.shipcp},
                                {QStringLiteral("cShiptel"), a.shiptel}});
            }
        }
        tx.commit();
        return saved;
    } catch (const std::exception&) {
        return 0;
    }
}

QString CheckShipCode(const QVector<ShipAddress>& List, const QString& Code, int Own)
{
    if (Code.trimmed().isEmpty()) return QStringLiteral("Code cannot be blank");
    for (int i = 0; i < List.size(); ++i)
        if (i != Own && List.at(i).shipcode == Code) return QStringLiteral("Duplicate code found");
    return {};
}
