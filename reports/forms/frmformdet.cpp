/*
 * Adds, changes or displays one financial-statement format in a detail form, reading the current
 * row of the shared glformat query. The constructor builds the name, GL types and content fields,
 * gives each a check function and, when a navigator exists, wires it so that moving through rows
 * reloads the fields through loadCurrent. A new record gets defaults from startNew. An existing
 * one is shown from the query and then read again from storage into asRead_, and saveRecord hands
 * that map to SaveFormat as the version a change is held against. The saved record number goes
 * into Settings[slot::ChosenRecNo], which starts at -1 and is set back to -1 when a save fails, so
 * the list window can move to the saved row.
 */
#include "reports/forms/frmformdet.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "reports/formatlanguage.h"
#include "reports/formatstore.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Only the add and change module codes select those modes; every other tag, including 0, opens the
// form read-only.
ui::FormMode modeOfTag(int Tag)
{
    if (Tag == mod::AddFinancialStatementFormats) return ui::FormMode::Adding;
    if (Tag == mod::ChangeFinancialStatementFormats) return ui::FormMode::Changing;
    return ui::FormMode::Displaying;
}

// Shown for save failures other than a change made elsewhere.
const char* kSaveFailed = "The data could not be saved at this time. Please try again later.";

}  // namespace

TfrmFormdet::TfrmFormdet(int Tag, QWidget* parent) : ui::DetailForm(parent)
{
    setObjectName(QStringLiteral("frmFormdet"));
    const ui::FormMode formMode = modeOfTag(Tag);
    auto* grid = new QGridLayout;
    auto* lblName = new QLabel(QStringLiteral("&Name:"), this);
    edtFormname_ = new QLineEdit(this);
    edtFormname_->setObjectName(QStringLiteral("edtFormname"));
    edtFormname_->setMaxLength(50);
    lblName->setBuddy(edtFormname_);
    auto* lblTypes = new QLabel(QStringLiteral("GL &Types:"), this);
    edtGltype_ = new QLineEdit(this);
    edtGltype_->setObjectName(QStringLiteral("edtGltype"));
    edtGltype_->setMaxLength(50);
    edtGltype_->setToolTip(QStringLiteral("Valid types, if entered, are BS, PL, RE, DL, CL separated by commas"));
    // textEdited fires only on user edits, so the setText below does not call this lambda again.
    // Text that is already upper case returns early, and the cursor is restored because setText
    // moves it to the end.
    connect(edtGltype_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t == t.toUpper()) return;
        const int at = edtGltype_->cursorPosition();
        edtGltype_->setText(t.toUpper());
        edtGltype_->setCursorPosition(at);
    });
    lblTypes->setBuddy(edtGltype_);
    lblTypesHint_ = new QLabel(QStringLiteral("(Leave blank for all or enter specified separated by comma)"), this);
    lblTypesHint_->setObjectName(QStringLiteral("lblTypesHint"));
    auto* lblContent = new QLabel(QStringLiteral("C&ontent:"), this);
    memContent_ = new QPlainTextEdit(this);
    memContent_->setObjectName(QStringLiteral("memContent"));
    memContent_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memContent_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memContent_->setMinimumSize(560, 360);
    // The filter shows the F2 hint while the content has focus.
    memContent_->installEventFilter(this);
    lblContent->setBuddy(memContent_);
    lblContentHint_ = new QLabel(QStringLiteral("(To insert a GL code, position cursor to desired location and press F2 to select)"), this);
    lblContentHint_->setObjectName(QStringLiteral("lblContentHint"));
    // Hidden until the content gets focus in a mode other than displaying.
    lblContentHint_->hide();

    grid->addWidget(lblName, 0, 0);
    grid->addWidget(edtFormname_, 0, 1);
    grid->addWidget(lblTypes, 1, 0);
    grid->addWidget(edtGltype_, 1, 1);
    grid->addWidget(lblTypesHint_, 2, 1);
    grid->addWidget(lblContent, 3, 0, Qt::AlignTop);
    grid->addWidget(memContent_, 3, 1);
    grid->addWidget(lblContentHint_, 4, 1);

    addField(edtFormname_, [this] { return CheckFormatName(edtFormname_->text(), mode() == ui::FormMode::Adding ? 0 : record_); });
    addField(edtGltype_, [this] { return CheckFormatGlTypes(edtGltype_->text()); });
    addField(memContent_, [this] { return CheckFormatContent(memContent_->toPlainText()); });
    // The lookup key on the content runs insertGlCode.
    setLookup(memContent_, [this] { insertGlCode(); });

    // In display mode the buttons are built for viewing only.
    const ui::DetailButtons buttons = ui::MakeDetailButtons(this, formMode == ui::FormMode::Displaying);
    cmdSave_ = buttons.ok;
    cmdCancel_ = buttons.cancel;
    navigator_ = buttons.navigator;
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid, 1);
    outer->addLayout(buttons.row);

    setTitle(QStringLiteral("Financial Statement Format"));
    setCloseQuestion(QStringLiteral("Record appears to have been changed. Do you wish to discard changes?"));
    setMode(formMode);
    setSaveHandler([this] { return saveRecord(); });
    setRecordTables({QStringLiteral("glformat")});
    // After one record is saved in adding mode, the next record starts from the defaults again.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startNew(); });
    if (formMode == ui::FormMode::Displaying) lblTypesHint_->hide();

    // With no dtaQry3, query_ stays null, the navigator is not wired, and loadCurrent leaves the
    // fields unfilled.
    query_ = dtaQry3 ? &dtaQry3->qryGlformat : nullptr;
    if (navigator_ && query_) navigator_->setRows(query_, [this] { loadCurrent(); });
    // -1 means nothing saved; TfrmFormed refreshes to this value only when it is above 0.
    Settings[slot::ChosenRecNo] = -1;
    if (formMode == ui::FormMode::Adding) startNew();
    else loadCurrent();
    // The values just filled in do not count as user changes, so closing at once asks no question.
    setFieldsChanged(false);
}

