// Two workstations editing the same opening-balance list through its window
// (the GL list, the debtors' list saved with it, the stock list): rows
// changed on different workstations are both kept in either order, and so
// are a row added on one and another changed on the other; the same row
// changed on both refuses the second save naming the list, and the window
// opened again saves; a row deleted meanwhile that this window changed is
// refused; the same account added on both refuses the second save. Nothing
// of a refused save is written. The other workstation is
// this test program run again (OpeningTwoWorkstationsChild.Run).

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "masters/forms/frmglob.h"
#include "masters/forms/frmstkob.h"
#include "masters/stockopening.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "services/companydata.h"
#include "tests/masters/formsupport.h"
#include "tests/support/changedrecord.h"
#include "tests/support/companyfixture.h"
#include "tests/support/twoworkstations.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One list: where its rows are, how a row is found by its key, the field
// both workstations type into, and its window.
struct ListCase {
    const char* name;
    const char* table;     // the stored rows
    const char* keyField;  // a row's key in the window's list
    const char* keyWhere;  // the same key among the stored rows ("%1" the key)
    const char* field;     // the field typed into, in the list and in the table
    const char* refusal;   // the list, as the refusal names it
    std::function<db::Query&()> list;
    std::function<std::unique_ptr<QDialog>()> open;
    // Adds rows that keep the window's checks passing.
    std::function<void(QDialog&)> add;
    const char* added;  // the stored rows' condition that finds what add wrote
};

// The panels and Save follow the list, as after the detail window closes.
void recheck(QDialog& Window)
{
    if (auto* glob = qobject_cast<TfrmGlob*>(&Window)) {
        glob->balanceCheck();
        glob->controlCheck(QStringLiteral("all"));
    }
}

void appendRow(db::Query& List, const QVariantMap& Values)
{
    List.append();
    for (auto it = Values.cbegin(); it != Values.cend(); ++it) List.fieldByName(it.key()).setValue(it.value());
    List.post();
}

int recordOf(const char* Table, const char* Code)
{
    return cdata::scalar(QStringLiteral("select record from %1 where %2='%3'")
                             .arg(QLatin1String(Table),
                                  QLatin1String(Table) == QLatin1String("glac") ? QStringLiteral("glcode")
                                  : QLatin1String(Table) == QLatin1String("ardata") ? QStringLiteral("arpcode")
                                                                                      : QStringLiteral("code"),
                                  QLatin1String(Code)))
        .toInt();
}

const QVector<ListCase>& listCases()
{
    static const QVector<ListCase> cases{
        {"GL", "gledger", "glcode", "ob and glrecno=(select record from glac where glcode='%1')", "sdesc",
         "list of GL opening balances", []() -> db::Query& { return dtaQry->qryGlob; },
         [] { return std::make_unique<TfrmGlob>(); },
         [](QDialog& w) {
             for (const auto& [code, debit, credit] : {std::tuple{"6000", 5.0, 0.0}, std::tuple{"7000", 0.0, 5.0}})
                 appendRow(dtaQry->qryGlob, {{"glrecno", recordOf("glac", code)},
                                             {"glcode", code},
                                             {"tranno", "*B/F*"},
                                             {"sdesc", "Added"},
                                             {"desc", "Added"},
                                             {"debit", debit},
                                             {"credit", credit}});
             recheck(w);
         },
         "ob and sdesc='Added'"},
        {"debtors", "arledger", "invref", "ob and invref='%1'", "ref", "list of debtors' opening balances",
         []() -> db::Query& { return dtaQry->qryArob; }, [] { return std::make_unique<TfrmGlob>(); },
         [](QDialog& w) {
             for (const auto& [inv, debit] : {std::pair{"INV3", 10.0}, std::pair{"INV4", -10.0}})
                 appendRow(dtaQry->qryArob, {{"arprecno", recordOf("ardata", "D1")},
                                             {"arpcode", "D1"},
                                             {"invref", inv},
                                             {"trandate", QDate(2023, 12, 1)},
                                             {"debit", debit},
                                             {"taxdebit", 0.0}});
             recheck(w);
         },
         "ob and invref in ('INV3', 'INV4')"},
        {"stock", "stokob", "code", "stkrecno=(select record from stokdat where code='%1')", "desc",
         "list of opening stock balances", []() -> db::Query& { return dtaQry3->qryStokob; },
         [] { return std::make_unique<TfrmStkob>(); },
         [](QDialog&) {
             appendRow(dtaQry3->qryStokob, {{"stkrecno", recordOf("stokdat", "C")},
                                            {"code", "C"},
                                            {"trandate", QDate(2023, 12, 31)},
                                            {"ref", "R3"},
                                            {"desc", "Added"},
                                            {"qty", 4.0},
                                            {"unitamt", 1.0},
                                            {"netamt", 4.0}});
         },
         "desc='Added'"},
    };
    return cases;
}

