// The detail-form base, offscreen: marking, the checks on leaving and on
// Save, captions and the add count, the close question, Enter, overwrite
// typing, F2 and the display mode.

#include "platform/ui/keyboardstate.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/db/textfit.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/fieldlimits.h"
#include "platform/ui/widgets/skins.h"
#include "tests/support/nolimit.h"
#include "tests/support/typing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QFormLayout>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

QString blankCheck(const QLineEdit* e)
{
    // A check returns an empty string when the value is fine and the reason otherwise. Text made
    // only of spaces counts as blank.
    return e->text().trimmed().isEmpty() ? QStringLiteral("Field cannot be blank") : QString();
}

// A salesman-like form: code, name and rate, Save and Cancel.
class SampleForm : public ui::DetailForm {
public:
    explicit SampleForm(ui::FormMode mode = ui::FormMode::Adding)
    {
        auto* lay = new QFormLayout(this);
        code = new ui::CodeEdit(this);
        code->setObjectName("edtCode");
        // Upper case turns typed letters into capitals, which a later test relies on when it types
        // s2 and reads back S2.
        code->setUpperCase(true);
        name = new QLineEdit(this);
        name->setObjectName("edtName");
        rate = new ui::MoneyEdit(this);
        ok = new QPushButton("Sa&ve", this);
        cancel = new QPushButton("Cancel", this);
        lay->addRow("&Code:", code);
        lay->addRow("&Name:", name);
        lay->addRow("C&omm. Rate:", rate);
        lay->addRow(ok, cancel);
        // Code and name carry checks that run when the box is left and again on Save. Rate is
        // registered without one, so it is tracked but never refused.
        addField(code, [this] { return blankCheck(code); });
        addField(name, [this] { return blankCheck(name); });
        addField(rate);
        setSaveButton(ok);
        setCancelButton(cancel);
        setTitle("Salesman Data");
        setMode(mode);
        // The handler counts its calls and returns true for a stored record. Tests read `saves` to
        // see whether Save got past the checks.
        setSaveHandler([this] {
            ++saves;
            return true;
        });
        code->setText("S1");
        name->setText("Ahmad");
    }

    void showActive()
    {
        // Focus moves by key need an active window, so tests that type wait here until the form is
        // active.
        show();
        activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(this, testsupport::kNoLimit));
    }

    ui::CodeEdit* code;
    QLineEdit* name;
    ui::MoneyEdit* rate;
    QPushButton* ok;
    QPushButton* cancel;
    int saves = 0;
};

// An opening-stock-like form: a quantity that cannot be zero and a unit
// amount that cannot be negative, the net amount worked out by the checks.
class AmountForm : public ui::DetailForm {
public:
    AmountForm()
    {
        auto* lay = new QFormLayout(this);
        // The second argument is passed to both number boxes. The 0.0001 typed later is expected
        // to be kept exactly.
        qty = new ui::NumberEdit(this, 4);
        unit = new ui::NumberEdit(this, 4);
        net = new ui::MoneyEdit(this);
        net->setReadOnly(true);
        // With `NoFocus`, Tab skips net, so leaving unit goes straight on to Save.
        net->setFocusPolicy(Qt::NoFocus);
        auto* ok = new QPushButton("Sa&ve", this);
        lay->addRow("&Quantity:", qty);
        lay->addRow("&Unit Amount:", unit);
        lay->addRow("Net Amount:", net);
        lay->addRow(ok);
        // Each check recomputes net from both boxes before judging its own. Whichever box is left,
        // net matches the two values typed so far.
        addField(qty, [this] {
            net->setValue(qty->value() * unit->value());
            return qty->value() == 0.0 ? QStringLiteral("Value cannot be zero") : QString();
        });
        addField(unit, [this] {
            net->setValue(qty->value() * unit->value());
            return unit->value() < 0.0 ? QStringLiteral("Value cannot be negative") : QString();
        });
        setSaveButton(ok);
        qty->setValue(1);
        unit->setValue(1);
        // The form is shown and made active in its constructor because every use of it types into
        // the boxes.
        EXPECT_TRUE(testsupport::showActive(this));
    }
    ui::NumberEdit* qty;
    ui::NumberEdit* unit;
    ui::MoneyEdit* net;
};

