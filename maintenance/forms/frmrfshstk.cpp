/*
 * Shows a confirmation window that runs the stock cost refresh job on the window's job runner once
 * "YES" is typed and Start is pressed, and closes itself when the job ends. The Tag given at
 * construction picks the path. The unattended tag hides the confirmation, waits one second on a
 * single-shot timer, ticks all stocks and presses Start itself. Start disables both buttons until
 * jobEnded, which records a committed manual run in Settings and accepts the window.
 */
#include "maintenance/forms/frmrfshstk.h"

#include "core/globals.h"
#include "maintenance/stockrefresh.h"
#include "platform/ui/widgets/statusbar.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Tag value that starts the refresh unattended; any other Tag waits for the typed confirmation.
constexpr int kAutoStartTag = 9999999;
}

TfrmRfshstk::TfrmRfshstk(int Tag, QWidget* parent) : ui::JobWindow(parent, FinishStatus::Completed), tag_(Tag)
{
    setObjectName(QStringLiteral("frmRfshstk"));
    setWindowTitle(QStringLiteral("Refresh Stock Costs"));

    memMsg = new QPlainTextEdit(this);
    memMsg->setObjectName(QStringLiteral("memMsg"));
    memMsg->setReadOnly(true);
    memMsg->setPlainText(QStringLiteral(
        "This module refreshes the stock costs from purchases, purchase adjustments, sales, sales adjustments and\n"
        "stock adjustments. Please ensure that no one else is using VELTA Ledgro+ while the process is being\n"
        "carried out as the costs will not be accurate if users are changing quantities and/or costs at the same time."));
    memMsg->setLineWrapMode(QPlainTextEdit::NoWrap);
    memMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memMsg->installEventFilter(this);
    {
        // Sizes the note to its own text: the widest of its unwrapped lines plus 24 pixels, and
        // three line heights plus 16. Both scroll bars are turned off, so the box itself must hold
        // the whole text.
        const QFontMetrics fm(memMsg->font());
        int widest = 0;
        for (const QString& l : memMsg->toPlainText().split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(l));
        memMsg->setMinimumWidth(widest + 24);
        memMsg->setFixedHeight(fm.lineSpacing() * 3 + 16);
    }

    lblWarning = new QLabel(this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setTextFormat(Qt::RichText);
    lblWarning->setText(QStringLiteral("<b><font color=\"red\">WARNING</font></b>: This process <b>SHOULD NOT</b> be carried "
                                       "out if another user is using VELTA Ledgro+"));

    auto* grp = new QGroupBox(QStringLiteral("Refresh Options"), this);
    grp->setObjectName(QStringLiteral("grpOption"));
    rdbChanged = new QRadioButton(QStringLiteral("&Changed Stocks Only"), grp);
    rdbChanged->setObjectName(QStringLiteral("rdbChanged"));
    rdbChanged->setChecked(true);
    rdbAll = new QRadioButton(QStringLiteral("&All Stocks"), grp);
    rdbAll->setObjectName(QStringLiteral("rdbAll"));
    auto* grpRow = new QHBoxLayout(grp);
    grpRow->addWidget(rdbChanged);
    grpRow->addWidget(rdbAll);
    grpRow->addStretch();

    lblYes = new QLabel(QStringLiteral("Type &YES To Confirm:"), this);
    edtYes = new QLineEdit(this);
    edtYes->setObjectName(QStringLiteral("edtYes"));
    edtYes->setMaximumWidth(80);
    lblYes->setBuddy(edtYes);
    cmdOK = new QPushButton(QStringLiteral("&Start"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("Close"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);

    auto* yesRow = new QHBoxLayout;
    yesRow->addWidget(lblYes);
    yesRow->addWidget(edtYes);
    yesRow->addStretch();
    yesRow->addWidget(cmdOK);
    yesRow->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(memMsg);
    outer->addWidget(lblWarning);
    outer->addWidget(grp);
    outer->addLayout(yesRow);
    outer->addWidget(staMsg);
    outer->addWidget(gauPrg);

    // Uppercases each typed change so that "yes" also enables Start. setText moves the caret to
    // the end, so it is put back where it was. setText does not emit textEdited, so this handler
    // does not call itself again.
    connect(edtYes, &QLineEdit::textEdited, this, [this](const QString& Text) {
        const int at = edtYes->cursorPosition();
        edtYes->setText(Text.toUpper());
        edtYes->setCursorPosition(at);
    });
    // Start is enabled only for exactly "YES" while no job runs; "YES " with a trailing space, for
    // example, keeps it disabled.
    connect(edtYes, &QLineEdit::textChanged, this,
            [this] { cmdOK->setEnabled(edtYes->text() == QLatin1String("YES") && !jobRunning()); });
    connect(cmdOK, &QPushButton::clicked, this, &TfrmRfshstk::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Unattended path: setting the text to "YES" fires textChanged, which enables Start, so the
    // isEnabled guard in cmdOKClick lets this call through.
    connect(Timer1, &QTimer::timeout, this, [this] {
        rdbAll->setChecked(true);
        edtYes->setText(QStringLiteral("YES"));
        Timer1->stop();
        cmdOKClick();
    });

    if (tag_ == kAutoStartTag) {
        setStatus(QStringLiteral("Please Wait..."));
        // With the box hidden, eventFilter no longer redirects the note's focus to it.
        lblYes->hide();
        edtYes->hide();
        Timer1->start();
    } else {
        edtYes->setFocus();
    }
}

bool TfrmRfshstk::eventFilter(QObject* Watched, QEvent* Event)
{
    // The note is read, not edited: entering it moves on to the confirmation.
    if (Watched == memMsg && Event->type() == QEvent::FocusIn && edtYes->isVisible()) edtYes->setFocus();
    return ui::JobWindow::eventFilter(Watched, Event);
}

void TfrmRfshstk::cmdOKClick()
{
    // Refuses a second press or a call while a job runs. Close stays disabled until jobEnded, so
    // the window cannot be dismissed in the middle of a run.
    if (!cmdOK->isEnabled() || jobRunning()) return;
    cmdOK->setEnabled(false);
    cmdCancel->setEnabled(false);
    // The option and the flag are read here on the window's thread and captured by value, so the
    // worker never touches the widgets. The flag is false only for the unattended run.
    const bool all = rdbAll->isChecked();
    const bool log = tag_ != kAutoStartTag;
    startJob([all, log](ui::JobReport& Report) { RefreshStockCostsJob(Report, all, log); });
}

void TfrmRfshstk::jobEnded(const ui::JobResult& Result)
{
    // Only a committed refresh counts: the report dialogs then drop their
    // stale-cost notice.
    if (Result.committed() && tag_ != kAutoStartTag) Settings[slot::StockCostsRefreshed] = true;
    // Start stays disabled after the run, because the cleared box would need "YES" again; the
    // window is accepted straight after in any case.
    edtYes->clear();
    cmdCancel->setEnabled(true);
    accept();
}
