// The claim, expense limit, payroll map and warranty windows' saves when the
// commit goes in but the folder cannot be synced after it: each is stored
// once, said as stored, and Save pressed again neither stores it again nor
// uses its number twice (a claim's typed number, refused as a duplicate
// before, included).

#include "assets/forms/frmexclaims.h"
#include "assets/forms/frmexlimits.h"
#include "assets/forms/frmpaymap.h"
#include "assets/forms/frmwcdet.h"
#include "assets/forms/frmwdet.h"
#include "assets/warranties.h"
#include "platform/ui/access.h"
#include "platform/ui/widgets/edits.h"
#include "tests/assets/claimsfixture.h"
#include "tests/support/storedsaves.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::StoredSaveCase;

// Runs six saves through testsupport::runStoredSave with the fixture's prompter, and expects an
// empty string back from each. Each case gives a name, a save action, a reader that turns the
// stored rows into a string, the expected string and the expected message. Each save lambda builds
// its window only on its first call and keeps it in a unique_ptr declared outside the case list,
// so any later call presses Save on that same window. SetUp provides what the windows look up:
// debtor D1, stock W1 at 80.00, an expense limit for E1, claim-number preferences and warranty
// WN1. The claims and column helpers flatten table contents into comparable strings.
class StoredClaimSaves : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        ProgramDate = QDate(2024, 3, 1);
        limit("E1", "6100", 150.00);
        sql("insert into ardata (arpcode, arpname) values ('D1', 'Debtor one')");
        sql("insert into stokdat (code, name, baseprice) values ('W1', 'Pump', 80.00)");
        // With prefix WC, a pad of 5 and next number 1, the first drawn claim number is WC00001,
        // and exlpad pads expense numbers the same way, as in EX00001.
        sql("update prefer set wcprefix='WC', wclpad=5, nextwcno=1, exlpad=5");
        WarrantyData w;
        w.wno = QStringLiteral("WN1");
        w.arpcode = QStringLiteral("D1");
        w.stkcode = QStringLiteral("W1");
        w.pdate = QDate(2024, 1, 1);
        w.enddate = QDate(2024, 12, 31);
        SaveWarranty(w);
    }
    // The claims of a table with their numbers, and the counter.
    QString claims(const char* table, const char* counter)
    {
        QStringList out;
        // The table name is formatted straight into the SQL, and is only ever given fixed names
        // here.
        for (const auto& row : sql(QStringLiteral("select tranno from %1 order by record").arg(QLatin1String(table))).rows)
            out << row.value(0).toString();
        // The result reads, for example, "EX00001,EX00009 next 2": numbers in record order, then
        // the counter column from prefer.
        return out.join(QLatin1Char(',')) + QStringLiteral(" next ") +
               scalar(QStringLiteral("select %1 from prefer").arg(QLatin1String(counter))).toString();
    }
    // The first column of a select's rows, joined.
    QString column(const char* select, const QVariantMap& params = {})
    {
        QStringList out;
        for (const auto& row : sql(QString::fromUtf8(select), params).rows)
            out << row.value(0).toString();
        return out.join(QLatin1Char(','));
    }
    std::unique_ptr<TfrmExcdet> expenseClaim(const char* typedNumber)
    {
        auto form = std::make_unique<TfrmExcdet>(2021005);
        form->show();
        form->edtEmpcode->setText("E1");
        form->edtTranno->setText(QString::fromUtf8(typedNumber));
        form->edtSdesc->setText("Taxi");
        form->edtPayglcode->setText("1000");
        form->datTrandate->setDate(QDate(2024, 3, 5));
        ExClaimLine l;
        l.glrecno = gl("6100");
        l.trandate = QDate(2024, 3, 4);
        l.desc = QStringLiteral("Taxi");
        l.amt = 25.00;
        // The claim holds one 25.00 line on account 6100 dated the day before the claim.
        form->lines() = {l};
        form->refreshLines();
        return form;
    }
};

