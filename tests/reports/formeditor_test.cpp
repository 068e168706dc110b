// The format editor's list and detail windows, offscreen, and the saving of
// formats.

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/lookup.h"
#include "platform/ui/registry.h"
#include "reports/formatlanguage.h"
#include "reports/formatstore.h"
#include "reports/forms/frmformdet.h"
#include "reports/forms/frmformed.h"
#include "services/saveoutcome.h"
#include "tests/support/companyfixture.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

using Op = ui::BrowseForm::Operation;

// Window requests are recorded as "class:tag" and answered with a modal cancel, so no window
// really opens. The access check allows every request.
class FormatEditor : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        sql("insert into mnpsmain (name, realname, modules) values ('ADMIN', 'Admin User', '')");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        ProgramDate = QDate(2024, 3, 31);
        ui::setAccessCheck([](int) { return true; });
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened_ << r.formClass + ":" + QString::number(r.tag.value_or(0));
            return ui::ModalCancel;
        });
        // informat is set on every account. The default format's accounts are among these codes,
        // so a check of it finds only the error planted in the column line.
        for (const char* code : {"01000", "01050", "01100", "01150", "01200", "01250", "11900", "INPTAX", "DL", "CL", "OUTTAX"})
            sql("insert into glac (glcode, glname, gltype, informat) values (:c, :c, 'BS', true)", {{"c", code}});
    }
    // The hooks are removed so later tests see no recording hook or blanket access.
    void TearDown() override
    {
        ui::setWindowHook(nullptr);
        ui::setAccessCheck({});
        CompanyFixture::TearDown();
    }
    // Record 0 asks SaveFormat for a new format; the record it stored is returned.
    int addFormat(const QString& name, const QString& text)
    {
        return SaveFormat(0, name, QString(), text, QDateTime(QDate(2024, 3, 1), QTime(9, 0))).record;
    }
    QStringList opened_;
};

}  // namespace

TEST_F(FormatEditor, ListButtons)
{
    {
        TfrmFormed form;
        form.show();
        // With no formats in the list, these buttons and Check open nothing and say nothing; only
        // Add opens the detail window.
        for (Op op : {Op::Change, Op::Display, Op::Delete, Op::List, Op::Print}) form.button(op)->click();
        form.cmdCheck()->click();
        EXPECT_TRUE(opened_.isEmpty()) << opened_.join(",").toStdString();
        EXPECT_TRUE(prompter_.messages().isEmpty());
        form.button(Op::Add)->click();
        EXPECT_EQ(opened_, QStringList{"TfrmFormdet:2008505"});
        form.close();
    }
    QString faulty = DefaultFormatText(ProgramDate, "Admin User");
    // "1:CYX" is an invalid column code, the single error the check should count.
    faulty.replace("1:CYM", "1:CYX");
    const int bad = addFormat("Faulty", faulty);
    const int good = addFormat("Good", DefaultFormatText(ProgramDate, "Admin User"));
    opened_.clear();
    TfrmFormed form;
    form.show();
    // Moves the list's current row to the faulty format, which Check and the buttons act on.
    dtaQry3->qryGlformat.locate("record", bad);
    form.cmdCheck()->click();
    EXPECT_EQ(prompter_.messages(),
              QStringList{"Check completed. 1 error encountered. Insert/Enable .M to show errors within the format file"});
    // Without ".M" the check only reports; the stored text is unchanged.
    EXPECT_EQ(scalar("select formcontent from glformat where record=:r", {{"r", bad}}).toString(), faulty);
    prompter_.clear();
    form.button(Op::Print)->click();
    // A format with errors is refused for printing before any report window opens.
    EXPECT_EQ(prompter_.messages(), QStringList{"Error(s) encountered in format. Please correct."});
    EXPECT_TRUE(opened_.isEmpty());
    prompter_.clear();
    dtaQry3->qryGlformat.locate("record", good);
    form.button(Op::Print)->click();
    form.button(Op::List)->click();
    form.button(Op::Display)->click();
    // For the good format: Print opens the statement report, List opens the listing, and Display
    // opens the detail window in display mode.
    EXPECT_EQ(opened_, QStringList({"TfrmReports:2008535", "TfrmReports:2008530", "TfrmFormdet:2008515"}));
    EXPECT_TRUE(prompter_.messages().isEmpty());
    // Checked with ".M", the list shows the faulty line marked.
    faulty.replace("//.M", ".M");
    sql("update glformat set formcontent=:t where record=:r", {{"t", faulty}, {"r", bad}});
    // Refreshing to the record makes the list read the updated text before the check.
    form.refreshTo(bad);
    form.cmdCheck()->click();
    // With ".M", the faulty line is rewritten in the stored text with an "@error>" prefix and the
    // reason in "!(...)".
    EXPECT_TRUE(scalar("select formcontent from glformat where record=:r", {{"r", bad}})
                    .toString()
                    .contains("@error>1:CYX !(Column codes not valid)"));
    testsupport::saveShot(&form, "frmformed.png");
    // Delete asks first; No keeps the format.
    form.button(Op::Delete)->click();
    // The prompt's answer is not Yes here, so the delete does not happen.
    EXPECT_EQ(scalar("select count(*) from glformat where record=:r", {{"r", bad}}).toInt(), 1);
    prompter_.answer(ui::Button::Yes);
    form.button(Op::Delete)->click();
    EXPECT_EQ(scalar("select count(*) from glformat where record=:r", {{"r", bad}}).toInt(), 0);
    form.close();
}

