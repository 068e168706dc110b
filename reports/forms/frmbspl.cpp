/*
 * Dialog that prints either the balance sheet or the profit and loss account, chosen once by
 * balanceSheet(). The constructor builds the widgets, reads `prefer` for the fiscal start, hot
 * key, grouping, caps and title, loads the report template, and restores the last date and export
 * file name. Field checks run when focus leaves a field; each goes through mark(), which keeps
 * invalid_ and enables Print only while it is empty. cmdOKClick checks the chart for a balance
 * sheet, then run() builds the work table, picks its query, publishes the headings and prints.
 * done() saves the choices once, guarded by closing_.
 */
#include "reports/forms/frmbspl.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/utils.h"
#include "database/companytabledefs.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/fieldlimits.h"
#include "platform/ui/widgets/progressview.h"
#include "reports/bspllines.h"
#include "reports/bsplstatement.h"
#include "reports/forms/reportdialogsteps.h"
#include "reports/headingspipeline.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/reportcontrol.h"
#include "services/reportdialogs.h"
#include "services/sqlrunners.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Day and month are zero-padded, matching the "dd/MM/yyyy" text that firstFiscal_ is parsed from.
QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// These tables are opened in the constructor and closed either by done() or, if done() never ran,
// by the destructor.
const QStringList kQueries{QStringLiteral("prefer"), QStringLiteral("glac"), QStringLiteral("glacref"), QStringLiteral("repctrl")};

// Typing in the report title overwrites unless Insert is toggled on.
bool insertMode = false;

}  // namespace