const ListCase* caseNamed(const QString& Name)
{
    for (const ListCase& c : listCases())
        if (Name == QLatin1String(c.name)) return &c;
    return nullptr;
}

// The keys of the two rows each list starts with.
const char* rowKey(const ListCase& c, int Row)
{
    if (QLatin1String(c.table) == QLatin1String("gledger")) return Row == 0 ? "1000" : "5000";
    if (QLatin1String(c.table) == QLatin1String("arledger")) return Row == 0 ? "INV1" : "INV2";
    return Row == 0 ? "A" : "B";
}

// Types Value into the field of the list's row Row, as the detail window
// leaves it.
void typeInto(const ListCase& c, QDialog& Window, int Row, const QString& Value)
{
    db::Query& list = c.list();
    ASSERT_TRUE(list.locate(QLatin1String(c.keyField), QLatin1String(rowKey(c, Row))));
    list.edit();
    list.fieldByName(QLatin1String(c.field)).setAsString(Value);
    list.post();
    FieldsChanged = true;
    recheck(Window);
}

// Presses Save: true when the window saved (and closed).
bool pressSave(QDialog& Window)
{
    if (auto* glob = qobject_cast<TfrmGlob*>(&Window)) {
        glob->saveClick();
        return glob->result() == QDialog::Accepted;
    }
    return static_cast<TfrmStkob&>(Window).saveClick();
}

// The other workstation's case: "<list>/<row>" (it types into that row) or
// "<list>/add".
void settings()
{
    Settings[slot::LogUser] = true;
    Settings[slot::FiscalYearStart] = QDate(2024, 1, 1);
    ui::setAccessCheck([](int) { return true; });
}

TEST(OpeningTwoWorkstationsChild, Run)
{
    if (testsupport::otherDir().isEmpty()) GTEST_SKIP() << "run by the two-workstation tests only";
    ui::ScriptedPrompter prompter;
    testsupport::openChildCompany(prompter);
    settings();
    const QStringList kase = testsupport::otherCase().split(QLatin1Char('/'));
    const ListCase* c = caseNamed(kase.value(0));
    ASSERT_NE(c, nullptr);
    std::unique_ptr<QDialog> window = c->open();
    window->show();
    if (kase.value(1) == QLatin1String("add")) c->add(*window);
    else typeInto(*c, *window, kase.value(1).toInt(), QStringLiteral("Other"));
    testsupport::readyThenWaitForGo();
    const bool saved = pressSave(*window);
    testsupport::reportSave(saved, prompter.messages());
    FieldsChanged = false;
    ui::setAccessCheck({});
}

