// CreateCompanyTables: every company table in an empty folder, nothing
// changed on a second call, only missing tables created, the defaults of new
// rows and the encrypted tables.

#include "database/companytabledefs.h"
#include "database/createcompanytables.h"
#include "database/createreferencetables.h"
#include "database/referencetables.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"
#include "tests/support/companyfolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

namespace {

// Adds helpers that read back table definitions, row counts and stored values, so they can be
// compared with the definitions in code.
class CompanyTables : public CompanyFolderFixture {
protected:
    // The stored definition of a table, as text, for comparisons.
    QString defText(const QString& table)
    {
        // Reads the definition as stored and flattens it into lines: a header, one line per field
        // and one line per index. A mismatch then points to the exact field or index.
        const db::TableDef d = db::readTableDef(conn(), table);
        QStringList parts{d.name, d.description, QString::number(d.locale), QString::number(d.userMajorVersion),
                          QString::number(d.userMinorVersion), d.encrypted ? "enc" : "plain"};
        for (const auto& f : d.fields) {
            parts << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(f.name, db::fieldTypeName(f.type))
                         .arg(f.size)
                         .arg(f.hasDefault() ? "=" + f.defaultValue : QStringLiteral("-"))
                         .arg(f.upperCase ? "upper" : "");
        }
        for (const auto& i : d.indexes) {
            parts << QStringLiteral("idx %1 %2 %3 %4 %5 %6 %7")
                         .arg(i.name, i.fields.join(';'))
                         .arg(i.primary)
                         .arg(i.unique)
                         .arg(i.descending)
                         .arg(i.descendingFields.join(';'), i.compression);
        }
        return parts.join('\n');
    }

    // Must format exactly as defText does. Any difference in layout would make every definition
    // comparison fail.
    static QString expectedText(const db::TableDef& d)
    {
        QStringList parts{d.name, d.description, QString::number(d.locale), QString::number(d.userMajorVersion),
                          QString::number(d.userMinorVersion), d.encrypted ? "enc" : "plain"};
        for (const auto& f : d.fields) {
            parts << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(f.name, db::fieldTypeName(f.type))
                         .arg(f.size)
                         .arg(f.hasDefault() ? "=" + f.defaultValue : QStringLiteral("-"))
                         .arg(f.upperCase ? "upper" : "");
        }
        for (const auto& i : d.indexes) {
            parts << QStringLiteral("idx %1 %2 %3 %4 %5 %6 %7")
                         .arg(i.name, i.fields.join(';'))
                         .arg(i.primary)
                         .arg(i.unique)
                         .arg(i.descending)
                         .arg(i.descendingFields.join(';'), i.compression);
        }
        return parts.join('\n');
    }

    qint64 rowCount(const QString& table)
    {
        // The name is quoted so that tables whose names are SQL keywords, such as "order", can be
        // counted.
        return scalar(QStringLiteral("select count(*) as n from \"%1\"").arg(table)).toLongLong();
    }

    // Everything that a second call could change: each table's stored
    // definition, SQL, rows and AutoInc counter.
    QStringList snapshot()
    {
        QStringList s;
        for (const auto& name : db::tableNames(conn())) {
            s << name << defText(name) << QString::number(rowCount(name));
            const db::TableDef d = db::readTableDef(conn(), name);
            // The AutoInc counter is recorded only for tables that have an AutoInc field.
            if (d.autoIncField()) s << QString::number(db::lastAutoInc(conn(), name));
        }
        // Every object in the main and sec schemas is listed with its SQL, ordered by type and
        // name so that the order is stable between calls.
        for (const char* schema : {"main", "sec"}) {
            const db::Result r = db::runSql(
                conn(), QStringLiteral("select type, name, sql from %1.sqlite_master order by type, name").arg(schema));
            for (const auto& row : r.rows) s << row[0].toString() + ' ' + row[1].toString() + ' ' + row[2].toString();
        }
        return s;
    }

    db::Row firstRow(const QString& table, QStringList* columns = nullptr)
    {
        const db::Result r = db::runSql(conn(), QStringLiteral("select * from \"%1\" order by rowid").arg(table));
        // Columns are copied out whenever a pointer is given, before the rows are checked.
        if (columns) *columns = r.columns;
        // A table with no rows gives an empty Row.
        return r.rows.isEmpty() ? db::Row() : r.rows.first();
    }

