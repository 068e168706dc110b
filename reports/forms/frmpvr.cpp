/*
 * Prints payment, petty-cash, receipt and journal vouchers for a range of transaction numbers and
 * dates, to the screen, a printer or a PDF or Excel file. Choosing a kind through kindChosen does
 * three things: it stores the kind's type number in the shared VoucherMode setting, retitles the
 * output group, and loads the file name saved under the tag-and-kind key from moduleText. Leaving
 * a date or the file box runs checkDates or fileExit through eventFilter. Both report through
 * mark, which keeps the set of marked fields and enables Print only while that set is empty.
 * cmdPrintClick builds the voucher rows into query_, publishes the report headings and prints.
 * reject saves the dates and file name, clears VoucherMode and closes the repctrl query list,
 * which the destructor closes instead when reject never ran.
 */
#include "reports/forms/frmpvr.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "reports/headingspipeline.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/reportcontrol.h"
#include "services/reportdialogs.h"
#include "services/voucherchoice.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Formats a date as day/month/four-digit year for the text written to the user log.
QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

// Builds the window in a fixed order. The Transaction Type radios are connected before any of them
// is checked, so the final setChecked on the preset radio is what first runs kindChosen and fills
// the output title and file name. The batch ID joins the caption only for GL transactions with
// batches turned on.
TfrmPvr::TfrmPvr(int Tag, const VoucherChoice* Chosen, QWidget* parent) : ui::Dialog(parent), tag_(Tag)
{
    setObjectName(QStringLiteral("frmPvr"));
    QString caption = QStringLiteral("Print Vouchers/Receipts");
    if (tag_ == mod::PrintGLTransactions && Settings[slot::BatchesOn].toBool())
        caption += QStringLiteral(" (Batch ID: ") + Settings[slot::BatchId].toString() + QLatin1Char(')');
    setWindowTitle(caption);
    // The repctrl query list is opened here and closed either by reject or by the destructor;
    // closed_ stops it from being closed twice.
    OpenQueryList({QStringLiteral("repctrl")}, true);

    auto* note = new QLabel(QStringLiteral("Cancelled Transactions Will Be Skipped!"), this);
    note->setObjectName(QStringLiteral("lblNote"));
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);

    auto* grpType = new QGroupBox(QStringLiteral("Transaction Type"), this);
    grpType->setObjectName(QStringLiteral("grpType"));
    auto* tl = new QVBoxLayout(grpType);
    auto radio = [](QWidget* p, const char* text, const char* name) {
        auto* r = new QRadioButton(QString::fromLatin1(text), p);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    rdbPayment_ = radio(grpType, "Pay&ment", "rdbPayment");
    rdbPetty_ = radio(grpType, "Pett&y Cash", "rdbPetty");
    rdbReceipt_ = radio(grpType, "Receip&t", "rdbReceipt");
    rdbJournal_ = radio(grpType, "&Journal", "rdbJournal");
    for (QRadioButton* r : {rdbPayment_, rdbPetty_, rdbReceipt_, rdbJournal_}) {
        tl->addWidget(r);
        // toggled fires for the radio going off as well as for the one going on; the on check
        // makes kindChosen run once per change of kind.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) kindChosen();
        });
    }
    // Expense payments have no journal vouchers; the others close up.
    if (tag_ == mod::PrintExpenseClaimPaymentVouchers) rdbJournal_->hide();

    auto* grpNumbers = new QGroupBox(QStringLiteral("Transaction Numbers (F2)"), this);
    auto* nl = new QFormLayout(grpNumbers);
    // Expense-claim payments look up their numbers through a different lookup code from the other
    // GL vouchers; each number edit copies the chosen code into its lookup lambda.
    const int lookupCode = tag_ == mod::PrintExpenseClaimPaymentVouchers ? 9000225 : 9000165;
    auto numberEdit = [&](const char* name) {
        auto* e = new ui::CodeEdit(grpNumbers);
        e->setObjectName(QString::fromLatin1(name));
        e->setUpperCase(true);
        e->setLookup([lookupCode](const QString& typed) { return ui::lookupCode(lookupCode, typed); });
        return e;
    };
    edtStarting_ = numberEdit("edtStarting");
    edtEnding_ = numberEdit("edtEnding");
    nl->addRow(QStringLiteral("&Starting:"), edtStarting_);
    nl->addRow(QStringLiteral("&Ending:"), edtEnding_);

    auto* grpDates = new QGroupBox(QStringLiteral("Transaction Dates"), this);
    auto* dl = new QFormLayout(grpDates);
    datStarting_ = new ui::DateEdit(grpDates);
    datStarting_->setObjectName(QStringLiteral("datStarting"));
    datEnding_ = new ui::DateEdit(grpDates);
    datEnding_->setObjectName(QStringLiteral("datEnding"));
    dl->addRow(QStringLiteral("St&arting:"), datStarting_);
    dl->addRow(QStringLiteral("En&ding:"), datEnding_);
    QDate d1, d2;
    // These are the dates last saved for this user and tag; reject writes them back only while
    // Print is enabled.
    LoadReportDates(CurrentUserName, QString::number(tag_), d1, d2);
    datStarting_->setDate(d1);
    datEnding_->setDate(d2);

    grpOutput_ = new QGroupBox(this);
    grpOutput_->setObjectName(QStringLiteral("grpOutput"));
    auto* ol = new QVBoxLayout(grpOutput_);
    rdbScreen_ = radio(grpOutput_, "S&creen", "rdbScreen");
    rdbPrinter_ = radio(grpOutput_, "P&rinter", "rdbPrinter");
    rdbFile_ = radio(grpOutput_, "&File", "rdbFile");
    edtFile_ = new QLineEdit(grpOutput_);
    edtFile_->setObjectName(QStringLiteral("edtFile"));
    edtFile_->setMinimumWidth(260);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(rdbFile_);
    fileRow->addWidget(edtFile_, 1);
    ol->addWidget(rdbScreen_);
    ol->addWidget(rdbPrinter_);
    ol->addLayout(fileRow);
    rdbScreen_->setChecked(true);
    // The file box is usable only while File is chosen. Screen starts checked, so the box starts
    // disabled.
    edtFile_->setEnabled(false);
    connect(rdbFile_, &QRadioButton::toggled, edtFile_, &QWidget::setEnabled);

    cmdPrint_ = new QPushButton(QStringLiteral("&Print"), this);
    cmdPrint_->setObjectName(QStringLiteral("cmdPrint"));
    cmdClose_ = new QPushButton(QStringLiteral("Close"), this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton* b : {cmdPrint_, cmdClose_}) b->setAutoDefault(false);
    connect(cmdPrint_, &QPushButton::clicked, this, [this] { cmdPrintClick(); });
    connect(cmdClose_, &QPushButton::clicked, this, [this] { reject(); });

    auto* left = new QVBoxLayout;
    left->addWidget(grpType);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(grpNumbers);
    right->addWidget(grpDates);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdPrint_);
    buttons->addWidget(cmdClose_);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(note);
    outer->addLayout(top);
    outer->addWidget(grpOutput_);
    outer->addLayout(buttons);
    // Losing focus in any of these three widgets runs the checks in eventFilter. The number edits
    // get no filter and are not validated by this window.
    for (QWidget* w : {static_cast<QWidget*>(datStarting_), static_cast<QWidget*>(datEnding_), static_cast<QWidget*>(edtFile_)})
        w->installEventFilter(this);

    // Opened on a GL transaction: its number and its kind.
    VoucherKind preset = VoucherKind::Payment;
    if (tag_ == mod::PrintGLTransactions && Chosen && !Chosen->tranno.isEmpty()) {
        // The transaction's type gives its source document code. The loop picks the voucher kind
        // whose VoucherDocumentCode equals it and puts the transaction number into both ends of
        // the range, so the range is that one transaction. When no kind matches, Payment stays
        // preset and the number boxes stay empty.
        const QString src = cdata::scalar(QStringLiteral("select srcdoc from gltype where typeno=:t"), {{QStringLiteral("t"), Chosen->trantype}}).toString();
        for (VoucherKind k : {VoucherKind::Payment, VoucherKind::PettyCash, VoucherKind::Receipt, VoucherKind::Journal}) {
            if (VoucherDocumentCode(k) != src) continue;
            preset = k;
            edtStarting_->setText(Chosen->tranno);
            edtEnding_->setText(Chosen->tranno);
        }
    }
    // Checking the preset radio fires toggled and, with it, kindChosen; focus starts on that
    // radio.
    QRadioButton* chosen = preset == VoucherKind::PettyCash ? rdbPetty_
                           : preset == VoucherKind::Receipt ? rdbReceipt_
                           : preset == VoucherKind::Journal ? rdbJournal_
                                                            : rdbPayment_;
    chosen->setChecked(true);
    chosen->setFocus();
}