TEST(DetailForm, TheCheckOnLeavingReadsTheAmountTypedNow)
{
    AmountForm form;
    const struct {
        bool quantity;
        const char* typed;
        bool marked;
        double net;
    } steps[] = {{true, "0", true, 0},     {false, "-5", true, 0},
                 {true, "5", false, -25},  {false, "12.50", false, 62.5},
                 {true, "0.0001", false, 0}};
    // A trace from quantity 1 and unit 1. Quantity 0 is marked and net becomes 0. Unit -5 is
    // marked and net is 0×-5. Quantity 5 gives -25. Unit 12.50 gives 62.5 and clears its mark.
    // Quantity 0.0001 gives 0.00125, which the money box is expected to hold as 0.
    for (const auto& s : steps) {
        ui::NumberEdit* box = s.quantity ? form.qty : form.unit;
        QSignalSpy edited(box, &ui::NumberEdit::valueEdited);
        testsupport::typeAndTab(box, s.typed);
        EXPECT_NE(QApplication::focusWidget(), box) << s.typed << " left";
        EXPECT_EQ(form.isMarked(box), s.marked) << s.typed;
        EXPECT_DOUBLE_EQ(form.net->value(), s.net) << s.typed;
        // Exactly one `valueEdited` signal per step. The check that runs on leaving does not add a
        // second signal from the box typed in.
        EXPECT_EQ(edited.count(), 1) << s.typed << ": a user change";
    }
    // By the end the last wrong values have been retyped, so no field stays marked.
    EXPECT_EQ(form.invalidFieldCount(), 0);
    EXPECT_DOUBLE_EQ(form.qty->value(), 0.0001);
    EXPECT_DOUBLE_EQ(form.unit->value(), 12.5);
}

// A ledger-entry-like form: an entry date that takes the default date when
// left blank, and a from-to pair whose checks clear each other's mark.
class DateForm : public ui::DetailForm {
public:
    DateForm()
    {
        auto* lay = new QFormLayout(this);
        entry = new ui::DateEdit(this);
        from = new ui::DateEdit(this);
        to = new ui::DateEdit(this);
        ok = new QPushButton("Sa&ve", this);
        lay->addRow("&Date:", entry);
        lay->addRow("&From:", from);
        lay->addRow("&To:", to);
        lay->addRow(ok);
        addField(entry, [this] {
            // Only a blank entry date is filled, with 15 January 2026, before being judged. A date
            // that is neither blank nor valid is not replaced.
            if (entry->isBlank()) entry->setDate(QDate(2026, 1, 15));
            return entry->date().isValid() ? QString() : QStringLiteral("Date cannot be blank");
        });
        const auto order = [this] {
            return from->date().isValid() && to->date().isValid() && from->date() > to->date()
                       ? QStringLiteral("Ending date must be later than or equal to the starting date")
                       : QString();
        };
        // From and to each clear the other's mark before checking the order. Whichever end is
        // corrected, an order mark left on the other end is cleared too.
        addField(from, [this, order] {
            markField(to, true);
            return order();
        });
        addField(to, [this, order] {
            markField(from, true);
            return order();
        });
        setSaveButton(ok);
        setSaveHandler([this] {
            stored << entry->date() << from->date() << to->date();
            return true;
        });
        entry->setDate(QDate(2026, 1, 1));
        from->setDate(QDate(2026, 1, 1));
        to->setDate(QDate(2026, 12, 31));
        EXPECT_TRUE(testsupport::showActive(this));
    }
    ui::DateEdit* entry;
    ui::DateEdit* from;
    ui::DateEdit* to;
    QPushButton* ok;
    QList<QDate> stored;
};

