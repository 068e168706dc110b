// Two workstations changing one GL transaction through its window: the
// header fields each changed are both kept, in either order; the same field
// changed by both, lines changed on the other workstation, or the
// transaction deleted meanwhile refuse the second save with the engine's
// words, and nothing of it is written. The other workstation is this test
// program run again (GLTwoWorkstationsChild.Run).

#include "tests/ledger/glfixture.h"

#include "core/dtaqry3.h"
#include "core/modulecodes.h"
#include "ledger/forms/frmgltrand.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/registry.h"
#include "tests/support/twoworkstations.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The process-wide settings of the ledger tests' company, which a second
// workstation sets up for itself.
void ledgerSettings(int Batch)
{
    Settings[slot::LogUser] = true;
    Settings[slot::BatchesOn] = true;
    Settings[slot::FiscalYearStart] = QDate(2024, 1, 1);
    Settings[slot::GstOn] = true;
    SetCurrentBatch(ReadBatch(Batch));
    ProgramDate = QDate(2024, 5, 10);
    ui::setAccessCheck([](int) { return true; });
    ui::setWindowHook([](const ui::WindowRequest&) -> std::optional<int> { return ui::ModalCancel; });
}

// The transaction's window, open for a change.
std::unique_ptr<TfrmGltrand> openTransaction(int Batch)
{
    db::Query& list = dtaQry3->qryGltran;
    list.close();
    list.paramByName(QStringLiteral("nBatchrecno1")).setAsInteger(Batch);
    list.paramByName(QStringLiteral("nBatchrecno2")).setAsInteger(Batch);
    list.open();
    list.first();
    auto form = std::make_unique<TfrmGltrand>(mod::ChangeGLTransactions);
    form->show();
    return form;
}

TEST(GLTwoWorkstationsChild, Run)
{
    if (testsupport::otherDir().isEmpty()) GTEST_SKIP() << "run by the two-workstation tests only";
    ui::ScriptedPrompter prompter;
    testsupport::openChildCompany(prompter);
    CurrentUserRecNo = cdata::scalar(QStringLiteral("select record from mnpsmain where name='ADMIN'")).toInt();
    const int batch = cdata::scalar(QStringLiteral("select record from batch where batchid='1'")).toInt();
    ledgerSettings(batch);
    std::unique_ptr<TfrmGltrand> form = openTransaction(batch);
    form->edtPayee->setText(testsupport::otherCase());
    testsupport::readyThenWaitForGo();
    const bool saved = form->save();
    testsupport::reportSave(saved, prompter.messages());
    form->setFieldsChanged(false);
    ui::setWindowHook(nullptr);
    ui::setAccessCheck({});
}

class GLTwoWorkstations : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        sql("update mnpsmain set modules='_2008105_2008110_2008115_2008120_'");
        ledgerSettings(batch1);
        GLTranSave s = journal({line(rent, 10, 0), line(bank, 0, 10)});
        const GLTranSaveResult r = SaveGLTransaction(s);
        ASSERT_TRUE(r.ok) << r.outcome.message.toStdString();
        record_ = r.record;
    }
    void TearDown() override
    {
        ui::setWindowHook(nullptr);
        ui::setAccessCheck({});
        GLFixture::TearDown();
    }
    QString header(const char* field)
    {
        return scalar(QStringLiteral("select %1 from gltran where record=:r").arg(QLatin1String(field)), {{"r", record_}})
            .toString();
    }
    // The transaction's lines and GL rows as stored.
    QString stored()
    {
        QStringList out;
        for (const char* s : {"select glrecno, debit, credit from gltran2 where gltranrecno=:r order by record",
                              "select glrecno, debit, credit from gledger where tranrecno=:r and trantype='GLTRAN' "
                              "order by record"}) {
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

TEST_F(GLTwoWorkstations, HeaderFieldsChangedByEachAreBothKeptInEitherOrder)
{
    for (const bool otherFirst : {true, false}) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(QStringLiteral("%1 first, round %2").arg(otherFirst ? "other" : "this").arg(round).toStdString());
            prompter_.clear();
            std::unique_ptr<TfrmGltrand> form = openTransaction(batch1);
            const QString addref = QStringLiteral("REF-%1%2").arg(otherFirst).arg(round);
            const QString payee = QStringLiteral("Payee %1%2").arg(otherFirst).arg(round);
            form->edtAddref->setText(addref);
            testsupport::OtherWorkstationWindow other(QStringLiteral("GLTwoWorkstationsChild.Run"), DataDir,
                                                      temp_.sub(QStringLiteral("other")), payee);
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
            EXPECT_EQ(header("addref"), addref);
            EXPECT_EQ(header("payee"), payee);
            form->setFieldsChanged(false);
        }
    }
}

TEST_F(GLTwoWorkstations, ConflictsAreRefusedWithNothingWritten)
{
    struct Case {
        const char* name;
        const char* message;
        const char* other;  // what the other workstation stores meanwhile
    };
    const Case cases[] = {
        {"the same header field", "Record has been changed by another user in the table 'gltran'",
         "update gltran set addref='THEIRS'"},
        {"a line changed there", "Record has been changed by another user in the table 'gltran2'",
         "update gltran2 set desc='Theirs' where record=(select min(record) from gltran2)"},
        {"the transaction deleted", "That record has been deleted or its ID changed", "delete from gltran"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        std::unique_ptr<TfrmGltrand> form = openTransaction(batch1);
        form->edtAddref->setText(QStringLiteral("MINE"));
        sql(QString::fromLatin1(c.other));
        const QString before = stored();
        const QString addrefBefore = header("addref");
        EXPECT_FALSE(form->save());
        EXPECT_EQ(prompter_.messages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Error);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->edtAddref->text(), QStringLiteral("MINE"));
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(header("addref"), addrefBefore);
        form->setFieldsChanged(false);
        form.reset();
        sql("update gltran set addref=''");
    }
}

}  // namespace
