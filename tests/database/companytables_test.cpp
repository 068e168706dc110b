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
#include "platform/db/sql.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

namespace {

const QString kPassword = QStringLiteral("Tp0-Ledg3r!");  // 11 characters, like TablePassword

class CompanyTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::Session::closeAll();
        db::Session::setTablePassword(kPassword);
        folder_ = temp_.sub(QStringLiteral("company"));
    }
    void TearDown() override
    {
        reopen();
        db::Session::setTablePassword(QString());
    }

    // The folder, held open by the test.
    db::Database& conn()
    {
        if (!conn_) conn_ = std::make_unique<db::Database>(QString(), folder_);
        return *conn_;
    }
    QVariant scalar(const QString& sql, const QVariantMap& params = {})
    {
        return db::runSql(conn(), sql, params).rows.value(0).value(0);
    }
    // Drops every connection, so that the next use opens the folder afresh.
    void reopen()
    {
        conn_.reset();
        db::Session::closeAll();
    }

    void createAll()
    {
        CreateCompanyTables(folder_);
        CreateReferenceTables(folder_);
    }

    // The stored definition of a table, as text, for comparisons.
    QString defText(const QString& table)
    {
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
            if (d.autoIncField()) s << QString::number(db::lastAutoInc(conn(), name));
        }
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
        if (columns) *columns = r.columns;
        return r.rows.isEmpty() ? db::Row() : r.rows.first();
    }

    // The value read back through the field rules (Booleans as bool, ...).
    QVariant valueOf(const QString& table, qint64 rowid, const QString& field)
    {
        const db::TableDef d = db::readTableDef(conn(), table);
        const QVariant stored =
            scalar(QStringLiteral("select \"%1\" from \"%2\" where rowid = :nRow").arg(field, table), {{"nRow", rowid}});
        return db::fieldValue(*d.findField(field), stored);
    }

    testsupport::TempFolder temp_;
    QString folder_;
    std::unique_ptr<db::Database> conn_;
};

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
    got.sort();
    want.sort();
    EXPECT_EQ(want.size(), 138);
    EXPECT_EQ(got, want);
    for (const auto& def : CompanyTableDefs()) {
        SCOPED_TRACE(def.name.toStdString());
        EXPECT_EQ(rowCount(def.name), 0);
        // fields in order with type, size, default and upper case; indexes in
        // order; description, locale, version and encryption
        EXPECT_EQ(defText(def.name), expectedText(def));
        if (def.autoIncField()) {
            EXPECT_EQ(db::lastAutoInc(conn(), def.name), 0);
        }
    }
    for (const auto& def : ReferenceTableDefs()) EXPECT_EQ(defText(def.name), expectedText(def));
    // the columns of the stored tables are in creation order
    QStringList cols;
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
    EXPECT_TRUE(db::createTable(c, *ardata));
    CreateCompanyTables(folder_);
    EXPECT_FALSE(db::createTable(c, *ardata));
    EXPECT_TRUE(db::tableExists(c, QStringLiteral("xsecomp")));
}

TEST_F(CompanyTables, SecondCallChangesNothing)
{
    createAll();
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
    db::deleteRow(conn(), QStringLiteral("taxcode"), 1);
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
    for (const auto& line : after) {
        if (!before.contains(line)) added << line;
    }
    for (const auto& line : added) EXPECT_TRUE(line.contains(QLatin1String("stokmove"))) << line.toStdString();
}

TEST_F(CompanyTables, ErrorsPropagateAndTheNextCallCreatesWhatIsMissing)
{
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
    db::Session::setTablePassword(kPassword);
    createAll();
    EXPECT_EQ(db::tableNames(conn()).size(), 138);
}

TEST_F(CompanyTables, TablesBeforeAFailureStay)
{
    // An object in the way of stokmove's record index makes its creation fail.
    db::runSql(conn(), QStringLiteral("create table \"stokmove__record\" (x integer)"));
    EXPECT_THROW(CreateCompanyTables(folder_), db::Error);
    const QStringList defs = [] {
        QStringList l;
        for (const auto& d : CompanyTableDefs()) l << d.name;
        return l;
    }();
    const int failed = defs.indexOf(QStringLiteral("stokmove"));
    for (int i = 0; i < defs.size(); ++i) {
        EXPECT_EQ(db::tableExists(conn(), defs[i]), i < failed) << defs[i].toStdString();
    }
    db::runSql(conn(), QStringLiteral("drop table \"stokmove__record\""));
    CreateCompanyTables(folder_);
    for (const auto& name : defs) EXPECT_TRUE(db::tableExists(conn(), name)) << name.toStdString();
    EXPECT_EQ(defText(QStringLiteral("stokmove")), expectedText(*FindCompanyTableDef(QStringLiteral("stokmove"))));
}