TEST(DetailForm, AnImpossibleDateIsMarkedAndNeverStored)
{
    DateForm form;
    for (ui::DateEdit* box : {form.entry, form.from}) {
        // An impossible date is refused with the date box's own reason, not with the check's blank
        // reason, and the typed text is kept as it was.
        testsupport::typeAndTab(box, "31/02/2026");
        EXPECT_TRUE(form.isMarked(box));
        EXPECT_EQ(box->toolTip(), "Date is not valid");
        EXPECT_EQ(box->text(), "31/02/2026") << "neither blanked nor given the default date";
    }
    // The to check calls `markField(from, true)`, yet the mark for the impossible date on from
    // survives.
    testsupport::typeAndTab(form.to, "30/06/2026");
    EXPECT_TRUE(form.isMarked(form.from)) << "the other date's check does not clear it";
    EXPECT_EQ(form.from->toolTip(), "Date is not valid");
    EXPECT_FALSE(form.ok->isEnabled());
    // `save()` returns false with a field still marked, and the handler never runs, so nothing is
    // stored.
    EXPECT_FALSE(form.save());
    EXPECT_TRUE(form.stored.isEmpty());

    // Only a date left truly blank takes the default.
    testsupport::typeAndTab(form.entry, "");
    EXPECT_EQ(form.entry->date(), QDate(2026, 1, 15));
    EXPECT_FALSE(form.isMarked(form.entry));
    // The date is read day first, so 1/2/2026 is 1 February, as the stored list confirms.
    testsupport::typeAndTab(form.from, "1/2/2026");
    EXPECT_FALSE(form.isMarked(form.from));
    ASSERT_TRUE(form.save());
    EXPECT_EQ(form.stored, (QList<QDate>{QDate(2026, 1, 15), QDate(2026, 2, 1), QDate(2026, 6, 30)}));
}

TEST(DetailForm, MarkingDisablesSaveShowsTheReasonAndCountsEachFieldOnce)
{
    SampleForm form;
    EXPECT_TRUE(form.ok->isEnabled());

    // Marking sets the tooltip to the reason and paints the box yellow. Save is enabled only while
    // the count of marked fields is zero.
    form.markField(form.code, false, "Duplicate code found");
    EXPECT_FALSE(form.ok->isEnabled());
    EXPECT_EQ(form.code->toolTip(), "Duplicate code found");
    EXPECT_TRUE(form.code->styleSheet().contains("#FFFF00"));
    // Marking an already marked field only replaces its reason, and clearing a clear one changes
    // nothing. The count is of fields, not of calls.
    form.markField(form.code, false, "Code is not valid");  // already marked: counted once
    EXPECT_EQ(form.code->toolTip(), "Code is not valid");
    form.markField(form.name, false, "Field cannot be blank");
    EXPECT_EQ(form.invalidFieldCount(), 2);

    form.markField(form.code, true);
    EXPECT_EQ(form.invalidFieldCount(), 1);
    EXPECT_FALSE(form.ok->isEnabled()) << "another field is still marked";
    EXPECT_TRUE(form.code->toolTip().isEmpty());
    EXPECT_FALSE(form.code->styleSheet().contains("#FFFF00"));
    form.markField(form.name, true);
    form.markField(form.name, true);  // already clear: the count stays at 0
    EXPECT_EQ(form.invalidFieldCount(), 0);
    EXPECT_TRUE(form.ok->isEnabled());
}

