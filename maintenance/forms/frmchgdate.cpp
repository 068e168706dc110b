/*
 * Changes the program date. The current date is shown read-only, and the new one is checked on
 * every edit and pulled within LimitProgramDate when the field loses the focus. The calendar
 * button opens the edit's picker limited to the range from FirstProgramDate to LastProgramDate.
 * Change passes the old and new dates to ChangeProgramDate and closes with accept. The Tag only
 * picks the button's caption.
 */
#include "maintenance/forms/frmchgdate.h"

#include "core/globals.h"
#include "maintenance/programdate.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/edits.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmChgdate::TfrmChgdate(int Tag, QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(QStringLiteral("frmChgdate"));
    setWindowTitle(QStringLiteral("Change Program Date"));
    auto* group = new QGroupBox(QStringLiteral("Dates"), this);
    edtCurrent = new ui::DateEdit(group);
    edtCurrent->setObjectName(QStringLiteral("edtCurrent"));
    edtCurrent->setReadOnly(true);
    edtCurrent->setFocusPolicy(Qt::NoFocus);
    edtCurrent->setStyleSheet(QStringLiteral("QLineEdit { background: silver; }"));
    edtNew = new ui::DateEdit(group);
    edtNew->setObjectName(QStringLiteral("edtNew"));
    cmdCalendar = new QToolButton(group);
    cmdCalendar->setObjectName(QStringLiteral("cmdCalendar"));
    cmdCalendar->setText(QStringLiteral("..."));
    cmdCalendar->setFocusPolicy(Qt::NoFocus);
    auto* newRow = new QHBoxLayout;
    newRow->addWidget(edtNew);
    newRow->addWidget(cmdCalendar);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Current"), edtCurrent);
    auto* lblNew = new QLabel(QStringLiteral("&New:"), group);
    lblNew->setBuddy(edtNew);
    form->addRow(lblNew, newRow);
    cmdChange = new QPushButton(Tag == 1 ? QStringLiteral("&Select") : QStringLiteral("&Change"), this);
    cmdChange->setObjectName(QStringLiteral("cmdChange"));
    cmdChange->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdChange);
    buttons->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(group);
    outer->addLayout(buttons);

    edtCurrent->setDate(ProgramDate);
    edtNew->setDate(ProgramDate);
    edtNew->installEventFilter(this);
    connect(edtNew, &QLineEdit::textChanged, this, &TfrmChgdate::checkNewDate);
    connect(cmdCalendar, &QToolButton::clicked, this, [this] {
        edtNew->showCalendar();
        // The range is set only when showCalendar has produced a calendar.
        if (edtNew->calendar()) edtNew->calendar()->setDateRange(FirstProgramDate(), LastProgramDate());
    });
    connect(cmdChange, &QPushButton::clicked, this, &TfrmChgdate::cmdChangeClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtNew->setFocus();
}

bool TfrmChgdate::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtNew && Event->type() == QEvent::FocusOut) {
        // The date stays within the limits of the picker.
        const QDate d = edtNew->date();
        // A valid date outside the limits is replaced by LimitProgramDate's result. An unreadable
        // date is left for checkNewDate to mark.
        if (d.isValid() && LimitProgramDate(d) != d) edtNew->setDate(LimitProgramDate(d));
        checkNewDate();
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmChgdate::checkNewDate()
{
    QString reason;
    if (edtNew->text().trimmed().isEmpty()) {
        reason = QStringLiteral("Date cannot be blank");
    } else {
        reason = ui::dateTextError(edtNew);
    }
    edtNew->setToolTip(reason);
    ui::paintFieldMark(edtNew, !reason.isEmpty());
    // invalid_ is only ever 0 or 1, and Change is enabled only at 0.
    invalid_ = reason.isEmpty() ? 0 : 1;
    cmdChange->setEnabled(invalid_ == 0);
}

void TfrmChgdate::cmdChangeClick()
{
    checkNewDate();
    if (invalid_ > 0) return;
    // The limit is applied again because Change is the default button, and Enter can press it
    // without the date field ever losing the focus.
    ChangeProgramDate(edtCurrent->date(), LimitProgramDate(edtNew->date()));
    accept();
}
