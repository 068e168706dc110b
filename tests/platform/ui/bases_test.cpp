// The bases of the entry windows, offscreen: the line-list editor with its
// keys, access codes and line count; the line form handing a line back; the
// changed flags handed up through the kit; the document form's totals, its
// one-transaction save and add-mode repeat; the editable grid column; the
// navigator; and a window's result as a value.

#include "platform/db/error.h"
#include "platform/db/sql.h"
#include "platform/ui/access.h"
#include "platform/ui/formchanges.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/documentform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/linedetailform.h"
#include "platform/ui/widgets/linelisteditor.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "tests/platform/ui/uifixture.h"
#include "tests/support/nolimit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <optional>

namespace {

using Op = ui::LineListEditor::Operation;

// A line form over the fixture's lines: code and amount.
class LineForm : public ui::LineDetailForm {
public:
    // Builds a two-field form: the code field gets a check that returns a message when the code is
    // blank and an empty string otherwise, the amount field none. The detail buttons supply the
    // navigator, and start(mode) runs once the lines are attached.
    LineForm(db::DataSet* lines, ui::FormMode mode)
    {
        auto* lay = new QFormLayout;
        code = new QLineEdit(this);
        amount = new ui::MoneyEdit(this);
        lay->addRow("&Code:", code);
        lay->addRow("&Amount:", amount);
        addField(code, [this] { return code->text().trimmed().isEmpty() ? QString("Code cannot be blank") : QString(); });
        addField(amount);
        const ui::DetailButtons buttons = ui::MakeDetailButtons(this, false);
        auto* outer = new QVBoxLayout(this);
        outer->addLayout(lay);
        outer->addLayout(buttons.row);
        setTitle("Line");
        setLines(lines);
        setNavigator(buttons.navigator);
        start(mode);
    }
    // Values a line starts with in Adding mode; the tests take NEW reappearing after a save as the
    // sign that the next line began.
    void startLine() override
    {
        code->setText("NEW");
        amount->setValue(1.0);
    }
    // Fills the fields from the current record of the attached lines.
    void showLine() override
    {
        code->setText(lines()->fieldByName("code").asString());
        amount->setValue(lines()->fieldByName("amount").asFloat());
    }
    // code is written before the optional throw, so with failWrite set the record is already
    // partly changed; the failed-store test checks that this change does not remain in the list.
    void writeFields(db::DataSet& line) override
    {
        line.fieldByName("code").setAsString(code->text());
        if (failWrite) throw db::Error(19, "UNIQUE constraint failed: lines.code", "insert into lines");
        line.fieldByName("amount").setAsFloat(amount->value());
    }
    bool storeLine() override
    {
        // With failure set, storeInto handles the store as that failure kind; otherwise the base
        // class stores the line.
        return failure ? storeInto(*lines(), *failure) : ui::LineDetailForm::storeLine();
    }
    // The field that the failed-store test expects to hold focus after a failed save.
    QWidget* firstField() const override { return code; }

    QLineEdit* code;
    ui::MoneyEdit* amount;
    // failWrite makes writeFields throw a db::Error; failure chooses how storeLine reports it.
    bool failWrite = false;
    std::optional<StoreFailure> failure;
};

class BasesTest : public uitest::LinesFixture {
protected:
    // Each test gets the scripted prompter, an access check that records every code asked and
    // refuses only a code equal to refused, and all three changed flags cleared.
    void SetUp() override
    {
        uitest::LinesFixture::SetUp();
        ui::setPrompter(&prompter);
        ui::setAccessCheck([this](int code) {
            checked << code;
            return code != refused;
        });
        for (ui::FormLevel l : {ui::FormLevel::Form, ui::FormLevel::Detail, ui::FormLevel::Dialog}) ui::changedFlag(l) = false;
    }
    // The globals are reset so nothing later reaches this test's prompter or the this captured by
    // the access check.
    void TearDown() override
    {
        ui::setAccessCheck({});
        ui::setPrompter(nullptr);
        uitest::LinesFixture::TearDown();
    }
    // Walks records 1 to recordCount with setRecNo, so record numbers are one-based, and leaves
    // the cursor on the last record.
    QStringList codes()
    {
        QStringList out;
        for (int i = 1; i <= query->recordCount(); ++i) {
            query->setRecNo(i);
            out << query->fieldByName("code").asString();
        }
        return out;
    }