TEST(DetailForm, FieldsAreCheckedOnLeavingAndAgainOnSave)
{
    // The scripted prompter, installed for this scope, records any message the form would show.
    // The test can then assert that none appeared.
    ui::ScriptedPrompter scripted;
    ui::PrompterScope scope(&scripted);
    SampleForm form;
    form.showActive();

    form.code->setFocus();
    form.code->clear();
    QTest::keyClick(form.code, Qt::Key_Tab);
    EXPECT_TRUE(form.isMarked(form.code)) << "left blank";
    EXPECT_EQ(form.code->toolTip(), "Field cannot be blank");
    form.code->setFocus();
    QTest::keyClicks(form.code, "s2");
    EXPECT_EQ(form.code->text(), "S2") << "codes are typed in capitals";
    QTest::keyClick(form.code, Qt::Key_Tab);
    EXPECT_FALSE(form.isMarked(form.code));

    // A field emptied without being left is caught by Save's own check.
    form.name->clear();
    // `save()` runs every field's check again, so the name emptied without leaving is marked and
    // the handler is never called.
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.saves, 0);
    EXPECT_TRUE(form.isMarked(form.name));
    EXPECT_TRUE(scripted.records().isEmpty()) << "marking shows no message";
}

TEST(DetailForm, CaptionsAndTheAddCount)
{
    // Only adding mode puts the count in the caption.
    EXPECT_EQ(ui::formCaption(ui::FormMode::Adding, "Salesman Data", 1), "Adding Salesman Data (Count: 1)");
    EXPECT_EQ(ui::formCaption(ui::FormMode::Changing, "Salesman Data", 3), "Changing Salesman Data");
    EXPECT_EQ(ui::formCaption(ui::FormMode::Displaying, "Salesman Data", 1), "Displaying Salesman Data");

    SampleForm adding;
    adding.show();
    QSignalSpy next(&adding, &ui::DetailForm::nextRecordStarted);
    EXPECT_EQ(adding.windowTitle(), "Adding Salesman Data (Count: 1)");
    // In adding mode a successful save raises the count in the title and emits
    // `nextRecordStarted`. It keeps the form open with the changed flag cleared. In changing mode
    // a save accepts and closes instead.
    ASSERT_TRUE(adding.save());
    EXPECT_EQ(adding.windowTitle(), "Adding Salesman Data (Count: 2)");
    EXPECT_EQ(next.count(), 1);
    EXPECT_TRUE(adding.isVisible()) << "adding goes on with the next record";
    EXPECT_FALSE(adding.fieldsChanged());

    SampleForm changing(ui::FormMode::Changing);
    changing.show();
    EXPECT_EQ(changing.windowTitle(), "Changing Salesman Data");
    ASSERT_TRUE(changing.save());
    EXPECT_FALSE(changing.isVisible());
    EXPECT_EQ(changing.result(), QDialog::Accepted);

    SampleForm once;
    once.setCloseAfterSave(true);
    once.show();
    ASSERT_TRUE(once.save());
    EXPECT_FALSE(once.isVisible()) << "a form opened to add one record closes after it";
}

// A form that opens a fresh record with its code box marked (blank) marks it
// again for each next record, so Save never looks ready with the box empty.
TEST(DetailForm, EachNextRecordIsMarkedAsTheFirstOpened)
{
    SampleForm form;
    QObject::connect(&form, &ui::DetailForm::nextRecordStarted, &form, [&form] { form.code->clear(); });
    form.code->clear();
    // `checkField` runs the code check before the form is shown, so the form opens with code
    // marked. That opening state is repeated for each next record, after the handler below blanks
    // the code.
    form.checkField(form.code);
    form.show();
    ASSERT_TRUE(form.isMarked(form.code));

    // Filling the code and checking it again clears the mark, so Save can run.
    form.code->setText("S1");
    form.checkField(form.code);
    ASSERT_TRUE(form.save());
    EXPECT_EQ(form.saves, 1);
    EXPECT_TRUE(form.isMarked(form.code)) << "the next record's code is blank again";
    EXPECT_FALSE(form.ok->isEnabled());
    const auto* notice = form.findChild<QLabel*>("lblSaveNotice");
    ASSERT_NE(notice, nullptr);
    // The reason Field cannot be blank does not begin with the caption's word Code, so the caption
    // is appended in brackets.
    EXPECT_EQ(notice->text(), "Save is unavailable: Field cannot be blank (Code)");
    EXPECT_FALSE(form.isMarked(form.name)) << "only what the first record opened with marked";
}

