// Two workstations changing one debtors' invoice through its window: the
// header fields each changed are both kept, in either order; lines another
// workstation changed stay when this one left its lines alone; the same
// field, or the lines changed by both, refuse the second save with the
// engine's words, and nothing of it is written. The other workstation is
// this test program run again (DocTwoWorkstationsChild.Run).

#include "tests/documents/docfixture.h"

#include "core/dtaqry3.h"
#include "documents/documentlines.h"
#include "documents/forms/frmsalesdet.h"
#include "platform/ui/access.h"
#include "platform/ui/registry.h"
#include "tests/support/twoworkstations.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kChangeInvoice = 1000910;

// The process-wide settings of the document tests' company, which a second
// workstation sets up for itself.
void documentSettings()
{
    Settings[slot::LogUser] = true;
    Settings[slot::GstOn] = true;
    Settings[slot::RoundingOn] = true;
    Settings[slot::GstLockOn] = true;
    Settings[slot::GstLockDate] = QDate(2024, 3, 31);
    Settings[slot::FiscalYearStart] = QDate(2024, 1, 1);
    Settings[slot::AllowPrevYearUpdate] = false;
    Settings[slot::BatchesOn] = false;
    Settings[slot::StockCostMethod] = QStringLiteral("FIFO");
    Settings[slot::QuotationsOn] = true;
    ProgramDate = QDate(2024, 4, 2);
    ui::setAccessCheck([](int) { return true; });
    ui::setWindowHook([](const ui::WindowRequest&) -> std::optional<int> { return ui::ModalCancel; });
}

// The invoice's window, open for a change.
std::unique_ptr<TfrmSalesdet> openInvoice()
{
    db::Query& h = HeaderList(DocKind::SalesInvoice);
    h.refresh();
    h.first();
    auto form = std::make_unique<TfrmSalesdet>(kChangeInvoice);
    form->show();
    return form;
}

TEST(DocTwoWorkstationsChild, Run)
{
    if (testsupport::otherDir().isEmpty()) GTEST_SKIP() << "run by the two-workstation tests only";
    ui::ScriptedPrompter prompter;
    testsupport::openChildCompany(prompter);
    ASSERT_TRUE(OpenTables(QStringLiteral("prefer"), true));
    documentSettings();
    std::unique_ptr<TfrmSalesdet> form = openInvoice();
    form->edtPono->setText(testsupport::otherCase());
    testsupport::readyThenWaitForGo();
    const bool saved = form->save();
    testsupport::reportSave(saved, prompter.messages());
    form->setFieldsChanged(false);
    ui::setWindowHook(nullptr);
    ui::setAccessCheck({});
}

class DocTwoWorkstations : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        documentSettings();
        DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001", {line(item1, 1, 10, SR), line(item2, 2, 10, SR)});
        r.header.date = QDate(2024, 4, 2);
        const DocumentSaveResult saved = SaveDocument(r);
        ASSERT_EQ(saved.outcome, DocumentSaveResult::Saved) << saved.message.toStdString();
        record_ = saved.record;
        HeaderList(DocKind::SalesInvoice).close();
    }
    void TearDown() override
    {
        ui::setWindowHook(nullptr);
        ui::setAccessCheck({});
        DocFixture::TearDown();
    }
    QString header(const char* field)
    {
        return scalar(QStringLiteral("select %1 from sales where record=:r").arg(QLatin1String(field)), {{"r", record_}})
            .toString();
    }
    QList<double> quantities()
    {
        QList<double> q;
        for (const db::Row& row : sql("select qty from salesdet where salerecno=:r order by record", {{"r", record_}}).rows)
            q << row.value(0).toDouble();
        return q;
    }
    // The stock and party rows the invoice posts, as stored.
    QString postings()
    {
        QStringList out;
        for (const char* s : {"select stkrecno, qty from stokmove where tranrecno=:r order by record",
                              "select debit from arledger where tranrecno=:r order by record"}) {
            for (const db::Row& row : sql(QString::fromLatin1(s), {{"r", record_}}).rows) {
                QStringList v;
                for (const QVariant& x : row) v << x.toString();
                out << v.join(QLatin1Char(','));
            }
        }
        return out.join(QLatin1Char('|'));
    }
    int record_ = 0;
};

