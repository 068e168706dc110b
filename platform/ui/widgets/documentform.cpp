#include "platform/ui/widgets/documentform.h"

#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/lockwait.h"
#include "platform/ui/formchanges.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/linelisteditor.h"
#include "platform/ui/widgets/recordnavigator.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

DocumentForm::DocumentForm(QWidget* parent) : DetailForm(parent), failedMessage_(defaultSaveFailedMessage())
{
    setChangeLevel(FormLevel::Form);
    auto* outer = new QVBoxLayout(this);
    header_ = new QVBoxLayout;
    outer->addLayout(header_);
    lines_ = new LineListEditor(this);
    lines_->setObjectName(QStringLiteral("lines"));
    lines_->setLevel(FormLevel::Form);
    outer->addWidget(lines_, 1);
    totalsRow_ = new QHBoxLayout;
    totalsRow_->addStretch();
    outer->addLayout(totalsRow_);
    const DetailButtons buttons = MakeDetailButtons(this, false);
    navigator_ = buttons.navigator;
    buttonRow_ = buttons.row;
    outer->addLayout(buttonRow_);

    // A line saved, deleted or edited in the grid's editable column.
    auto linesChanged = [this] {
        setFieldsChanged(true);
        recalcTotals();
    };
    connect(lines_, &LineListEditor::linesChanged, this, linesChanged);
    connect(lines_->grid(), &Grid::cellEdited, this, linesChanged);
    setSaveHandler([this] { return runSave(); });
    connect(this, &DetailForm::nextRecordStarted, this, [this] {
        newDocument();
        recalcTotals();
        setFieldsChanged(false);
    });
}

QString DocumentForm::defaultSaveFailedMessage()
{
    return QStringLiteral("This transaction could not be saved at this time. Please try again later.");
}

MoneyEdit* DocumentForm::addTotal(const QString& caption, const QString& name)
{
    auto* box = new MoneyEdit(this);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setRoom(WidestTotal);
    auto* label = new QLabel(caption, this);
    label->setBuddy(box);
    totalsRow_->addWidget(label);
    totalsRow_->addWidget(box);
    totals_.append(box);
    return box;
}

void DocumentForm::recalcTotals()
{
    if (!totalsRoutine_) return;
    const Totals t = totalsRoutine_();
    for (int i = 0; i < totals_.size() && i < t.values.size(); ++i) totals_.at(i)->setValue(t.values.at(i));
    setSaveAllowed(t.saveAllowed, t.saveReason);
}

void DocumentForm::setSaveRoutine(db::Database& database, SaveRoutine routine)
{
    database_ = &database;
    saveRoutine_ = std::move(routine);
}

bool DocumentForm::runSave()
{
    if (!saveRoutine_ || !database_) return false;
    afterCommit_.clear();
    // While the save waits for another workstation, the status text says
    // so (painted at once: no event turns meanwhile); the text it replaced
    // is back once the wait is over.
    QPointer<QLabel> status = saveStatusLabel();
    QString before;
    bool waiting = false;
    auto endWait = [&] {
        if (waiting && status && status->text() == waitingText()) {
            status->setText(before);
            status->repaint();
        }
        waiting = false;
    };
    db::LockWaitNotice notice([&] {
        if (!status || waiting) return;
        before = status->text();
        waiting = true;
        status->setText(waitingText());
        status->repaint();
    });
    QString notDurable;
    try {
        db::Transaction tx(*database_);
        endWait();
        if (!saveRoutine_()) {  // the guard rolls back what the routine began
            afterCommit_.clear();
            endWait();
            return false;
        }
        notDurable = CommitSave(tx);
    } catch (...) {
        afterCommit_.clear();
        endWait();
        saveFailed(std::current_exception());
        return false;
    }
    endWait();
    const std::vector<std::function<void()>> steps = std::move(afterCommit_);
    afterCommit_.clear();
    for (const std::function<void()>& step : steps) step();
    // Stored, but not yet safe on the disk: said after the window's own
    // message; the form stands on the stored record all the same.
    if (!notDurable.isEmpty()) showWarning(db::savedMessage(notDurable));
    return true;
}

void DocumentForm::saveFailed(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const db::Error& e) {
        // Another workstation's lock or maintenance job is said as such; the
        // save may simply be tried again later. A text too long for its
        // field is named, for the user to shorten.
        if (e.code() == db::ErrTableLocked || e.code() == db::ErrRecordLocked)
            showWarning(LockMessage(e.code()));
        else if (e.code() == db::ErrMaintenance || e.code() == db::ErrFolderReplaced || e.code() == db::ErrTextTooLong)
            showWarning(e.message());
        else
            showError(failedMessage_);
    } catch (...) {
        showError(failedMessage_);
    }
}

namespace {

// The buttons the header's layouts hold, inside group boxes too.
void collectButtons(QLayout* layout, QList<QAbstractButton*>& out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* inner = item->layout()) {
            collectButtons(inner, out);
        } else if (QWidget* w = item->widget()) {
            if (auto* b = qobject_cast<QAbstractButton*>(w)) out << b;
            out << w->findChildren<QAbstractButton*>();
        }
    }
}

}  // namespace

void DocumentForm::start(FormMode mode)
{
    // The header is disabled while displaying: its buttons with its fields.
    QList<QAbstractButton*> buttons;
    collectButtons(header_, buttons);
    for (QAbstractButton* b : buttons) addHeaderButton(b);
    setMode(mode);
    lines_->setReadOnly(mode == FormMode::Displaying);
    navigator_->setVisible(mode == FormMode::Displaying);
    recalcTotals();
    setFieldsChanged(false);
}

}  // namespace ui