TfrmPvr::~TfrmPvr()
{
    // Runs only when reject has not already closed the repctrl list, as for a window destroyed
    // without passing through reject.
    if (!closed_) OpenQueryList({QStringLiteral("repctrl")}, false);
}

// With no radio checked the kind counts as Payment, the same fallback the constructor's preset
// uses.
VoucherKind TfrmPvr::kind() const
{
    if (rdbPetty_->isChecked()) return VoucherKind::PettyCash;
    if (rdbReceipt_->isChecked()) return VoucherKind::Receipt;
    if (rdbJournal_->isChecked()) return VoucherKind::Journal;
    return VoucherKind::Payment;
}

// Builds the key for the saved export file name from the tag's digits followed by the kind's
// number, so each tag-and-kind pair keeps its own file. For example, tag 10 with a kind worth 2
// gives "102".
QString TfrmPvr::moduleText() const
{
    return QString::number(tag_) + QString::number(static_cast<int>(kind()));
}

// Runs when a kind becomes checked. It publishes the kind's type number in the shared VoucherMode
// setting, which reject clears again, and shows the kind's template in the output title. A file
// name saved earlier for this tag and kind wins; otherwise the kind's default file name, in upper
// case, is placed in the current directory.
void TfrmPvr::kindChosen()
{
    const VoucherKind k = kind();
    Settings[slot::VoucherMode] = VoucherTypeNumber(k);
    grpOutput_->setTitle(QStringLiteral("Output Options (") + VoucherTemplate(k).toUpper() + QLatin1Char(')'));
    QString file;
    LoadExportFileName(moduleText(), file);
    if (file.isEmpty()) file = QDir::currentPath() + QLatin1Char('/') + VoucherDefaultFile(k).toUpper();
    edtFile_->setText(file);
}