class OpeningTwoWorkstations : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        CurrentUserRecNo = 1;
        settings();
        sql("insert into prefer (fiscalmonth1, currentyear, rfshcost, entrydate1, entrydate2) "
            "values (1, 2024, False, '2023-01-01', '2024-12-31')");
        for (const char* g : {"1000:BS", "3000:DL", "5000:BS", "6000:BS", "7000:BS"})
            sql("insert into glac (glcode, glname, gltype) values (:c, :c, :t)",
                {{"c", QString::fromLatin1(g).section(':', 0, 0)}, {"t", QString::fromLatin1(g).section(':', 1)}});
        sql("insert into ardata (arpcode, arpname) values ('D1', 'Debtor One')");
        for (const char* s : {"A", "B", "C"})
            sql("insert into stokdat (code, name, nonstock, qtyonhand) values (:c, :c, False, 0)", {{"c", s}});
        for (const auto& [code, debit, credit] :
             {std::tuple{"1000", 100.0, 0.0}, std::tuple{"3000", 50.0, 0.0}, std::tuple{"5000", 0.0, 150.0}})
            sql("insert into gledger (glrecno, trandate, tranno, sdesc, \"desc\", debit, credit, trantype, ob) "
                "select record, '2024-01-01', '*B/F*', 'Opening Balance', 'Opening Balance', :d, :c, 'GLOB', True "
                "from glac where glcode=:g",
                {{"d", debit}, {"c", credit}, {"g", code}});
        for (const auto& [inv, debit] : {std::pair{"INV1", 20.0}, std::pair{"INV2", 30.0}})
            sql("insert into arledger (arprecno, invref, trandate, debit, \"left\", trantype, ob) "
                "select record, :i, '2023-12-01', :d, :d, 'OB', True from ardata",
                {{"i", inv}, {"d", debit}});
        for (const auto& [code, qty] : {std::pair{"A", 10.0}, std::pair{"B", 5.0}})
            sql("insert into stokob (stkrecno, trandate, ref, \"desc\", qty, unitamt, netamt) "
                "select record, '2023-12-31', 'R', 'Opening Balance', :q, 1, :q from stokdat where code=:c",
                {{"q", qty}, {"c", code}});
        // The opening movements of those rows, as a save leaves them.
        dtaQry3->qryStokob.open();
        ASSERT_TRUE(SaveStockOpeningBalances(dtaQry3->qryStokob, ReadStockOpeningBalances(dtaQry3->qryStokob)).saved());
        dtaQry3->qryStokob.close();
    }
    void TearDown() override
    {
        ui::setAccessCheck({});
        CompanyFixture::TearDown();
    }

    QString stored(const ListCase& c, int Row)
    {
        return scalar(QStringLiteral("select %1 from %2 where %3")
                          .arg(QLatin1String(c.field) == QLatin1String("desc") ? QStringLiteral("\"desc\"")
                                                                               : QLatin1String(c.field),
                               QLatin1String(c.table), QString::fromLatin1(c.keyWhere).arg(QLatin1String(rowKey(c, Row)))))
            .toString();
    }
    // Every stored row of the case's table, to see that nothing was written.
    QString snapshot(const ListCase& c)
    {
        QStringList out;
        for (const db::Row& row : sql(QStringLiteral("select * from %1 order by record").arg(QLatin1String(c.table))).rows) {
            QStringList cells;
            for (const QVariant& v : row) cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n'));
    }
    testsupport::OtherWorkstationWindow other(const ListCase& c, const QString& Case)
    {
        return testsupport::OtherWorkstationWindow(QStringLiteral("OpeningTwoWorkstationsChild.Run"), DataDir,
                                                   temp_.sub(QStringLiteral("other")),
                                                   QLatin1String(c.name) + QLatin1Char('/') + Case);
    }
    // Closes a window that still holds what was typed.
    static void discard(QDialog& Window)
    {
        FieldsChanged = false;
        Window.reject();
    }
};