TEST(DetailForm, CloseQuestionOnlyWhenChangedAndNothingMarked)
{
    ui::ScriptedPrompter scripted;
    ui::PrompterScope scope(&scripted);
    const QString question = "One or more fields have been updated. Are you sure you want to discard these changes?";

    {
        SampleForm form;
        form.show();
        form.cancel->click();
        EXPECT_FALSE(form.isVisible()) << "unchanged: closes without asking";
        EXPECT_TRUE(scripted.records().isEmpty());
    }
    {
        SampleForm form;
        form.showActive();
        form.name->setFocus();
        QTest::keyClicks(form.name, "x");
        EXPECT_TRUE(form.fieldsChanged());
        // The next question is answered No, so the form stays open and one question is recorded.
        scripted.answer(ui::Button::No);
        form.cancel->click();
        EXPECT_TRUE(form.isVisible()) << "No keeps the form open";
        ASSERT_EQ(scripted.records().size(), 1);
        const ui::Message& m = scripted.records().first().message;
        EXPECT_EQ(m.text, question);
        EXPECT_EQ(m.caption, "Confirm");
        EXPECT_EQ(m.kind, ui::MessageKind::Confirmation);
        EXPECT_EQ(m.buttons, ui::Button::Yes | ui::Button::No);
        EXPECT_EQ(m.defaultButton, ui::Button::No);

        QTest::keyClick(&form, Qt::Key_Escape);  // asked again, answered by default: No
        EXPECT_TRUE(form.isVisible());
        scripted.answer(ui::Button::Yes);
        form.close();  // the window's close box
        EXPECT_FALSE(form.isVisible());
        // Cancel, Escape and the close box each asked once, so three questions are recorded in
        // all.
        EXPECT_EQ(scripted.records().size(), 3);
    }
    scripted.clear();
    {
        SampleForm form;
        form.show();
        // The changed flag is forced on. Because a field is then marked, closing skips the
        // question all the same.
        form.setFieldsChanged(true);
        form.markField(form.name, false, "Field cannot be blank");
        form.cancel->click();
        EXPECT_FALSE(form.isVisible()) << "a marked field closes without asking";
        EXPECT_TRUE(scripted.records().isEmpty());
    }
    {
        SampleForm form(ui::FormMode::Displaying);
        form.show();
        form.setFieldsChanged(true);
        form.cancel->click();
        EXPECT_FALSE(form.isVisible()) << "displaying never asks";
        EXPECT_TRUE(scripted.records().isEmpty());
    }
}

TEST(DetailForm, EnterMovesToTheNextField)
{
    SampleForm form;
    form.showActive();
    form.code->setFocus();
    // Return and keypad Enter both move focus to the next field instead of pressing Save.
    QTest::keyClick(form.code, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.name);
    QTest::keyClick(form.name, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.rate);
    EXPECT_EQ(form.saves, 0) << "Enter does not press Save";
    EXPECT_TRUE(form.isVisible());
}

