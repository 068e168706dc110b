// The data modules on a new company: the databases and their company switch,
// the shared cursors, their shared edit-error handler and calculated fields.

#include "core/dtamod.h"
#include "core/dtatemp.h"
#include "tests/support/companyfixture.h"

#include <QDir>
#include <QSet>

namespace {

// Tests TdtaMod's cursor list and TdtaTemp's databases on a fresh company from CompanyFixture.
// addRow writes rows through a db::Table on MyData and returns their records. The tests check, in
// turn, the 125 cursors' names, tables and databases, and that SetCompanyFolder moves the three
// company databases together or leaves them unchanged on failure. They then check the grid style
// sheet and the edit-error handler on tblSales, using a second private connection as another
// workstation. Last come the calculated fields that read from related tables and from Settings.
class DataModules : public CompanyFixture {
protected:
    // Appends a row to a company table; returns its record.
    int addRow(const QString& table, const QVariantMap& values)
    {
        db::Table t(QStringLiteral("MyData"), table);
        t.open();
        t.append();
        // Each given field is set by name before the post.
        for (auto it = values.cbegin(); it != values.cend(); ++it) t.fieldByName(it.key()).setValue(it.value());
        t.post();
        // The record is read back after the post, once the row has been stored.
        return t.fieldByName(QStringLiteral("record")).asInteger();
    }
};

TEST_F(DataModules, EveryCursorOpensItsTableOnItsDatabase)
{
    const auto& entries = dtaMod->Tables();
    ASSERT_EQ(entries.size(), 125);
    QSet<QString> names;
    for (const TdtaMod::Entry& e : entries) {
        SCOPED_TRACE(e.name.toStdString());
        names.insert(e.name);
        EXPECT_EQ(dtaMod->FindTable(e.name), e.table);
        // These two cursors are named apart from their tables. Every other one is "tbl" plus the
        // table name with its first letter raised, so sales gives tblSales.
        if (e.name != QLatin1String("tblGlacref") && e.name != QLatin1String("tblGlacwork")) {
            EXPECT_EQ(e.name, "tbl" + e.tableName.left(1).toUpper() + e.tableName.mid(1));
        }
        // Only tblColist sits on MyMainData; every other cursor is on MyData.
        EXPECT_EQ(e.databaseName, e.name == QLatin1String("tblColist") ? "MyMainData" : "MyData");
        ASSERT_NO_THROW(e.table->open());
        EXPECT_EQ(e.table->tableName(), e.tableName);
    }
    EXPECT_EQ(names.size(), 125);
    EXPECT_EQ(dtaMod->FindTable("tblNosuch"), nullptr);
    dtaMod->CloseAll();
    // CloseAll leaves every cursor inactive.
    for (const TdtaMod::Entry& e : entries) EXPECT_FALSE(e.table->active()) << e.name.toStdString();
}

TEST_F(DataModules, CompanySwitchMovesTheCompanyDatabasesOnly)
{
    const QString other = temp_.sub(QStringLiteral("other"));
    CreateCompanyTables(other);
    // These three company databases move together, while dbaPrgdir stays on ProgramDir.
    db::Database* company[] = {&dtaTemp->dbaData, &dtaTemp->dbaTempdata, &dtaTemp->dbaMain};

    dtaTemp->SetCompanyFolder(other);
    for (db::Database* d : company) {
        EXPECT_EQ(d->directory(), other) << d->databaseName().toStdString();
        EXPECT_TRUE(d->connected());
    }
    EXPECT_EQ(dtaTemp->dbaPrgdir.directory(), ProgramDir);
    // The insert lands in the new folder, which a separate private connection opened there reads
    // back.
    sql("insert into area (code) values ('OTHER')");
    db::Database elsewhere(QString(), other);
    elsewhere.setPrivate(true);
    EXPECT_EQ(db::runSql(elsewhere, "select code from area").rows.value(0).value(0).toString(), QStringLiteral("OTHER"));

    // A folder that cannot be opened leaves all three where they were.
    const QString missing = temp_.path() + "/no/such/folder";
    // A folder that cannot be opened throws db::Error, leaves all three databases on the previous
    // folder and connected, and does not create the folder.
    EXPECT_THROW(dtaTemp->SetCompanyFolder(missing), db::Error);
    for (db::Database* d : company) {
        EXPECT_EQ(d->directory(), other) << d->databaseName().toStdString();
        EXPECT_TRUE(d->connected());
    }
    EXPECT_FALSE(QDir(missing).exists());
}

TEST_F(DataModules, GridStyleSheetNamesStylesThatExist)
{
    const QVector<const GridStyle*> styles = dtaTemp->Styles();
    QSet<QString> names;
    for (const GridStyle* s : styles) names.insert(s->name);
    // Style names are unique, so every name in the sheet points to exactly one style.
    EXPECT_EQ(names.size(), styles.size());
    const GridStyleSheet& sheet = dtaTemp->GridTableViewStyleSheetDevExpress;
    for (const QString& n : {sheet.background, sheet.content, sheet.contentEven, sheet.contentOdd, sheet.inactive,
                             sheet.incSearch, sheet.selection, sheet.filterBox, sheet.footer, sheet.group,
                             sheet.groupByBox, sheet.header, sheet.indicator, sheet.preview}) {
        EXPECT_NE(dtaTemp->FindStyle(n), nullptr) << n.toStdString();
    }
    // Style lookup is case-sensitive.
    EXPECT_EQ(dtaTemp->FindStyle("yellowonblack"), nullptr);  // names keep their case
}

// ---------------------------------------------------------------- edit errors

class EditErrors : public DataModules {
protected:
    void SetUp() override
    {
        DataModules::SetUp();
        // The single sales row is added before tblSales opens, and before the second connection on
        // DataDir is made.
        addRow("sales", {{"invno", "IV001"}, {"csarpname", "Walk-in"}});
        dtaMod->tblSales.open();
        other_ = std::make_unique<db::Database>(QString(), DataDir);
        other_->setPrivate(true);
    }
    // Another workstation on the company folder.
    std::unique_ptr<db::Database> other_;
    void elsewhere(const QString& statement) { db::runSql(*other_, statement); }
    const QString gone_ = QStringLiteral("That record has been deleted or its ID changed");
};

TEST_F(EditErrors, RowDeletedByAnotherUserAbandonsTheEdit)
{
    db::Table& sales = dtaMod->tblSales;
    elsewhere("delete from sales");
    // Editing a row already deleted elsewhere shows the gone_ message and throws db::Abort. The
    // cursor returns to Browse and, read again, is empty.
    EXPECT_THROW(sales.edit(), db::Abort);
    EXPECT_EQ(prompter_.messages(), QStringList({gone_}));
    EXPECT_EQ(sales.state(), db::DataSetState::Browse);
    EXPECT_TRUE(sales.isEmpty());

    // Deleted while being edited: the edit is dropped, nothing is written.
    addRow("sales", {{"invno", "IV002"}});
    // The refresh lets the cursor see IV002 before it is edited.
    sales.refresh();
    prompter_.clear();
    sales.edit();
    sales.fieldByName("csarpname").setAsString("Mine");
    elsewhere("delete from sales");
    // Posting after the row was deleted aborts in the same way, and nothing is written back.
    EXPECT_THROW(sales.post(), db::Abort);
    EXPECT_EQ(prompter_.messages(), QStringList({gone_}));
    EXPECT_EQ(sales.state(), db::DataSetState::Browse);
    EXPECT_EQ(count("sales"), 0);
}

TEST_F(EditErrors, RowChangedByAnotherUserIsReadAgainAndTheEditGoesThrough)
{
    db::Table& sales = dtaMod->tblSales;
    sales.edit();
    sales.fieldByName("csarpname").setAsString("Mine");
    elsewhere("update sales set invno='THEIRS'");
    // After another user's change, the post goes through without a message and both changes
    // survive. The cursor shows the other user's invno, so the row was read again.
    ASSERT_NO_THROW(sales.post());
    EXPECT_TRUE(prompter_.messages().isEmpty());
    EXPECT_EQ(scalar("select csarpname || '/' || invno from sales").toString(), QStringLiteral("Mine/THEIRS"));
    EXPECT_EQ(sales.fieldByName("invno").asString(), QStringLiteral("THEIRS"));

    // A cursor without the shared handler lets the engine's error through.
    const int area = addRow("area", {{"code", "KL"}});
    db::Table& areas = dtaMod->tblArea;
    areas.open();
    ASSERT_TRUE(areas.locate("record", area));
    areas.edit();
    areas.fieldByName("name").setAsString("Mine");
    elsewhere("delete from area");
    try {
        // tblArea has no shared handler, so the engine's ErrRecordChanged reaches the caller and
        // no message is shown.
        areas.post();
        ADD_FAILURE() << "post went through";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.code(), db::ErrRecordChanged);
    }
    EXPECT_TRUE(prompter_.messages().isEmpty());
}