TEST_F(OpeningTwoWorkstations, RowsChangedOnEachAreBothKeptInEitherOrder)
{
    for (const ListCase& c : listCases()) {
        for (const bool otherFirst : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 first").arg(QLatin1String(c.name), otherFirst ? "other" : "this").toStdString());
            prompter_.clear();
            const QString mine = QStringLiteral("Mine %1").arg(otherFirst);
            std::unique_ptr<QDialog> window = c.open();
            window->show();
            typeInto(c, *window, 0, mine);
            testsupport::OtherWorkstationWindow theirs = other(c, QStringLiteral("1"));
            ASSERT_TRUE(theirs.ready());
            QStringList result;
            if (otherFirst) {
                theirs.go();
                result = theirs.finish();
            }
            EXPECT_TRUE(pressSave(*window)) << prompter_.messages().join(QLatin1Char('|')).toStdString();
            if (!otherFirst) {
                theirs.go();
                result = theirs.finish();
            }
            EXPECT_EQ(result.value(0), QStringLiteral("saved")) << result.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(stored(c, 0), mine);
            EXPECT_EQ(stored(c, 1), QStringLiteral("Other"));
        }
    }
    // The stock that follows the list was posted once per row.
    EXPECT_EQ(scalar("select count(*) from stokmove where ob").toInt(), 2);
    EXPECT_EQ(scalar("select sum(qtyonhand) from stokdat").toDouble(), 15.0);
}

TEST_F(OpeningTwoWorkstations, TheSameRowChangedOnBothIsRefusedAndTheWindowOpenedAgainSaves)
{
    for (const ListCase& c : listCases()) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        std::unique_ptr<QDialog> window = c.open();
        window->show();
        typeInto(c, *window, 0, QStringLiteral("Mine"));
        testsupport::OtherWorkstationWindow theirs = other(c, QStringLiteral("0"));
        ASSERT_TRUE(theirs.ready());
        theirs.go();
        ASSERT_EQ(theirs.finish().value(0), QStringLiteral("saved"));
        const QString before = snapshot(c);

        EXPECT_FALSE(pressSave(*window));
        EXPECT_EQ(prompter_.messages(), QStringList{testsupport::changedRecordRefusal(c.refusal)});
        EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Error);
        EXPECT_TRUE(window->isVisible());
        ASSERT_TRUE(c.list().locate(QLatin1String(c.keyField), QLatin1String(rowKey(c, 0))));
        EXPECT_EQ(c.list().fieldByName(QLatin1String(c.field)).asString(), QStringLiteral("Mine"));
        EXPECT_EQ(snapshot(c), before);
        discard(*window);
        window.reset();

        // Opened again, the window shows the other change and saves this one.
        prompter_.clear();
        window = c.open();
        window->show();
        ASSERT_TRUE(c.list().locate(QLatin1String(c.keyField), QLatin1String(rowKey(c, 0))));
        EXPECT_EQ(c.list().fieldByName(QLatin1String(c.field)).asString(), QStringLiteral("Other"));
        typeInto(c, *window, 0, QStringLiteral("Mine again"));
        EXPECT_TRUE(pressSave(*window)) << prompter_.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(stored(c, 0), QStringLiteral("Mine again"));
    }
}

TEST_F(OpeningTwoWorkstations, ARowAddedOnOneAndAnotherChangedOnTheOtherAreBothKept)
{
    for (const ListCase& c : listCases()) {
        for (const bool addHere : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1, added %2").arg(QLatin1String(c.name), addHere ? "here" : "there").toStdString());
            prompter_.clear();
            sql(QStringLiteral("delete from %1 where %2").arg(QLatin1String(c.table), QLatin1String(c.added)));
            std::unique_ptr<QDialog> window = c.open();
            window->show();
            if (addHere) c.add(*window);
            else typeInto(c, *window, 1, QStringLiteral("Mine"));
            testsupport::OtherWorkstationWindow theirs = other(c, addHere ? QStringLiteral("1") : QStringLiteral("add"));
            ASSERT_TRUE(theirs.ready());
            theirs.go();
            ASSERT_EQ(theirs.finish().value(0), QStringLiteral("saved"));
            EXPECT_TRUE(pressSave(*window)) << prompter_.messages().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(stored(c, 1), addHere ? QStringLiteral("Other") : QStringLiteral("Mine"));
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where %2").arg(QLatin1String(c.table), QLatin1String(c.added)))
                          .toInt(),
                      QLatin1String(c.table) == QLatin1String("stokob") ? 1 : 2);
        }
    }
    // The added stock row is on hand once.
    EXPECT_EQ(scalar("select qtyonhand from stokdat where code='C'").toDouble(), 4.0);
}

