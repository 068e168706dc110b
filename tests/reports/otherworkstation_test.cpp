// The format window saving a format another workstation changed since the
// window showed it: a different field changed by the other survives; the
// same field, or the format deleted, is refused with the engine's words as
// an error, nothing written, and the window stays open with what was typed.

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "reports/formatstore.h"
#include "reports/forms/frmformdet.h"
#include "tests/support/companyfixture.h"
#include "tests/support/changedrecord.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class OtherWorkstationFormat : public CompanyFixture {
protected:
    // Adds an ADMIN user, makes it the current user and lets every access check pass, so the
    // format window opens and saves without asking for rights.
    void SetUp() override
    {
        CompanyFixture::SetUp();
        sql("insert into mnpsmain (name, realname, modules) values ('ADMIN', 'Admin User', '')");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        ui::setAccessCheck([](int) { return true; });
    }
    void TearDown() override
    {
        // Closes the shared format list the test opened and clears the access check before the
        // company fixture tears down.
        dtaQry3->qryGlformat.close();
        ui::setAccessCheck({});
        CompanyFixture::TearDown();
    }
    // Reads one column of the stored format row straight from the database, not through the
    // window; the field name is pasted into the SQL text, so it must be a plain column name.
    QString stored(const char* field, int record)
    {
        return scalar(QStringLiteral("select %1 from glformat where record=:r").arg(QLatin1String(field)), {{"r", record}})
            .toString();
    }
};

TEST_F(OtherWorkstationFormat, DifferentFieldsBothKeptSameFieldOrDeletedRefused)
{
    struct Case {
        const char* name;
        const char* other;  // the other workstation's write
        QString refusal;    // empty: saved
    };
    const Case cases[] = {
        {"another field", "update glformat set formname='Theirs' where record=:r", QString()},
        {"the same field", "update glformat set gltype='PL' where record=:r",
         testsupport::changedRecordRefusal("report format")},
        {"deleted", "delete from glformat where record=:r", "That record has been deleted or its ID changed"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves a new format under its own name, Format 1, Format 2 and Format 3, and
        // keeps its record number.
        const int record = SaveFormat(0, QStringLiteral("Format %1").arg(++n), QString(), "1:CYM\r\n@contents",
                                      QDateTime(QDate(2024, 3, 1), QTime(9, 0)))
                                .record;
        db::Query& list = dtaQry3->qryGlformat;
        // The list must hold the row just saved, so an open list is refreshed; locating it makes
        // it the row the window is then built on.
        if (list.active()) list.refresh();
        else list.open();
        ASSERT_TRUE(list.locate("record", record));
        TfrmFormdet change(2008510);
        change.show();
        change.edtGltype()->setText("BS");
        change.setFieldsChanged(true);
        // The other workstation's write lands after the window has shown the record and BS has
        // been typed into it, which is the conflict the save has to judge.
        sql(c.other, {{"r", record}});
        // Cleared so that only the save's own messages are compared below.
        prompter_.clear();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(change.save()) << prompter_.messages().join('|').toStdString();
            EXPECT_EQ(stored("gltype", record), "BS");
            EXPECT_EQ(stored("formname", record), "Theirs");
        } else {
            EXPECT_FALSE(change.save());
            EXPECT_EQ(prompter_.messages(), QStringList{c.refusal});
            EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Error);
            EXPECT_TRUE(change.isVisible());
            EXPECT_EQ(change.edtGltype()->text(), "BS");
            EXPECT_NE(stored("gltype", record), "BS");
            // The refused edit stays unsaved, so the changed flag is cleared before the window is
            // destroyed at the end of the iteration.
            change.setFieldsChanged(false);
        }
    }
}

}  // namespace
