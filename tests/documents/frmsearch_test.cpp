// The transaction search: every batch, case ignored, `%` and `_` as typed,
// the choice handed back, nothing after a cancel; the shared query untouched.

#include "documents/forms/frmsearch.h"
#include "tests/support/companyfixture.h"

#include "core/dtaqry.h"
#include "documents/forms/registerdocumentforms.h"
#include "platform/db/query.h"
#include "platform/ui/registry.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>

namespace {

class SearchWindowTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // Batch '2' is visible and '!!TEMP' is hidden, so expecting IV00013 in the results shows
        // that the search also covers hidden batches.
        sql("insert into batch (batchid, module, hide) values ('2', 'DI', False), ('!!TEMP', 'DI', True)");
        const int b2 = scalar("select record from batch where batchid='2'").toInt();
        const int temp = scalar("select record from batch where batchid='!!TEMP'").toInt();
        // X50%1 and X5001 share a batch so that a literal `%` can be told apart from a wildcard.
        // NOBATCH points at batch record 999, which no batch row has, so it tests a sale whose
        // batch is missing.
        sql("insert into sales (invno, date, batchrecno) values ('IV00012', '2024-04-02', :b), ('IV00013', '2024-04-03', :t), "
            "('X50%1', '2024-04-04', :b), ('X5001', '2024-04-04', :b), ('NOBATCH', '2024-04-04', 999)",
            {{"b", b2}, {"t", temp}});
        iv12 = scalar("select record from sales where invno='IV00012'").toInt();
    }
    // Each row is flattened to "invno@batchid", and a sale without a batch gives an empty batchid.
    // Walking the results leaves the cursor at eof, so callers must reposition it before
    // selecting.
    static QStringList found(TfrmSearch& form)
    {
        QStringList out;
        db::Query& q = form.results();
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName("invno").asString() + "@" + q.fieldByName("batchid").asString();
        return out;
    }
    int iv12 = 0;
};

TEST_F(SearchWindowTest, FindsInEveryBatchAndHandsBackTheChoice)
{
    // The SQL of the shared query is captured here and compared after the form is destroyed. This
    // checks that the form never rewrites it, not even while it is being torn down.
    const QString before = dtaQry->qryTransrch.sqlText();
    {
        TfrmSearch form(1000900);
        EXPECT_EQ(form.windowTitle(), "Search For Transaction");
        form.edtSearch->setText("iv000");
        form.search();
        // Lower-case "iv000" matches both invoices, so the match ignores case.
        EXPECT_EQ(found(form), QStringList({"IV00012@2", "IV00013@!!TEMP"}));
        EXPECT_TRUE(form.lblNotFound->isHidden());
        EXPECT_TRUE(form.cmdSelect->isEnabled());
        // found() left the cursor at eof, and first() moves it back to IV00012 so that select()
        // picks that row.
        form.results().first();
        form.select();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.choice().batchid, "2");
        EXPECT_EQ(form.choice().record, iv12);
    }
    EXPECT_EQ(dtaQry->qryTransrch.sqlText(), before) << "the shared statement is untouched";

    TfrmSearch again(1000900);
    EXPECT_EQ(again.choice().batchid, "") << "a dialog closed without a choice hands back nothing";
    EXPECT_EQ(again.choice().record, 0);
    // "5_0" finds nothing, although X5001 contains "500", so `_` is matched literally. A lone
    // quote must not break the query, and it simply finds nothing.
    struct Case {
        const char* text;
        QStringList rows;
    } cases[] = {
        {"50%", {"X50%1@2"}},
        {"5_0", {}},
        {"'", {}},
        {"nobatch", {"NOBATCH@"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        again.edtSearch->setText(c.text);
        again.search();
        EXPECT_EQ(found(again), c.rows);
        // The not-found label and the Select button both follow whether any row was found.
        EXPECT_EQ(again.lblNotFound->isHidden(), !c.rows.isEmpty());
        EXPECT_EQ(again.cmdSelect->isEnabled(), !c.rows.isEmpty());
    }
    again.edtSearch->setText("zzz");
    again.search();
    // With no rows, select() leaves the dialog unaccepted, so its result stays unset.
    again.select();
    EXPECT_NE(again.result(), QDialog::Accepted) << "nothing found: Select only refocuses";
    again.reject();
    EXPECT_EQ(again.choice().batchid, "");
}

TEST_F(SearchWindowTest, TheGLTransactionsAndStockAdjustmentsHaveTheirOwnTables)
{
    sql("insert into gltran (tranno, trandate, batchrecno) values ('JV001', '2024-04-02', 0)");
    sql("insert into stokadj (tranno, date, batchrecno) values ('SA00001', '2024-04-02', 0)");
    // Each tag searches its own table by tranno. batchrecno 0 joins no batch, so batchid comes
    // back empty.
    for (auto [tag, text, row] : {std::tuple{2008005, "jv", "JV001@"}, std::tuple{1001800, "sa0", "SA00001@"}}) {
        TfrmSearch form(tag);
        form.edtSearch->setText(text);
        form.search();
        EXPECT_EQ(found(form), QStringList{row});
    }
}

TEST_F(SearchWindowTest, TheRegisteredWindowHandsTheChoiceToItsOpener)
{
    ui::WindowRegistry registry;
    RegisterDocumentForms(registry);
    const auto chooseOnce = [] {
        // The zero-delay shot fires once registry.open has started the dialog's modal loop, and it
        // finds the form as the active modal widget.
        QTimer::singleShot(0, [] {
            auto* form = qobject_cast<TfrmSearch*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            form->edtSearch->setText("iv00012");
            form->search();
            form->select();
        });
    };
    TransactionSearchChoice choice;
    chooseOnce();
    // The fourth field hands the opener's TransactionSearchChoice to the form, which fills it on
    // select.
    EXPECT_EQ(registry.open({"TfrmSearch", 1000900, {}, &choice}), QDialog::Accepted);
    EXPECT_EQ(choice.batchid, "2");
    EXPECT_EQ(choice.record, iv12);
    EXPECT_EQ(Settings[slot::SearchText].toString(), "") << "a handed place leaves the search slots alone";

    // An opener that hands no place gets nothing back, and the slots stay.
    chooseOnce();
    EXPECT_EQ(registry.open({"TfrmSearch", 1000900, {}}), QDialog::Accepted);
    EXPECT_EQ(Settings[slot::SearchText].toString(), "");
    EXPECT_EQ(Settings[slot::SearchRecNo].toInt(), 0);
}

}  // namespace