    // The value read back through the field rules (Booleans as bool, ...).
    QVariant valueOf(const QString& table, qint64 rowid, const QString& field)
    {
        // The raw stored value is converted through the field's own rules. The field must exist,
        // because findField's result is dereferenced.
        const db::TableDef d = db::readTableDef(conn(), table);
        const QVariant stored =
            scalar(QStringLiteral("select \"%1\" from \"%2\" where rowid = :nRow").arg(field, table), {{"nRow", rowid}});
        return db::fieldValue(*d.findField(field), stored);
    }

};

// Company and reference tables together: the full set that a complete creation must leave.
QStringList allTableNames()
{
    QStringList names;
    for (const auto& d : CompanyTableDefs()) names << d.name;
    for (const auto& d : ReferenceTableDefs()) names << d.name;
    return names;
}

}  // namespace

TEST_F(CompanyTables, EmptyFolderReceivesEveryTable)
{
    createAll();
    QStringList got = db::tableNames(conn());
    QStringList want = allTableNames();
    // Both lists are sorted, so only the set of names is compared, not the order they are listed
    // in.
    got.sort();
    want.sort();
    EXPECT_EQ(got, want);
    for (const auto& def : CompanyTableDefs()) {
        SCOPED_TRACE(def.name.toStdString());
        EXPECT_EQ(rowCount(def.name), 0);
        // fields in order with type, size, default and upper case; indexes in
        // order; description, locale, version and encryption
        EXPECT_EQ(defText(def.name), expectedText(def));
        // A new table's AutoInc counter starts at 0.
        if (def.autoIncField()) {
            EXPECT_EQ(db::lastAutoInc(conn(), def.name), 0);
        }
    }
    for (const auto& def : ReferenceTableDefs()) EXPECT_EQ(defText(def.name), expectedText(def));
    // the columns of the stored tables are in creation order
    QStringList cols;
    // glac has no rows yet and is read only to get its column names.
    firstRow(QStringLiteral("glac"), &cols);
    QStringList names;
    for (const auto& f : FindCompanyTableDef(QStringLiteral("glac"))->fields) names << f.name;
    EXPECT_EQ(cols, names);
}

TEST_F(CompanyTables, CreatedTablesReportWhatWasCreated)
{
    auto& c = conn();
    const db::TableDef* ardata = FindCompanyTableDef(QStringLiteral("ardata"));
    ASSERT_NE(ardata, nullptr);
    // createTable returns true when it creates the table. Once ardata exists, CreateCompanyTables
    // skips it, still makes the others such as xsecomp, and a later createTable returns false.
    EXPECT_TRUE(db::createTable(c, *ardata));
    CreateCompanyTables(folder_);
    EXPECT_FALSE(db::createTable(c, *ardata));
    EXPECT_TRUE(db::tableExists(c, QStringLiteral("xsecomp")));
}

TEST_F(CompanyTables, SecondCallChangesNothing)
{
    createAll();
    // Rows are added first, so a second call that emptied or reseeded a table would show up in the
    // snapshot.
    db::insertRow(conn(), QStringLiteral("ardata"), {{"arpcode", "D1"}, {"arpname", "First Debtor"}});
    db::insertRow(conn(), QStringLiteral("prefer"), {{"coname", "ACME SDN BHD"}});
    const QStringList before = snapshot();
    createAll();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CompanyTables, MissingTableIsCreatedAlone)
{
    createAll();
    db::insertRow(conn(), QStringLiteral("ardata"), {{"arpcode", "D1"}});
    db::insertRow(conn(), QStringLiteral("glac"), {{"glcode", "1000"}, {"glname", "Cash"}});
    db::insertRow(conn(), QStringLiteral("stokmove"), {{"ref", "X"}});
    db::insertRow(conn(), QStringLiteral("mnpsmain"), {{"name", "S"}});
    // Deleting one seed row from taxcode shows that seed rows are not added back. The 33 seeded
    // rows become 32.
    db::deleteRow(conn(), QStringLiteral("taxcode"), 1);
    // The snapshot is taken after the drop, so the only difference after the next call should come
    // from stokmove.
    db::dropTable(conn(), QStringLiteral("stokmove"));
    const QStringList before = snapshot();
    ASSERT_FALSE(db::tableExists(conn(), QStringLiteral("stokmove")));

    createAll();

    EXPECT_TRUE(db::tableExists(conn(), QStringLiteral("stokmove")));
    EXPECT_EQ(rowCount(QStringLiteral("stokmove")), 0);
    EXPECT_EQ(defText(QStringLiteral("stokmove")), expectedText(*FindCompanyTableDef(QStringLiteral("stokmove"))));
    EXPECT_EQ(rowCount(QStringLiteral("ardata")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("glac")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("mnpsmain")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("taxcode")), 32);  // an existing table gets no seed rows again
    // nothing else changed: the snapshot differs only by the new table
    QStringList after = snapshot();
    QStringList added;
    // These are the lines present after but not before. Every one of them must belong to stokmove.
    for (const auto& line : after) {
        if (!before.contains(line)) added << line;
    }
    for (const auto& line : added) EXPECT_TRUE(line.contains(QLatin1String("stokmove"))) << line.toStdString();
}

