#include "masters/parties.h"

#include "core/dtatemp.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/sql.h"
#include "services/moduleaccess.h"

#include <QDate>
#include <QSet>

#include <exception>

namespace {

db::Database& data() { return dtaTemp->dbaData; }

QString table(bool debtor) { return debtor ? QStringLiteral("ardata") : QStringLiteral("apdata"); }

int firstRecord(const QString& sql, const QVariantMap& params = {})
{
    const db::Result r = db::runSql(data(), sql, params);
    return r.rows.isEmpty() ? 0 : r.rows.first().value(0).toInt();
}

QVariantMap rowMap(const db::Result& r, int row)
{
    QVariantMap m;
    for (int c = 0; c < r.columns.size(); ++c) m.insert(r.columns.at(c), r.rows.at(row).value(c));
    return m;
}

// ":cArpcode", ":nArpterms", ":lArpstmt", ":dArpgstdate".
QString paramName(const QString& field)
{
    static const QSet<QString> logical{"arpstmt", "arprmd", "arpstmtbyemail", "arpstmtbydays", "arpreminder",
                                       "arpinvoice", "arpodinv", "arpocinv", "arpagebydays"};
    static const QSet<QString> numbers{"arpterms", "arpcredit", "arparearecno", "arpdtyperecno", "arpsprecno",
                                       "arppriceno"};
    static const QSet<QString> dates{"arpgstdate", "arpsbappdate", "arpbdate"};
    const QChar t = logical.contains(field) ? u'l' : numbers.contains(field) ? u'n' : dates.contains(field) ? u'd' : u'c';
    return QString(t) + field.left(1).toUpper() + field.mid(1);
}

QVariant paramValue(const QString& field, const QVariant& v)
{
    const QChar t = paramName(field).at(0);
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
    const db::Result r = db::runSql(data(), QStringLiteral("select * from ") + table(Debtor) +
                                                QStringLiteral(" where record=:nRecord"),
                                    {{QStringLiteral("nRecord"), RecordNo}});
    return r.rows.isEmpty() ? QVariantMap() : rowMap(r, 0);
}

QVector<ShipAddress> ReadShipAddresses(int ArpRecNo)
{
    QVector<ShipAddress> out;
    const db::Result r = db::runSql(data(), QStringLiteral("select * from arship where arprecno=:nArprecno order by shipcode"),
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
    const db::Result r = db::runSql(data(), QStringLiteral("select record from ") + table(Debtor) +
                                                QStringLiteral(" where arpcode=:cCode and record>0 "),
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
    QStringList params;
    for (const QString& f : fields) params << QLatin1Char(':') + paramName(f);
    QString sql;
    if (adding) {
        sql = QStringLiteral("insert into ") + table(Debtor) + QStringLiteral(" (") + fields.join(QStringLiteral(", ")) +
              QStringLiteral(") values (") + params.join(QStringLiteral(", ")) + QStringLiteral(") ");
    } else {
        QStringList pairs;
        for (int i = 0; i < fields.size(); ++i) pairs << fields.at(i) + QLatin1Char('=') + params.at(i);
        sql = QStringLiteral("update ") + table(Debtor) + QStringLiteral(" set ") + pairs.join(QStringLiteral(", ")) +
              QStringLiteral(" where record=:nRecord");
    }
    QVariantMap values{{QStringLiteral("nRecord"), record}};
    for (const QString& f : fields) values.insert(paramName(f), paramValue(f, Row.value(f)));
    if (Debtor) values[QStringLiteral("cArpsp")] = PartySalesmanText(Row.value(QStringLiteral("arpsp")).toString());
    const QString code = Row.value(QStringLiteral("arpcode")).toString();
    try {
        db::Transaction tx(data());
        WriteUserLog((adding ? QStringLiteral("Add ") : QStringLiteral("Change ")) +
                         (Debtor ? QStringLiteral("Debtors") : QStringLiteral("Creditors")),
                     adding ? QStringLiteral("ADD") : QStringLiteral("CHANGE"), code);
        db::runSql(data(), sql, values);
        const int saved = adding ? firstRecord(QStringLiteral("select record from ") + table(Debtor) +
                                                   QStringLiteral(" where arpcode=:cCode and record>0 order by record desc"),
                                               {{QStringLiteral("cCode"), code}})
                                 : record;
        if (saved <= 0) return 0;
        if (Debtor) {
            db::runSql(data(), QStringLiteral("delete from arship where arprecno=:nArprecno"),
                       {{QStringLiteral("nArprecno"), saved}});
            QSet<QString> stored;
            for (const ShipAddress& a : Addresses) {
                if (a.shipcode.trimmed().isEmpty() || stored.contains(a.shipcode)) continue;
                stored.insert(a.shipcode);
                db::runSql(data(),
                           QStringLiteral("insert into arship (arprecno, shipcode, shipdesc, shipadd1, shipadd2, "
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