// ---------------------------------------------------------------- calculated fields

TEST_F(DataModules, BrowseNameFollowsTheModeWord)
{
    const int debtor = addRow("ardata", {{"arpcode", "D1"}, {"arpname", "First Debtor"}});
    for (const char* table : {"sales", "consign"}) {
        // Each table gets one row with a cash name and one without, both on debtor D1.
        addRow(table, {{"arprecno", debtor}, {"csarpname", "Cash Joe"}});
        addRow(table, {{"arprecno", debtor}, {"csarpname", ""}});
    }
    dtaMod->tblArdata.open();

    struct Case {
        const char* mode;
        bool rebuild;
        QStringList sales, consign;
    };
    const QStringList named = {"Cash Joe", "First Debtor"};
    const QStringList empty = {"", ""};
    // Under DI, sales shows the cash name, or the debtor's name when that is blank, and consign
    // shows blanks; DN swaps the two tables. While a rebuild runs, both show blanks. Arpname shows
    // the debtor in every case.
    for (const Case& c : {Case{"DI", false, named, empty}, Case{"DN", false, empty, named},
                          Case{"DI", true, empty, empty}, Case{"DN", true, empty, empty}}) {
        SCOPED_TRACE(std::string(c.mode) + (c.rebuild ? " rebuild" : ""));
        Settings[slot::ModeWord] = QString::fromLatin1(c.mode);
        Settings[slot::RebuildRunning] = c.rebuild;
        for (auto [table, expected] :
             {std::pair{&dtaMod->tblSales, c.sales}, std::pair{&dtaMod->tblConsign, c.consign}}) {
            // Each cursor is closed and reopened after the settings change before its rows are
            // read.
            table->close();
            table->open();
            QStringList shown;
            for (table->first(); !table->eof(); table->next()) {
                shown << table->fieldByName("Arpnamebrow").asString();
                EXPECT_EQ(table->fieldByName("Arpname").asString(), QStringLiteral("First Debtor"));
            }
            EXPECT_EQ(shown, expected) << table->tableName().toStdString();
        }
    }
}

