/*
 * Lays out one cheque face from the static TfrmChqform::current, or from a blank Cheque when none
 * is set, and lets the user write, skip or cancel it. The texts are read once in the constructor,
 * so current must be set before the form is built. Write passes a progress view over the staStatus
 * label to the cheque's writer and closes with Accepted or Rejected depending on the result. Skip
 * closes with Skipped and Cancel rejects. Labels carry object names that text() finds later.
 */
#include "ledger/forms/frmchqform.h"

#include "core/literal.h"
#include "core/utils.h"
#include "platform/ui/widgets/progressview.h"
#include "services/companydata.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const TfrmChqform::Cheque* TfrmChqform::current = nullptr;

TfrmChqform::TfrmChqform(QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(S("frmChqform"));
    setWindowTitle(S("Cheque Writing In-Progress..."));
    const Cheque empty;
    // c refers to the local empty only inside the constructor; every value is copied into a label
    // before the constructor returns.
    const Cheque& c = current ? *current : empty;
    auto* grid = new QGridLayout;
    int line = 0;
    // Each label gets the given object name so text() can find it with findChild; span stretches
    // it across the four-column grid.
    const auto add = [&](const char* name, const QString& value, int row, int column, int span = 1) {
        auto* l = new QLabel(value, this);
        l->setObjectName(S(name));
        grid->addWidget(l, row, column, 1, span);
        line = std::max(line, row + 1);
        return l;
    };
    add("staBankname", c.bank.bankname, 0, 0, 2);
    add("staBankaddress", c.bank.bankaddress, 1, 0, 2);
    add("lblTarikh", S("Tarikh\nDate"), 0, 2);
    // An invalid or unset date leaves the label empty instead of formatting it.
    add("staDate", c.row.chqdate.isValid() ? ChequeDateDigits(c.row.chqdate) : QString(), 0, 3);
    add("lblBayar", S("BAYAR\nPAY"), 2, 0);
    add("staPayee1", c.row.payee1, 2, 1, 2);
    add("lblBearer", S("ATAU PEMBAWA\nOR BEARER"), 2, 3);
    add("staPayee2", c.row.payee2, 3, 0, 4);
    add("lblRinggit", S("RINGGIT\nMALAYSIA"), 4, 0);
    add("staWords1", c.row.amtinwords1, 4, 1, 2);
    add("lblRM", S("RM"), 4, 3);
    add("staWords2", c.row.amtinwords2, 5, 0, 3);
    // Filled only when a cheque is current: the credit formatted with thousands separators and two
    // decimals, wrapped in asterisks.
    add("staAmount", current ? S("** ") + FormatFloat(S("#,0.00"), c.row.credit) + S(" **") : QString(), 5, 3);
    add("lblPayeeOnly", S("A/C PAYEE ONLY"), 6, 0);
    add("lblStamp", S("STAMP DUTY PAID"), 6, 1);
    // The company name is read from prefer each time a form is built, whether or not a cheque is
    // current.
    add("staConame", cdata::scalar(S("select coname from prefer")).toString(), 6, 2, 2);
    add("lblSignature", S("JANGAN TANDATANGAN DI BAWAH GARISAN INI | NO SIGNATURE BELOW THIS LINE"), 7, 0, 4);
    add("staChqno", ChequeNumberDigits(c.number), 8, 0);
    add("staAcno", current ? ChequeAccountDigits(c.bank.bankacno) : QString(), 8, 1, 3);
    // The prompt shows c.number, so with no current cheque it names no number.
    QLabel* insert = add("lblInsert",
                         S("Insert the blank cheque numbered ") + c.number + S(" into the printer and click Write"),
                         9, 0, 4);
    insert->setStyleSheet(S("color: red;"));
    add("staStatus", S("Waiting To Write Cheque..."), 10, 0, 4);

    cmdWrite_ = new QPushButton(S("&Write"), this);
    cmdSkip_ = new QPushButton(S("S&kip"), this);
    cmdCancel_ = new QPushButton(S("Cancel"), this);
    cmdWrite_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdWrite_, cmdSkip_, cmdCancel_}) buttons->addWidget(b);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    connect(cmdWrite_, &QPushButton::clicked, this, &TfrmChqform::cmdWriteClick);
    // exec() then returns 3, which the caller can tell apart from Accepted (1) and Rejected (0).
    connect(cmdSkip_, &QPushButton::clicked, this, [this] { done(Skipped); });
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChqform::cmdWriteClick()
{
    // With no cheque or no writer there is nothing to print, so Write just accepts.
    if (!current || !current->write) {
        accept();
        return;
    }
    // The cheque prints and is recorded while the form shows what it does;
    // the records follow only a print that reported success.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui::ProgressView status(text("staStatus"));
    // write runs synchronously, so the form stays disabled until it returns.
    const bool written = current->write(status);
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    // A failed write rejects, which gives the caller the same result as Cancel.
    if (written)
        accept();
    else
        reject();
}

// Returns nullptr when no child label has that name.
QLabel* TfrmChqform::text(const char* Name) const { return findChild<QLabel*>(S(Name)); }