TEST_F(StoredClaimSaves, AClaimStoredButNotYetOnTheDiskIsSaidAsStoredAndSavedOnce)
{
    std::unique_ptr<TfrmExcdet> drawn, typed;
    std::unique_ptr<TfrmWcdet> claim;
    std::unique_ptr<TfrmExlimitdet> limitForm;
    std::unique_ptr<TfrmPaymapdet> mapping;
    std::unique_ptr<TfrmWdet> warranty;
    const QString saved = QStringLiteral("The record has been saved.");
    // Every access check passes for the whole test. Reset's destructor puts the check back to
    // nullptr when the test ends, also after a failed assertion.
    ui::setAccessCheck([](int) { return true; });
    struct Reset {
        ~Reset() { ui::setAccessCheck(nullptr); }
    } reset;
    const std::vector<StoredSaveCase> cases = {
        {"expense claim, number drawn",
         [&] {
             // A blank number makes the save draw EX00001 from nextexno, which moves the counter
             // to 2.
             if (!drawn) drawn = expenseClaim("");
             return drawn->save();
         },
         [&] { return claims("exclaim", "nextexno"); }, QStringLiteral("EX00001 next 2"),
         QStringLiteral("Transaction number successfully auto-assigned")},
        {"expense claim, number typed",
         [&] {
             // A typed number is stored as it stands beside the drawn one, and the counter stays
             // at 2.
             if (!typed) typed = expenseClaim("EX00009");
             return typed->save();
         },
         [&] { return claims("exclaim", "nextexno"); }, QStringLiteral("EX00001,EX00009 next 2"),
         QStringLiteral("The record has been saved.")},
        {"warranty claim",
         [&] {
             if (!claim) {
                 claim = std::make_unique<TfrmWcdet>(2011005);
                 claim->show();
                 // WN1 is the warranty saved in SetUp, and 01/05/2024 lies inside its 2024 cover.
                 claim->edtWno->setText("WN1");
                 claim->edtStkcode->setText("W1");
                 claim->datTrandate->setDate(QDate(2024, 5, 1));
                 claim->memDesc->setPlainText("Screen");
                 claim->recheckFields();
             }
             return claim->save();
         },
         [&] { return claims("wclaims", "nextwcno"); }, QStringLiteral("WC00001 next 2"),
         QStringLiteral("Claims number successfully auto-assigned")},
        // The window then stands on the saved pair: Save again changes it
        // in place.
        {"expense limit",
         [&] {
             if (!limitForm) {
                 limitForm = std::make_unique<TfrmExlimitdet>(2020005);
                 limitForm->show();
                 // E2 and 6200 differ from SetUp's limit, so this is a new pair; the reader finds
                 // it by the account's record.
                 limitForm->edtEmpcode->setText("E2");
                 limitForm->edtGlcode->setText("6200");
                 limitForm->datStartdate->setDate(QDate(2024, 3, 1));
                 limitForm->datEnddate->setDate(QDate(2024, 3, 31));
                 limitForm->edtAmt->setValue(90.00);
                 limitForm->recheckFields();
             }
             return limitForm->save();
         },
         [&] { return column("select amt from exlimit where glrecno=:g", {{QStringLiteral("g"), gl("6200")}}); }, QStringLiteral("90"), saved},
        // The mapping with its processing dates.
        {"payroll map",
         [&] {
             if (!mapping) {
                 // The BASIC idcode is inserted on the first call only, because the fixture does
                 // not add it.
                 sql("insert into idcode (code, \"desc\", ums) values ('BASIC', 'Basic pay', 'MTH')");
                 mapping = std::make_unique<TfrmPaymapdet>(2007105);
                 mapping->show();
                 mapping->edtEmpcode->setText("E1");
                 mapping->edtIdcode->setText("BASIC");
                 mapping->recheckFields();
                 PaymapDate d;
                 d.startdate = QDate(2024, 1, 1);
                 mapping->dates() = {d};
             }
             return mapping->save();
         },
         [&] {
             return QString::number(count("paymap")) + QStringLiteral(" dates ") + QString::number(count("paymap2"));
         },
         QStringLiteral("1 dates 1"), saved},
        // The warranty with its limit.
        {"warranty",
         [&] {
             if (!warranty) {
                 warranty = std::make_unique<TfrmWdet>(2010005);
                 warranty->show();
                 warranty->edtWno->setText("WN2");
                 warranty->edtArpcode->setText("D1");
                 warranty->edtStkcode->setText("W1");
                 warranty->datPdate->setDate(QDate(2024, 1, 1));
                 warranty->datEnddate->setDate(QDate(2024, 12, 31));
                 // One limit on W1 is edited between addLimit and endLimitEdit, which is why one
                 // wperiod row is expected.
                 warranty->addLimit();
                 warranty->edtStkcode2->setText("W1");
                 warranty->edtUnitcost->setValue(50.00);
                 warranty->datEnddate2->setDate(QDate(2024, 12, 31));
                 warranty->endLimitEdit();
                 warranty->recheckFields();
             }
             return warranty->save();
         },
         [&] {
             return column("select wno from warranty order by record") + QStringLiteral(" limits ") +
                    QString::number(count("wperiod"));
         },
         QStringLiteral("WN1,WN2 limits 1"), saved},
    };
    for (const StoredSaveCase& c : cases) {
        // SCOPED_TRACE tags any failure with the case name, and the string is compared as
        // std::string so a mismatch prints its text.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testsupport::runStoredSave(c, prompter_).toStdString(), "");
    }
}

}  // namespace