TfrmBspl::TfrmBspl(int Tag, QWidget* parent) : ui::Dialog(parent), tag_(Tag)
{
    setObjectName(QStringLiteral("frmBspl"));
    // The window title, the default file name and every later balance-sheet branch depend on this
    // one value.
    const bool bs = balanceSheet();
    setWindowTitle(bs ? QStringLiteral("Print Balance Sheet") : QStringLiteral("Print Profit And Loss Account"));
    defaultFile_ = bs ? QStringLiteral("BS.PDF") : QStringLiteral("PL.PDF");

    // Sets the object name and returns the same widget, so the casts below keep the new pointer.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto check = [&](const char* text, const char* name) {
        return static_cast<QCheckBox*>(named(new QCheckBox(QString::fromLatin1(text), this), name));
    };
    auto label = [&](const QString& text, const char* name) {
        return static_cast<QLabel*>(named(new QLabel(text, this), name));
    };

    memMessage = static_cast<QPlainTextEdit*>(named(new QPlainTextEdit(this), "memMessage"));
    memMessage->setReadOnly(true);
    memMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memMessage->setMinimumWidth(480);
    memMessage->setPlainText(
        bs ? QStringLiteral("This financial statement will process the data based on categories and orders for each general ledger account "
                            "code. The current year and previous year columns will be printed.")
           : QStringLiteral("This financial statement will process data based on categories and orders for \neach general ledger account "
                            "code. The current month and year-to-month \ncolumns will be printed."));
    // The height fits four text lines plus a margin; with the scroll bars off, the read-only text
    // never scrolls.
    memMessage->setFixedHeight(memMessage->fontMetrics().lineSpacing() * 4 + 12);

    datDate = static_cast<ui::DateEdit*>(named(new ui::DateEdit(this), "datDate"));
    spnYtdmonths = static_cast<ui::SpinEdit*>(named(new ui::SpinEdit(this), "spnYtdmonths"));
    // The YTD window runs from 12 to 18 months, and a blank value means 12.
    spnYtdmonths->setRange(12, 18);
    spnYtdmonths->setBlankValue(12);
    spnYtdmonths->setValue(12);
    lblYtdfromdate = label(QString(), "lblYtdfromdate");
    chkSkipzero = check("S&kip All Zeroes:", "chkSkipzero");
    chkSkipzero->setChecked(true);
    chkGrouping = check("Enable &Grouping:", "chkGrouping");
    chkCurryear = check("Curr. Year On&ly:", "chkCurryear");
    chk12month = check("&12 Month Report:", "chk12month");
    lbl12monthfrom = label(QString(), "lbl12monthfrom");
    lbl12monthfrom->setEnabled(false);
    chkCumulate = check("Cumulate Am&ounts", "chkCumulate");
    chkCumulate->setChecked(true);
    // Cumulate only applies to the 12-month report; chk12monthClick enables it.
    chkCumulate->setEnabled(false);
    chkCyly = check("&C&urrent vs Last Year:", "chkCyly");
    lblMonths = label(QStringLiteral("M&onths:"), "lblMonths");
    spnMonths = static_cast<ui::SpinEdit*>(named(new ui::SpinEdit(this), "spnMonths"));
    spnMonths->setRange(1, 12);
    spnMonths->setBlankValue(6);
    spnMonths->setValue(6);
    lblMonths->setBuddy(spnMonths);
    lblCylyfrom = label(QString(), "lblCylyfrom");
    // The comparison months and their from-label start disabled until chkCylyClick turns them on.
    for (QWidget* w : {static_cast<QWidget*>(lblMonths), static_cast<QWidget*>(spnMonths), static_cast<QWidget*>(lblCylyfrom)})
        w->setEnabled(false);
    lblPltitle = label(QStringLiteral("Report &Title:"), "lblPltitle");
    edtPltitle = static_cast<QLineEdit*>(named(new QLineEdit(this), "edtPltitle"));
    // The title is remembered in the preferences for the next report.
    if (const db::TableDef* prefer = FindCompanyTableDef(QStringLiteral("prefer")))
        ui::limitTextBox(edtPltitle, *prefer, QStringLiteral("pltitle"));
    lblPltitle->setBuddy(edtPltitle);
    // Forces the title to upper case while typing. setText moves the cursor to the end, so the
    // position is saved and restored; text that is already upper case is left alone.
    connect(edtPltitle, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t == t.toUpper()) return;
        const int at = edtPltitle->cursorPosition();
        edtPltitle->setText(t.toUpper());
        edtPltitle->setCursorPosition(at);
    });
    chkCaps = check("&Caps On PL Text:", "chkCaps");

    grpOutput = static_cast<QGroupBox*>(named(new QGroupBox(this), "grpOutput"));
    rdbScreen = static_cast<QRadioButton*>(named(new QRadioButton(QStringLiteral("&Screen"), grpOutput), "rdbScreen"));
    rdbPrinter = static_cast<QRadioButton*>(named(new QRadioButton(QStringLiteral("P&rinter"), grpOutput), "rdbPrinter"));
    rdbFile = static_cast<QRadioButton*>(named(new QRadioButton(QStringLiteral("&File"), grpOutput), "rdbFile"));
    rdbScreen->setChecked(true);
    lblFilename = new QLabel(QStringLiteral("File N&ame:"), grpOutput);
    edtFilename = static_cast<QLineEdit*>(named(new QLineEdit(grpOutput), "edtFilename"));
    edtFilename->setMinimumWidth(300);
    lblFilename->setBuddy(edtFilename);
    cmdBrowse = static_cast<QToolButton*>(named(new QToolButton(grpOutput), "cmdBrowse"));
    cmdBrowse->setText(QStringLiteral("..."));
    auto* ol = new QGridLayout(grpOutput);
    ol->addWidget(rdbScreen, 0, 0);
    ol->addWidget(rdbPrinter, 0, 1);
    ol->addWidget(rdbFile, 0, 2);
    ol->addWidget(lblFilename, 1, 0);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFilename, 1);
    fileRow->addWidget(cmdBrowse);
    ol->addLayout(fileRow, 1, 1, 1, 3);
    // Any click on an output button re-evaluates the file row, which is enabled only while File is
    // chosen.
    for (QRadioButton* r : {rdbScreen, rdbPrinter, rdbFile})
        connect(r, &QRadioButton::clicked, this, [this] {
            const bool file = rdbFile->isChecked();
            for (QWidget* w : {static_cast<QWidget*>(edtFilename), static_cast<QWidget*>(lblFilename), static_cast<QWidget*>(cmdBrowse)})
                w->setEnabled(file);
            edtFilename->setFocus();
        });
    for (QWidget* w : {static_cast<QWidget*>(edtFilename), static_cast<QWidget*>(lblFilename), static_cast<QWidget*>(cmdBrowse)})
        w->setEnabled(false);
    // browsed_ records that the file dialog was used, so edtFilenameExit then calls
    // RestoreCurrentDir.
    connect(cmdBrowse, &QToolButton::clicked, this, [this] {
        browsed_ = true;
        QString filter;
        const QString chosen = QFileDialog::getSaveFileName(this, QString(), edtFilename->text(),
                                                            QStringLiteral("PDF files (*.pdf);;Excel files (*.xls)"), &filter);
        // The filter picked in the dialog becomes index 2 for Excel and 1 otherwise. A cancelled
        // dialog leaves the name as it was.
        if (!chosen.isEmpty()) edtFilenameDialogExit(chosen, filter.startsWith(QLatin1String("Excel")) ? 2 : 1);
    });

    cmdOK = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("&Print"), this), "cmdOK"));
    cmdCancel = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Close"), this), "cmdCancel"));
    cmdFormat = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("For&mat"), this), "cmdFormat"));
    cmdFormat->hide();
    // No button is a default button, so Return reaches the key handling below and moves focus
    // instead of pressing Print.
    for (QPushButton* b : {cmdOK, cmdCancel, cmdFormat}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdFormat, &QPushButton::clicked, this, [this] { cmdFormatClick(); });

    lblStatus = label(QString(), "lblStatus");
    gauge = static_cast<QProgressBar*>(named(new QProgressBar(this), "gauge"));
    gauge->setRange(0, 100);
    gauge->setValue(0);
    gauge->setTextVisible(false);
    // The gauge is kept no taller than the status label beside it.
    gauge->setMaximumHeight(lblStatus->sizeHint().height());

    auto* grid = new QGridLayout;
    auto* lblDate = new QLabel(QStringLiteral("Month &Ended:"), this);
    lblDate->setBuddy(datDate);
    auto* lblYtd = new QLabel(QStringLiteral("&YTD Months:"), this);
    lblYtd->setBuddy(spnYtdmonths);
    int row = 0;
    grid->addWidget(lblDate, row, 0);
    grid->addWidget(datDate, row++, 1);
    grid->addWidget(lblYtd, row, 0);
    grid->addWidget(spnYtdmonths, row, 1);
    grid->addWidget(lblYtdfromdate, row++, 2);
    grid->addWidget(chkSkipzero, row++, 0, 1, 2);
    grid->addWidget(chkGrouping, row++, 0, 1, 2);
    grid->addWidget(chkCurryear, row++, 0, 1, 2);
    grid->addWidget(chk12month, row, 0, 1, 2);
    grid->addWidget(lbl12monthfrom, row++, 2);
    grid->addWidget(chkCumulate, row++, 0, 1, 2);
    grid->addWidget(chkCyly, row++, 0, 1, 2);
    grid->addWidget(lblMonths, row, 0);
    grid->addWidget(spnMonths, row, 1);
    grid->addWidget(lblCylyfrom, row++, 2);
    grid->addWidget(lblPltitle, row, 0);
    grid->addWidget(edtPltitle, row++, 1, 1, 2);
    grid->addWidget(chkCaps, row++, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(2, 160);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdFormat);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* status = new QHBoxLayout;
    status->addWidget(lblStatus, 1);
    status->addWidget(gauge);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(memMessage);
    outer->addLayout(grid);
    outer->addWidget(grpOutput);
    outer->addLayout(buttons);
    outer->addLayout(status);

    // The balance sheet has no comparison layout and no title of its own;
    // the profit and loss account has no running balances nor capitals.
    if (bs) {
        // The balance sheet hides the comparison controls and the title; the profit and loss
        // account hides Cumulate and Caps.
        for (QWidget* w : {static_cast<QWidget*>(chkCyly), static_cast<QWidget*>(lblMonths), static_cast<QWidget*>(spnMonths),
                           static_cast<QWidget*>(lblCylyfrom), static_cast<QWidget*>(lblPltitle), static_cast<QWidget*>(edtPltitle)})
            w->hide();
    } else {
        chkCumulate->hide();
        chkCaps->hide();
    }

    connect(chk12month, &QCheckBox::clicked, this, [this] { chk12monthClick(); });
    connect(chkCyly, &QCheckBox::clicked, this, [this] { chkCylyClick(); });
    connect(chkCurryear, &QCheckBox::clicked, this, [this] { chkCurryearClick(); });
    connect(spnYtdmonths, &QSpinBox::valueChanged, this, [this] { refreshFromLabels(); });
    connect(spnMonths, &QSpinBox::valueChanged, this, [this] { refreshFromLabels(); });
    connect(datDate, &ui::DateEdit::dateEdited, this, [this] { refreshFromLabels(); });
    for (QWidget* w : {static_cast<QWidget*>(datDate), static_cast<QWidget*>(edtPltitle), static_cast<QWidget*>(edtFilename),
                       static_cast<QWidget*>(memMessage), static_cast<QWidget*>(spnYtdmonths), static_cast<QWidget*>(spnMonths)})
        w->installEventFilter(this);

    // The tables must be open before `prefer` is read below.
    OpenQueryList(kQueries, true);
    const db::Result pref =
        cdata::select(QStringLiteral("select fiscalmonth1, currentyear, key4rep, grppl, grpbs, capsbs, pltitle from prefer"));
    if (!pref.rows.isEmpty()) {
        const QVariantList& p = pref.rows.first();
        // Builds the first day of fiscal month 1 in the current year; for example, fiscalmonth1 4
        // becomes "01/04/" followed by the year. If the stored values do not parse, the date is
        // invalid and datDateExit skips its limit check.
        firstFiscal_ = QDate::fromString(QStringLiteral("01/") + QStringLiteral("%1").arg(p.value(0).toInt(), 2, 10, QLatin1Char('0')) +
                                             QLatin1Char('/') + p.value(1).toString(),
                                         QStringLiteral("dd/MM/yyyy"));
        // The designer hot key comes from key4rep; zero leaves the hot key off in eventFilter.
        hotKey_ = DesignerHotKey(p.value(2).toInt());
        if (bs) {
            // The balance sheet takes grpbs and capsbs, and the profit and loss account takes
            // grppl and pltitle. A blank stored title falls back to the default one.
            chkGrouping->setChecked(p.value(4).toBool());
            chkCaps->setChecked(p.value(5).toBool());
        } else {
            chkGrouping->setChecked(p.value(3).toBool());
            const QString title = p.value(6).toString();
            edtPltitle->setText(title.isEmpty() ? QStringLiteral("PROFIT AND LOSS ACCOUNT") : title);
        }
    } else if (!bs) {
        edtPltitle->setText(QStringLiteral("PROFIT AND LOSS ACCOUNT"));
    }
    // report_ holds the template for the designer and for the show-time check; run() loads its own
    // Report for printing.
    report_ = std::make_unique<report::Report>();
    grpOutput->setTitle(ReportOutputCaption(templateName_));
    LoadReportTemplate(*report_, templateName_, false);

    QString file;
    LoadExportFileName(QString::number(tag_), file);
    // The stored export name is used if there is one; otherwise the default file in the current
    // directory.
    edtFilename->setText(file.isEmpty() ? DefaultExportFileName(QDir::currentPath(), defaultFile_) : file);
    cmdFormat->setVisible(FormatAccessGranted);

    QDate d1, d2;
    // Only the first stored date is used; done() saves the same date into both.
    LoadReportDates(CurrentUserName, QString::number(tag_), d1, d2);
    datDate->setDate(d1);
    // Snaps the restored date to its month end and applies the fiscal limit before the user sees
    // the dialog.
    datDateExit();
    datDate->setFocus();
}

