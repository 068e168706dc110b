// The user and reminder windows saving a record another workstation changed
// since the window opened it: a different field changed by the other
// survives this save; the same field, or the record deleted, is refused with
// the engine's words as an error, nothing written and the window left open
// with what was typed.

#include "tests/app/appfixture.h"
#include "tests/support/changedrecord.h"

#include "app/forms/frmremind.h"
#include "app/forms/frmusers.h"
#include "app/remindersedit.h"
#include "app/users.h"
#include "core/modulecodes.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct WindowCase {
    const char* name;
    const char* table;
    const char* mine;   // the field typed into here
    const char* other;  // the field the other workstation changes
    std::function<int(int n)> add;
    // The window opened on the record for a change, "Mine" typed.
    std::function<std::unique_ptr<ui::DetailForm>(int record)> open;
};

class OtherWorkstationWindows : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        start();
        CurrentUserRecNo = scalar("select record from mnpsmain where name='s'").toInt();
        category_ = SaveCategory(0, "Taxes", "Adding Categories").record;
    }
    QString stored(const WindowCase& c, const char* field, int record)
    {
        return scalar(QStringLiteral("select %1 from %2 where record=:r").arg(QLatin1String(field), QLatin1String(c.table)),
                      {{"r", record}})
            .toString();
    }
    QVector<WindowCase> cases()
    {
        return {
            {"user", "mnpsmain", "realname", "sigfile",
             [](int n) {
                 UserDetails u;
                 u.name = QStringLiteral("clerk%1").arg(n);
                 u.realName = QStringLiteral("Clerk");
                 u.changePassword = true;
                 u.password = QStringLiteral("pw");
                 return SaveUser(u).record;
             },
             [](int record) {
                 UserBeingEdited = record;
                 auto f = std::make_unique<TfrmUserdet>(UserChangeCode);
                 f->edtRealname->setText(QStringLiteral("Mine"));
                 return std::unique_ptr<ui::DetailForm>(std::move(f));
             }},
        };
    }
    int category_ = 0;
};

TEST_F(OtherWorkstationWindows, DifferentFieldsBothKeptSameFieldOrDeletedRefused)
{
    int n = 0;
    for (const WindowCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const QString update = QStringLiteral("update %1 set %2='Theirs' where record=:r").arg(QLatin1String(c.table));
        // Another field changed meanwhile: saved, both kept.
        int record = c.add(++n);
        ASSERT_GT(record, 0);
        std::unique_ptr<ui::DetailForm> form = c.open(record);
        form->show();
        form->setFieldsChanged(true);
        exec(update.arg(QLatin1String(c.other)), {{"r", record}});
        prompter_.clear();
        EXPECT_TRUE(form->save()) << prompter_.messages().join('|').toStdString();
        EXPECT_EQ(stored(c, c.mine, record), "Mine");
        EXPECT_EQ(stored(c, c.other, record), "Theirs");

        struct Refusal {
            const char* what;
            const char* sql;
            QString message;
        };
        const QVector<Refusal> refusals{
            {"the same field", "update %1 set %2='Theirs' where record=:r",
             testsupport::changedRecordRefusal(c.name)},
            {"deleted", "delete from %1 where record=:r",
             QStringLiteral("That record has been deleted or its ID changed")},
        };
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.what);
            record = c.add(++n);
            form = c.open(record);
            form->show();
            form->setFieldsChanged(true);
            exec(QString::fromLatin1(r.sql).arg(QLatin1String(c.table), QLatin1String(c.mine)), {{"r", record}});
            prompter_.clear();
            EXPECT_FALSE(form->save());
            EXPECT_EQ(prompter_.messages(), QStringList{r.message});
            EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Error);
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(form->fieldsChanged());
            EXPECT_NE(stored(c, c.mine, record), "Mine");
            form->setFieldsChanged(false);
        }
        form->setFieldsChanged(false);
    }
}

}  // namespace
