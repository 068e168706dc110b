/*
 * Gives the report dialogs their shared behaviour. The first show runs the subclass set-up, and
 * the first show and later activations check the template. An event filter handles keys and focus
 * in the line edits and forwards them to the subclass's hooks. The layout helpers build the range,
 * date, output and button groups that a subclass stacks in order. addButtons needs cmdOK,
 * cmdCancel and cmdFormat to exist already, since it lays out or connects them. chosenOutput and
 * overwriteDeclined read the radio buttons that addOutput creates.
 */
#include "reports/forms/reportdialog.h"

#include "platform/ui/prompter.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/windowfit.h"
#include "platform/ui/widgets/windowgeometry.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>


void ReportDialog::showEvent(QShowEvent* e)
{
    // first is taken before shown_ is set, so only the very first show runs firstShow.
    const bool first = !shown_;
    if (first) {
        shown_ = true;
        // Set up before the dialog is placed, and at the size the set-up
        // leaves it (its groups shown or hidden, their titles), so that it
        // is placed whole on the screen.
        firstShow();
        ui::fitGroupTitles(this);
        // Activating the layout now settles the fixed size before the base show event places the
        // window.
        if (layout()) layout()->activate();
    }
    QDialog::showEvent(e);
    // The template check runs after the base show. On failure, reject goes through a zero-delay
    // timer, so the dialog closes from the event loop rather than inside the show event.
    if (first && !checkTemplate()) QTimer::singleShot(0, this, [this] { reject(); });
}

bool ReportDialog::event(QEvent* e)
{
    // Where the program put the dialog on its first show (where the user
    // left it last), the whole frame on the screen.
    if (e->type() == QEvent::ShowToParent && !placed_) {
        placed_ = true;
        ui::keepWindowOnScreen(this);
    }
    // Activations recheck the template. shown_ keeps the check from running before firstShow has
    // set the dialog up, and closing_ stops it while the dialog is closing.
    if (e->type() == QEvent::WindowActivate && shown_ && !closing_ && isVisible() && !checkTemplate())
        QTimer::singleShot(0, this, [this] { reject(); });
    return QDialog::event(e);
}

bool ReportDialog::eventFilter(QObject* watched, QEvent* e)
{
    // Only line edits are handled here; any other watched object goes straight to the base filter.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return QDialog::eventFilter(watched, e);
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (DesignerKeyPressed(k, hotKey_, cmdFormat)) return true;
        // Return and Enter are consumed and move focus, so they never reach the dialog and never
        // press Print from an edit.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_Escape && escapeCloses(edit)) {
            reject();
            return true;
        }
        // In a type-over edit, a printable key that DetailForm says overwrites selects the
        // character after the cursor. The edit then replaces it with the typed key, because the
        // event is not consumed. For example, "ABC" with the cursor at 1 becomes "AXC" when X is
        // typed.
        if (typesOver(edit) && !k->text().isEmpty() && k->text().at(0).isPrint() &&
            ui::DetailForm::overwrites(*edit, k->text()))
            edit->setSelection(edit->cursorPosition(), 1);
    } else if (e->type() == QEvent::FocusIn) {
        editEntered(edit);
    } else if (e->type() == QEvent::FocusOut && !closing_ && isVisible()) {
        editLeft(edit);
    }
    return QDialog::eventFilter(watched, e);
}

void ReportDialog::keyPressEvent(QKeyEvent* k)
{
    // Catches the designer hot key when focus is outside an edit.
    if (DesignerKeyPressed(k, hotKey_, cmdFormat)) return;
    QDialog::keyPressEvent(k);
}

QHBoxLayout* ReportDialog::addRangeGroup(QBoxLayout* Layout, QGroupBox*& Group)
{
    Group = new QGroupBox(QStringLiteral("Selection Ranges"), this);
    auto* row = new QHBoxLayout(Group);
    Layout->addWidget(Group);
    return row;
}

QGridLayout* ReportDialog::startEndGrid(QGroupBox* Group, QLabel* StartLabel, QWidget* Start, QLabel* EndLabel,
                                        QWidget* End)
{
    auto* grid = new QGridLayout(Group);
    // A label becomes its field's buddy only when its caption has a mnemonic ampersand.
    for (QLabel* label : {StartLabel, EndLabel})
        if (label->text().contains(QLatin1Char('&'))) label->setBuddy(label == StartLabel ? Start : End);
    grid->addWidget(StartLabel, 0, 0);
    grid->addWidget(Start, 0, 1);
    grid->addWidget(EndLabel, 1, 0);
    grid->addWidget(End, 1, 1);
    return grid;
}

QGridLayout* ReportDialog::dateGrid(QGroupBox* Group, QLabel*& StartLabel, ui::DateEdit*& Start, QLabel*& EndLabel,
                                    ui::DateEdit*& End)
{
    StartLabel = new QLabel(QStringLiteral("St&arting:"), Group);
    EndLabel = new QLabel(QStringLiteral("En&ding:"), Group);
    Start = new ui::DateEdit(Group);
    End = new ui::DateEdit(Group);
    return startEndGrid(Group, StartLabel, Start, EndLabel, End);
}

ui::CodeEdit* ReportDialog::codeEdit(QWidget* Parent, const QString& Name, bool UpperCase)
{
    auto* e = new ui::CodeEdit(Parent);
    e->setObjectName(Name);
    if (UpperCase) e->setUpperCase(true);
    e->setMaxLength(20);
    return e;
}

void ReportDialog::addOutput(QBoxLayout* Layout, const QString& PrinterCaption)
{
    AddOutputGroup(this, Layout, PrinterCaption, grpOutput, rdbScreen, rdbPrinter, rdbFile, edtFilename);
}

void ReportDialog::addButtons(QBoxLayout* Layout, const QList<QWidget*>& Leading)
{
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : Leading) buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    Layout->addLayout(buttons);
    // The status line goes under the buttons. SetFixedSize makes the dialog follow the layout's
    // size hint, so the user cannot resize it.
    AddStatusLine(this, Layout, staStatus, gauPrg);
    Layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdFormat, &QPushButton::clicked, this, [this] { cmdFormatClick(); });
}

bool ReportDialog::overwriteDeclined()
{
    // Asks only for File output when the trimmed name exists. It returns true when the user
    // answers No, which is the default answer.
    return rdbFile->isChecked() && QFileInfo::exists(edtFilename->text().trimmed()) &&
           !ui::askYesNo(QStringLiteral("File name ") + edtFilename->text() +
                             QStringLiteral(" exists. Do you wish to overwrite?"),
                         false, QStringLiteral("Confirm"));
}

ReportOutput ReportDialog::chosenOutput() const
{
    // Printer is the fallback whenever neither Screen nor File is checked.
    return rdbScreen->isChecked() ? ReportOutput::Screen
           : rdbFile->isChecked() ? ReportOutput::File
                                  : ReportOutput::Printer;
}