TfrmBspl::~TfrmBspl()
{
    // Closes the tables only when done() has not already closed them.
    if (!closing_) OpenQueryList(kQueries, false);
}

void TfrmBspl::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The template check runs on the first show only. reject() is queued so the dialog closes
    // after the show event has finished.
    if (shown_) return;
    shown_ = true;
    // The template lives in the company folder; without it the dialog has
    // nothing to print and closes.
    if (!LoadDialogTemplate(*report_, templateName_))
        QMetaObject::invokeMethod(
            this, [this] { reject(); }, Qt::QueuedConnection);
}

void TfrmBspl::mark(QWidget* field, const QString& reason)
{
    // An empty reason clears the mark and drops the field from invalid_; any other reason marks it
    // and shows the reason as a tooltip.
    ui::paintFieldMark(field, !reason.isEmpty());
    field->setToolTip(reason);
    if (reason.isEmpty()) invalid_.remove(field);
    else invalid_.insert(field);
    cmdOK->setEnabled(invalid_.isEmpty());
}

// Recomputes the three "from" labels out of the month ended. For a June month end with 12 YTD
// months, the YTD label goes back 11 months to 1 July of the year before. The 12-month label
// always goes back 11 months. With 6 comparison months, the comparison label shows 1 January of
// the same year.
void TfrmBspl::refreshFromLabels()
{
    const QDate d = datDate->date();
    if (!d.isValid()) return;
    const QDate first(d.year(), d.month(), 1);
    lblYtdfromdate->setText(dateText(first.addMonths(-(spnYtdmonths->value() - 1))));
    lbl12monthfrom->setText(QStringLiteral("From ") + dateText(first.addMonths(-11)));
    lblCylyfrom->setText(QStringLiteral("From ") + dateText(first.addMonths(-(spnMonths->value() - 1))));
}