TfrmFormdet::~TfrmFormdet() = default;

void TfrmFormdet::showEvent(QShowEvent* event)
{
    ui::DetailForm::showEvent(event);
    // Focus is set only on the first show, not each time the window is shown again.
    if (started_) return;
    started_ = true;
    if (mode() == ui::FormMode::Displaying) {
        cmdCancel_->setFocus();
    } else {
        edtFormname_->setFocus();
        edtFormname_->selectAll();
    }
}

bool TfrmFormdet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memContent_ && mode() != ui::FormMode::Displaying) {
        if (event->type() == QEvent::FocusIn) lblContentHint_->show();
        else if (event->type() == QEvent::FocusOut) lblContentHint_->hide();
    }
    // Passed on so the base form's own event handling still runs.
    return ui::DetailForm::eventFilter(watched, event);
}

void TfrmFormdet::insertGlCode()
{
    if (mode() == ui::FormMode::Displaying) return;
    // An empty result inserts nothing and leaves the changed flag as it was.
    const QString code = ui::lookupCode(9000155, QString());
    if (code.isEmpty()) return;
    QApplication::clipboard()->setText(code);
    memContent_->insertPlainText(code);
    // The insertion is made in code, so the form is marked changed explicitly.
    setFieldsChanged(true);
}

void TfrmFormdet::startNew()
{
    record_ = 0;
    QString name;
    // If the user's name cannot be read, the error is swallowed and the default text is built with
    // an empty name.
    try {
        name = cdata::scalar(QStringLiteral("select realname from mnpsmain where record=:r"), {{QStringLiteral("r"), CurrentUserRecNo}}).toString();
    } catch (const std::exception&) {
    }
    edtFormname_->setText(QStringLiteral("*Change Me*"));
    edtGltype_->clear();
    memContent_->setPlainText(DefaultFormatText(ProgramDate, name));
    for (QWidget* f : fields()) markField(f, true);
    edtFormname_->setFocus();
    edtFormname_->selectAll();
}

void TfrmFormdet::loadCurrent()
{
    // Cleared first so an inactive or empty query leaves no earlier record or row behind to save
    // against.
    record_ = 0;
    asRead_.clear();
    if (query_ && query_->active() && !query_->isEmpty()) {
        record_ = static_cast<int>(query_->fieldByName(QStringLiteral("record")).asInteger());
        edtFormname_->setText(query_->fieldByName(QStringLiteral("formname")).asString());
        edtGltype_->setText(query_->fieldByName(QStringLiteral("gltype")).asString());
        memContent_->setPlainText(query_->fieldByName(QStringLiteral("formcontent")).asString());
        // The row as stored now, shown as such: what a change is held against.
        asRead_ = cdata::readRow(QStringLiteral("glformat"), record_);
        // If the row no longer exists, the fields keep the query's values and asRead_ stays empty.
        if (!asRead_.isEmpty()) {
            edtFormname_->setText(asRead_.value(QStringLiteral("formname")).toString());
            edtGltype_->setText(asRead_.value(QStringLiteral("gltype")).toString());
            memContent_->setPlainText(asRead_.value(QStringLiteral("formcontent")).toString());
        }
    }
    for (QWidget* f : fields()) markField(f, true);
}

bool TfrmFormdet::saveRecord()
{
    QString content = memContent_->toPlainText();
    // Line breaks are stored as CR LF, so "a\nb" is saved as "a\r\nb".
    content.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    try {
        const bool adding = mode() == ui::FormMode::Adding;
        // Adding passes record 0 and an empty map; changing passes record_ and the row as read.
        const SavedRecord saved = SaveFormat(adding ? 0 : record_, edtFormname_->text(), edtGltype_->text(), content,
                                             QDateTime::currentDateTime(), adding ? QVariantMap() : asRead_);
        Settings[slot::ChosenRecNo] = saved.record;
        // In adding mode record_ stays 0, so the next new record is added rather than written over
        // the last one.
        if (mode() != ui::FormMode::Adding) record_ = saved.record;
        ShowSaved(saved.notDurable);
    } catch (const std::exception&) {
        const SaveResult r = SaveResultOf(std::current_exception(), QStringLiteral("SaveFormat"));
        if (r.outcome == SaveOutcome::Changed) {
            // Another workstation's change is not written over; the window
            // stays open with what was typed.
            ShowSaveFailure(r, QString());
            return false;
        }
        // For any other failure the list is told nothing was saved, the fields are marked
        // unchanged so no discard question is asked, and the window closes as rejected.
        Settings[slot::ChosenRecNo] = -1;
        ShowSaveResult(r, QString::fromLatin1(kSaveFailed));
        setFieldsChanged(false);
        done(QDialog::Rejected);
        return false;
    }
    // Returns true only when SaveFormat returned without throwing.
    return true;
}