    ui::ScriptedPrompter prompter;
    QList<int> checked;
    int refused = 0;
};

// The editor over the fixture's lines; each operation records its code and
// Add appends a line, Delete deletes the current one.
class EditorTest : public BasesTest {
protected:
    // Registers the four operations with their codes: Add appends a line coded Z9, Delete deletes
    // the current record, Change and Display only record the code. The window must be active and
    // the grid focused for the key clicks below to reach it.
    void SetUp() override
    {
        BasesTest::SetUp();
        editor.setDataSet(query.get(), {"code", "amount"}, {"Code", "Amount"});
        editor.setOperation(Op::Add, 2008105, [this](int c) {
            ran << c;
            query->append();
            query->fieldByName("code").setAsString("Z9");
            query->post();
        });
        editor.setOperation(Op::Change, 2008110, [this](int c) { ran << c; });
        editor.setOperation(Op::Display, 2008115, [this](int c) { ran << c; });
        editor.setOperation(Op::Delete, 2008120, [this](int c) {
            ran << c;
            query->deleteRecord();
        });
        editor.resize(500, 300);
        editor.show();
        editor.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, testsupport::kNoLimit));
        editor.grid()->view()->setFocus();
    }
    ui::LineListEditor editor;
    QList<int> ran;
};

TEST_F(EditorTest, KeysAndButtonsRunTheirOperationsAfterTheAccessCheck)
{
    QSignalSpy changed(&editor, &ui::LineListEditor::linesChanged);
    EXPECT_EQ(editor.lineCount(), 5);
    // Starting from 5 lines: Insert adds (6), Enter and a double click on row 1 change without
    // altering the count, Delete removes the current line (5), and the Display button displays.
    // Each must ask the access check for its own code once and run exactly that operation.
    const struct {
        const char* what;
        std::function<void()> act;
        int code;
        int count;
    } cases[] = {
        {"Insert adds", [&] { QTest::keyClick(editor.grid()->view(), Qt::Key_Insert); }, 2008105, 6},
        {"Enter changes", [&] { QTest::keyClick(editor.grid()->view(), Qt::Key_Return); }, 2008110, 6},
        {"Delete deletes", [&] { QTest::keyClick(editor.grid()->view(), Qt::Key_Delete); }, 2008120, 5},
        {"Display button", [&] { editor.button(Op::Display)->click(); }, 2008115, 5},
        {"double click changes",
         [&] {
             QWidget* vp = editor.grid()->view()->viewport();
             const QRect r = editor.grid()->view()->visualRect(editor.grid()->view()->model()->index(1, 0));
             QTest::mouseDClick(vp, Qt::LeftButton, {}, r.center());
         },
         2008110, 5},
    };
    for (const auto& c : cases) {
        ran.clear();
        checked.clear();
        c.act();
        EXPECT_EQ(checked, QList<int>({c.code})) << c.what;
        EXPECT_EQ(ran, QList<int>({c.code})) << c.what;
        EXPECT_EQ(editor.lineCount(), c.count) << c.what;
    }
    EXPECT_EQ(changed.count(), 2) << "the add and the delete changed the lines";
    EXPECT_TRUE(ui::changedFlag(ui::FormLevel::Form));

    // A refused code runs nothing; without a current line only Add runs.
    ran.clear();
    // With Delete's code refused, run returns false before the operation runs.
    refused = 2008120;
    EXPECT_FALSE(editor.run(Op::Delete));
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(editor.lineCount(), 5);
    // A filter matching no code empties the list; Change and Display need a current line and fail,
    // while Add still runs.
    query->setFilter("code = 'none'");
    query->setFiltered(true);
    EXPECT_EQ(editor.lineCount(), 0);
    for (Op op : {Op::Change, Op::Display}) EXPECT_FALSE(editor.run(op));
    EXPECT_TRUE(editor.run(Op::Add));
}

