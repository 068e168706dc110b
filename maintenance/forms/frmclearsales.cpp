/*
 * Clears invoice data for a range of dates. Each date is checked as it changes, and its result is
 * kept in an "invalid" property that invalidFields counts. Start needs YES and no invalid field.
 * Backup opens the backup window with OpenedFromForm set, so a successful backup closes that
 * window on its own. Start runs ClearInvoiceData in one blocking call on this thread, stepping the
 * status bar and the 0 to 3 gauge around it.
 */
#include "maintenance/forms/frmclearsales.h"

#include "core/globals.h"
#include "maintenance/clearsales.h"
#include "maintenance/forms/confirmedit.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/moduleaccess.h"
#include "services/saveoutcome.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The backup window's Tag, used both for the access check and for opening the window.
constexpr int kBackupCode = 3000005;

}  // namespace

TfrmClearsales::TfrmClearsales(int, QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(QStringLiteral("frmClearsales"));
    setWindowTitle(QStringLiteral("Clear Invoice Data"));
    auto* group = new QGroupBox(QStringLiteral("Date Selection"), this);
    edtDate1 = new ui::DateEdit(group);
    edtDate1->setObjectName(QStringLiteral("edtDate1"));
    edtDate2 = new ui::DateEdit(group);
    edtDate2->setObjectName(QStringLiteral("edtDate2"));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("S&tarting:"), edtDate1);
    form->addRow(QStringLiteral("&Ending:"), edtDate2);
    auto* note = makeNote(this,
                          QStringLiteral("This module clears invoice data for a range of dates. Ensure that a backup of your\n"
                                         "data files is made before using this module. Cleared invoice data cannot be recovered\n"
                                         "unless they are restored from backup files."),
                          edtDate1, 3);
    edtYes = new ConfirmEdit(this);
    edtYes->setObjectName(QStringLiteral("edtYes"));
    edtYes->setMaximumWidth(80);
    auto* lblYes = new QLabel(QStringLiteral("Type &YES To Confirm:"), this);
    lblYes->setBuddy(edtYes);
    cmdBackup = new QPushButton(QStringLiteral("&Backup"), this);
    cmdBackup->setObjectName(QStringLiteral("cmdBackup"));
    cmdStart = new QPushButton(QStringLiteral("&Start"), this);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    cmdStart->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton* b : {cmdBackup, cmdStart, cmdClose}) b->setAutoDefault(false);
    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0, QStringLiteral("Ready"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(10);
    // Three steps: 1 before clearing, 2 after it returns, and 3 on success.
    ProgressBar1->setRange(0, 3);
    ProgressBar1->setValue(0);

    auto* yesRow = new QHBoxLayout;
    yesRow->addWidget(lblYes);
    yesRow->addWidget(edtYes);
    yesRow->addStretch();
    yesRow->addWidget(cmdBackup);
    yesRow->addWidget(cmdStart);
    yesRow->addWidget(cmdClose);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(note);
    outer->addWidget(group);
    outer->addLayout(yesRow);
    outer->addWidget(StatusBar1);
    outer->addWidget(ProgressBar1);

    edtDate1->setDate(ProgramDate);
    edtDate2->setDate(ProgramDate);
    connect(edtDate1, &QLineEdit::textChanged, this, [this] { checkDates(edtDate1); });
    connect(edtDate2, &QLineEdit::textChanged, this, [this] { checkDates(edtDate2); });
    connect(edtYes, &QLineEdit::textChanged, this, &TfrmClearsales::updateStart);
    connect(cmdBackup, &QPushButton::clicked, this, &TfrmClearsales::cmdBackupClick);
    connect(cmdStart, &QPushButton::clicked, this, &TfrmClearsales::cmdStartClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    edtDate1->setFocus();
}

void TfrmClearsales::mark(ui::DateEdit* Field, const QString& Reason)
{
    Field->setToolTip(Reason);
    // The property is what invalidFields counts, so the red mark and the count stay in step.
    Field->setProperty("invalid", !Reason.isEmpty());
    ui::paintFieldMark(Field, !Reason.isEmpty());
}

int TfrmClearsales::invalidFields() const
{
    // Counts the marked date fields, from 0 to 2.
    return int(edtDate1->property("invalid").toBool()) + int(edtDate2->property("invalid").toBool());
}

void TfrmClearsales::checkDates(ui::DateEdit* Changed)
{
    // When the changed field passes the blank and text checks, both marks are cleared, the other
    // field is marked again only if it is blank, and then the order is checked. For example, with
    // Starting on 10 May and Ending edited to 1 May, the ending field gets its message. A changed
    // field that fails leaves the other field's mark as it was.
    QString reason = Changed->text().trimmed().isEmpty() ? QStringLiteral("Date cannot be blank") : ui::dateTextError(Changed);
    if (reason.isEmpty()) {
        ui::DateEdit* other = Changed == edtDate1 ? edtDate2 : edtDate1;
        mark(edtDate1, QString());
        mark(edtDate2, QString());
        if (other->text().trimmed().isEmpty()) mark(other, QStringLiteral("Date cannot be blank"));
        const QDate a = edtDate1->date(), b = edtDate2->date();
        if (a.isValid() && b.isValid() && b < a) {
            reason = Changed == edtDate1 ? QStringLiteral("Starting date must be earlier than or equal to the ending date")
                                         : QStringLiteral("Ending date must be later than or equal to the starting date");
        }
    }
    mark(Changed, reason);
    updateStart();
}

void TfrmClearsales::updateStart()
{
    // Start needs the exact text YES and both dates unmarked.
    cmdStart->setEnabled(edtYes->text() == QLatin1String("YES") && invalidFields() == 0);
}

void TfrmClearsales::cmdBackupClick()
{
    if (CheckModuleAccess(kBackupCode)) {
        // OpenedFromForm is true only while the backup window is open, which makes a successful
        // backup close that window by itself.
        OpenedFromForm = true;
        ui::OpenWindow(QStringLiteral("TfrmBackup"), kBackupCode);
        OpenedFromForm = false;
    }
    edtDate1->setFocus();
}

void TfrmClearsales::cmdStartClick()
{
    // Checked again, for a call made while Start is disabled.
    updateStart();
    if (!cmdStart->isEnabled()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StatusBar1->setPanelText(0, QStringLiteral("Preparing..."));
    for (QPushButton* b : {cmdStart, cmdClose, cmdBackup}) b->setEnabled(false);
    setEnabled(false);
    StatusBar1->setPanelText(0, QStringLiteral("Clearing 1/2..."));
    ProgressBar1->setValue(1);
    // The clear runs here in one call, with the whole window disabled until it returns.
    const ClearSalesOutcome o = ClearInvoiceData(edtDate1->date(), edtDate2->date());
    StatusBar1->setPanelText(0, QStringLiteral("Clearing 2/2..."));
    ProgressBar1->setValue(2);
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    if (o.ok) {
        StatusBar1->setPanelText(0, QStringLiteral("Completed"));
        ProgressBar1->setValue(3);
        // On success ShowSaved gets the notDurable flag and the count message. A refused clear is
        // shown as a warning, and any other failure as an error.
        ShowSaved(o.notDurable, ClearedInvoicesMessage(o.count));
    } else if (o.refused) {
        ui::showWarning(o.error);
    } else {
        ui::showError(o.error);
    }
    // Start is not re-enabled here. Clearing YES runs updateStart, so YES must be typed again
    // before another clear.
    for (QPushButton* b : {cmdClose, cmdBackup}) b->setEnabled(true);
    edtYes->clear();
    StatusBar1->setPanelText(0, QStringLiteral("Ready"));
    ProgressBar1->setValue(0);
    edtDate1->setFocus();
}
