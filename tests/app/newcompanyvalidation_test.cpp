// A new company's first validation: the first screen says what the set-up
// still lacks, the validation reports exactly that with its message on the
// error list, and once the set-up step is done it ends without errors.

#include "tests/app/appfixture.h"

#include "app/firstshow.h"
#include "app/forms/registerappforms.h"
#include "maintenance/rebuild.h"
#include "masters/chart.h"
#include "platform/report/devices.h"
#include "platform/report/report.h"
#include "platform/ui/jobrunner.h"
#include "reports/forms/frmreports.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>

namespace {

const QString kTaxCodesFinding = QStringLiteral("Invalid GL code(s) found in GST code table");

class NewCompanyValidation : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        RegisterProgramForms(ui::windowRegistry());
        start();
        QFile::copy(QStringLiteral(LEDGRO_SOURCE_DIR "/templates/repverr.rtm"), DataDir + "/repverr.rtm");
        struct FirstShowHost : MainWindowHost {
        } host;
        RunFirstShow(host);  // the default chart, the supervisor logged in
    }
    void TearDown() override
    {
        report::setPreviewer(nullptr);
        AppFixture::TearDown();
    }

    // Validates the ledgers as the rebuild window does; its closing message.
    QString validate()
    {
        RebuildOptions o;
        o.Rebuild = false;
        ui::SyncJobRunner runner;
        const ui::JobResult r = runner.run({}, [o](ui::JobReport& rep) { RebuildLedgersJob(rep, o); });
        EXPECT_TRUE(r.committed()) << r.message.toStdString();
        return r.finishText;
    }
    QStringList findings()
    {
        QStringList out;
        for (const db::Row& row : cdata::select("select trantype, ref, errmsg from valerror order by record").rows)
            out << row[0].toString() + "|" + row[1].toString() + "|" + row[2].toString();
        return out;
    }
    // The error list of the rebuild window, printed to text: the texts of
    // the named element in order.
    QStringList errorList(const QString& element)
    {
        QStringList printed;
        report::setPreviewer([&](report::Report& r) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            report::TextDevice device(out);
            r.printTo(device);
            printed = QString::fromUtf8(out.data()).split('\n');
        });
        TfrmReports f(5000013);
        f.show();
        QApplication::processEvents();
        f.cmdOKClick();
        f.reject();
        QStringList texts;
        for (const QString& l : printed)
            if (l.section('|', 2, 2) == element) texts << l.section('|', 6);
        return texts;
    }
};

TEST_F(NewCompanyValidation, TheTaxCodesAccountsAreTheOnlyFindingUntilTheSetUpGivesThemTheirAccounts)
{
    // The first screen names what is missing.
    const int all = scalar("select count(*) from taxcode").toInt();
    ASSERT_EQ(prompter_.messages().size(), 1);
    EXPECT_TRUE(prompter_.messages().first().startsWith(QString("%1 of the %1 tax codes").arg(all)))
        << prompter_.messages().first().toStdString();
    EXPECT_TRUE(prompter_.messages().first().contains(kTaxCodesFinding));

    ASSERT_EQ(CreateSampleChart(), QString());
    EXPECT_TRUE(validate().contains("WITH errors"));
    EXPECT_EQ(findings(), QStringList{"MISC||" + kTaxCodesFinding});
    EXPECT_EQ(errorList("dbtTrantype"), QStringList{"MISC"});
    EXPECT_EQ(errorList("dbtErrmsg"), QStringList{kTaxCodesFinding});

    // The set-up step: the GST accounts, and each tax code given its own.
    const qint64 input = cdata::insert(
        "glac",
        {{"glcode", "04400"}, {"glname", "GST Input Tax"}, {"gltype", "BS"}, {"fincategory", "CA"}, {"finorder", 9}});
    const qint64 output = cdata::insert(
        "glac",
        {{"glcode", "04450"}, {"glname", "GST Output Tax"}, {"gltype", "BS"}, {"fincategory", "CL"}, {"finorder", 9}});
    exec("update taxcode set glrecno=:g where left(type,1)='P'", {{"g", input}});
    exec("update taxcode set glrecno=:g where left(type,1)='S'", {{"g", output}});
    EXPECT_TRUE(validate().contains("without errors"));
    EXPECT_EQ(findings(), QStringList());
}

}  // namespace