void TfrmBspl::datDateExit()
{
    QDate d = datDate->date();
    // A blank or invalid date falls back to the month end of ProgramDate; every date is then moved
    // to the last day of its month.
    if (!d.isValid()) d = LastDayOfMonth(ProgramDate);
    d = LastDayOfMonth(d);
    datDate->setDate(d);
    // The latest allowed date is the end of the 24th month counted from the fiscal start, i.e. the
    // end of the second fiscal year. Without a valid fiscal start, no limit applies.
    const QDate limit = LastDayOfMonth(firstFiscal_.addMonths(23));
    mark(datDate, firstFiscal_.isValid() && d > limit ? QStringLiteral("Date cannot be later than ") + dateText(limit) : QString());
    refreshFromLabels();
}

void TfrmBspl::edtPltitleExit()
{
    // Only the profit and loss account has a title, so only it can fail this check.
    if (balanceSheet()) return;
    mark(edtPltitle, edtPltitle->text().isEmpty() ? QStringLiteral("Report title cannot be blank") : QString());
}

void TfrmBspl::edtFilenameExit()
{
    QString typed = edtFilename->text();
    // The company folder keeps its case: capitalised, it names another folder.
    if (typed.isEmpty()) typed = DataDir + QLatin1Char('/') + defaultFile_;
    // The corrected name is written back even when the check reports an error.
    const ExportFileName f = CheckExportFileName(typed, defaultFile_);
    edtFilename->setText(f.name);
    mark(edtFilename, f.error);
    if (browsed_ && !f.name.trimmed().isEmpty()) RestoreCurrentDir();
}

