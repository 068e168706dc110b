// The user, reminder, reminder category, company list entry and company name
// windows saving a record another workstation changed since the window
// opened it: a different field changed by the other survives this save; the
// same field, or the record deleted, is refused with the engine's words as
// an error, nothing written (no log row either) and the window left open
// with what was typed. The company list and its names live in the program
// folder's file: the guard holds there too.

#include "tests/app/appfixture.h"
#include "tests/support/changedrecord.h"

#include "app/companies.h"
#include "app/forms/frmcatdet.h"
#include "app/forms/frmcoseled.h"
#include "app/forms/frmmaincompdet.h"
#include "app/forms/frmremind.h"
#include "app/forms/frmusers.h"
#include "app/remindersedit.h"
#include "app/users.h"
#include "core/dtaqry3.h"
#include "core/modulecodes.h"
#include "platform/db/sql.h"

#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Another workstation's statement, on a connection of its own to the folder
// whose file holds the table.
void otherWorkstation(const QString& Folder, const QString& Sql, const QVariantMap& Params)
{
    db::Database other(QString(), Folder);
    other.setPrivate(true);
    db::runSql(other, Sql, Params);
}

// A record of a window whose table another workstation reaches through a
// connection of its own: the company folder's, or the program folder's for
// the company list and its names. Each record is made by the program's own
// save, so what that save leaves out is stored null.
struct HeldCase {
    const char* name;   // as a refusal names the record
    QString folder;     // whose file holds the table
    const char* table;  // as a connection to that folder names it
    QString here;       // as this program names it
    const char* mine;   // the field typed into here
    const char* other;  // another field the other workstation changes; none when null
    std::function<int(int n)> add;
    // The list the window is opened from stands on the record.
    std::function<void(int record)> list;
    // The window opened from the list for a change, and its box of a field.
    std::function<std::unique_ptr<ui::DetailForm>()> window;
    std::function<QLineEdit*(ui::DetailForm& form, const char* field)> box;
};

class HeldSaves : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        start();
        Settings[slot::LogUser] = true;
        ProgramDate = QDate(2024, 6, 1);
        CurrentUserRecNo = scalar("select record from mnpsmain where name='s'").toInt();
        ASSERT_TRUE(OpenCompanyList());
        newCompany_ =
            scalar("select record from " + ProgramFolderTable("cosele") + " where coname='NEW COMPANY'").toInt();
    }
    void TearDown() override
    {
        CloseCompanyList();
        AppFixture::TearDown();
    }
    QString stored(const HeldCase& c, const char* field, int record)
    {
        return scalar(QStringLiteral("select %1 from %2 where record=:r").arg(QLatin1String(field), c.here),
                      {{"r", record}})
            .toString();
    }
    int logRows() { return scalar("select count(*) from userlog").toInt(); }
    QVector<HeldCase> cases()
    {
        return {
            {"user", DataDir, "mnpsmain", "mnpsmain", "realname", "name",
             [](int n) {
                 UserDetails u;
                 u.name = QStringLiteral("clerk%1").arg(n);
                 u.realName = QStringLiteral("Clerk");
                 u.changePassword = true;
                 u.password = QStringLiteral("pw");
                 return SaveUser(u).record;
             },
             [](int record) { UserBeingEdited = record; },
             [] { return std::make_unique<TfrmUserdet>(UserChangeCode); },
             [](ui::DetailForm& f, const char* field) {
                 auto& user = static_cast<TfrmUserdet&>(f);
                 return qstrcmp(field, "realname") == 0 ? user.edtRealname : user.edtName;
             }},
            {"reminder category", DataDir, "rmdcat", "rmdcat", "name", nullptr,
             [](int n) { return SaveCategory(0, QStringLiteral("Category %1").arg(n), "Adding Categories").record; },
             [](int record) { CategoryBeingEdited = record; },
             [] { return std::make_unique<TfrmCatdet>(CategoryChangeCode); },
             [](ui::DetailForm& f, const char*) { return static_cast<TfrmCatdet&>(f).edtName; }},
            {"company list entry", ProgramDir, "colist", ProgramFolderTable("colist"), "remarks", "altdirname",
             [this](int n) {
                 CompanyEntry e = NewCompanyEntry(2025, newCompany_, QStringLiteral("NEW COMPANY"));
                 e.cocode = QStringLiteral("W%1").arg(n);
                 e.dirname = QDir(temp_.path()).filePath(e.cocode + QStringLiteral("2025"));
                 return SaveCompanyEntry(CompanyAddCode, e, e.dirname, QString(), "Adding Company Selection Data")
                            ? e.record
                            : 0;
             },
             [](int record) { ReloadCompanyList(record); },
             [] { return std::make_unique<TfrmMaincompdet>(CompanyChangeCode); },
             [](ui::DetailForm& f, const char* field) {
                 auto& entry = static_cast<TfrmMaincompdet&>(f);
                 return qstrcmp(field, "remarks") == 0 ? entry.edtRemarks : entry.edtAltdirname;
             }},
            {"company name", ProgramDir, "cosele", ProgramFolderTable("cosele"), "coname", nullptr,
             [](int n) { return SaveCompanyName(0, QStringLiteral("NAME %1").arg(n)).record; },
             [](int record) { ASSERT_TRUE(dtaQry3->qryCosele.locate(QStringLiteral("record"), record)); },
             [] { return std::make_unique<TfrmCoseled>(CompanyNameChangeCode); },
             [](ui::DetailForm& f, const char*) { return static_cast<TfrmCoseled&>(f).edtConame; }},
        };
    }
    // The window opened from the list on the record, "MINE" typed.
    std::unique_ptr<ui::DetailForm> open(const HeldCase& c, int record)
    {
        c.list(record);
        std::unique_ptr<ui::DetailForm> form = c.window();
        form->show();
        c.box(*form, c.mine)->setText(QStringLiteral("MINE"));
        form->setFieldsChanged(true);
        return form;
    }
    int newCompany_ = 0;
};