TEST_F(CompanyTables, ErrorsPropagateAndTheNextCallCreatesWhatIsMissing)
{
    // Without a table password, CreateCompanyTables throws ErrBadKey, and the encrypted table
    // prefer is not created.
    reopen();
    db::Session::setTablePassword(QString());
    try {
        CreateCompanyTables(folder_);
        FAIL() << "no error without the table password";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrBadKey);
    }
    EXPECT_FALSE(db::tableExists(conn(), QStringLiteral("prefer")));
    reopen();
    db::Session::setTablePassword(testsupport::kTestTablePassword);
    // With the password back after a fresh reopen, the next call fills in every missing table.
    createAll();
    EXPECT_EQ(db::tableNames(conn()).size(), allTableNames().size());
}

TEST_F(CompanyTables, TablesBeforeAFailureStay)
{
    // An object in the way of stokmove's record index makes its creation fail.
    db::runSql(conn(), QStringLiteral("create table \"stokmove__record\" (x integer)"));
    EXPECT_THROW(CreateCompanyTables(folder_), db::Error);
    // Company table names, in the order CompanyTableDefs lists them.
    const QStringList defs = [] {
        QStringList l;
        for (const auto& d : CompanyTableDefs()) l << d.name;
        return l;
    }();
    const int failed = defs.indexOf(QStringLiteral("stokmove"));
    for (int i = 0; i < defs.size(); ++i) {
        // Creation stops at stokmove. The tables listed before it remain, and stokmove and the
        // ones after it do not exist.
        EXPECT_EQ(db::tableExists(conn(), defs[i]), i < failed) << defs[i].toStdString();
    }
    // Once the blocking table is dropped, the next call creates stokmove and everything after it
    // to the full definition.
    db::runSql(conn(), QStringLiteral("drop table \"stokmove__record\""));
    CreateCompanyTables(folder_);
    for (const auto& name : defs) EXPECT_TRUE(db::tableExists(conn(), name)) << name.toStdString();
    EXPECT_EQ(defText(QStringLiteral("stokmove")), expectedText(*FindCompanyTableDef(QStringLiteral("stokmove"))));
}

// What a field does to a value assigned to it, beyond its default.
TEST_F(CompanyTables, AssignedValuesKeepTheirFieldRules)
{
    createAll();
    // an upper-case field stores capitals
    const qint64 ch = db::insertRow(conn(), QStringLiteral("children"), {{"chtype", "own"}});
    // The lower-case "own" is stored as "OWN".
    EXPECT_EQ(valueOf("children", ch, "chtype").toString(), QStringLiteral("OWN"));
    // paths keep their case
    const QString dir = QStringLiteral("/home/Ledgro/Company Data/ACME");
    const qint64 co = db::insertRow(conn(), QStringLiteral("colist"), {{"dirname", dir}});
    EXPECT_EQ(valueOf("colist", co, "dirname").toString(), dir);
    // the password field holds a whole salted hash
    const QString hash = QStringLiteral("$scrypt$ln=15,r=8,p=1$") + QString(43, 'a') + '$' + QString(86, 'b');
    const qint64 user = db::insertRow(conn(), QStringLiteral("mnpsmain"), {{"name", "MARY"}, {"password", hash}});
    EXPECT_EQ(valueOf("mnpsmain", user, "password").toString(), hash);
}