// An empty reason clears the field's mark and tooltip and drops the field from marked_; any other
// text marks the field and shows the text as its tooltip. Print stays enabled only while no field
// is marked, so fixing one of two marked dates leaves Print off until the other is fixed too.
void TfrmPvr::mark(QWidget* field, const QString& reason)
{
    ui::paintFieldMark(field, !reason.isEmpty());
    field->setToolTip(reason);
    if (reason.isEmpty()) marked_.remove(field);
    else marked_.insert(field);
    cmdPrint_->setEnabled(marked_.isEmpty());
}

// Both dates are judged together on every call, so leaving either box refreshes both marks. A
// blank date gets the blank message. An order problem is reported only when the other date is
// filled, and then on both boxes: with the start after the end each box gets its own message, and
// moving either date so the start is on or before the end clears both.
void TfrmPvr::checkDates()
{
    const QDate a = datStarting_->date(), b = datEnding_->date();
    mark(datStarting_, a.isNull() ? QStringLiteral("Date cannot be blank")
                       : (!b.isNull() && a > b) ? QStringLiteral("Starting date must be earlier than or equal to the ending date")
                                                : QString());
    mark(datEnding_, b.isNull() ? QStringLiteral("Date cannot be blank")
                     : (!a.isNull() && a > b) ? QStringLiteral("Ending date must be later than or equal to the starting date")
                                              : QString());
}

// Normalises the typed file name when the box is left. A blank box takes the kind's default name
// and double quotes are removed. A name with neither .PDF nor .XLS anywhere in it, in any case,
// gets the suffix ExtensionFor returns for it. Only a name that is still blank after trimming is
// marked. fileLeft_ records the visit for cmdPrintClick.
void TfrmPvr::fileExit()
{
    QString name = edtFile_->text();
    if (name.isEmpty()) name = VoucherDefaultFile(kind());
    name.remove(QLatin1Char('"'));
    // The name keeps the case it was typed in, which matters on this file
    // system.
    if (!name.trimmed().isEmpty() && !name.contains(QLatin1String(".PDF"), Qt::CaseInsensitive) &&
        !name.contains(QLatin1String(".XLS"), Qt::CaseInsensitive))
        name += ExtensionFor(name, QStringLiteral(".PDF"));
    edtFile_->setText(name);
    mark(edtFile_, name.trimmed().isEmpty() ? QStringLiteral("Blank file name not allowed") : QString());
    fileLeft_ = true;
}