TEST_F(EditorTest, AFullListRefusesAnotherLine)
{
    // The fixture has 5 lines, so one Add fits under the limit of 6 and the second is refused with
    // the given text as a warning.
    editor.setMaxLines(6, "The maximum number of body lines is 6");
    EXPECT_TRUE(editor.run(Op::Add));
    EXPECT_EQ(editor.lineCount(), 6);
    checked.clear();
    ran.clear();
    EXPECT_FALSE(editor.run(Op::Add));
    EXPECT_EQ(editor.lineCount(), 6);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(checked.isEmpty()) << "refused before the access check";
    ASSERT_EQ(prompter.records().size(), 1);
    EXPECT_EQ(prompter.records().first().message.kind, ui::MessageKind::Warning);
    EXPECT_EQ(prompter.records().first().message.text, "The maximum number of body lines is 6");
    EXPECT_TRUE(editor.run(Op::Change)) << "the other operations still run";
}

TEST_F(EditorTest, ReadOnlyKeepsOnlyDisplay)
{
    // Read-only hides Add and Delete, ignores Insert and Delete, and makes Enter run Display, so
    // Display's code is the only one recorded.
    editor.setReadOnly(true);
    EXPECT_FALSE(editor.button(Op::Add)->isVisible());
    EXPECT_FALSE(editor.button(Op::Delete)->isVisible());
    EXPECT_TRUE(editor.button(Op::Display)->isVisible());
    QTest::keyClick(editor.grid()->view(), Qt::Key_Insert);
    QTest::keyClick(editor.grid()->view(), Qt::Key_Delete);
    QTest::keyClick(editor.grid()->view(), Qt::Key_Return);
    EXPECT_EQ(ran, QList<int>({2008115})) << "Enter displays";
    EXPECT_EQ(editor.lineCount(), 5);
}

TEST_F(BasesTest, ALineFormAddsLinesAndChangesTheLineItWasOpenedOn)
{
    // Adding: each save appends and starts the next line.
    {
        // In Adding mode a save appends the line and restarts the form: addCount is 2 after one
        // save and editedLine is -1 because no existing line is being edited.
        LineForm form(query.get(), ui::FormMode::Adding);
        EXPECT_EQ(form.code->text(), "NEW");
        form.code->setText("E5");
        ASSERT_TRUE(form.save());
        EXPECT_EQ(form.addCount(), 2);
        EXPECT_EQ(form.code->text(), "NEW") << "the next line";
        EXPECT_EQ(form.editedLine(), -1);
    }
    EXPECT_EQ(query->recordCount(), 6);
    EXPECT_TRUE(ui::changedFlag(ui::FormLevel::Form)) << "the save was handed to the level above";
    // Form set and Detail clear after the save is the pattern that handUp from the Detail level
    // gives in the FormChanges test.
    EXPECT_FALSE(ui::changedFlag(ui::FormLevel::Detail));

    // Changing the second line writes it back there, wherever the cursor went.
    query->setRecNo(2);
    // The form is opened on record 2; moving the cursor to the last record before saving must not
    // redirect the change, so B2X takes the place of B2.
    LineForm form(query.get(), ui::FormMode::Changing);
    EXPECT_EQ(form.code->text(), "B2");
    form.code->setText("B2X");
    query->last();
    ASSERT_TRUE(form.save());
    EXPECT_EQ(codes(), QStringList({"A1", "B2X", "B3", "C4", "D5", "E5"}));
}