TEST_F(CompanyTables, EveryDefaultReachesANewRow)
{
    // A row added with nothing assigned, in every company table: each field
    // reads its default text as its type takes it ("false" a False, "0.00" on
    // a BCD(4) field a zero), and a field without a default reads null.
    createAll();
    for (const auto& def : CompanyTableDefs()) {
        SCOPED_TRACE(def.name.toStdString());
        // order and orderdet have a text record key, so a key must be supplied. Every other table
        // numbers record itself, starting at 1.
        const bool textKey = def.name == QLatin1String("order") || def.name == QLatin1String("orderdet");
        db::FieldValues values;
        if (textKey) values.append({QStringLiteral("record"), QStringLiteral("K1")});
        const qint64 id = db::insertRow(conn(), def.name, values);
        const db::Result r =
            db::runSql(conn(), QStringLiteral("select * from \"%1\" where rowid = :nRow").arg(def.name), {{"nRow", id}});
        ASSERT_EQ(r.rows.size(), 1);
        for (const auto& f : def.fields) {
            SCOPED_TRACE(f.name.toStdString());
            const QVariant v = db::fieldValue(f, r.value(0, f.name));
            if (f.name == QLatin1String("record")) {
                EXPECT_EQ(v.toString(), textKey ? QStringLiteral("K1") : QStringLiteral("1"));
                continue;
            }
            if (!f.hasDefault()) {
                EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
                continue;
            }
            ASSERT_FALSE(v.isNull());
            switch (f.type) {
            case db::FieldType::Boolean:
                // A Boolean default counts as true only when its text is "True", compared without
                // regard to case.
                EXPECT_EQ(v.toBool(), f.defaultValue.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
                break;
            case db::FieldType::Integer:
                EXPECT_EQ(v.toInt(), f.defaultValue.toInt());
                break;
            case db::FieldType::Float:
            case db::FieldType::BCD:
                EXPECT_DOUBLE_EQ(v.toDouble(), f.defaultValue.toDouble());
                break;
            default:
                // A text default on an upper-case field reads back in capitals.
                EXPECT_EQ(v.toString(), f.upperCase ? f.defaultValue.toUpper() : f.defaultValue);
            }
        }
    }
}

TEST_F(CompanyTables, OrderKeysAreTextAndUnique)
{
    createAll();
    // A 75-character key is stored whole. Inserting the same key again throws.
    const QString key(75, 'K');
    db::insertRow(conn(), QStringLiteral("order"), {{"record", key}});
    EXPECT_EQ(scalar(QStringLiteral("select record from \"order\"")).toString(), key);
    EXPECT_THROW(db::insertRow(conn(), QStringLiteral("order"), {{"record", key}}), db::Error);
    db::insertRow(conn(), QStringLiteral("orderdet"), {{"record", "L1"}, {"tranrecno", key}});
    // The new line gets rowid 1, and its qty takes the 1.00 default.
    EXPECT_DOUBLE_EQ(valueOf("orderdet", 1, "qty").toDouble(), 1.00);
    // A second orderdet row with record "L1" is rejected.
    EXPECT_THROW(db::insertRow(conn(), QStringLiteral("orderdet"), {{"record", "L1"}}), db::Error);
}

TEST_F(CompanyTables, GstSubmissionIndexIsDescending)
{
    createAll();
    // Picks the index on gstsub whose SQL mentions taxdate2.
    const QString sql = scalar(QStringLiteral("select sql from sqlite_master where type = 'index' and "
                                              "tbl_name = 'gstsub' and sql like '%taxdate2%'")).toString();
    EXPECT_TRUE(sql.contains(QLatin1String("\"taxdate2\" DESC"))) << sql.toStdString();
}

TEST_F(CompanyTables, EncryptedTablesNeedThePassword)
{
    createAll();
    db::insertRow(conn(), QStringLiteral("mnpsmain"), {{"name", "SECRETUSER"}});
    // These five tables are the encrypted ones tested below.
    const QStringList encrypted{"prefer", "conames", "mnmodcod", "mnpsmain", "mdaccess"};
    reopen();

    // without the password
    db::Session::setTablePassword(QString());
    {
        auto& c = conn();
        // Without the password, secure storage is unavailable. The encrypted tables look absent,
        // and reading their definition throws ErrBadKey.
        EXPECT_FALSE(c.secureAvailable());
        for (const auto& t : encrypted) {
            EXPECT_FALSE(db::tableExists(c, t)) << t.toStdString();
            try {
                db::readTableDef(c, t);
                ADD_FAILURE() << t.toStdString() << " opened without the password";
            } catch (const db::Error& e) {
                EXPECT_EQ(e.code(), db::ErrBadKey) << t.toStdString();
            }
        }
        // the other tables open without it
        for (const auto& def : CompanyTableDefs()) {
            if (def.encrypted) continue;
            EXPECT_TRUE(db::tableExists(c, def.name)) << def.name.toStdString();
            EXPECT_NO_THROW(scalar(QStringLiteral("select count(*) as n from \"%1\"").arg(def.name)));
        }
        // The earlier createAll seeded taxcode with 33 rows, and none were deleted.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) as n from taxcode")).toInt(), 33);
    }
    reopen();

    // with a wrong password
    db::Session::setTablePassword(QStringLiteral("wrong-words"));
    EXPECT_FALSE(conn().secureAvailable());
    EXPECT_FALSE(db::tableExists(conn(), QStringLiteral("prefer")));
    reopen();

    // the file holds no readable text of the encrypted rows
    QFile f(folder_ + QStringLiteral("/secure.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains("SECRETUSER"));
    EXPECT_FALSE(bytes.contains("Manage batches"));

    // with the password
    db::Session::setTablePassword(testsupport::kTestTablePassword);
    // With the right password, every encrypted table is visible and the inserted user reads back.
    EXPECT_TRUE(conn().secureAvailable());
    for (const auto& t : encrypted) EXPECT_TRUE(db::tableExists(conn(), t)) << t.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select name from mnpsmain")).toString(), QStringLiteral("SECRETUSER"));
}