TEST_F(HeldSaves, AnotherFieldChangedElsewhereIsKeptTheSameFieldOrTheRecordDeletedIsRefused)
{
    int n = 0;
    for (const HeldCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const QString update = QStringLiteral("update %1 set %2='THEIRS' where record=:r").arg(QLatin1String(c.table));
        if (c.other) {
            const int record = c.add(++n);
            ASSERT_GT(record, 0);
            std::unique_ptr<ui::DetailForm> form = open(c, record);
            otherWorkstation(c.folder, update.arg(QLatin1String(c.other)), {{"r", record}});
            prompter_.clear();
            EXPECT_TRUE(form->save()) << prompter_.messages().join('|').toStdString();
            EXPECT_EQ(stored(c, c.mine, record), "MINE");
            EXPECT_EQ(stored(c, c.other, record), "THEIRS");
        }

        struct Refusal {
            const char* what;
            QString sql;
            QString message;
        };
        const QVector<Refusal> refusals{
            {"the same field", update.arg(QLatin1String(c.mine)), testsupport::changedRecordRefusal(c.name)},
            {"deleted", QStringLiteral("delete from %1 where record=:r").arg(QLatin1String(c.table)),
             QStringLiteral("That record has been deleted or its ID changed")},
        };
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.what);
            const int record = c.add(++n);
            ASSERT_GT(record, 0);
            std::unique_ptr<ui::DetailForm> form = open(c, record);
            otherWorkstation(c.folder, r.sql, {{"r", record}});
            const QString theirs = stored(c, c.mine, record);
            const int logged = logRows();
            prompter_.clear();
            EXPECT_FALSE(form->save());
            EXPECT_EQ(prompter_.messages(), QStringList{r.message});
            EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Error);
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(form->fieldsChanged());
            EXPECT_EQ(stored(c, c.mine, record), theirs);
            EXPECT_EQ(logRows(), logged);
            form->setFieldsChanged(false);
        }
    }
}

// The list stands open on a screen while another workstation changes the
// record: the window opened from it shows the record as stored, not the
// list's row, and its save keeps the other's change.
TEST_F(HeldSaves, AWindowOpenedFromAListShowsAndHoldsTheRecordAsStoredNotTheListsRow)
{
    int n = 0;
    for (const HeldCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const int record = c.add(++n);
        ASSERT_GT(record, 0);
        c.list(record);
        const char* changed = c.other ? c.other : c.mine;
        otherWorkstation(c.folder,
                         QStringLiteral("update %1 set %2='THEIRS' where record=:r")
                             .arg(QLatin1String(c.table), QLatin1String(changed)),
                         {{"r", record}});
        std::unique_ptr<ui::DetailForm> form = c.window();
        form->show();
        EXPECT_EQ(c.box(*form, changed)->text(), "THEIRS");
        if (c.other) c.box(*form, c.mine)->setText(QStringLiteral("MINE"));
        form->setFieldsChanged(true);
        prompter_.clear();
        EXPECT_TRUE(form->save()) << prompter_.messages().join('|').toStdString();
        EXPECT_EQ(stored(c, changed, record), "THEIRS");
        if (c.other) {
            EXPECT_EQ(stored(c, c.mine, record), "MINE");
        }
    }
}

// Hiding an entry turns over the status its question named: one another
// workstation turned over meanwhile, or the entry deleted, is refused and
// nothing is written.
TEST_F(HeldSaves, HidingAnEntryIsHeldAgainstTheStatusItAskedAbout)
{
    const QVector<HeldCase> all = cases();
    const HeldCase& entries =
        *std::find_if(all.begin(), all.end(), [](const HeldCase& c) { return qstrcmp(c.name, "company list entry") == 0; });
    struct Meanwhile {
        const char* what;
        QString sql;
        QString message;
    };
    int n = 0;
    for (const Meanwhile& m :
         {Meanwhile{"hidden meanwhile", "update colist set hide=True where record=:r", testsupport::changedRecordRefusal("company list entry")},
          Meanwhile{"deleted", "delete from colist where record=:r", "That record has been deleted or its ID changed"}}) {
        SCOPED_TRACE(m.what);
        const int record = entries.add(++n);
        ASSERT_GT(record, 0);
        CompanyEntry shown;
        ASSERT_TRUE(ReadCompanyEntry(record, shown));
        ASSERT_FALSE(shown.hide);
        otherWorkstation(ProgramDir, m.sql, {{"r", record}});
        const QString before = stored(entries, "hide", record);
        prompter_.clear();
        prompter_.answer(ui::Button::Yes);
        EXPECT_FALSE(ToggleCompanyHidden(shown));
        EXPECT_EQ(prompter_.messages().value(1), m.message);
        EXPECT_EQ(stored(entries, "hide", record), before);
    }
    // Unchanged meanwhile, it is turned over.
    const int record = entries.add(++n);
    CompanyEntry shown;
    ASSERT_TRUE(ReadCompanyEntry(record, shown));
    prompter_.clear();
    prompter_.answer(ui::Button::Yes);
    EXPECT_TRUE(ToggleCompanyHidden(shown)) << prompter_.messages().join('|').toStdString();
    EXPECT_EQ(scalar("select hide from " + ProgramFolderTable("colist") + " where record=:r", {{"r", record}}).toBool(), true);
}

}  // namespace
