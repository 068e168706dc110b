/*
 * Builds three small text dialogs. Each one fills a plain-text box from one column of the prefer
 * table when it is constructed, and lays the box out above a right-aligned button row. The
 * statement-remarks dialog saves through SaveStatementRemarks and closes whether or not the save
 * worked. The reminder-letter dialog saves through SaveReminderText and stays open after any
 * outcome other than Saved. Both get their message back in a SaveResult. The email log is
 * read-only and only closes.
 */
#include "reports/forms/frmreporttexts.h"

#include "core/globals.h"
#include "platform/ui/prompter.h"
#include "reports/reporttexts.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"

#include <QHBoxLayout>

#include <algorithm>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Reads one column of the prefer table as text through a query built by concatenation, so field
// must be a bare column name.
QString preference(const QString& field)
{
    return cdata::scalar(QStringLiteral("select ") + field + QStringLiteral(" from prefer")).toString();
}

// Turns autoDefault off on each button so that none becomes a default button which Return would
// press.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    return row;
}

}  // namespace

TfrmStmtremarks::TfrmStmtremarks(QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(QStringLiteral("frmStmtremarks"));
    setWindowTitle(QStringLiteral("Change Statement Remarks"));
    auto* top = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Remarks (Keep concise):"), this);
    memStmtremarks = new QPlainTextEdit(this);
    memStmtremarks->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    label->setBuddy(memStmtremarks);
    cmdOK = new QPushButton(QStringLiteral("Sa&ve"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    top->addWidget(label);
    top->addWidget(memStmtremarks);
    top->addLayout(buttonRow({cmdOK, cmdCancel}));
    // The saved remarks are read once, at construction; nothing refreshes them while the dialog is
    // open.
    memStmtremarks->setPlainText(preference(QStringLiteral("stmtremarks")));
    memStmtremarks->setFocus();
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmStmtremarks::cmdOKClick()
{
    SaveResult outcome;
    // The lambda is the question asked when another user is changing the table. The attempt number
    // goes into the message, and the user's answer is returned, with No as the default.
    const bool saved = SaveStatementRemarks(
        memStmtremarks->toPlainText(), windowTitle(),
        [](int attempt) {
            return ui::askYesNo(QStringLiteral("Attempt ") + QString::number(attempt) +
                                    QStringLiteral(" of 5. Unable to save remarks due to another user making changes to the table. Do you wish to retry?"),
                                false, QStringLiteral("Confirm"));
        },
        &outcome);
    if (saved) ShowSaved(outcome.message);
    // A failed save closes the dialog too; reject tells the caller that nothing was saved.
    saved ? accept() : reject();
}

TfrmChgLetter::TfrmChgLetter(QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(QStringLiteral("frmChgLetter"));
    // The LetterNo setting picks the letter to edit and is clamped to 1..3. A non-numeric value
    // gives toInt 0, which becomes letter 1; a 7 becomes 3.
    Letter = std::clamp(Settings[slot::LetterNo].toInt(), 1, 3);
    setWindowTitle(QStringLiteral("Change Body Section For Reminder Letter ") + QString::number(Letter));
    auto* top = new QVBoxLayout(this);
    memRmdtext = new QPlainTextEdit(this);
    memRmdtext->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The ampersands are written as &amp; because the label is rich text.
    lblHint = new QLabel(QStringLiteral("Type <b><font color=\"red\">&amp;odamt</font></b> for the overdue amount, "
                                        "<b><font color=\"red\">&amp;odbydays</font></b> for the cut-off days and "
                                        "<b><font color=\"red\">&amp;odbyamt</font></b> for the cut-off amount."),
                         this);
    lblHint->setTextFormat(Qt::RichText);
    lblHint->setWordWrap(true);
    cmdOK = new QPushButton(QStringLiteral("Sa&ve"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    top->addWidget(memRmdtext);
    top->addWidget(lblHint);
    top->addLayout(buttonRow({cmdOK, cmdCancel}));
    // The column read is rmdtext1, rmdtext2 or rmdtext3, matching the letter number in the title.
    memRmdtext->setPlainText(preference(QStringLiteral("rmdtext") + QString::number(Letter)));
    memRmdtext->setFocus();
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmChgLetter::cmdOKClick()
{
    // Said with the window's text alone unless the save gives a cause.
    SaveResult outcome{SaveOutcome::Refused, QString()};
    // Only Saved closes the dialog. Blank and BothCodes warn about the text itself, and Failed
    // shows the save's own cause or else the fallback text.
    switch (SaveReminderText(Letter, memRmdtext->toPlainText(), windowTitle(), &outcome)) {
    case LetterSave::Saved:
        ShowSaved(outcome.message);
        accept();
        return;
    case LetterSave::Blank:
        ui::showWarning(QStringLiteral("A blank body section cannot be saved"));
        break;
    case LetterSave::BothCodes:
        ui::showWarning(QStringLiteral("Codes &&odbydays and &&odbyamt cannot be entered in the same letter"));
        break;
    case LetterSave::Failed:
        ShowSaveResult(outcome,
                       QStringLiteral("The reminder body text could not be saved at this time. Please try again later."));
        break;
    }
    // After any warning, focus goes back to the text so the user can correct it at once.
    memRmdtext->setFocus();
}

TfrmEmaillog::TfrmEmaillog(QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(QStringLiteral("frmEmaillog"));
    setWindowTitle(QStringLiteral("View Email Log"));
    auto* top = new QVBoxLayout(this);
    memEmaillog = new QPlainTextEdit(this);
    // The log is read-only and the dialog has no save button; Close just rejects.
    memEmaillog->setReadOnly(true);
    memEmaillog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdCancel = new QPushButton(QStringLiteral("Close"), this);
    top->addWidget(memEmaillog);
    top->addLayout(buttonRow({cmdCancel}));
    memEmaillog->setPlainText(preference(QStringLiteral("emaillog")));
    memEmaillog->setFocus();
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}