TEST_F(BasesTest, AFailedStoreLeavesTheListAsItWasAndSaysWhy)
{
    using F = ui::LineDetailForm::StoreFailure;
    // Without a failure kind the user sees a generic error; with EngineText the engine's message
    // is shown as a warning, in Adding and Changing alike.
    const struct {
        std::optional<F> failure;
        ui::FormMode mode;
        ui::MessageKind kind;
        const char* text;
    } cases[] = {
        {std::nullopt, ui::FormMode::Adding, ui::MessageKind::Error,
         "This data could not be saved at this time. Please try again later."},
        {F::EngineText, ui::FormMode::Adding, ui::MessageKind::Warning, "UNIQUE constraint failed: lines.code"},
        {F::EngineText, ui::FormMode::Changing, ui::MessageKind::Warning, "UNIQUE constraint failed: lines.code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        prompter.clear();
        query->setRecNo(2);
        LineForm form(query.get(), c.mode);
        // Shown so focus can move; amount takes focus first, so finding code focused afterwards
        // means the failed save moved it there.
        form.show();
        form.failure = c.failure;
        form.failWrite = true;
        form.code->setText("ZZ");
        form.amount->setFocus();
        EXPECT_FALSE(form.save());
        // The list keeps its five codes and the data set is back in Browse, so the partly written
        // ZZ was cancelled.
        EXPECT_EQ(codes(), QStringList({"A1", "B2", "B3", "C4", "D5"}));
        EXPECT_EQ(query->state(), db::DataSetState::Browse);
        ASSERT_EQ(prompter.records().size(), 1);
        EXPECT_EQ(prompter.records().first().message.kind, c.kind);
        EXPECT_EQ(prompter.records().first().message.text, c.text);
        EXPECT_EQ(form.focusWidget(), form.code);
    }
}

TEST_F(BasesTest, ADisplayedLinePagesThroughTheList)
{
    // Opened on record 1 of 5: First and Prior are disabled, Next shows B2, Last shows D5, after
    // which Next and Last are disabled.
    query->setRecNo(1);
    LineForm form(query.get(), ui::FormMode::Displaying);
    ui::RecordNavigator* nav = form.navigator();
    ASSERT_TRUE(nav);
    EXPECT_FALSE(nav->isHidden());
    EXPECT_FALSE(nav->cmdFirst->isEnabled());
    EXPECT_FALSE(nav->cmdPrior->isEnabled());
    EXPECT_TRUE(nav->cmdNext->isEnabled());
    nav->cmdNext->click();
    EXPECT_EQ(form.code->text(), "B2");
    nav->cmdLast->click();
    EXPECT_EQ(form.code->text(), "D5");
    EXPECT_FALSE(nav->cmdNext->isEnabled());
    EXPECT_FALSE(nav->cmdLast->isEnabled());
    EXPECT_TRUE(nav->cmdFirst->isEnabled());
}

TEST(RecordNavigator, FourButtonsThatCanBeToldApartAndStopAtTheEnds)
{
    ui::RecordNavigator nav;
    const QList<QAbstractButton*> buttons{nav.cmdFirst, nav.cmdPrior, nav.cmdNext, nav.cmdLast};
    QSet<QString> tips;
    QList<QImage> pictures;
    // Each button must refuse focus, carry a non-null icon that differs from the others, and one
    // of the four tooltips.
    for (QAbstractButton* b : buttons) {
        tips << b->toolTip();
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        const QImage picture = b->icon().pixmap(16, 16).toImage();
        EXPECT_FALSE(picture.isNull()) << b->objectName().toStdString();
        for (const QImage& other : pictures) EXPECT_NE(picture, other) << b->objectName().toStdString();
        pictures << picture;
    }
    EXPECT_EQ(tips, QSet<QString>({"First record", "Prior record", "Next record", "Last record"}));

    // Over a list that is not a data set.
    int at = 1;
    QList<int> shown;
    // setLines takes the line count, a getter for the current line and a setter called on
    // navigation; positions are zero-based, so with 3 lines the last is 2. From 1: Next gives 2,
    // the second Next is disabled and does nothing, Prior gives 1, First gives 0.
    nav.setLines([] { return 3; }, [&] { return at; }, [&](int line) {
        at = line;
        shown << line;
    });
    for (QAbstractButton* b : buttons) EXPECT_TRUE(b->isEnabled());
    nav.cmdNext->click();
    nav.cmdNext->click();
    nav.cmdPrior->click();
    nav.cmdFirst->click();
    EXPECT_EQ(shown, QList<int>({2, 1, 0})) << "Next is disabled on the last line";
    EXPECT_FALSE(nav.cmdPrior->isEnabled());
    EXPECT_TRUE(nav.cmdLast->isEnabled());
}

// A document over the fixture's lines: its total is the sum of the amounts,
// it may be saved only when that is not negative, and its save writes one
// row of "lines" per line through the routine.
class SampleDocument : public ui::DocumentForm {
public:
    // The header gets a ref field, a copy button and a grouped details button. Add in the lines
    // editor runs a real LineForm in Adding mode with code N1 and lineAmount, so the new line is
    // stored through the line form's own save.
    SampleDocument(db::Database& database, db::DataSet* lines, ui::FormMode mode)
    {
        ref = new QLineEdit(this);
        headerArea()->addWidget(ref);
        addField(ref);
        copy = new QPushButton("...", this);
        headerArea()->addWidget(copy);
        auto* group = new QGroupBox("Party", this);
        details = new QPushButton("Details", group);
        (new QHBoxLayout(group))->addWidget(details);
        headerArea()->addWidget(group);
        this->lines()->setDataSet(lines, {"code", "amount"});
        this->lines()->setOperation(ui::LineListEditor::Operation::Add, 2008105, [this, lines](int) {
            LineForm line(lines, ui::FormMode::Adding);
            line.code->setText("N1");
            line.amount->setValue(lineAmount);
            line.save();
        });
        addTotal("&Total:", "edtTotal");
        // Sums amount over all records; the second member of Totals allows a save only when the
        // sum is not negative.
        setTotalsRoutine([lines] {
            double sum = 0.0;
            for (int i = 1; i <= lines->recordCount(); ++i) {
                lines->setRecNo(i);
                sum += lines->fieldByName("amount").asFloat();
            }
            return Totals{{sum}, sum >= 0.0};
        });
        // Counts each run, inserts one lines row per record with the code prefixed by S, then
        // throws if failAfterWriting is set or returns false if refuse is set; the transaction
        // test relies on the rows being written before either failure.
        setSaveRoutine(database, [this, &database, lines] {
            ++saves;
            for (int i = 1; i <= lines->recordCount(); ++i) {
                lines->setRecNo(i);
                db::insertRow(database, "lines", db::FieldValues{{"code", "S" + lines->fieldByName("code").asString()}});
            }
            if (failAfterWriting) throw db::Error(db::ErrEngine, "disk full");
            return !refuse;
        });
        setTitle("Sample Document");
        start(mode);
    }
    // Counts fresh starts and clears ref; the transaction test expects exactly one call after a
    // successful add-mode save.
    void newDocument() override
    {
        ++started;
        ref->clear();
    }
    QLineEdit* ref;
    QPushButton* copy;
    QPushButton* details;
    double lineAmount = 2.5;
    bool failAfterWriting = false;
    bool refuse = false;
    int saves = 0;
    int started = 0;
};

TEST_F(BasesTest, ALineSavedInALineFormReachesTheDocumentThroughTheKit)
{
    SampleDocument doc(database, query.get(), ui::FormMode::Adding);
    // 1334.55 is the sum of the fixture's five amounts, and a freshly started document has no
    // changes.
    EXPECT_DOUBLE_EQ(doc.total(0)->value(), 1334.55);
    EXPECT_FALSE(doc.fieldsChanged());

    // A line of -2000 makes the total 1334.55 - 2000 = -665.45, below zero, so the routine
    // disallows saving and save returns false without running the save routine.
    doc.lineAmount = -2000.0;
    ASSERT_TRUE(doc.lines()->run(ui::LineListEditor::Operation::Add));
    EXPECT_TRUE(doc.fieldsChanged()) << "the line form's save marked the document changed";
    EXPECT_TRUE(ui::changedFlag(ui::FormLevel::Form));
    EXPECT_EQ(doc.lines()->lineCount(), 6);
    EXPECT_DOUBLE_EQ(doc.total(0)->value(), -665.45) << "totals recomputed";
    EXPECT_FALSE(doc.saveButton()->isEnabled()) << "the routine does not allow a save";
    EXPECT_FALSE(doc.save());
    EXPECT_EQ(doc.saves, 0);

    // Closing now asks; No keeps the document open.
    doc.show();
    // The prompter answers No to the close question, so reject leaves the document open after
    // asking once.
    prompter.answer(ui::Button::No);
    doc.reject();
    EXPECT_TRUE(doc.isVisible());
    ASSERT_EQ(prompter.records().size(), 1);
    EXPECT_EQ(prompter.records().first().message.text, ui::DetailForm::defaultCloseQuestion());
}

TEST_F(BasesTest, AnEditInTheLinesEditableColumnChangesTheDocument)
{
    SampleDocument doc(database, query.get(), ui::FormMode::Changing);
    // Column 1 is amount; changing row 3 gives a total of 1334.55 - 1234.56 + 34.56 = 134.55 and
    // marks the document changed.
    doc.lines()->grid()->setEditableColumn(1);
    QAbstractItemModel* m = doc.lines()->grid()->view()->model();
    ASSERT_TRUE(m->setData(m->index(3, 1), 34.56, Qt::EditRole));
    EXPECT_TRUE(doc.fieldsChanged());
    EXPECT_DOUBLE_EQ(doc.total(0)->value(), 134.55) << "1234.56 became 34.56";
}

TEST_F(BasesTest, TheDocumentSaveIsOneTransaction)
{
    const int before = query->recordCount();
    // Counts rows written by the save routine, the only codes here that start with S.
    auto stored = [this] { return db::runSql(database, "select count(*) from lines where code like 'S%'").rows.first().value(0).toInt(); };
    SampleDocument doc(database, query.get(), ui::FormMode::Adding);
    doc.ref->setText("R1");

    // A failure after some rows were written leaves none of them.
    doc.failAfterWriting = true;
    EXPECT_FALSE(doc.save());
    EXPECT_EQ(stored(), 0);
    ASSERT_FALSE(prompter.records().isEmpty());
    EXPECT_EQ(prompter.records().last().message.text, ui::DocumentForm::defaultSaveFailedMessage());
    EXPECT_EQ(doc.ref->text(), "R1") << "the entered data stays";

    // A refusal of the routine's own keeps nothing either.
    doc.failAfterWriting = false;
    doc.refuse = true;
    EXPECT_FALSE(doc.save());
    EXPECT_EQ(stored(), 0);

    // Saved while adding: the next document starts, the count goes up.
    doc.refuse = false;
    // A successful save keeps one S row per line (before, the line count at the start), starts the
    // next document once, raises addCount to 2 and clears ref and the changed flags.
    ASSERT_TRUE(doc.save());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(doc.started, 1);
    EXPECT_EQ(doc.addCount(), 2);
    EXPECT_EQ(doc.ref->text(), "");
    EXPECT_FALSE(doc.fieldsChanged());
    EXPECT_FALSE(ui::changedFlag(ui::FormLevel::Form));
}

// A document that names its tables refuses a save that would cut a text of
// one of them: the field is named in a warning and nothing is written.
TEST_F(BasesTest, ADocumentSaveThatWouldCutATextOfItsTablesIsRefusedNamingTheField)
{
    SampleDocument doc(database, query.get(), ui::FormMode::Adding);
    // With lines named as a record table, the S-prefixed code is checked against the field's
    // length of 10 before writing; its 11 characters are refused with a warning naming the field,
    // and the row count does not move.
    doc.setRecordTables({"lines"});
    query->append();
    query->fieldByName("code").setAsString("ABCDEFGHIJ");  // saved as "SABCDEFGHIJ"
    query->post();
    const auto rows = [this] { return db::runSql(database, "select count(*) from lines").rows.first().value(0).toInt(); };
    const int before = rows();
    prompter.clear();
    EXPECT_FALSE(doc.save());
    ASSERT_EQ(prompter.records().size(), 1);
    EXPECT_EQ(prompter.records().last().message.kind, ui::MessageKind::Warning);
    EXPECT_EQ(prompter.records().last().message.text, "The text for \"code\" has 11 characters; the field keeps 10.");
    EXPECT_EQ(rows(), before);
}

// While another workstation rebuilds the ledgers, a document save is refused
// at once with the job and the workstation named, and nothing is written.
TEST_F(BasesTest, ADocumentSaveDuringMaintenanceElsewhereNamesTheJob)
{
    // Another holder takes an exclusive flock on maintain.lck in the database folder and writes
    // the job name and then the workstation, one per line; the refusal message is built from those
    // two lines.
    const QByteArray markFile = QFile::encodeName(database.directory() + "/maintain.lck");
    const int other = ::open(markFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    const QByteArray content = "The ledger rebuild\nACCOUNTS-2\n";
    ASSERT_EQ(::write(other, content.constData(), content.size()), content.size());

    const int before = query->recordCount();
    SampleDocument doc(database, query.get(), ui::FormMode::Adding);
    doc.ref->setText("R1");
    EXPECT_FALSE(doc.save());
    ::close(other);
    EXPECT_EQ(doc.saves, 0) << "the save routine ran";
    ASSERT_EQ(prompter.records().size(), 1);
    EXPECT_EQ(prompter.records().last().message.text,
              "The company is under maintenance: The ledger rebuild is running on workstation ACCOUNTS-2. Please try again when it has finished.");
    EXPECT_EQ(doc.ref->text(), "R1") << "the entered data stays";
    EXPECT_EQ(db::runSql(database, "select count(*) from lines").rows.first().value(0).toInt(), before);
}

TEST_F(BasesTest, ADisplayedDocumentOffersOnlyDisplayAndItsNavigator)
{
    // Displaying makes the lines read-only so Add fails, shows the navigator and hides Save; the
    // header buttons are disabled with the fields, details inside the group box included, and are
    // enabled in an Adding document.
    SampleDocument doc(database, query.get(), ui::FormMode::Displaying);
    EXPECT_TRUE(doc.lines()->isReadOnly());
    EXPECT_FALSE(doc.lines()->run(ui::LineListEditor::Operation::Add));
    EXPECT_FALSE(doc.navigator()->isHidden());
    EXPECT_TRUE(doc.saveButton()->isHidden());
    // The header's buttons go with its fields, inside a group too.
    EXPECT_FALSE(doc.copy->isEnabled());
    EXPECT_FALSE(doc.details->isEnabled());
    SampleDocument adding(database, query.get(), ui::FormMode::Adding);
    EXPECT_TRUE(adding.copy->isEnabled());
    EXPECT_TRUE(adding.details->isEnabled());
}

TEST_F(BasesTest, OnlyTheEditableColumnTakesAnEdit)
{
    // A grid over three columns, shown and active so that typing reaches its view.
    ui::Grid grid;
    grid.setDataSet(query.get(), {"code", "name", "amount"});
    QSignalSpy edited(&grid, &ui::Grid::cellEdited);
    grid.resize(500, 300);
    grid.show();
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid, testsupport::kNoLimit));
    QTreeView* view = grid.view();
    QAbstractItemModel* m = view->model();

    // No column by default.
    EXPECT_FALSE(m->flags(m->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(m->index(0, 2), 9.0, Qt::EditRole));

    // Only column 2, amount, becomes editable; column 1 still refuses.
    grid.setEditableColumn(2);
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(m->index(0, 1), "X", Qt::EditRole));
    EXPECT_TRUE(m->flags(m->index(0, 2)) & Qt::ItemIsEditable);

    // Typing in the editable column edits the line (not a search).
    view->setFocus();
    // Typing 7 on row 1 of the editable column opens an editor instead of starting a search;
    // Return then commits it.
    view->setCurrentIndex(m->index(1, 2));
    QTest::keyClicks(view, "7");
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, view) << "an editor opened";
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the edit is committed from the event loop
    // Model row 1 is record 2, since records are numbered from one; cellEdited reports row 1 and
    // column 2, and the search text stays empty.
    query->setRecNo(2);
    EXPECT_EQ(query->fieldByName("amount").asFloat(), 7.0);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.first().at(0).toInt(), 1);
    EXPECT_EQ(edited.first().at(1).toInt(), 2);
    EXPECT_EQ(grid.searchText(), "");
}