TEST_F(CompanyTables, NewDebtorAndCreditorDefaults)
{
    createAll();
    for (const char* table : {"ardata", "apdata"}) {
        SCOPED_TRACE(table);
        const qint64 id = db::insertRow(conn(), QString::fromLatin1(table), {});
        EXPECT_EQ(id, 1);
        EXPECT_EQ(valueOf(table, id, "record").toLongLong(), 1);
        EXPECT_EQ(valueOf(table, id, "arpcode").toString(), QStringLiteral("New Code"));
        EXPECT_EQ(valueOf(table, id, "arpname").toString(), QStringLiteral("New Name"));
        EXPECT_EQ(valueOf(table, id, "arpterms").toInt(), 30);
        EXPECT_EQ(valueOf(table, id, "arpcredit").toInt(), 0);
        EXPECT_EQ(valueOf(table, id, "arpcurrency").toString(), QStringLiteral("MYR"));
        EXPECT_EQ(valueOf(table, id, "arparearecno").toInt(), -1);
        EXPECT_EQ(valueOf(table, id, "arpdtyperecno").toInt(), -1);
        EXPECT_EQ(valueOf(table, id, "arpsprecno").toInt(), -1);
        EXPECT_TRUE(valueOf(table, id, "arpstmt").toBool());
        EXPECT_FALSE(valueOf(table, id, "arpstmtbyemail").toBool());
        EXPECT_TRUE(valueOf(table, id, "arpemail").isNull());
    }
    EXPECT_TRUE(valueOf("ardata", 1, "arpinvoice").toBool());
    EXPECT_TRUE(valueOf("ardata", 1, "arpreminder").toBool());
    EXPECT_FALSE(valueOf("ardata", 1, "arpodinv").toBool());
    EXPECT_FALSE(valueOf("ardata", 1, "arpocinv").toBool());

    const qint64 ship = db::insertRow(conn(), QStringLiteral("arship"), {{"arprecno", 1}});
    EXPECT_EQ(valueOf("arship", ship, "shipcode").toString(), QStringLiteral("*NEW CODE"));
    EXPECT_EQ(valueOf("arship", ship, "shipdesc").toString(), QStringLiteral("*New Description"));
    EXPECT_EQ(valueOf("arship", ship, "shipadd1").toString(), QStringLiteral("*Change me 1"));
    EXPECT_EQ(valueOf("arship", ship, "shipadd2").toString(), QStringLiteral("*Change me 2"));
    EXPECT_TRUE(valueOf("arship", ship, "shipadd3").isNull());

    const qint64 price = db::insertRow(conn(), QStringLiteral("price"), {});
    EXPECT_DOUBLE_EQ(valueOf("price", price, "price").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(valueOf("price", price, "discamt").toDouble(), 0.0);
}

TEST_F(CompanyTables, NewStockItemDefaults)
{
    createAll();
    const qint64 id = db::insertRow(conn(), QStringLiteral("stokdat"), {});
    EXPECT_EQ(id, 1);
    EXPECT_EQ(valueOf("stokdat", id, "code").toString(), QStringLiteral("New Code"));
    EXPECT_EQ(valueOf("stokdat", id, "name").toString(), QStringLiteral("New Name"));
    EXPECT_EQ(valueOf("stokdat", id, "ums").toString(), QStringLiteral("PC"));
    EXPECT_EQ(valueOf("stokdat", id, "costmethod").toString(), QStringLiteral("FIFO"));
    EXPECT_DOUBLE_EQ(valueOf("stokdat", id, "msrp").toDouble(), 1.00);
    for (const char* f : {"baseprice", "baseprice5", "qtyonhand", "lot1", "lot10", "cost1", "cost10", "qtycount",
                          "gibaseprice5"}) {
        EXPECT_DOUBLE_EQ(valueOf("stokdat", id, f).toDouble(), 0.0) << f;
        EXPECT_FALSE(valueOf("stokdat", id, f).isNull()) << f;
    }
    EXPECT_TRUE(valueOf("stokdat", id, "taxrecno").isNull());
    const qint64 line = db::insertRow(conn(), QStringLiteral("stokadj2"), {});
    EXPECT_TRUE(valueOf("stokadj2", line, "iswriteoff").toBool());
    EXPECT_FALSE(valueOf("stokadj2", line, "isincqty").toBool());
    // no default: the stored value is null (see the report on Booleans without default)
    EXPECT_TRUE(valueOf("stokadj2", line, "isbycust").isNull());
}

TEST_F(CompanyTables, NewProgramTableDefaults)
{
    createAll();
    const QString dir = QStringLiteral("/home/Ledgro/Company Data/ACME");
    const qint64 co = db::insertRow(conn(), QStringLiteral("colist"), {{"dirname", dir}});
    EXPECT_EQ(valueOf("colist", co, "dirname").toString(), dir);  // paths keep their case
    EXPECT_EQ(valueOf("colist", co, "cocode").toString(), QStringLiteral("NEW"));
    EXPECT_EQ(valueOf("colist", co, "yearend").toInt(), 2006);
    EXPECT_EQ(valueOf("colist", co, "coname").toString(), QStringLiteral("New Company"));
    EXPECT_EQ(valueOf("colist", co, "corecno").toInt(), 0);

    const qint64 user = db::insertRow(conn(), QStringLiteral("mnpsmain"), {{"name", "JOHN"}});
    EXPECT_EQ(valueOf("mnpsmain", user, "access").toInt(), 3);
    EXPECT_FALSE(valueOf("mnpsmain", user, "override").toBool());
    // the password field holds a salted hash (design decision)
    const QString hash = QStringLiteral("$scrypt$ln=15,r=8,p=1$") + QString(43, 'a') + '$' + QString(86, 'b');
    const qint64 user2 = db::insertRow(conn(), QStringLiteral("mnpsmain"), {{"name", "MARY"}, {"password", hash}});
    EXPECT_EQ(valueOf("mnpsmain", user2, "password").toString(), hash);

    const qint64 mod = db::insertRow(conn(), QStringLiteral("mnmodcod"), {{"module", "1000100"}});
    EXPECT_EQ(valueOf("mnmodcod", mod, "modaccess").toInt(), 9);
    EXPECT_EQ(valueOf("mnmodcod", mod, "modtype").toString(), QStringLiteral("COMMON"));

    const qint64 rem = db::insertRow(conn(), QStringLiteral("remind"), {});
    EXPECT_EQ(valueOf("remind", rem, "desc").toString(), QStringLiteral("*Change Me*"));
    EXPECT_EQ(valueOf("remind", rem, "grace").toInt(), 7);
    EXPECT_EQ(valueOf("remind", rem, "userrecno").toInt(), -999);
    EXPECT_EQ(valueOf("remind", rem, "foruserrecno").toInt(), -999);

    const qint64 pref = db::insertRow(conn(), QStringLiteral("prefer"), {});
    EXPECT_FALSE(valueOf("prefer", pref, "ask4date").toBool());  // default "false" in lower case
    EXPECT_FALSE(valueOf("prefer", pref, "ask4date").isNull());
    EXPECT_EQ(valueOf("prefer", pref, "invprefix").toString(), QStringLiteral("IV"));
    EXPECT_EQ(valueOf("prefer", pref, "nextinvno").toInt(), 1);
    EXPECT_EQ(valueOf("prefer", pref, "invlpad").toInt(), 5);
    EXPECT_TRUE(valueOf("prefer", pref, "csnretnprefix").isNull());
    EXPECT_EQ(valueOf("prefer", pref, "csnretnsuffix").toString(), QStringLiteral("CSNR"));
    EXPECT_DOUBLE_EQ(valueOf("prefer", pref, "gstrate").toDouble(), 6.00);
    EXPECT_EQ(valueOf("prefer", pref, "irdadd7").toString(), QStringLiteral("50990 KUALA LUMPUR"));
    EXPECT_EQ(valueOf("prefer", pref, "stkcostmethod").toString(), QStringLiteral("FIFO"));
}

TEST_F(CompanyTables, NewDocumentAndLedgerDefaults)
{
    createAll();
    const qint64 s = db::insertRow(conn(), QStringLiteral("sales"), {});
    for (const char* f : {"grossamt", "discamt", "discprct", "cdiscamt", "netamt", "taxamt", "htaxamt", "roundamt"}) {
        EXPECT_DOUBLE_EQ(valueOf("sales", s, f).toDouble(), 0.0) << f;
    }
    EXPECT_EQ(valueOf("sales", s, "batchrecno").toInt(), 0);
    EXPECT_EQ(valueOf("sales", s, "ctrlrecno").toInt(), -1);
    const qint64 a = db::insertRow(conn(), QStringLiteral("arcninv"), {});
    EXPECT_EQ(valueOf("arcninv", a, "salerecno").toInt(), -1);
    EXPECT_EQ(valueOf("arcninv", a, "invref").toString(), QStringLiteral("New Invoice"));
    const qint64 inv = db::insertRow(conn(), QStringLiteral("arinv"), {});
    EXPECT_EQ(valueOf("arinv", inv, "batchno").toInt(), 1);
    const qint64 g = db::insertRow(conn(), QStringLiteral("gstsub"), {});
    EXPECT_DOUBLE_EQ(valueOf("gstsub", g, "taxamt").toDouble(), 1.00);
    EXPECT_EQ(valueOf("gstsub", g, "subtranno").toString(), QStringLiteral("*CHANGE ME*"));
    const qint64 t = db::insertRow(conn(), QStringLiteral("gltype"), {});
    EXPECT_EQ(valueOf("gltype", t, "typeno").toString(), QStringLiteral("1"));
    EXPECT_EQ(valueOf("gltype", t, "desc").toString(), QStringLiteral("*New type"));
    const qint64 gl = db::insertRow(conn(), QStringLiteral("glac"), {});
    EXPECT_EQ(valueOf("glac", gl, "glcode").toString(), QStringLiteral("New"));
    EXPECT_TRUE(valueOf("glac", gl, "informat").toBool());
    EXPECT_DOUBLE_EQ(valueOf("glac", gl, "glb24").toDouble(), 0.0);
    const qint64 ch = db::insertRow(conn(), QStringLiteral("children"), {{"chtype", "own"}});
    EXPECT_EQ(valueOf("children", ch, "chtype").toString(), QStringLiteral("OWN"));  // upper case field
    const qint64 bank = db::insertRow(conn(), QStringLiteral("cwbank"), {});
    EXPECT_EQ(valueOf("cwbank", bank, "chqformat").toString(), QStringLiteral("BANK2"));
    // rows without record: no AutoInc
    db::insertRow(conn(), QStringLiteral("stmtage"), {{"arprecno", 5}});
    EXPECT_DOUBLE_EQ(valueOf("stmtage", 1, "ttl").toDouble(), 0.0);
}

TEST_F(CompanyTables, EveryDefaultReachesANewRow)
{
    // A row added with nothing assigned, in every company table: each field
    // reads its default text as its type takes it ("false" a False, "0.00" on
    // a BCD(4) field a zero), and a field without a default reads null.
    createAll();
    int checked = 0;
    for (const auto& def : CompanyTableDefs()) {
        SCOPED_TRACE(def.name.toStdString());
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
            ++checked;
            if (!f.hasDefault()) {
                EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
                continue;
            }
            ASSERT_FALSE(v.isNull());
            switch (f.type) {
            case db::FieldType::Boolean:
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
                EXPECT_EQ(v.toString(), f.upperCase ? f.defaultValue.toUpper() : f.defaultValue);
            }
        }
    }
    EXPECT_EQ(checked, 2631 - 128);  // every field but the 128 record fields
}