// The check works on the format as stored, never the list's older row, and
// stores what it gives back only over the text it checked: another
// workstation's change of the format stays; a format deleted meanwhile is
// refused with nothing said of a check; a text changed between the check's
// read and its store is refused naming the report format.
TEST_F(FormatEditor, CheckIsHeldAgainstTheStoredText)
{
    QString faulty = DefaultFormatText(ProgramDate, "Admin User");
    // The format carries both the bad column code and ".M", so a check writes error marks into the
    // stored text.
    faulty.replace("1:CYM", "1:CYX").replace("//.M", ".M");
    const int bad = addFormat("Faulty", faulty);
    // Reads the format's current stored content each time it is called.
    const auto stored = [&] { return scalar("select formcontent from glformat where record=:r", {{"r", bad}}).toString(); };
    {
        TfrmFormed form;
        form.show();
        dtaQry3->qryGlformat.locate("record", bad);
        // Another workstation's change after the list was read.
        QString theirs = faulty;
        // Changes text that the check leaves alone, so the result shows whose text the check wrote
        // back.
        theirs.replace("Admin User", "Other User");
        ASSERT_NE(theirs, faulty);
        sql("update glformat set formcontent=:t where record=:r", {{"t", theirs}, {"r", bad}});
        form.cmdCheck()->click();
        // The store keeps the other workstation's change and adds the error marks to it.
        EXPECT_TRUE(stored().contains("Other User"));
        EXPECT_TRUE(stored().contains("@error>1:CYX !(Column codes not valid)"));
        // A completed check is reported as an information message.
        EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Information);

        // Deleted meanwhile: refused, and no check is said.
        prompter_.clear();
        sql("delete from glformat where record=:r", {{"r", bad}});
        form.cmdCheck()->click();
        EXPECT_EQ(prompter_.messages(), QStringList{"That record has been deleted or its ID changed"});
        EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Error);
        // The refused check did not write the deleted row back.
        EXPECT_EQ(count("glformat"), 0);
        form.close();
    }
    // The store itself, held against the text the check read.
    const int format = addFormat("Held", "read");
    struct Case {
        const char* name;
        const char* before;  // the other workstation's statement, if any
        const char* refusal;
    };
    for (const Case& c : {Case{"as read", nullptr, ""},
                          Case{"changed meanwhile", "update glformat set formcontent='theirs' where record=:r",
                               "Record has been changed by another user in this report format\n"
                               "Close the window and open the record again to see the other change; what you typed is "
                               "still here"},
                          Case{"deleted meanwhile", "delete from glformat where record=:r",
                               "That record has been deleted or its ID changed"}}) {
        SCOPED_TRACE(c.name);
        // Each case starts again from "read" so an earlier case's change does not carry over.
        sql("update glformat set formcontent='read' where record=:r", {{"r", format}});
        if (c.before) sql(c.before, {{"r", format}});
        const QString before = scalar("select formcontent from glformat where record=:r", {{"r", format}}).toString();
        SaveResult r;
        try {
            // The new text "checked" is stored only if the row still holds the expected "read".
            // Otherwise it throws, and SaveResultOf turns the exception into the refusal message.
            StoreFormatText(format, "checked", "read");
        } catch (...) {
            r = SaveResultOf(std::current_exception(), "StoreFormatText");
        }
        // For "as read" the store succeeds, and the message stays empty.
        EXPECT_EQ(r.message, c.refusal);
        EXPECT_EQ(scalar("select formcontent from glformat where record=:r", {{"r", format}}).toString(),
                  c.before ? before : QString("checked"));
    }
}