void TfrmBspl::edtFilenameDialogExit(const QString& Chosen, int FilterIndex)
{
    QString name;
    // A name picked in the file dialog goes through MakeExportFileName and then the same check as
    // a typed name.
    MakeExportFileName(Chosen, FilterIndex, name);
    edtFilename->setText(name);
    edtFilenameExit();
}

// Switches the template and the output caption. If the template will not load, the dialog closes
// through a queued reject() and the function returns false.
bool TfrmBspl::useTemplate(const QString& Name)
{
    templateName_ = Name;
    grpOutput->setTitle(ReportOutputCaption(templateName_));
    if (LoadDialogTemplate(*report_, templateName_)) return true;
    QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
    return false;
}

// The 12-month report excludes Current Year Only and the comparison. setChecked does not emit
// clicked, so the comparison controls are disabled here directly. It uses repBspl2.rtm when on and
// repBspl.rtm when off.
void TfrmBspl::chk12monthClick()
{
    const bool on = chk12month->isChecked();
    lbl12monthfrom->setEnabled(on);
    chkCumulate->setEnabled(on);
    if (on) {
        chkCurryear->setChecked(false);
        chkCyly->setChecked(false);
        for (QWidget* w : {static_cast<QWidget*>(lblMonths), static_cast<QWidget*>(spnMonths), static_cast<QWidget*>(lblCylyfrom)})
            w->setEnabled(false);
    }
    useTemplate(on ? QStringLiteral("repBspl2.rtm") : QStringLiteral("repBspl.rtm"));
}