TEST(FormChanges, ASaveHandsTheChangeOneLevelUp)
{
    bool form = false, detail = false, dialog = false;
    // Binds the three level flags to locals; each case sets one level's flag and hands it up: that
    // flag is cleared, the parent's is set and changed is emitted with the parent level. From Form
    // nothing above is set or emitted.
    ui::bindChangedFlag(ui::FormLevel::Form, &form);
    ui::bindChangedFlag(ui::FormLevel::Detail, &detail);
    ui::bindChangedFlag(ui::FormLevel::Dialog, &dialog);
    QList<ui::FormLevel> told;
    const auto listening = QObject::connect(&ui::formChanges(), &ui::FormChanges::changed, [&](ui::FormLevel at) { told << at; });
    const struct {
        ui::FormLevel from;
        bool* own;
        bool* up;
    } cases[] = {
        {ui::FormLevel::Dialog, &dialog, &detail},
        {ui::FormLevel::Detail, &detail, &form},
        {ui::FormLevel::Form, &form, nullptr},
    };
    for (const auto& c : cases) {
        form = detail = dialog = false;
        *c.own = true;
        told.clear();
        ui::formChanges().handUp(c.from);
        EXPECT_FALSE(*c.own) << int(c.from);
        if (c.up) {
            EXPECT_TRUE(*c.up) << int(c.from);
            EXPECT_EQ(told, QList<ui::FormLevel>({ui::parentLevel(c.from)})) << int(c.from);
        } else {
            EXPECT_TRUE(told.isEmpty()) << "nothing above the form";
        }
    }
    QObject::disconnect(listening);
    // Unbinding keeps the global bindings from pointing at these locals once the test returns.
    for (ui::FormLevel l : {ui::FormLevel::Form, ui::FormLevel::Detail, ui::FormLevel::Dialog}) ui::bindChangedFlag(l, nullptr);
}

