#include "maintenance/forms/confirmedit.h"
#include "maintenance/forms/frmimpubs.h"
#include "tests/support/companyfixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>


class FrmImpubsTest : public CompanyFixture {};

TEST_F(FrmImpubsTest, ChecksImportsAndKeepsItsSettings)
{
    const QString dir = temp_.sub("ubs");
    QFile f(dir + "/GL.CSV");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("code,name\n7000,Rent\n");
    f.close();
    {
        TfrmImpubs w;
        w.show();
        EXPECT_EQ(w.dirEdit->text(), DataDir);
        EXPECT_TRUE(w.rbSage->isChecked());
        w.dirEdit->setText(dir);
        w.edtGlname->setText("gl.csv");
        w.edtDrname->setText("none.csv");
        w.checkFields();
        EXPECT_EQ(w.edtGlname->text(), "GL.CSV");
        EXPECT_EQ(w.edtDrname->toolTip(), "File does not exist");
        w.edtYes->setText("YES");
        EXPECT_FALSE(w.cmdOK->isEnabled());
        w.edtDrname->clear();
        w.checkFields();
        EXPECT_TRUE(w.cmdOK->isEnabled());
        w.cmdOKClick();
        EXPECT_EQ(prompter_.messages().last(), "Import completed successfully");
        EXPECT_EQ(w.memStatus->toPlainText(), "Importing GL...Done (2 Lines)");
        EXPECT_TRUE(w.edtYes->text().isEmpty());
        EXPECT_EQ(scalar("select glname from glac where glcode='7000'").toString(), "Rent");
        w.reject();
    }
    TfrmImpubs again;
    EXPECT_EQ(again.dirEdit->text(), dir);
    EXPECT_EQ(again.edtGlname->text(), "GL.CSV");
}