TEST(DetailForm, TypingOverwritesUnlessInsertIsOnOrTextIsSelected)
{
    // The insert toggle is process-wide, so it is set off first. The test turns it on and back
    // off, leaving it as found.
    ui::setInsertToggle(false);
    SampleForm form;
    form.showActive();
    form.name->setFocus();
    form.name->setText("ABCD");
    form.name->setCursorPosition(1);
    // Overwrite from position 1 of ABCD: x replaces B and y replaces C. The next z replaces D and
    // w, past the end, is appended. Backspace at position 2 then removes the x.
    QTest::keyClicks(form.name, "xy");
    EXPECT_EQ(form.name->text(), "AxyD");
    QTest::keyClicks(form.name, "zw");
    EXPECT_EQ(form.name->text(), "Axyzw") << "z replaces D, w is added at the end";
    form.name->setCursorPosition(2);
    QTest::keyClick(form.name, Qt::Key_Backspace);
    EXPECT_EQ(form.name->text(), "Ayzw") << "Backspace deletes as usual";

    QTest::keyClick(form.name, Qt::Key_Insert);
    EXPECT_TRUE(ui::insertToggle());
    form.name->setCursorPosition(1);
    QTest::keyClicks(form.name, "Q");
    EXPECT_EQ(form.name->text(), "AQyzw") << "Insert on: the key is inserted";
    QTest::keyClick(form.name, Qt::Key_Insert);
    EXPECT_FALSE(ui::insertToggle());

    // Selecting the first three characters of AQyzw and typing k replaces the whole selection,
    // giving kzw.
    form.name->setSelection(0, 3);
    QTest::keyClicks(form.name, "k");
    EXPECT_EQ(form.name->text(), "kzw") << "a selection is replaced as a whole";
}

TEST(DetailForm, F2RunsTheFieldsLookup)
{
    SampleForm form;
    form.showActive();
    int looked = 0;
    // A lookup set on the form takes no argument and is run by F2 in that box. The code box's own
    // lookup receives the text and returns the chosen code, with an empty result meaning nothing
    // was chosen.
    form.setLookup(form.name, [&looked] { ++looked; });
    form.code->setLookup([](const QString& text) { return text == "S1" ? QStringLiteral("S100") : QString(); });
    form.name->setFocus();
    QTest::keyClick(form.name, Qt::Key_F2);
    EXPECT_EQ(looked, 1);

    form.code->setFocus();
    QTest::keyClick(form.code, Qt::Key_F2);
    EXPECT_EQ(form.code->text(), "S100");
    EXPECT_TRUE(form.fieldsChanged()) << "a code chosen is a change";
    // S100 has no match in the lookup, so the empty result leaves the text as it is.
    QTest::keyClick(form.code, Qt::Key_F2);
    EXPECT_EQ(form.code->text(), "S100") << "nothing chosen leaves the text";
}

TEST(DetailForm, DisplayingMakesFieldsReadOnlyAndHidesSave)
{
    SampleForm form(ui::FormMode::Displaying);
    form.show();
    // Displaying makes the boxes read-only and hides Save. `save()` then refuses without calling
    // the handler. Switching to changing mode undoes all of it.
    EXPECT_TRUE(form.code->isReadOnly());
    EXPECT_TRUE(form.rate->isReadOnly());
    EXPECT_FALSE(form.ok->isVisible());
    EXPECT_EQ(form.cancel->text(), "Close");
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.saves, 0);

    form.setMode(ui::FormMode::Changing);
    EXPECT_FALSE(form.code->isReadOnly());
    EXPECT_TRUE(form.ok->isVisible());
    EXPECT_EQ(form.cancel->text(), "Cancel");
}

