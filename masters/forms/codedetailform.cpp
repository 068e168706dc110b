/*
 * Lays out code and name boxes, plus a commission-rate box for salesmen or an industry combo for
 * business types, and attaches a check to each. The window works on one CodeRow, row_, at a time.
 * The table's shared query feeds the record navigator, and each move calls loadCurrent, which
 * reads the row and the raw field map asRead_ that a later change is held against. Adding goes
 * through startNew, which fills in placeholder or not-in-list values. saveRecord copies the boxes
 * into a CodeRow and passes it to SaveCodeRow. The destructor closes only the queries this window
 * opened itself.
 */
#include "masters/forms/codedetailform.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "services/companydata.h"
#include "services/opentables.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Builds the query name by putting "qry" before the table name with its first letter upper-cased,
// so "stokcat" looks up "qryStokcat"; gives nullptr when there is no dtaQry3.
db::Query* sharedQuery(const QString& table)
{
    return dtaQry3 ? dtaQry3->FindQuery(QStringLiteral("qry") + table.left(1).toUpper() + table.mid(1)) : nullptr;
}

// True only when this call opened the query: a missing or already active query gives false, so the
// destructor never closes a list that another window opened and still uses.
bool openShared(db::Query* q, const QString& table)
{
    if (!q || q->active()) return false;
    OpenQueries(table, true);
    return q->active();
}

}  // namespace

