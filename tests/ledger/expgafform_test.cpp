#include "ledger/forms/frmexpgaf.h"
#include "platform/ui/widgets/edits.h"
#include "tests/support/companyfixture.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ExpgafForm : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        ProgramDate = QDate(2017, 4, 15);
        sql("delete from prefer");
        sql("insert into prefer (gafname, gafdir) values ('GAFNAME.TXT', '')");
    }
    testsupport::TempFolder out_;
};

TEST_F(ExpgafForm, FolderChecksExportAndTheRememberedFolder)
{
    TfrmExpgaf f;
    EXPECT_EQ(f.edtGafdir()->text(), DataDir);
    f.edtGafdir()->setText(out_.path() + "/Missing");
    f.edtGafdirExit();
    EXPECT_EQ(f.edtGafdir()->toolTip(), "Directory does not exist");
    EXPECT_FALSE(f.cmdOK()->isEnabled());
    f.edtGafdir()->setText(out_.path() + "/Gaf");
    out_.sub("Gaf");
    f.edtGafdirExit();
    EXPECT_TRUE(f.cmdOK()->isEnabled());
    f.datStarting()->setDate(QDate(2017, 3, 1));
    f.datEnding()->setDate(QDate(2017, 3, 31));
    f.cmdOKClick();
    EXPECT_EQ(prompter_.messages(), QStringList({"GAF created successfully"}));
    EXPECT_TRUE(QFile::exists(out_.path() + "/Gaf/GAFNAME.TXT"));

    // A file that cannot be written.
    QFile::remove(out_.path() + "/Gaf/GAFNAME.TXT");
    out_.sub("Gaf/GAFNAME.TXT");
    prompter_.clear();
    f.cmdOKClick();
    EXPECT_EQ(prompter_.messages(), QStringList({"Unable to create GAF"}));
    f.reject();
    EXPECT_EQ(scalar("select gafdir from prefer").toString(), out_.path() + "/Gaf");
}

TEST_F(ExpgafForm, DateChecks)
{
    TfrmExpgaf f;
    f.datStarting()->setDate(QDate(2017, 5, 1));
    f.datEnding()->setDate(QDate(2017, 4, 30));
    f.datStartingExit();
    EXPECT_EQ(f.datStarting()->toolTip(), "Starting date must be earlier than the ending date");
    f.datEndingExit();
    EXPECT_EQ(f.datEnding()->toolTip(), "Ending date must be later than the starting date");
    EXPECT_EQ(f.datStarting()->toolTip(), "");
    f.datEnding()->setDate(QDate());
    f.datEndingExit();
    EXPECT_EQ(f.datEnding()->toolTip(), "Field cannot be blank");
    EXPECT_FALSE(f.cmdOK()->isEnabled());
}

}  // namespace