TEST_F(CompanyTables, OrderKeysAreTextAndUnique)
{
    createAll();
    const QString key(75, 'K');
    db::insertRow(conn(), QStringLiteral("order"), {{"record", key}});
    EXPECT_EQ(scalar(QStringLiteral("select record from \"order\"")).toString(), key);
    EXPECT_THROW(db::insertRow(conn(), QStringLiteral("order"), {{"record", key}}), db::Error);
    db::insertRow(conn(), QStringLiteral("orderdet"), {{"record", "L1"}, {"tranrecno", key}});
    EXPECT_DOUBLE_EQ(valueOf("orderdet", 1, "qty").toDouble(), 1.00);
    EXPECT_THROW(db::insertRow(conn(), QStringLiteral("orderdet"), {{"record", "L1"}}), db::Error);
}

TEST_F(CompanyTables, GstSubmissionIndexIsDescending)
{
    createAll();
    const QString sql = scalar(QStringLiteral("select sql from sqlite_master where type = 'index' and "
                                              "tbl_name = 'gstsub' and sql like '%taxdate2%'")).toString();
    EXPECT_TRUE(sql.contains(QLatin1String("\"taxdate2\" DESC"))) << sql.toStdString();
}

TEST_F(CompanyTables, EncryptedTablesNeedThePassword)
{
    createAll();
    db::insertRow(conn(), QStringLiteral("mnpsmain"), {{"name", "SECRETUSER"}});
    const QStringList encrypted{"prefer", "conames", "mnmodcod", "mnpsmain", "mdaccess"};
    reopen();

    // without the password
    db::Session::setTablePassword(QString());
    {
        auto& c = conn();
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
    db::Session::setTablePassword(kPassword);
    EXPECT_TRUE(conn().secureAvailable());
    for (const auto& t : encrypted) EXPECT_TRUE(db::tableExists(conn(), t)) << t.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select name from mnpsmain")).toString(), QStringLiteral("SECRETUSER"));
}