CodeDetailForm::CodeDetailForm(int Tag, CodeKind Kind, ui::FormMode Mode, QWidget* parent)
    : ui::DetailForm(parent), tag_(Tag), kind_(Kind)
{
    auto* grid = new QGridLayout;
    auto* lblCode = new QLabel(QStringLiteral("&Code:"), this);
    edtCode_ = new ui::CodeEdit(this);
    edtCode_->setObjectName(QStringLiteral("edtCode"));
    edtCode_->setUpperCase(true);
    // Five characters for industry codes, the length CheckIndustryCodeDigits demands; ten for
    // every other kind.
    edtCode_->setMaxLength(Kind == CodeKind::IndustryCode ? 5 : 10);
    lblCode->setBuddy(edtCode_);
    auto* lblName = new QLabel(QStringLiteral("&Name:"), this);
    edtName_ = new QLineEdit(this);
    edtName_->setObjectName(QStringLiteral("edtName"));
    edtName_->setMaxLength(50);
    lblName->setBuddy(edtName_);
    grid->addWidget(lblCode, 0, 0);
    grid->addWidget(edtCode_, 0, 1);
    grid->addWidget(lblName, 1, 0);
    grid->addWidget(edtName_, 1, 1, 1, 2);
    edtName_->setMinimumWidth(300);
    edtCode_->setMaximumWidth(120);

    // For industry codes, the five-digit test runs only on a non-blank code, so a blank code is
    // left to CheckCodeRowCode. Passing row_.record keeps the row's own code from counting as a
    // duplicate while it is being changed.
    addField(edtCode_, [this] {
        const QString code = edtCode_->text();
        if (kind_ == CodeKind::IndustryCode && code.trimmed().isEmpty() == false) {
            const QString digits = CheckIndustryCodeDigits(code);
            if (!digits.isEmpty()) return digits;
        }
        return CheckCodeRowCode(kind_, code, row_.record);
    });
    addField(edtName_, [this] { return CheckCodeRowName(kind_, edtName_->text(), row_.record); });

    if (Kind == CodeKind::Salesman) {
        auto* lbl = new QLabel(QStringLiteral("C&omm. Rate:"), this);
        edtCommrate_ = new QLineEdit(this);
        edtCommrate_->setObjectName(QStringLiteral("edtCommrate"));
        edtCommrate_->setAlignment(Qt::AlignRight);
        edtCommrate_->setMaximumWidth(120);
        lbl->setBuddy(edtCommrate_);
        grid->addWidget(lbl, 2, 0);
        auto* row = new QHBoxLayout;
        row->addWidget(edtCommrate_);
        row->addWidget(new QLabel(QStringLiteral("%"), this));
        row->addStretch();
        grid->addLayout(row, 2, 1);
        addField(edtCommrate_, [this] { return CheckCommissionRate(edtCommrate_->text()); });
    }
    if (Kind == CodeKind::BusinessType) {
        auto* lbl = new QLabel(QStringLiteral("&Industry:"), this);
        cboIndcode_ = new ui::LookupCombo(this);
        cboIndcode_->setObjectName(QStringLiteral("cboIndcode"));
        cboIndcode_->setEditable(true);
        cboIndcode_->setInsertPolicy(QComboBox::NoInsert);
        lbl->setBuddy(cboIndcode_);
        grid->addWidget(lbl, 2, 0);
        grid->addWidget(cboIndcode_, 2, 1, 1, 2);
        // The typed text must match an item exactly, case included: "retail" does not match an
        // item "Retail" and is refused.
        addField(cboIndcode_, [this] {
            const QString t = cboIndcode_->currentText();
            if (t.trimmed().isEmpty()) return QStringLiteral("Field cannot be blank");
            if (cboIndcode_->findText(t, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
                return QStringLiteral("Industry name is not valid");
            return QString();
        });
    }

    const ui::DetailButtons buttons =
        ui::MakeDetailButtons(this, Mode == ui::FormMode::Displaying);
    cmdOK_ = buttons.ok;
    cmdCancel_ = buttons.cancel;
    navigator_ = buttons.navigator;
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addStretch();
    outer->addLayout(buttons.row);

    setTitle(CodeKindTitle(Kind) + QStringLiteral(" Data"));
    setMode(Mode);
    setSaveHandler([this] { return saveRecord(); });
    setRecordTables({CodeKindTable(Kind)});
    // The add-mode repeat: after a save the window starts a fresh row instead of closing.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startNew(); });

    // The table's shared list (the current row is the one to change or show).
    query_ = sharedQuery(CodeKindTable(Kind));
    openedQuery_ = openShared(query_, CodeKindTable(Kind));
    // The navigator pages through query_ and calls loadCurrent after each move, so the boxes
    // always show the query's current row.
    navigator_->setRows(query_, [this] { loadCurrent(); });
    if (cboIndcode_) {
        indQuery_ = sharedQuery(QStringLiteral("indcode"));
        openedIndQuery_ = openShared(indQuery_, QStringLiteral("indcode"));
        // Items show the industry names and carry their record numbers as data; saveRecord reads
        // the chosen record back from that data.
        if (indQuery_) cboIndcode_->setListSource(indQuery_, QStringLiteral("record"), QStringLiteral("name"));
    }
    if (Mode == ui::FormMode::Adding) {
        // When another form opened this one for a value not in its list, a single save closes the
        // window instead of repeating.
        setCloseAfterSave(OpenedFromForm);
        startNew();
    } else {
        loadCurrent();
    }
    // Both flags are cleared after the first row is shown, so filling the boxes does not count as
    // a change by the user.
    FieldsChanged = false;
    setFieldsChanged(false);
}

CodeDetailForm::~CodeDetailForm()
{
    if (openedQuery_ && query_) query_->close();
    if (openedIndQuery_ && indQuery_) indQuery_->close();
}

void CodeDetailForm::showEvent(QShowEvent* event)
{
    ui::DetailForm::showEvent(event);
    // Focus is placed on the first show only; later shows, such as restoring a minimised window,
    // leave it alone.
    if (started_) return;
    started_ = true;
    if (mode() == ui::FormMode::Displaying) {
        cmdCancel_->setFocus();
    } else {
        edtCode_->setFocus();
        if (mode() == ui::FormMode::Adding) edtCode_->selectAll();
    }
}

void CodeDetailForm::startNew()
{
    row_ = CodeRow();
    asRead_ = {};
    if (OpenedFromForm) {
        // The typed value seeds both fields: "north" gives code "NORTH" and name "north", which
        // lets the calling form find the new row by its name afterwards.
        row_.code = NotInListValue.toUpper();
        row_.name = NotInListValue;
    } else {
        // Five zeros fit the five-character limit of an industry code; other kinds start with "NEW
        // CODE".
        row_.code = tag_ == mod::AddIndustryCodes ? QStringLiteral("00000") : QStringLiteral("NEW CODE");
        row_.name = QStringLiteral("New Name");
    }
    // A new business type starts on the industry query's current row, so the combo is not blank
    // from the start.
    if (kind_ == CodeKind::BusinessType && indQuery_ && indQuery_->active() && !indQuery_->isEmpty())
        row_.indcoderecno = indQuery_->fieldByName(QStringLiteral("record")).asInteger();
    showRow();
    edtCode_->setFocus();
    edtCode_->selectAll();
}

void CodeDetailForm::loadCurrent()
{
    int record = 0;
    // With no query, an inactive query or an empty one, record stays 0; ReadCodeRow then gives a
    // row with record 0 and asRead_ stays empty, so a save inserts.
    if (query_ && query_->active() && !query_->isEmpty()) record = query_->fieldByName(QStringLiteral("record")).asInteger();
    row_ = ReadCodeRow(kind_, record);
    asRead_ = record > 0 ? cdata::readRow(CodeKindTable(kind_), record) : QVariantMap();
    showRow();
}

void CodeDetailForm::showRow()
{
    edtCode_->setText(row_.code);
    edtName_->setText(row_.name);
    // Always shows two decimals: a rate of 7.5 appears as "7.50".
    if (edtCommrate_) edtCommrate_->setText(QString::number(row_.commrate, 'f', 2));
    if (cboIndcode_) {
        cboIndcode_->reload();
        // A record not in the list, such as 0, leaves the combo blank, and its field check then
        // reports it as blank.
        if (!cboIndcode_->setKeyValue(row_.indcoderecno)) cboIndcode_->setEditText(QString());
    }
    // A freshly loaded row starts with every field marked as passing.
    for (QWidget* f : fields()) markField(f, true);
}

bool CodeDetailForm::saveRecord()
{
    // Starts from row_ so the record number and any field without a box are kept.
    CodeRow row = row_;
    row.code = edtCode_->text();
    row.name = edtName_->text();
    if (edtCommrate_) row.commrate = RoundDecimals(2, ParseAmount(edtCommrate_->text()));
    if (cboIndcode_) {
        const int i = cboIndcode_->findText(cboIndcode_->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
        // Blank text, or text matching no item exactly, stores 0.
        row.indcoderecno = cboIndcode_->currentText().trimmed().isEmpty() || i < 0 ? 0 : cboIndcode_->itemData(i).toInt();
    }
    SaveResult outcome;
    // asRead_ goes along only for a change; an insert is held against nothing.
    const int saved = SaveCodeRow(kind_, row, row.record > 0 ? asRead_ : QVariantMap(), &outcome);
    if (saved <= 0) {
        // What was typed stays; a change another workstation made meanwhile
        // to the same field is not written over.
        ShowSaveFailure(outcome, QString::fromLatin1(SaveFailedMessage));
        edtCode_->setFocus();
        return false;
    }
    // Lets the caller find the saved record, for example to select it in its own list.
    Settings[slot::SavedRecNo] = saved;
    FieldsChanged = false;
    return true;
}

void CodeDetailForm::done(int result)
{
    ui::DetailForm::done(result);
}
