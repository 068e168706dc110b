// The query modules on a new company folder: every statement by name, the
// lookup and calculated fields, and the handlers.

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/sql.h"
#include "platform/db/table.h"
#include "platform/ui/prompter.h"
#include "platform/ui/windowkit.h"
#include "tests/support/companyfixture.h"

#include <QSet>

#include <string>
#include <utility>

namespace {

// Queries that read tables a company folder does not have.
const QStringList kWithoutTable = {"qryDorder", "qryDorder2", "qryRorder", "qryRorder2", "qryStokgrp", "qryStokloc"};

// Fixture for these tests; it builds on CompanyFixture, which provides the dtaQry and dtaQry3
// modules, conn() and a new company folder, and it adds helpers that seed rows straight into
// company tables.
class DtaQry : public CompanyFixture {
protected:
    // Appends a row to a company table; returns its record.
    qint64 addRow(const QString& table, const QVariantMap& values)
    {
        // The table is reached under the "MyData" name rather than through a query module, so rows
        // are seeded without any query's handlers, lookups or cursor calls getting involved.
        db::Table t(QStringLiteral("MyData"), table);
        t.open();
        t.append();
        // Each map key must be an existing column of the table; values go in as given, so a QDate
        // or qint64 reaches the field unchanged.
        for (auto it = values.cbegin(); it != values.cend(); ++it) t.fieldByName(it.key()).setValue(it.value());
        t.post();
        const db::Field* record = t.findField(QStringLiteral("record"));
        // Returns -1 when the table has no "record" field; otherwise it returns the key assigned
        // on post, which later rows use as a link value (glrecno, arprecno and so on).
        return record ? record->asLargeInt() : -1;
    }