TEST_F(FormatEditor, DetailFieldsAndSave)
{
    // A stored "Taken" lets the name check find a duplicate.
    addFormat("Taken", "1:CYM");
    dtaQry3->qryGlformat.open();
    TfrmFormdet add(2008505);
    add.show();
    EXPECT_EQ(add.windowTitle(), "Adding Financial Statement Format (Count: 1)");
    EXPECT_EQ(add.edtFormname()->text(), "*Change Me*");
    // A new format starts from the default text, which names the current user.
    EXPECT_TRUE(add.memContent()->toPlainText().contains("// Created by:    Admin User"));
    struct Case {
        QWidget* field;
        QString text;
        QString reason;
    };
    const Case cases[] = {
        {add.edtFormname(), "", "Field cannot be blank"},
        {add.edtFormname(), "Taken", "Duplicate name found"},
        {add.edtFormname(), "Balance Sheet", ""},
        {add.edtGltype(), "BS, PL,RE", ""},
        {add.edtGltype(), "BS, XX", "Field contains invalid types or characters"},
        {add.edtGltype(), "", ""},
        {add.memContent(), "  \n ", "Content cannot be blank"},
        {add.memContent(), "1:CYM\n@contents\n01000", ""},
    };
    for (const Case& k : cases) {
        if (auto* e = qobject_cast<QLineEdit*>(k.field)) e->setText(k.text);
        else static_cast<QPlainTextEdit*>(k.field)->setPlainText(k.text);
        // checkField returns true only when the field is valid, and a marked field's tooltip holds
        // the reason.
        EXPECT_EQ(add.checkField(k.field), k.reason.isEmpty()) << k.text.toStdString();
        EXPECT_EQ(add.isMarked(k.field) ? k.field->toolTip() : QString(), k.reason) << k.text.toStdString();
    }
    // F2 in the content puts the chosen code at the cursor.
    ui::setLookupRunner([](int code, const QString&) { return ui::LookupChoice{code == 9000155, "01100"}; });
    QTextCursor cursor = add.memContent()->textCursor();
    cursor.movePosition(QTextCursor::End);
    // Two places left of the end puts the cursor between "010" and "00", so inserting "01100"
    // gives "010" + "01100" + "00".
    cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 2);
    add.memContent()->setTextCursor(cursor);
    add.memContent()->setFocus();
    QTest::keyClick(add.memContent(), Qt::Key_F2);
    ui::setLookupRunner({});
    EXPECT_EQ(add.memContent()->toPlainText(), "1:CYM\n@contents\n0100110000");
    // The chosen code is also put on the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), "01100");
    add.memContent()->setPlainText("1:CYM\n@contents\n01000");
    // Marking the fields changed makes save() write the record.
    add.setFieldsChanged(true);
    ASSERT_TRUE(add.save());
    // The new record's number is read from the ChosenRecNo setting.
    const int saved = Settings[slot::ChosenRecNo].toInt();
    const db::Result row = sql("select formname, formcontent, formlines from glformat where record=:r", {{"r", saved}});
    ASSERT_EQ(row.rows.size(), 1);
    EXPECT_EQ(row.value(0, "formname").toString(), "Balance Sheet");
    // Typed "\n" line ends are stored as CRLF.
    EXPECT_EQ(row.value(0, "formcontent").toString(), "1:CYM\r\n@contents\r\n01000");
    // formlines holds one line number per content line, each ending in CRLF: three lines give "1",
    // "2" and "3".
    EXPECT_EQ(row.value(0, "formlines").toString(), "1\r\n2\r\n3\r\n");
    // The form stays for the next format.
    EXPECT_TRUE(add.isVisible());
    EXPECT_EQ(add.windowTitle(), "Adding Financial Statement Format (Count: 2)");
    EXPECT_EQ(add.edtFormname()->text(), "*Change Me*");
    testsupport::saveShot(&add, "frmformdet.png");
    add.close();

    // Changing keeps its own name, and the form closes after the save.
    dtaQry3->qryGlformat.refresh();
    dtaQry3->qryGlformat.locate("record", saved);
    TfrmFormdet change(2008510);
    change.show();
    EXPECT_EQ(change.edtFormname()->text(), "Balance Sheet");
    // A format's own name does not count as a duplicate when it is changed.
    EXPECT_TRUE(change.checkField(change.edtFormname()));
    change.edtGltype()->setText("BS");
    change.setFieldsChanged(true);
    ASSERT_TRUE(change.save());
    // In change mode a save closes the window.
    EXPECT_FALSE(change.isVisible());
    EXPECT_EQ(scalar("select gltype from glformat where record=:r", {{"r", saved}}).toString(), "BS");

    TfrmFormdet display(2008515);
    display.show();
    // Display mode makes the content read only, hides the types hint and Save, and relabels Cancel
    // as Close.
    EXPECT_TRUE(display.memContent()->isReadOnly());
    EXPECT_FALSE(display.lblTypesHint()->isVisible());
    EXPECT_FALSE(display.cmdSave()->isVisible());
    EXPECT_EQ(display.cmdCancel()->text(), "Close");
}
