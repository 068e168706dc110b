/*
 * Lists financial-statement formats from the shared glformat query in a browse form, showing name
 * and created columns, and maps each operation to its module code. The constructor opens four
 * tables together; tearDown closes them once, guarded by open_, whether it is reached through done
 * or the destructor. Add, change and display open the detail window with the module code, then
 * read Settings[slot::ChosenRecNo] to choose the row to return to. Check reads the stored row,
 * runs CheckFormat and, if the checker changed the text, stores the new text against the content
 * it read. Print runs that check without messages and opens the report only when there are zero
 * errors.
 */
#include "reports/forms/frmformed.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/grid.h"
#include "reports/formatchecker.h"
#include "reports/formatstore.h"
#include "services/companydata.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"
#include "services/statements.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

using Op = ui::BrowseForm::Operation;

namespace {

// The same list is opened in the constructor and closed in tearDown, so the open and close calls
// stay paired.
const QStringList kQueries{QStringLiteral("glformat"), QStringLiteral("glac"), QStringLiteral("prefer"),
                           QStringLiteral("repctrl")};

}  // namespace

TfrmFormed::TfrmFormed(int, QWidget* parent) : ui::BrowseForm(parent)
{
    setObjectName(QStringLiteral("frmFormed"));
    setWindowTitle(QStringLiteral("Format Editor For Financial Statements"));
    resize(560, 420);
    // Add, change and display share one handler that tells them apart by module code.
    setOperation(Op::Add, mod::AddFinancialStatementFormats, [this](int c) { cmdAddChangeDisplay(c); });
    setOperation(Op::Change, mod::ChangeFinancialStatementFormats, [this](int c) { cmdAddChangeDisplay(c); });
    setOperation(Op::Display, mod::DisplayFinancialStatementFormats, [this](int c) { cmdAddChangeDisplay(c); });
    setOperation(Op::Delete, mod::DeleteFinancialStatementFormats, [this](int) { cmdDeleteClick(); });
    setOperation(Op::List, mod::PrintFinancialStatementFormat, [this](int) { cmdListClick(); });
    setOperation(Op::Print, mod::PrintFinancialStatementFromFormat, [this](int) { cmdPrintClick(); });
    cmdCheck_ = new QPushButton(QStringLiteral("Chec&k"), this);
    cmdCheck_->setObjectName(QStringLiteral("cmdCheck"));
    // Among the operations, after Delete.
    const int at = buttonColumn()->indexOf(button(Op::Delete));
    // If the Delete button is not in the column, indexOf gives -1 and Check goes first.
    buttonColumn()->insertWidget(at < 0 ? 0 : at + 1, cmdCheck_);
    connect(cmdCheck_, &QPushButton::clicked, this, [this] { cmdCheckClick(); });

    OpenQueryList(kQueries, true);
    open_ = true;
    query_ = dtaQry3 ? &dtaQry3->qryGlformat : nullptr;
    // Without a query the grid is never bound to data.
    if (!query_) return;
    try {
        if (!query_->active()) query_->open();
        else query_->refresh();
    } catch (const std::exception&) {
        // The list is left unbound, but open_ is already true, so tearDown still closes the
        // tables.
        ui::showWarning(QStringLiteral("One or more tables could not opened. Please contact technical support."));
        return;
    }
    setDataSet(query_, {QStringLiteral("formname"), QStringLiteral("created")}, {QStringLiteral("Name"), QStringLiteral("Created")});
    grid()->setColumnWidth(0, 300);
    query_->first();
}

TfrmFormed::~TfrmFormed() { tearDown(); }

void TfrmFormed::cmdAddChangeDisplay(int ModuleCode)
{
    // If the detail window saved nothing, the value read afterwards is -1 and the list returns to
    // this row. If it saved record 57, the list moves to 57. Display mode never refreshes.
    const qint64 was = currentRecord();
    ui::OpenWindow(QStringLiteral("TfrmFormdet"), ModuleCode);
    const qint64 saved = Settings[slot::ChosenRecNo].toLongLong();
    if (ModuleCode == mod::AddFinancialStatementFormats || ModuleCode == mod::ChangeFinancialStatementFormats)
        refreshTo(saved > 0 ? saved : was);
}