    static QStringList namesOf(const QueryModule& module)
    {
        QStringList names;
        for (const auto& e : module.queries()) names << e.name;
        return names;
    }
};

// Lists compared as text, so that a failure shows them readably.
std::string joined(const QStringList& list)
{
    // Joining with " / " makes a list compare as a single string, so one EXPECT_EQ checks the
    // count, the values and their order at once, e.g. {"A1","A2"} becomes "A1 / A2".
    return list.join(QStringLiteral(" / ")).toStdString();
}

// Binds each declared parameter to a value of its type that any statement
// accepts, checking that the text uses exactly the declared parameters.
void bindHarmless(const QueryModule::Entry& e)
{
    // Each entry in e.params is "name type"; the name is the part before the first space and the
    // type is everything after it, so "dDate1 Date" gives name dDate1 and type Date.
    QStringList declared;
    for (const QString& p : e.params) {
        const QString name = p.section(QLatin1Char(' '), 0, 0);
        const QString type = p.section(QLatin1Char(' '), 1);
        declared << name;
        db::Param& param = e.query->paramByName(name);
        // Integer gets 1 and Date gets 2017-01-01; any other type, including an unknown one, is
        // bound as the string "!!".
        if (type == QLatin1String("Integer")) param.setAsInteger(1);
        else if (type == QLatin1String("Date")) param.setAsDate(QDate(2017, 1, 1));
        else param.setAsString(QStringLiteral("!!"));
    }
    QStringList used;
    for (int i = 0; i < e.query->paramCount(); ++i) used << e.query->param(i).name();
    // The comparison is by order as well as by name, so a declared list in a different order from
    // the statement's parameters also counts as a failure.
    EXPECT_EQ(joined(used), joined(declared)) << e.name.toStdString();
}

// Walks every entry of both modules, binds its parameters and prepares, opens and closes it,
// collecting all problems into one list so that a single run reports every bad query.
TEST_F(DtaQry, EveryStatementOpensOnANewCompany)
{
    // colist gets conamex from the structure upgrade, which runs before the
    // company list is read; a folder just created does not have it yet.
    db::runSql(conn(), QStringLiteral("alter table colist add if not exists conamex varchar(200)"));

    QStringList failures;
    QSet<QString> seen;
    // names is kept per module, so the same name in dtaQry3 and dtaQry (qryGlac, for instance) is
    // allowed, while seen spans both modules for the missing check at the end.
    auto run = [&](const QueryModule& module) {
        QSet<QString> names;
        for (const QueryModule::Entry& e : module.queries()) {
            const QString& name = e.name;
            seen.insert(name);
            // Queries are found by name, so a name stands for one query.
            if (names.contains(name.toLower())) failures << name + ": twice in its module";
            // Names are stored lowercased, so "qryOrder" and "QRYORDER" in one module count as the
            // same name.
            names.insert(name.toLower());
            if (module.FindQuery(name) != e.query) failures << name + ": not found by its name";
            // qryTemp only has to have empty text; it is never bound or opened.
            if (name == QLatin1String("qryTemp")) {
                EXPECT_TRUE(e.query->sqlText().isEmpty());
                continue;
            }
            bindHarmless(e);
            try {
                e.query->prepare();
                e.query->open();
                e.query->close();
                // A query in kWithoutTable must fail; if it opens, the list is stale or the query
                // no longer reads the absent table.
                if (kWithoutTable.contains(name)) failures << name + ": opened without its table";
            } catch (const db::Error& err) {
                // An error from any other query is recorded with its message rather than rethrown,
                // so the loop goes on to the remaining queries.
                if (!kWithoutTable.contains(name)) failures << name + ": " + err.message();
            }
        }
    };
    // dtaQry3 is run first; the order only affects the order of failure lines.
    run(*dtaQry3);
    run(*dtaQry);
    // A kWithoutTable name that neither module produced is reported, so the list cannot keep names
    // of queries that no longer exist.
    for (const QString& name : kWithoutTable) {
        if (!seen.contains(name)) failures << name + ": missing";
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// Queries are found by component name, without regard to case, in their own
// module only.
TEST_F(DtaQry, FindsQueriesByComponentName)
{
    EXPECT_EQ(dtaQry3->FindQuery(QStringLiteral("qryOrder")), &dtaQry3->qryOrder);
    EXPECT_EQ(dtaQry3->FindQuery(QStringLiteral("QRYAPCN2")), &dtaQry3->qryApcn2);
    EXPECT_EQ(dtaQry->FindQuery(QStringLiteral("qryUserlist")), &dtaQry->qryUserlist);
    EXPECT_EQ(dtaQry3->FindQuery(QStringLiteral("qryUserlist")), nullptr);

    // The same name in both modules: two queries, each with its own statement,
    // its lines joined by line breaks.
    EXPECT_EQ(dtaQry3->qryGlac.sqlText(),
              "select a.*, b.glcode as grpcode from glac a left join glac b \n on (a.grprecno=b.record) order by a.glcode");
    EXPECT_EQ(dtaQry->qryGlac.sqlText(), "select glcode, glname, gltype from glac");
    EXPECT_EQ(dtaQry3->queries().at(0).dataSource, "dtsQryprefer");
    EXPECT_EQ(dtaQry->queries().at(0).dataSource, "dtsQryardatahelp");

    // Calling CreateQueryModules again must keep the existing dtaQry object; tests that hold
    // references into the module depend on the pointer staying the same.
    TdtaQry* before = dtaQry;
    CreateQueryModules();
    EXPECT_EQ(dtaQry, before);
}

// Checks which browse queries call setBusyCursor while opening, and that the cursor is put back
// after failures.
TEST_F(DtaQry, BrowseQueriesShowTheHourglassWhileOpening)
{
    ui::RecordingWindowKit kit;
    ui::WindowKitScope scope(&kit);
    // Reads only the setBusyCursor calls recorded so far, as "hourglass" or "default", then clears
    // the kit so that the next check starts empty.
    auto cursorCalls = [&] {
        QStringList calls;
        for (const auto& c : kit.calls()) {
            if (c.what == QLatin1String("setBusyCursor")) calls << (c.value ? "hourglass" : "default");
        }
        kit.clear();
        return joined(calls);
    };

    // qryPrefer shows the hourglass while it opens and switches back afterwards, giving "hourglass
    // / default".
    dtaQry3->qryPrefer.open();
    EXPECT_EQ(cursorCalls(), "hourglass / default");
    EXPECT_FALSE(kit.busyCursor());

    // qryOrder and qryGlnon open without any cursor call; qryGlnon first needs both of its date
    // parameters bound.
    for (db::Query* q : {&dtaQry3->qryOrder, &dtaQry3->qryGlnon}) {
        if (q == &dtaQry3->qryGlnon) {
            q->paramByName("dDate1").setAsDate(QDate(2017, 1, 1));
            q->paramByName("dDate2").setAsDate(QDate(2017, 12, 31));
        }
        q->open();
        EXPECT_EQ(cursorCalls(), "");
    }

    // An opening that fails, in its statement or in its filter, puts the
    // cursor back as it was: the normal one, or the hourglass of a caller
    // that showed it itself.
    db::Query& badFilter = dtaQry3->qryArea;
    // The filter names a column the query lacks, so the statement itself runs and only applying
    // the filter fails.
    badFilter.setFilter("nosuchfield = 'A'");
    badFilter.setFiltered(true);
    for (bool callerBusy : {false, true}) {
        SCOPED_TRACE(callerBusy ? "caller shows the hourglass" : "normal cursor");
        // qryStokgrp fails in its statement, because the company folder has no table for it, and
        // badFilter fails in its filter, so both failure points are covered in each cursor state.
        for (db::Query* q : std::initializer_list<db::Query*>{&dtaQry3->qryStokgrp, &badFilter}) {
            // The caller's cursor is set before kit.clear(), so this call is not counted among the
            // calls of the opening.
            kit.setBusyCursor(callerBusy);
            kit.clear();
            EXPECT_THROW(q->open(), db::Error);
            EXPECT_FALSE(q->active());
            EXPECT_EQ(kit.busyCursor(), callerBusy);
            // With a busy caller the restoring call sets the hourglass again instead of the
            // default, giving "hourglass / hourglass".
            EXPECT_EQ(cursorCalls(), callerBusy ? "hourglass / hourglass" : "hourglass / default");
        }
    }

    // A failed opening leaves nothing behind for the next close.
    kit.setBusyCursor(true);
    badFilter.setFiltered(false);
    // With the filter off, the same query opens normally.
    badFilter.open();
    kit.setBusyCursor(true);
    kit.clear();
    badFilter.close();
    EXPECT_EQ(cursorCalls(), "");
}

// Seeds four reminders for all users and one for another user, then checks the calculated Daysleft
// field of each row.
TEST_F(DtaQry, RemindersCountTheDaysLeft)
{
    const QDate today = QDate::currentDate();
    const struct {
        const char* desc;
        QDate expdate;
        QVariant daysLeft;
    } cases[] = {
        {"due today", today, 0},
        {"due yesterday", today.addDays(-1), -1},
        {"due in a month", today.addDays(30), 30},
        {"undated", QDate(), QVariant()},
    };
    for (const auto& c : cases) {
        // "all" in foruserlist makes a reminder visible to every user, so all four cases should
        // come back for user "_5_".
        addRow("remind", {{"desc", c.desc}, {"expdate", c.expdate}, {"foruserlist", "all"}});
    }
    // This row is meant only for "_7_" and must be left out, which is why the count below is 4 and
    // not 5.
    addRow("remind", {{"desc", "for someone else"}, {"expdate", today}, {"foruserlist", "_7_"}});

    db::Query& q = dtaQry->qryRemind;
    q.paramByName("cUserrecno").setAsString("_5_");
    q.open();
    EXPECT_EQ(q.recordCount(), 4);
    for (const auto& c : cases) {
        ASSERT_TRUE(q.locate("desc", QString::fromLatin1(c.desc))) << c.desc;
        const db::Field& f = q.fieldByName("Daysleft");
        // Daysleft is expdate minus today: due yesterday gives -1, due in 30 days gives 30, and a
        // row with no expdate gives null instead of a number.
        if (c.daysLeft.isValid()) {
            EXPECT_EQ(f.asInteger(), c.daysLeft.toInt()) << c.desc;
        } else {
            EXPECT_TRUE(f.isNull()) << c.desc;
        }
    }
}

// Seeds one linked record per lookup and one detail row per query, all under parent key 7, then
// reads the looked-up name on the first row of each query.
TEST_F(DtaQry, LookupFieldsShowTheLinkedName)
{
    const qint64 gl = addRow("glac", {{"glcode", "1000"}, {"glname", "Cash at bank"}});
    const qint64 stk = addRow("stokdat", {{"code", "PEN"}, {"name", "Blue pen"}});
    const qint64 leave = addRow("leave", {{"code", "AL"}, {"name", "Annual leave"}});
    addRow("arinv2", {{"tranrecno", 7}, {"glrecno", gl}});
    // gl + 100 points to an account that was never created, so its lookup has nothing to find.
    addRow("arinv2", {{"tranrecno", 7}, {"glrecno", gl + 100}});  // an account that is gone
    addRow("apinv2", {{"salerecno", 7}, {"glrecno", gl}});
    addRow("exclaim2", {{"exrecno", 7}, {"glrecno", gl}});
    addRow("wperiod", {{"wrecno", 7}, {"stkrecno", stk}});
    addRow("leaveemp", {{"erecno", 7}, {"leaverecno", leave}});

    const struct {
        db::Query* query;
        const char* param;
        const char* field;
        const char* shows;
    } cases[] = {
        {&dtaQry->qryArinvdet, "nTranrecno", "Glname", "Cash at bank"},
        {&dtaQry->qryApinvdet, "nTranrecno", "Glname", "Cash at bank"},
        {&dtaQry->qryExclaim2, "nExrecno", "Glname", "Cash at bank"},
        {&dtaQry->qryWperiod, "nWrecno", "Stkname", "Blue pen"},
        {&dtaQry->qryLeaveemp, "nErecno", "Name", "Annual leave"},
    };
    for (const auto& c : cases) {
        // Every detail query is bound to the shared parent key 7 and closed after the check, so
        // the next case starts from a closed query.
        c.query->paramByName(c.param).setAsInteger(7);
        c.query->open();
        EXPECT_EQ(c.query->fieldByName(c.field).asString(), c.shows) << c.field;
        c.query->close();
    }

    db::Query& q = dtaQry->qryArinvdet;
    q.open();
    ASSERT_TRUE(q.locate("glrecno", gl + 100));
    // A link to a missing record gives a null lookup field rather than an error or another
    // record's name.
    EXPECT_TRUE(q.fieldByName("Glname").isNull());
    q.close();

    // A name changed since the last opening shows the new name.
    db::runSql(conn(), "update glac set glname='Bank current account' where record=:nRecord",
               {{"nRecord", gl}});
    // The name is changed directly in glac while the query is closed; reopening must read the new
    // value instead of a cached one.
    q.open();
    ASSERT_TRUE(q.locate("glrecno", gl));
    EXPECT_EQ(q.fieldByName("Glname").asString(), "Bank current account");
}

// qryGltran lines marked pvcprint are refused on post unless they carry a credit, and each refusal
// adds one warning through the prompter.
TEST_F(DtaQry, PrintOptionNeedsACredit)
{
    ui::ScriptedPrompter prompter;
    ui::PrompterScope scope(&prompter);
    db::Query& q = dtaQry->qryGltran;
    q.paramByName("nGltranrecno").setAsInteger(1);
    q.open();

    q.append();
    q.fieldByName("pvcprint").setAsBoolean(true);
    q.fieldByName("credit").setAsFloat(100.00);
    q.post();
    // A print line with a credit posts: one row and no message.
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_TRUE(prompter.messages().isEmpty());

    q.append();
    q.fieldByName("pvcprint").setAsBoolean(true);
    q.fieldByName("debit").setAsFloat(100.00);
    q.fieldByName("credit").setAsFloat(0.00);
    // The refusal raises db::Abort, cancels the insert back to Browse and leaves the row count at
    // 1.
    EXPECT_THROW(q.post(), db::Abort);
    EXPECT_EQ(q.state(), db::DataSetState::Browse);
    EXPECT_EQ(q.recordCount(), 1);
    ASSERT_EQ(joined(prompter.messages()), "The Print option cannot be used for a debit amount");
    EXPECT_EQ(prompter.records().at(0).message.kind, ui::MessageKind::Warning);

    // An edit that takes the credit away is cancelled too: the line keeps its credit.
    q.first();
    q.edit();
    q.fieldByName("credit").setAsFloat(0.00);
    EXPECT_THROW(q.post(), db::Abort);
    EXPECT_EQ(q.state(), db::DataSetState::Browse);
    // After the refused edit the row shows its stored credit of 100 again, not the 0 that was
    // typed.
    EXPECT_EQ(q.fieldByName("credit").asFloat(), 100.00);

    // Without the print option a debit line saves.
    q.append();
    q.fieldByName("debit").setAsFloat(100.00);
    q.post();
    EXPECT_EQ(q.recordCount(), 2);
    // Still two messages, from the two refused posts; the plain debit line added none.
    EXPECT_EQ(prompter.messages().size(), 2);
}

// The ordrec position is carried through Settings[slot::SalesLineNo] from the row being edited to
// the next appended line.
TEST_F(DtaQry, SalesLinesKeepTheirOrder)
{
    addRow("salesdet", {{"salerecno", 1}, {"maindesc", "first"}});
    addRow("salesdet", {{"salerecno", 1}, {"maindesc", "second"}});
    db::Query& q = dtaQry->qrySalesdet;
    q.paramByName("nSalerecno").setAsInteger(1);
    q.open();
    ASSERT_EQ(q.recordCount(), 2);

    q.edit();
    // Setting ordrec to 3 on the current line and posting keeps 3.
    q.fieldByName("ordrec").setAsInteger(3);
    q.post();
    EXPECT_EQ(q.fieldByName("ordrec").asInteger(), 3);

    // Opening the line for editing keeps its position for the next new line.
    q.edit();
    // Only entering edit is needed to store the line's ordrec in the setting; the edit is then
    // cancelled.
    EXPECT_EQ(Settings[slot::SalesLineNo].toInt(), 3);
    q.cancel();

    q.append();
    q.fieldByName("ordrec").setAsInteger(0);
    q.post();
    // An appended line with ordrec 0 receives the stored position, 3; a nonzero ordrec such as 5
    // below is kept as it was given.
    EXPECT_EQ(q.fieldByName("ordrec").asInteger(), 3);

    q.append();
    q.fieldByName("ordrec").setAsInteger(5);
    q.post();
    EXPECT_EQ(q.fieldByName("ordrec").asInteger(), 5);
}

// Checks that moving through a report query refreshes its detail query for the current row, but
// only while Settings[slot::ReportFollowUp] is on.
TEST_F(DtaQry, ReportRowsBringTheirDetailsAlong)
{
    const QDate day(2017, 3, 1);
    const qint64 d1 = addRow("ardata", {{"arpcode", "D1"}, {"arpname", "First"}});
    const qint64 d2 = addRow("ardata", {{"arpcode", "D2"}, {"arpname", "Second"}});
    addRow("arship", {{"arprecno", d1}, {"shipcode", "S1A"}});
    addRow("arship", {{"arprecno", d2}, {"shipcode", "S2A"}});
    addRow("arship", {{"arprecno", d2}, {"shipcode", "S2B"}});
    const qint64 t1 = addRow("gltran", {{"tranno", "PV001"}, {"trandate", day}, {"batchrecno", 1}});
    const qint64 t2 = addRow("gltran", {{"tranno", "PV002"}, {"trandate", day}, {"batchrecno", 1}});
    addRow("arpgl", {{"gltranrecno", t1}, {"invref", "A1"}});
    addRow("arpgl", {{"gltranrecno", t1}, {"invref", "A2"}});
    addRow("arpgl", {{"gltranrecno", t2}, {"invref", "B1"}});
    const qint64 s1 = addRow("sales", {{"invno", "I001"}, {"date", day}, {"batchrecno", 1}, {"arprecno", d1}});
    const qint64 s2 = addRow("sales", {{"invno", "I002"}, {"date", day}, {"batchrecno", 1}, {"arprecno", d2}});
    addRow("arcninv", {{"salerecno", s1}, {"invref", "CN1"}});
    addRow("arcninv", {{"salerecno", s2}, {"invref", "CN2"}});
    addRow("arcninv", {{"salerecno", s2}, {"invref", "CN3"}});
    addRow("arledger", {{"arprecno", d1}, {"trandate", day}, {"debit", 10.00}});
    addRow("arledger", {{"arprecno", d2}, {"trandate", day}, {"debit", 20.00}});
    addRow("stmtage", {{"arprecno", d1}});
    addRow("stmtage", {{"arprecno", d2}});

    auto values = [](db::Query& q, const char* field) {
        QStringList v;
        // A closed query gives {"closed"}, so a detail that was never opened fails the comparison
        // with a readable value instead of an empty list.
        if (!q.active()) return QStringList{"closed"};
        for (q.first(); !q.eof(); q.next()) v << q.fieldByName(field).asString();
        return v;
    };
    // Binds parameters by the first letter of their name: n… gets 1, d… gets 2017-01-01 if it ends
    // in 1 and 2017-12-31 otherwise, and any other name gets "!!" or "zz" as the lower and upper
    // bounds of a text range.
    auto setRange = [](db::Query& q) {
        for (int i = 0; i < q.paramCount(); ++i) {
            db::Param& p = q.param(i);
            const QString n = p.name();
            if (n.startsWith('n')) p.setAsInteger(1);
            else if (n.startsWith('d')) p.setAsDate(n.endsWith('1') ? QDate(2017, 1, 1) : QDate(2017, 12, 31));
            else p.setAsString(n.endsWith('1') ? "!!" : "zz");
        }
    };

    db::Query& gltranlst = dtaQry->qryGltranlst;
    setRange(gltranlst);

    // Ordinary browsing: the detail is left alone.
    Settings[slot::ReportFollowUp] = false;
    gltranlst.open();
    gltranlst.next();
    // With follow-up off, moving to the next row leaves qryArpgl unopened.
    EXPECT_FALSE(dtaQry->qryArpgl.active());
    gltranlst.close();

    Settings[slot::ReportFollowUp] = true;
    const QHash<QString, QStringList> applications = {{"PV001", {"A1", "A2"}}, {"PV002", {"B1"}}};
    gltranlst.open();
    // The loop steps to the next row after each check; the two rows are PV001 with applications A1
    // and A2 and PV002 with B1.
    for (int row = 0; row < 2; ++row, gltranlst.next()) {
        const QString tranno = gltranlst.fieldByName("tranno").asString();
        EXPECT_EQ(joined(values(dtaQry->qryArpgl, "invref")), joined(applications.value(tranno))) << tranno.toStdString();
    }

    const QHash<QString, QStringList> shipping = {{"D1", {"S1A"}}, {"D2", {"S2A", "S2B"}}};
    db::Query& custlist = dtaQry->qryCustlist;
    setRange(custlist);
    custlist.open();
    for (int row = 0; row < 2; ++row, custlist.next()) {
        const QString code = custlist.fieldByName("arpcode").asString();
        // Moving through qryCustlist refreshes qryArship with the current debtor's shipping codes:
        // one for D1, two for D2.
        EXPECT_EQ(joined(values(dtaQry3->qryArship, "shipcode")), joined(shipping.value(code))) << code.toStdString();
    }

    const QHash<QString, QStringList> creditNotes = {{"I001", {"CN1"}}, {"I002", {"CN2", "CN3"}}};
    db::Query& detsales = dtaQry->qryDetsales;
    setRange(detsales);
    detsales.open();
    for (int row = 0; row < 2; ++row, detsales.next()) {
        const QString invno = detsales.fieldByName("invno").asString();
        // Moving through qryDetsales refreshes qryArcninv with the current invoice's credit notes.
        EXPECT_EQ(joined(values(dtaQry->qryArcninv, "invref")), joined(creditNotes.value(invno))) << invno.toStdString();
    }

    // The ageing follows its own rows, whether or not the statement is open.
    db::Query& stmtage = dtaQry3->qryStmtage;
    stmtage.open();
    // stmtage is left on its last row so that the loop can show that ageing moves it back, not
    // that it happened to start in the right place.
    stmtage.last();
    db::Query& ageing = dtaQry->qryDageing;
    setRange(ageing);
    // qryDstmt being closed shows that the ageing does not depend on the statement query being
    // open.
    ASSERT_FALSE(dtaQry->qryDstmt.active());
    ageing.open();
    for (int row = 0; row < 2; ++row, ageing.next()) {
        // For each ageing row, qryStmtage is on the row of the same debtor.
        EXPECT_EQ(stmtage.fieldByName("arprecno").asLargeInt(), ageing.fieldByName("arprecno").asLargeInt());
    }
}

TEST_F(DtaQry, AmountsAndDatesShowInTheProgramsFormats)
{
    addRow("gltran2", {{"gltranrecno", 5}, {"debit", 1234.5}, {"taxdebit", 0.0}});
    db::Query& gl = dtaQry->qryGltran;
    gl.paramByName("nGltranrecno").setAsInteger(5);
    gl.open();
    // Amounts use a thousands separator and two decimals for display, but the edit format has no
    // separator.
    EXPECT_EQ(gl.fieldByName("debit").displayText(), "1,234.50");
    // A zero amount displays as a single space, which is why credit and taxdebit compare with " ".
    EXPECT_EQ(gl.fieldByName("credit").displayText(), " ");  // a zero is blank
    EXPECT_EQ(gl.fieldByName("credit").editFormat(), "#0.00;-#0.00");
    EXPECT_EQ(gl.fieldByName("taxdebit").displayText(), " ");
    // tdebit is not seeded; it shows the same 1,234.50 as debit on this row.
    EXPECT_EQ(gl.fieldByName("tdebit").displayText(), "1,234.50");

    const qint64 sale = addRow("sales", {{"invno", "I1"}, {"date", QDate(2017, 3, 9)}, {"batchrecno", 1}, {"grossamt", -1500.0}});
    addRow("salesdet", {{"salerecno", sale}, {"qty", 2.5}});
    db::Query& sales = dtaQry3->qrySales;
    sales.paramByName("nBatchrecno1").setAsInteger(1);
    sales.paramByName("nBatchrecno2").setAsInteger(99999);
    sales.open();
    EXPECT_EQ(sales.fieldByName("grossamt").displayText(), "-1,500.00");
    EXPECT_EQ(sales.fieldByName("grossamt").editFormat(), "#0.00;-#0.00");
    // Dates display as day/month/year with two-digit day and month, so 9 March 2017 shows as
    // 09/03/2017.
    EXPECT_EQ(sales.fieldByName("date").displayText(), "09/03/2017");
    db::Query& lines = dtaQry3->qrySalesdet;
    lines.paramByName("nSalerecno").setAsInteger(sale);
    lines.open();
    // Quantities use four decimals for both display and editing, so 2.5 shows as 2.5000.
    EXPECT_EQ(lines.fieldByName("qty").displayText(), "2.5000");
    EXPECT_EQ(lines.fieldByName("qty").editFormat(), "#0.0000;-#0.0000");
}

TEST_F(DtaQry, TaxCodeHelpShowsTypeBesideCode)
{
    // Hiding IM here makes the expected count come from the table itself instead of a fixed
    // number.
    db::runSql(conn(), "update taxcode set showinhelp=False where code='IM'");
    const int shown = db::runSql(conn(), "select count(*) as n from taxcode where showinhelp")
                          .value(0, "n").toInt();
    db::Query& q = dtaQry->qryTaxcode;
    q.open();
    EXPECT_EQ(q.recordCount(), shown);
    // The code field shows the tax code followed by its type in parentheses, so locating by the
    // bare code would fail.
    EXPECT_TRUE(q.locate("code", "TX (PS)"));
    EXPECT_FALSE(q.locate("code", "IM (PS)"));
}

TEST_F(DtaQry, SalesByDebtorShowsEachInvoicesOwnDebtor)
{
    const QDate day(2017, 3, 1);
    const qint64 d1 = addRow("ardata", {{"arpcode", "D1"}, {"arpname", "First"}});
    const qint64 d2 = addRow("ardata", {{"arpcode", "D2"}, {"arpname", "Second"}});
    const qint64 stk = addRow("stokdat", {{"code", "PEN"}, {"name", "Blue pen"}});
    // I1 and I3 belong to D1 and I2 to D2, so a query that took the debtor from the wrong invoice
    // would show a mismatch.
    for (const auto& [invno, debtor] : {std::pair{"I1", d1}, std::pair{"I2", d2}, std::pair{"I3", d1}}) {
        const qint64 s = addRow("sales", {{"invno", invno}, {"date", day}, {"arprecno", debtor}});
        addRow("salesdet", {{"salerecno", s}, {"stkrecno", stk}, {"qty", 1.0}});
    }
    db::Query& q = dtaQry->qrySabydrstk;
    // cArpcode holds both debtor codes as one comma-separated text.
    q.paramByName("cArpcode").setAsString("D1,D2");
    q.paramByName("dDate1").setAsDate(QDate(2017, 1, 1));
    q.paramByName("dDate2").setAsDate(QDate(2017, 12, 31));
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
        rows << q.fieldByName("invno").asString() + " " + q.fieldByName("arpcode").asString() + " " +
                    q.fieldByName("grpbreak").asString() + " " + q.fieldByName("code").asString();
    }
    rows.sort();
    // grpbreak is the date text followed by the invoice number, e.g. 2017-03-01 and I1 give
    // "2017-03-01I1"; rows are sorted first because the query's own order is not being tested.
    EXPECT_EQ(joined(rows), "I1 D1 2017-03-01I1 PEN / I2 D2 2017-03-01I2 PEN / I3 D1 2017-03-01I3 PEN");
}

TEST_F(DtaQry, CustomerListNamesItsLinks)
{
    const qint64 area = addRow("area", {{"code", "KL"}, {"name", "Kuala Lumpur"}});
    const qint64 type = addRow("arptype", {{"code", "TRADE"}, {"name", "Trade"}});
    const qint64 sp = addRow("sp", {{"code", "NS"}, {"name", "No salesman"}});
    addRow("ardata", {{"arpcode", "B2"}, {"arparearecno", area}, {"arpdtyperecno", type}, {"arpsprecno", sp}});
    // A1 points to an area record that does not exist and has no type or salesman, so all three
    // names come out empty.
    addRow("ardata", {{"arpcode", "A1"}, {"arparearecno", area + 50}});
    // "zz1" sorts after the upper bound "zz", so this debtor is outside the range and must not
    // appear.
    addRow("ardata", {{"arpcode", "zz1"}});  // past the end of the range

    db::Query& q = dtaQry->qryCustlist;
    q.paramByName("cArpcode1").setAsString("!!");
    q.paramByName("cArpcode2").setAsString("zz");
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
        rows << QStringList{q.fieldByName("arpcode").asString(), q.fieldByName("areaname").asString(),
                            q.fieldByName("businessname").asString(), q.fieldByName("spname").asString()}
                    .join('|');
    }
    // A1 comes before B2 in the query's own order; B2 shows all three linked names.
    EXPECT_EQ(joined(rows), "A1||| / B2|Kuala Lumpur|Trade|No salesman");
}

TEST_F(DtaQry, PaymentVoucherRowsPerApplication)
{
    const QDate day(2017, 3, 1);
    const qint64 v1 = addRow("gltran", {{"tranno", "PV1"}, {"trandate", day}, {"trantype", "PV"}, {"batchrecno", 1}});
    const qint64 v2 = addRow("gltran", {{"tranno", "PV2"}, {"trandate", day}, {"trantype", "PV"}, {"batchrecno", 1}});
    addRow("gltran2", {{"gltranrecno", v1}, {"debit", 100.0}});
    addRow("gltran2", {{"gltranrecno", v1}, {"credit", 100.0}});
    addRow("gltran2", {{"gltranrecno", v2}, {"credit", 50.0}});
    addRow("arpgl", {{"gltranrecno", v1}, {"invref", "INV1"}});
    addRow("arpgl", {{"gltranrecno", v1}, {"invref", "INV2"}});

    db::Query& q = dtaQry->qryPvr;
    q.paramByName("cTranno1").setAsString("!!");
    q.paramByName("cTranno2").setAsString("zz");
    q.paramByName("dDate1").setAsDate(QDate(2017, 1, 1));
    q.paramByName("dDate2").setAsDate(QDate(2017, 12, 31));
    q.paramByName("cTrantype").setAsString("PV");
    q.paramByName("nBatchrecno").setAsInteger(1);
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
        rows << q.fieldByName("tranno").asString() + " " + q.fieldByName("invref").asString();
    }
    rows.sort();
    // Rows pair each voucher line with each application: PV1 has two lines and two applications,
    // giving 2 × 2 = 4 rows, while PV2 has one line and none, giving one row with an empty invref.
    EXPECT_EQ(joined(rows), "PV1 INV1 / PV1 INV1 / PV1 INV2 / PV1 INV2 / PV2 ");
}

}  // namespace
