// The query window saving a query another workstation changed since the
// window showed it: a different field changed by the other survives; the
// same field, or the query deleted, is refused with the engine's words as an
// error, nothing written, and the window stays in Change with what was
// typed.

#include "core/globals.h"
#include "maintenance/forms/frmvaq.h"
#include "services/scratchtables.h"
#include "tests/support/companyfixture.h"
#include "tests/support/changedrecord.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// Each test here starts from a company with one saved query and an ADMIN user made current;
// record_ holds that query's record number for the cases to write against.
class OtherWorkstationQuery : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // Scratch files must be set up before any form opens; the ASSERT ends the test at once if
        // ManageWorkstationTempFiles("start") reports failure.
        ASSERT_TRUE(ManageWorkstationTempFiles("start"));
        sql("insert into mnpsmain (name, realname, modules) values ('ADMIN', 'Admin', '_2009005_2009010_2009015_2009020_2009025_')");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        sql("insert into vaqcmd (name, script, expfile) values ('Areas', 'select * from area', 'AREAS.XLS')");
        record_ = scalar("select record from vaqcmd").toInt();
    }
    QString stored(const char* field)
    {
        // Reads a column straight from the table rather than from the form, so the checks see what
        // reached the database. The column name is spliced into the SQL text, while the record
        // number is bound as :r.
        return scalar(QStringLiteral("select %1 from vaqcmd where record=:r").arg(QLatin1String(field)), {{"r", record_}})
            .toString();
    }
    int record_ = 0;
};

TEST_F(OtherWorkstationQuery, DifferentFieldsBothKeptSameFieldOrDeletedRefused)
{
    struct Case {
        const char* name;
        // This write runs after Change is pressed and the script retyped, but before Save. That is
        // the window of time in which another workstation's change must be detected.
        const char* other;  // the other workstation's write
        QString refusal;    // empty: saved
    };
    const Case cases[] = {
        {"another field", "update vaqcmd set expfile='THEIRS.XLS' where record=:r", QString()},
        {"the same field", "update vaqcmd set script='select 2' where record=:r",
         testsupport::changedRecordRefusal("query")},
        {"deleted", "delete from vaqcmd where record=:r", "That record has been deleted or its ID changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case, so no mode or typed text carries over from the case before.
        TfrmVaq f;
        f.show();
        // The order matters: Change first, then the typed script, then the other write. The form
        // must be holding the row as it stood before that write.
        f.cmdChangeClick();
        f.mmoScript->setPlainText("select code from area");
        sql(c.other, {{"r", record_}});
        prompter_.clear();
        f.cmdSaveClick();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(prompter_.messages().isEmpty()) << prompter_.messages().join('|').toStdString();
            EXPECT_EQ(stored("script"), "select code from area");
            EXPECT_EQ(stored("expfile"), "THEIRS.XLS");
            EXPECT_EQ(f.mode(), TfrmVaq::Mode::Browse);
        } else {
            EXPECT_EQ(prompter_.messages(), QStringList{c.refusal});
            EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Error);
            EXPECT_EQ(f.mode(), TfrmVaq::Mode::Changing);
            EXPECT_EQ(f.mmoScript->toPlainText(), "select code from area");
            // Whether the other write changed the script or deleted the row, the stored script
            // must not be the text typed in the window.
            EXPECT_NE(stored("script"), "select code from area");
        }
        // Resets the shared changed flag and recreates the query. record_ is read again because
        // the new row's record number need not match the old one.
        FieldsChanged = false;
        sql("delete from vaqcmd");
        sql("insert into vaqcmd (name, script, expfile) values ('Areas', 'select * from area', 'AREAS.XLS')");
        record_ = scalar("select record from vaqcmd").toInt();
    }
}

}  // namespace