void TfrmFormed::cmdDeleteClick()
{
    const int record = static_cast<int>(currentRecord());
    // Without a current record nothing is asked or deleted.
    if (record <= 0) return;
    if (!ui::askYesNo(QStringLiteral("Are you sure you want to DELETE this format?"), false, QStringLiteral("Confirm"))) return;
    try {
        svc::BusyCursor busy;
        DeleteFormat(record);
    } catch (...) {
        ShowSaveFailure(std::current_exception(), QStringLiteral("DeleteFormat"),
                        QStringLiteral("The data could not be saved at this time. Please try again later."));
        return;
    }
    // Reached only after a successful delete, because a failure returns before this point.
    refreshTo(0);
}

int TfrmFormed::checkCurrent(bool Interactive)
{
    const int record = static_cast<int>(currentRecord());
    // Returns -1 when there is no current record or no query, which the print path treats as
    // nothing to print.
    if (record <= 0 || !query_) return -1;
    FormatCheckResult r;
    {
        svc::BusyCursor busy;
        // The format as stored now, never the list's older row: the text
        // the checker gives back is stored over that text alone.
        const QVariantMap row = cdata::readRow(QStringLiteral("glformat"), record);
        if (row.isEmpty()) {
            // Another workstation deleted it since the list was read: there
            // is nothing to check, print or store the check's text over.
            ui::showError(QStringLiteral("That record has been deleted or its ID changed"));
            return -1;
        }
        const QString content = row.value(QStringLiteral("formcontent")).toString();
        r = CheckFormat(content, row.value(QStringLiteral("gltype")).toString(), LoadFormatChart());
        if (r.changed) {
            try {
                // The content read above is passed along with the new text, so the store is made
                // against that exact version.
                StoreFormatText(record, r.text, content);
            } catch (...) {
                // Not stored: the check's result is not said as if it were.
                ShowSaveFailure(std::current_exception(), QStringLiteral("StoreFormatText"),
                                QStringLiteral("The data could not be saved at this time. Please try again later."));
                return -1;
            }
        }
    }
    // Messages appear only for the Check button; the print path stays silent.
    if (Interactive) ui::showInformation(r.message);
    // The list is refreshed so it shows the stored text, and stays on the same record.
    if (r.changed) refreshTo(record);
    return r.errors;
}

void TfrmFormed::cmdCheckClick()
{
    // Requires both a current row and access to the check module code.
    if (!hasCurrentRow() || !ui::checkAccess(mod::CheckFinancialStatementFormats)) return;
    checkCurrent(true);
}

void TfrmFormed::cmdListClick()
{
    ui::OpenWindow(QStringLiteral("TfrmReports"), mod::PrintFinancialStatementFormat);
}

void TfrmFormed::cmdPrintClick()
{
    // Runs the same check silently; any text the checker changes is stored before the count is
    // judged.
    const int errors = checkCurrent(false);
    if (errors < 0) return;  // no format to print (gone, or its check not stored)
    if (errors > 0) {
        ui::showWarning(QStringLiteral("Error(s) encountered in format. Please correct."));
        return;
    }
    ui::OpenWindow(QStringLiteral("TfrmReports"), mod::PrintFinancialStatementFromFormat);
}

void TfrmFormed::done(int result)
{
    // Called before the base close so the tables are released on every close through done; the
    // destructor's second call then does nothing because open_ is false.
    tearDown();
    ui::BrowseForm::done(result);
}

void TfrmFormed::tearDown()
{
    if (!open_) return;
    open_ = false;
    // The grid is unbound before the queries it reads are closed.
    setDataSet(nullptr);
    OpenQueryList(kQueries, false);
}