// The comparison excludes the other two layouts and always uses repBspl.rtm. Its own template
// switch replaces the one chk12monthClick would have made.
void TfrmBspl::chkCylyClick()
{
    const bool on = chkCyly->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(lblMonths), static_cast<QWidget*>(spnMonths), static_cast<QWidget*>(lblCylyfrom)})
        w->setEnabled(on);
    if (on) {
        chkCurryear->setChecked(false);
        chk12month->setChecked(false);
        lbl12monthfrom->setEnabled(false);
        chkCumulate->setEnabled(false);
        spnMonths->setFocus();
    }
    useTemplate(QStringLiteral("repBspl.rtm"));
}

// Unchecking does nothing. Checking clears the other layouts and runs their handlers, so their
// dependent controls and the template follow.
void TfrmBspl::chkCurryearClick()
{
    if (!chkCurryear->isChecked()) return;
    if (chk12month->isChecked()) {
        chk12month->setChecked(false);
        chk12monthClick();
    }
    if (chkCyly->isChecked()) {
        chkCyly->setChecked(false);
        chkCylyClick();
    }
}

// A Shift plus hot-key press goes to keyPressEvent for the designer. Insert in the title toggles
// overwrite mode, Escape in the file name closes the dialog, and Return or Enter moves focus
// everywhere except the message text.
bool TfrmBspl::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (hotKey_ && k->key() == hotKey_ && (k->modifiers() & Qt::ShiftModifier)) {
            keyPressEvent(k);
            return true;
        }
        if (k->key() == Qt::Key_Insert && watched == edtPltitle) {
            insertMode = !insertMode;
            return true;
        }
        if (k->key() == Qt::Key_Escape && watched == edtFilename) {
            reject();
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && watched != memMessage) {
            focusNextChild();
            return true;
        }
        // In overwrite mode, the character under the cursor is selected so that the typed key
        // replaces it. The event is not consumed, so the key itself is still delivered.
        if (watched == edtPltitle && !insertMode && ui::DetailForm::overwrites(*edtPltitle, k->text()))
            edtPltitle->setSelection(edtPltitle->cursorPosition(), 1);
    } else if (e->type() == QEvent::FocusIn && watched == memMessage) {
        // The read-only message never keeps focus; it passes it to the date.
        datDate->setFocus();
    } else if (e->type() == QEvent::FocusOut && !closing_ && isVisible()) {
        if (watched == datDate) datDateExit();
        else if (watched == edtPltitle) edtPltitleExit();
        else if (watched == edtFilename) edtFilenameExit();
        else if (watched == spnYtdmonths || watched == spnMonths) refreshFromLabels();
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmBspl::keyPressEvent(QKeyEvent* k)
{
    // The designer hot key is tried first; Return and Enter then move focus instead of pressing a
    // button.
    if (DesignerKeyPressed(k, hotKey_, cmdFormat)) return;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(k);
}

// Opens the statement query's own SQL so the designer sees its fields. Errors are shown rather
// than thrown, and the query is closed either way.
void TfrmBspl::cmdFormatClick()
{
    try {
        // The designer sees what a run hands the template: the work table's
        // fields (on the statement query's own text, no rows) and the
        // report-control row.
        query_.close();
        query_.setSqlText(dtaQry->qryBspl.sqlText());
        query_.open();
        report::QueryPipeline main(QStringLiteral("pDbbspl"), query_);
        std::vector<std::unique_ptr<report::Pipeline>> others;
        others.push_back(std::make_unique<HeadingsPipeline>());
        OpenDialogDesigner(templateName_, report_->templateFileName(), &main, others);
    } catch (const std::exception& e) {
        ui::showError(QString::fromUtf8(e.what()));
    }
    query_.close();
    datDate->setFocus();
}

BsplOptions TfrmBspl::options() const
{
    BsplOptions o;
    o.BalanceSheet = balanceSheet();
    o.MonthEnded = datDate->date();
    o.TwelveMonth = chk12month->isChecked();
    // The comparison is forced off for the balance sheet. Months is always copied, even when the
    // comparison is off.
    o.Comparison = !o.BalanceSheet && chkCyly->isChecked();
    o.Months = spnMonths->value();
    o.YtdMonths = spnYtdmonths->value();
    o.Grouping = chkGrouping->isChecked();
    return o;
}

void TfrmBspl::cmdOKClick()
{
    if (!invalid_.isEmpty()) return;
    // Print stays disabled during the overwrite prompt and the chart check, so a second click
    // cannot start another run.
    cmdOK->setEnabled(false);
    const QString file = edtFilename->text();
    if (rdbFile->isChecked() && QFileInfo::exists(file.trimmed()) &&
        !ui::askYesNo(QStringLiteral("File name ") + file + QStringLiteral(" exists. Do you wish to overwrite?"), false, QStringLiteral("Confirm"))) {
        cmdOK->setEnabled(true);
        return;
    }
    // Only the balance sheet checks the chart. Missing retained earnings stops with an error. The
    // depreciation outcomes skip printing and only show the warning below; only Passed prints.
    BsplCheck check = BsplCheck::Passed;
    if (balanceSheet()) check = CheckBalanceSheetChart();
    cmdOK->setEnabled(true);
    if (check == BsplCheck::NoRetainedEarnings) {
        ui::showError(BsplCheckMessage(check));
    } else if (check == BsplCheck::Passed) {
        cmdCancel->setEnabled(false);
        cmdOK->setEnabled(false);
        try {
            run();
        } catch (...) {
            query_.close();
            gauge->setValue(0);
            setEnabled(true);
            cmdOK->setEnabled(invalid_.isEmpty());
            cmdCancel->setEnabled(true);
            while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
            throw;
        }
        query_.close();
        gauge->setValue(0);
        setEnabled(true);
        repaint();
        cmdOK->setEnabled(invalid_.isEmpty());
        cmdCancel->setEnabled(true);
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
    if (check == BsplCheck::DepreciationUnlinked || check == BsplCheck::DepreciationShared) ui::showWarning(BsplCheckReport(check));
    // Shows the message run() left about a written file, otherwise "Ready", then clears it for the
    // next run.
    lblStatus->setText(written_.isEmpty() ? QStringLiteral("Ready") : written_);
    written_.clear();
    datDate->setFocus();
}

void TfrmBspl::run()
{
    const BsplOptions o = options();
    const QString file = edtFilename->text();
    const QString output = rdbScreen->isChecked() ? QStringLiteral("SCR") : rdbPrinter->isChecked() ? QStringLiteral("PRINTER")
                                                                                                     : QStringLiteral("FILE: ") + file;
    // The print is logged before any processing starts.
    WriteUserLog(windowTitle(), QStringLiteral("PRINT"), QStringLiteral("Month Ended: ") + dateText(o.MonthEnded) + QStringLiteral(", ") + output);
    lblStatus->setText(QStringLiteral("Processing data ..."));
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    BsplChoices c;
    c.CurrentYearOnly = chkCurryear->isChecked();
    c.Cumulate = chkCumulate->isChecked();
    c.Caps = chkCaps->isChecked();
    c.ToFile = rdbFile->isChecked();
    ui::ProgressView view(lblStatus, gauge);
    // Builds the work table, reporting progress through the status label and gauge. Its own chart
    // check can differ from the one in cmdOKClick.
    const BsplRun result = RunStatement(o, c, view);
    if (result.check != BsplCheck::Passed) {
        // Another workstation changed the chart since the check above.
        ui::showWarning(BsplCheckReport(result.check));
        return;
    }
    QString select = QStringLiteral("select * from ") + result.workTable + QStringLiteral(" order by record");
    // By default every row of the work table is printed in record order. Skipping zeroes swaps in
    // ZeroLinesFilter and stops with a warning when no data is left.
    if (chkSkipzero->isChecked()) {
        select = ZeroLinesFilter(o);
        if (!HasDataAfterProcessing(cdata::select(select), o)) {
            ui::showWarning(QStringLiteral("No data available after processing"));
            return;
        }
    }
    query_.close();
    query_.setSqlText(select);
    query_.open();

    ClearReportVariables();
    ReportHeadings h = CurrentReportHeadings();
    // The report name joins the statement with its layout, for example "plcyly", "bs12" or plain
    // "pl". "bscyly" cannot arise, since Comparison is always off for the balance sheet.
    h.reportname =
        (o.BalanceSheet ? QStringLiteral("bs") : QStringLiteral("pl")) + (o.Comparison    ? QStringLiteral("cyly")
                                                                          : o.TwelveMonth ? QStringLiteral("12")
                                                                                          : QString());
    h.str1 = o.BalanceSheet ? QStringLiteral("BALANCE SHEET") : edtPltitle->text();
    h.str2 = result.title;
    h.int1 = o.Comparison ? o.Months : o.windowMonths();
    h.bool1 = result.fixedAssetWithDepreciation;
    h.bool2 = o.BalanceSheet;
    h.sstr[1] = chkCurryear->isChecked() ? QStringLiteral("ytdonly") : QString();
    // The twelve months fill sstr1 on; the other layouts leave sstr1 to
    // "ytdonly" and head their two amount columns from sstr2.
    size_t at = o.TwelveMonth ? 1 : 2;
    for (const QString& heading : BsplColumnHeadings(o)) h.sstr.at(at++) = heading;
    PublishReportHeadings(h);

    lblStatus->setText(QStringLiteral("Printing ..."));
    report::QueryPipeline main(QStringLiteral("pDbbspl"), query_);
    // The headings are captured by value, so this pipeline serves the values published above.
    HeadingsPipeline repctrl([h] { return h; });
    report::Report rep;
    // A template that fails to load here ends the run without printing or a message.
    if (!LoadReportTemplate(rep, templateName_, true)) return;
    rep.setPipeline(&main);
    rep.pipelines().add(repctrl);
    if (rdbScreen->isChecked()) {
        rep.setDeviceType(QStringLiteral("Screen"));
    } else if (rdbPrinter->isChecked()) {
        rep.setShowCancelDialog(true);
        rep.setDeviceType(QStringLiteral("Printer"));
    } else {
        rep.setShowCancelDialog(false);
        rep.setShowPrintDialog(false);
        // Any name containing ".PDF", in any case, goes to a PDF file; every other name is written
        // as Excel.
        rep.setDeviceType(AsciiUpper(file).contains(QLatin1String(".PDF")) ? QStringLiteral("PDFFile") : QStringLiteral("ExcelFile"));
        rep.setOutputFileName(file.trimmed());
    }
    rep.print();
    // Kept for cmdOKClick, which shows it in the status line.
    if (rdbFile->isChecked()) written_ = WrittenFileMessage(file);
}

void TfrmBspl::done(int r)
{
    // Runs once per dialog. The date is saved as both report dates, and the remembered choices go
    // to `prefer` for the statement type shown. A failure there is swallowed, but the export name
    // and the table closing still happen.
    if (!closing_) {
        closing_ = true;
        try {
            const QDate d = datDate->date();
            SaveReportDates(CurrentUserName, QString::number(tag_), d, d);
            if (balanceSheet())
                RunSQL(QStringLiteral("update prefer set grpbs=:g, capsbs=:c"),
                       {{QStringLiteral("g"), chkGrouping->isChecked()}, {QStringLiteral("c"), chkCaps->isChecked()}});
            else
                RunSQL(QStringLiteral("update prefer set pltitle=:t, grppl=:g"),
                       {{QStringLiteral("t"), edtPltitle->text()}, {QStringLiteral("g"), chkGrouping->isChecked()}});
        } catch (...) {
            // Closing never fails on the remembered choices.
        }
        SaveExportFileName(QString::number(tag_), edtFilename->text());
        OpenQueryList(kQueries, false);
    }
    QDialog::done(r);
}