TEST(WindowResult, OpeningAWindowReturnsWhatHappened)
{
    ui::WindowRegistry& registry = ui::windowRegistry();
    qint64 leftRecord = 0;
    QString leftChoice;
    // The reader copies leftRecord and leftChoice into each result; the registered opener sets
    // them to 41 plus the tag and D1, so tag 1 gives record 42.
    ui::setWindowResultReader([&](ui::WindowResult& r) {
        r.record = leftRecord;
        r.chosen = leftChoice;
    });
    registry.add("TfrmSample", [&](const ui::WindowRequest& r) {
        leftRecord = 41 + r.tag.value_or(0);
        leftChoice = "D1";
        return ui::ModalOk;
    });
    const ui::WindowResult saved = ui::RunWindow("TfrmSample", 1);
    EXPECT_TRUE(saved.accepted());
    EXPECT_EQ(saved.record, 42);
    EXPECT_EQ(saved.chosen, "D1");

    // A test answering in place of the window leaves its values the same way.
    {
        // The hook answers in place of the registered window with ModalCancel after clearing the
        // values, and the reader still fills the result from them, giving 0 and an empty choice.
        ui::WindowHookScope hook([&](const ui::WindowRequest&) -> std::optional<int> {
            leftRecord = 0;
            leftChoice.clear();
            return ui::ModalCancel;
        });
        const ui::WindowResult cancelled = ui::RunWindow("TfrmSample");
        EXPECT_FALSE(cancelled.accepted());
        EXPECT_EQ(cancelled.record, 0);
        EXPECT_EQ(cancelled.chosen, "");
    }
    // Reader and registry are global, so both are reset for later tests.
    ui::setWindowResultReader({});
    registry.clear();
}

}  // namespace