// Both workstations add the opening of the same account (the same debtor's
// invoice, the same item): the second save is refused as a change by
// another user, keeps what was typed and writes nothing; the account's
// opening is stored and counted once.
TEST_F(OpeningTwoWorkstations, TheSameAccountAddedOnBothIsRefusedTheSecondTime)
{
    for (const ListCase& c : listCases()) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        sql(QStringLiteral("delete from %1 where %2").arg(QLatin1String(c.table), QLatin1String(c.added)));
        std::unique_ptr<QDialog> window = c.open();
        window->show();
        c.add(*window);
        testsupport::OtherWorkstationWindow theirs = other(c, QStringLiteral("add"));
        ASSERT_TRUE(theirs.ready());
        theirs.go();
        ASSERT_EQ(theirs.finish().value(0), QStringLiteral("saved"));
        const QString before = snapshot(c);
        const double onHand = scalar("select sum(qtyonhand) from stokdat").toDouble();

        EXPECT_FALSE(pressSave(*window));
        EXPECT_EQ(prompter_.messages(), QStringList{testsupport::changedRecordRefusal(c.refusal)});
        EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Error);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(snapshot(c), before);
        EXPECT_EQ(scalar("select sum(qtyonhand) from stokdat").toDouble(), onHand);
        // What was typed is still in the list.
        int typed = 0;
        for (c.list().first(); !c.list().eof(); c.list().next())
            if (c.list().fieldByName(QStringLiteral("record")).asInteger() <= 0) ++typed;
        EXPECT_EQ(typed, QLatin1String(c.table) == QLatin1String("stokob") ? 1 : 2);
        discard(*window);
        window.reset();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where %2").arg(QLatin1String(c.table), QLatin1String(c.added)))
                      .toInt(),
                  QLatin1String(c.table) == QLatin1String("stokob") ? 1 : 2);
    }
    // Each account's opening counts once: in the trial balance, the debtor's
    // ledger and the stock on hand.
    EXPECT_EQ(scalar("select sum(g.debit-g.credit) from gledger g join glac a on a.record=g.glrecno where a.glcode='6000'")
                  .toDouble(),
              5.0);
    EXPECT_EQ(scalar("select sum(debit) from arledger where ob and invref='INV3'").toDouble(), 10.0);
    EXPECT_EQ(scalar("select qtyonhand from stokdat where code='C'").toDouble(), 4.0);
}

TEST_F(OpeningTwoWorkstations, ARowDeletedMeanwhileThatThisWindowChangedIsRefused)
{
    for (const ListCase& c : listCases()) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        std::unique_ptr<QDialog> window = c.open();
        window->show();
        typeInto(c, *window, 0, QStringLiteral("Mine"));
        // Deleted by another workstation while the window stood open.
        const QString where = QString::fromLatin1(c.keyWhere).arg(QLatin1String(rowKey(c, 0)));
        const db::Result gone = sql(QStringLiteral("select * from %1 where %2").arg(QLatin1String(c.table), where));
        ASSERT_EQ(gone.rows.size(), 1);
        sql(QStringLiteral("delete from %1 where %2").arg(QLatin1String(c.table), where));
        const QString before = snapshot(c);
        const double onHand = scalar("select sum(qtyonhand) from stokdat").toDouble();
        EXPECT_FALSE(pressSave(*window));
        EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("That record has been deleted or its ID changed")});
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(snapshot(c), before);
        EXPECT_EQ(scalar("select sum(qtyonhand) from stokdat").toDouble(), onHand);
        discard(*window);
        // Put back, so that the next list's window opens with its checks passing.
        db::FieldValues row;
        for (int i = 0; i < gone.columns.size(); ++i) row.append({gone.columns.at(i), gone.rows.first().value(i)});
        cdata::insert(QLatin1String(c.table), row);
    }
}

}  // namespace