// The tables a form names hold its text boxes to their own fields (the
// first table that has the field), and its Save refuses cut texts in those
// tables, and in no other, while the save handler runs.
TEST(DetailForm, ItsTablesLimitItsBoxesAndTheTextsItsSaveMayWrite)
{
    db::TableDef sp;
    sp.name = QStringLiteral("sp");
    sp.fields << db::field(QStringLiteral("code"), QStringLiteral("String(10)")) << db::field(QStringLiteral("name"), QStringLiteral("String(50)"));
    db::TableDef other;
    other.name = QStringLiteral("other");
    other.fields << db::field(QStringLiteral("code"), QStringLiteral("String(4)")) << db::field(QStringLiteral("name"), QStringLiteral("String(80)"));
    // Limits are installed for both tables, other first. The order that counts is the order of the
    // form's own tables.
    ui::installTextBoxLimits({other, sp});
    struct Case {
        const char* name;
        QStringList tables;
        const char *codeField, *nameField;
        int codeLimit, nameLimit;
        bool refusesInSp, refusesInOther;
    };
    const Case cases[] = {
        {"its own table", {QStringLiteral("sp")}, "sp.code", "sp.name", 10, 50, true, false},
        {"the first of its tables with the field", {QStringLiteral("other"), QStringLiteral("SP")}, "other.code", "other.name", 4, 80, true, true},
        {"no table", {}, "", "", 32767, 32767, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleForm form;
        form.setRecordTables(c.tables);
        QList<bool> refusing;
        form.setSaveHandler([&] {
            refusing = {db::refusesCutTextsIn(QStringLiteral("sp")), db::refusesCutTextsIn(QStringLiteral("other"))};
            return true;
        });
        form.show();
        EXPECT_EQ(ui::boxField(form.code), QString::fromLatin1(c.codeField));
        EXPECT_EQ(form.code->maxLength(), c.codeLimit);
        EXPECT_EQ(ui::boxField(form.name), QString::fromLatin1(c.nameField));
        EXPECT_EQ(form.name->maxLength(), c.nameLimit);
        // A 90-character name is cut to the box's limit: 50 under sp, 80 under other, and all 90
        // kept with no table.
        form.name->setText(QString(90, QLatin1Char('x')));
        EXPECT_EQ(form.name->text().size(), std::min(90, c.nameLimit));
        ASSERT_TRUE(form.save());
        EXPECT_EQ(refusing, QList<bool>({c.refusesInSp, c.refusesInOther}));
        // Refusal of cut texts holds only while the handler runs, and is off again once Save
        // returns.
        EXPECT_FALSE(db::refusesCutTexts());
    }
    // The limits are removed so later tests see default box lengths.
    ui::removeTextBoxLimits();
}

// The colour that covers most of a widget as it is drawn.
QRgb face(QWidget* w)
{
    // Counts every pixel's colour in a grab and returns the most frequent one. A tie keeps
    // whichever colour the hash visits first.
    const QImage picture = w->grab().toImage();
    QHash<QRgb, int> seen;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) ++seen[picture.pixel(x, y)];
    }
    QRgb most = 0;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (it.value() > seen.value(most)) most = it.key();
    }
    return most;
}

TEST(DetailForm, UnderEitherSkinWhatCannotBeTypedInOrClickedLooksSo)
{
    // The style sheet in force is saved so it can be restored after both skins have been applied.
    const QString before = qApp->styleSheet();
    for (const QString& skin : ui::skinNames()) {
        ASSERT_TRUE(ui::applySkin(skin));
        SampleForm shown(ui::FormMode::Displaying);
        auto* memo = new QPlainTextEdit(&shown);
        shown.addField(memo);
        auto* details = new QPushButton("Details", &shown);
        // A header button added to a displaying form is left disabled, as checked below.
        shown.addHeaderButton(details);
        SampleForm editing(ui::FormMode::Changing);
        auto* editable = new QPlainTextEdit(&editing);
        auto* enabled = new QPushButton("Details", &editing);
        for (QWidget* w : {static_cast<QWidget*>(memo), static_cast<QWidget*>(details), static_cast<QWidget*>(editable),
                           static_cast<QWidget*>(enabled)})
            w->resize(120, 40);
        shown.show();
        editing.show();
        EXPECT_FALSE(details->isEnabled());
        // Under each skin the read-only boxes, the memo and the disabled button on the displaying
        // form must have a different dominant colour from the same kinds of widget on the changing
        // form.
        EXPECT_NE(face(shown.name), face(editing.name)) << skin.toStdString();
        EXPECT_NE(face(shown.rate), face(editing.rate)) << skin.toStdString();
        EXPECT_NE(face(memo), face(editable)) << skin.toStdString();
        EXPECT_NE(face(details), face(enabled)) << skin.toStdString();
    }
    qApp->setStyleSheet(before);
}

}  // namespace