// Only focus loss matters here: the file box runs fileExit, and the two date boxes, the only other
// watched widgets, run checkDates. The event still passes on to the base filter.
bool TfrmPvr::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == edtFile_) fileExit();
        else checkDates();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPvr::cmdPrintClick()
{
    // The dates are checked again because the box holding focus may not have been left yet. Any
    // marked field stops the print without a message; the mark's tooltip carries the reason.
    checkDates();
    if (!marked_.isEmpty()) return;
    const VoucherKind k = kind();
    const QString file = edtFile_->text();
    // The overwrite question is asked only for file output while fileLeft_ is false, that is, when
    // the file box has not lost focus since the window opened or since the last print. Answering
    // No stops the print.
    if (rdbFile_->isChecked() && !fileLeft_ && QFile::exists(file) &&
        !ui::askYesNo(QStringLiteral("File name ") + file + QStringLiteral(" exists. Do you wish to overwrite?"), false, QStringLiteral("Confirm")))
        return;
    // Expense-claim payments always use batch record 1; other vouchers take the current batch
    // record from Settings.
    VoucherCriteria c{k,
                      edtStarting_->text(),
                      edtEnding_->text(),
                      datStarting_->date(),
                      datEnding_->date(),
                      Settings[slot::BatchesOn].toBool(),
                      tag_ == mod::PrintExpenseClaimPaymentVouchers ? 1 : Settings[slot::BatchRecNo].toInt()};
    QString from, to;
    QDate d1, d2;
    // VoucherRange turns the criteria into the range and dates that are written to the user log.
    VoucherRange(c, from, to, d1, d2);
    const QString output = rdbScreen_->isChecked() ? QStringLiteral("SCR") : rdbPrinter_->isChecked() ? QStringLiteral("PRINTER")
                                                                                                        : QStringLiteral("FILE: ") + file.toUpper();
    // The whole window is disabled for the run and enabled again afterwards, including when an
    // exception has been caught.
    setEnabled(false);
    try {
        WriteUserLog(QStringLiteral("Print ") + VoucherDocumentCode(k), QStringLiteral("PRINT"),
                     QStringLiteral("Range: ") + from + QStringLiteral(" To ") + to + QStringLiteral(", Dates: ") + dateText(d1) +
                         QStringLiteral(" To ") + dateText(d2) + QStringLiteral(", ") + output);
        ClearReportVariables();
        ReportHeadings h = CurrentReportHeadings();
        h.reportname = tag_ == mod::PrintExpenseClaimPaymentVouchers ? QStringLiteral("printexpay")
                                                                     : QStringLiteral("printgltran");
        h.str1 = QString();
        const QString typeNo = VoucherTypeNumber(k);
        // The heading's second string follows the type number: "1" gives "PC", "2" gives "PV", and
        // any other number gives "JV".
        h.sstr[1] = typeNo == QLatin1String("1")   ? QStringLiteral("PC")
                    : typeNo == QLatin1String("2") ? QStringLiteral("PV")
                                                   : QStringLiteral("JV");
        PublishReportHeadings(h);
        // A failed build shows its message and prints nothing. A template that does not load also
        // prints nothing, and this code shows no message for it.
        const BranchResult r = BuildVoucherData(c, query_);
        if (!r.ok) {
            ui::showInformation(r.message);
        } else if (report::Report rep; LoadReportTemplate(rep, VoucherTemplate(k), true)) {
            report::QueryPipeline main(QStringLiteral("pDbpvr"), query_);
            HeadingsPipeline repctrl([h] { return h; });
            // The company's address and GST number head each voucher.
            const bool preferWasOpen = dtaQry3->qryPrefer.active();
            // The prefer query is opened just for this print when it was closed, and closed again
            // after printing so it ends in the state it started in.
            if (!preferWasOpen) OpenQueries(QStringLiteral("prefer"), true);
            report::CurrentRowPipeline prefer(QStringLiteral("pDbprefer"), dtaQry3->qryPrefer);
            rep.setPipeline(&main);
            rep.pipelines().add(repctrl);
            rep.pipelines().add(prefer);
            rep.setPasses(2);
            if (rdbScreen_->isChecked()) {
                rep.setDeviceType(QStringLiteral("Screen"));
            } else if (rdbPrinter_->isChecked()) {
                rep.setDeviceType(QStringLiteral("Printer"));
                rep.setShowCancelDialog(true);
            } else {
                rep.setShowCancelDialog(false);
                rep.setShowPrintDialog(false);
                // The device type comes from the name: a name containing .PDF in any case goes to
                // a PDF file, and any other name goes to an Excel file.
                rep.setDeviceType(file.toUpper().contains(QLatin1String(".PDF")) ? QStringLiteral("PDFFile") : QStringLiteral("ExcelFile"));
                rep.setOutputFileName(file);
            }
            rep.print();
            if (!preferWasOpen) dtaQry3->qryPrefer.close();
            // Only paper marks the vouchers printed; the manager that opened
            // the window reads its list again when the window closes.
            if (rdbPrinter_->isChecked()) MarkVouchersPrinted(c);
        }
    } catch (const std::exception& e) {
        ui::showWarning(QString::fromUtf8(e.what()));
    }
    // The rows built for this print are released. fileLeft_ is reset so that the next print to an
    // existing file asks again, unless the box is left first.
    query_.close();
    fileLeft_ = false;
    setEnabled(true);
}

// Dates are saved only while Print is enabled, so dates carrying a mark are not remembered; the
// file name is saved under the tag-and-kind key either way. VoucherMode is cleared because
// kindChosen set it for the life of the window.
void TfrmPvr::reject()
{
    if (cmdPrint_->isEnabled()) SaveReportDates(CurrentUserName, QString::number(tag_), datStarting_->date(), datEnding_->date());
    SaveExportFileName(moduleText(), edtFile_->text());
    Settings[slot::VoucherMode] = QString();
    if (!closed_) OpenQueryList({QStringLiteral("repctrl")}, false);
    closed_ = true;
    QDialog::reject();
}