TEST_F(DataModules, WarrantyClaimFields)
{
    const int debtor = addRow("ardata", {{"arpcode", "D1"}, {"arpname", "First Debtor"}});
    const int warranty = addRow("warranty", {{"wno", "W1"}, {"arprecno", debtor}});
    addRow("wclaims", {{"wrecno", warranty}, {"desc", "old"}});
    dtaMod->tblWarranty.open();
    db::Table& claims = dtaMod->tblWclaims;
    claims.open();

    // Wno and Arpname are looked up through the claim's warranty and that warranty's debtor. Sdesc
    // stays empty until the row is edited.
    EXPECT_EQ(claims.fieldByName("Wno").asString(), QStringLiteral("W1"));
    EXPECT_EQ(claims.fieldByName("Arpname").asString(), QStringLiteral("First Debtor"));
    EXPECT_EQ(claims.fieldByName("Sdesc").asString(), QString());  // only while editing

    claims.edit();
    claims.fieldByName("desc").setAsString("abc\r\ndef");
    // Each CR LF is shown as one semicolon.
    EXPECT_EQ(claims.fieldByName("Sdesc").asString(), QStringLiteral("abc;def"));
    claims.fieldByName("desc").setAsString(QString(30, 'a') + "\r\n" + QString(50, 'b'));
    // 30 a's, the semicolon and 18 b's make 49 characters, so the 50 b's are cut to fit.
    EXPECT_EQ(claims.fieldByName("Sdesc").asString(), QString(30, 'a') + ";" + QString(18, 'b'));
    claims.cancel();

    // Without its warranty the claim has no debtor.
    sql("delete from warranty");
    claims.refresh();
    // Once the warranty row is gone, the debtor lookup yields an empty string.
    EXPECT_EQ(claims.fieldByName("Arpname").asString(), QString());
}

TEST_F(DataModules, ExpensePaymentTypeCode)
{
    sql("insert into gltype (typeno, srcdoc) values ('2', 'PV')");
    addRow("expay", {{"trantype", "2"}});
    addRow("expay", {{"trantype", "9"}});
    db::Table& pay = dtaMod->tblExpay;
    pay.open();
    QStringList codes;
    for (pay.first(); !pay.eof(); pay.next()) codes << pay.fieldByName("Trantypedesc").asString();
    EXPECT_EQ(codes, QStringList({"PV", "??"}));
}

}  // namespace