TEST_F(DocTwoWorkstations, HeaderFieldsChangedByEachAreBothKeptInEitherOrder)
{
    for (const bool otherFirst : {true, false}) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(QStringLiteral("%1 first, round %2").arg(otherFirst ? "other" : "this").arg(round).toStdString());
            prompter_.clear();
            std::unique_ptr<TfrmSalesdet> form = openInvoice();
            const QString attn = QStringLiteral("Attn %1%2").arg(otherFirst).arg(round);
            const QString pono = QStringLiteral("PO-%1%2").arg(otherFirst).arg(round);
            form->edtAttn->setText(attn);
            testsupport::OtherWorkstationWindow other(QStringLiteral("DocTwoWorkstationsChild.Run"), DataDir,
                                                      temp_.sub(QStringLiteral("other")), pono);
            ASSERT_TRUE(other.ready());
            QStringList theirs;
            if (otherFirst) {
                other.go();
                theirs = other.finish();
            }
            EXPECT_TRUE(form->save()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
            if (!otherFirst) {
                other.go();
                theirs = other.finish();
            }
            EXPECT_EQ(theirs, QStringList{QStringLiteral("saved")});
            EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(header("attn"), attn);
            EXPECT_EQ(header("pono"), pono);
            EXPECT_EQ(quantities(), (QList<double>{1, 2}));
            form->setFieldsChanged(false);
        }
    }
}

TEST_F(DocTwoWorkstations, ConflictsAreRefusedWithNothingWritten)
{
    const QString postedBefore = postings();
    struct Case {
        const char* name;
        const char* message;
        // What the other workstation stores while the window stands open.
        const char* other;
        bool typeLines;  // this window changes the lines too
    };
    const Case cases[] = {
        {"the same header field", "Record has been changed by another user in the table 'sales'",
         "update sales set attn='Theirs'", false},
        {"the lines on both", "Record has been changed by another user in the table 'salesdet'",
         "update salesdet set qty=5 where record=(select min(record) from salesdet)", true},
        {"the invoice deleted", "That record has been deleted or its ID changed", "delete from sales", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        std::unique_ptr<TfrmSalesdet> form = openInvoice();
        form->edtAttn->setText(QStringLiteral("Mine"));
        if (c.typeLines) {
            db::Query& lines = form->lineRows();
            lines.last();
            lines.edit();
            lines.fieldByName(QStringLiteral("remarks")).setAsString(QStringLiteral("typed here"));
            lines.fieldByName(QStringLiteral("maindesc")).setAsString(QStringLiteral("typed here"));
            lines.post();
        }
        sql(QString::fromLatin1(c.other));
        const QString attnStored = header("attn");
        EXPECT_FALSE(form->save());
        EXPECT_EQ(prompter_.messages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Error);
        // The window keeps what was typed; nothing of the save is written.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->edtAttn->text(), QStringLiteral("Mine"));
        EXPECT_EQ(header("attn"), attnStored);
        if (c.typeLines) {
            EXPECT_EQ(quantities().value(0), 5) << "the other's line stays";
        }
        if (QLatin1String(c.name) != QLatin1String("the invoice deleted")) {
            EXPECT_EQ(postings(), postedBefore);
        }
        EXPECT_EQ(scalar("select count(*) from salesdet where maindesc='typed here'").toInt(), 0);
        form->setFieldsChanged(false);
        form.reset();
        // Back to the invoice as saved at the start (the deletion comes last).
        sql("update salesdet set qty=1 where record=(select min(record) from salesdet)");
        sql("update sales set attn=''");
    }
}

TEST_F(DocTwoWorkstations, LinesAnotherChangedStayWhenThisWindowLeftItsLinesAlone)
{
    std::unique_ptr<TfrmSalesdet> form = openInvoice();
    form->edtAttn->setText(QStringLiteral("Mine"));
    // The other workstation's change of a line, with what it posts.
    DocumentSaveRequest r = request(DocKind::SalesInvoice, "D001", {line(item1, 3, 10, SR), line(item2, 2, 10, SR)});
    r.adding = false;
    r.header.record = record_;
    r.header.invno = header("invno");
    r.header.date = QDate(2024, 4, 2);
    ASSERT_EQ(SaveDocument(r).outcome, DocumentSaveResult::Saved);
    const QString theirs = postings();
    const QString theirNet = header("netamt");
    EXPECT_TRUE(form->save()) << prompter_.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(header("attn"), QStringLiteral("Mine"));
    EXPECT_EQ(quantities(), (QList<double>{3, 2}));
    EXPECT_EQ(header("netamt"), theirNet);
    EXPECT_EQ(postings(), theirs);
}

}  // namespace
