/*
 * Builds the remarks group box and ties the memo's enabled state to the Change box, through the
 * box's toggled handler and an event filter on the memo.
 */
#include "platform/ui/widgets/remarksmemo.h"

#include <QCheckBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ui {

RemarksMemo::RemarksMemo(QWidget* parent) : QGroupBox(QStringLiteral("Remarks"), parent)
{
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memRemarks"));
    memo_->setEnabled(false);
    // Tab leaves the memo instead of typing a tab, which runs the FocusOut branch of the filter.
    memo_->setTabChangesFocus(true);
    change_ = new QCheckBox(QStringLiteral("Cha&nge"), this);
    change_->setObjectName(QStringLiteral("chkRemarks"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(change_);
    layout->addWidget(memo_, 1);
    memo_->installEventFilter(this);
    connect(change_, &QCheckBox::toggled, this, [this](bool on) {
        // While read-only, ticking the box leaves the memo disabled.
        if (readOnly_) return;
        memo_->setEnabled(on);
        if (on) memo_->setFocus();
    });
}

QString RemarksMemo::text() const
{
    return memo_->toPlainText();
}

void RemarksMemo::setText(const QString& text)
{
    memo_->setPlainText(text);
}

void RemarksMemo::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    change_->setVisible(!readOnly);
    // Clearing read-only does not enable the memo; the box has to be ticked again.
    if (readOnly) memo_->setEnabled(false);
    memo_->setReadOnly(readOnly);
}

bool RemarksMemo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memo_) {
        if (event->type() == QEvent::FocusIn) {
            setTitle(QStringLiteral("Remarks (tab to exit)"));
            change_->hide();
        } else if (event->type() == QEvent::FocusOut) {
            setTitle(QStringLiteral("Remarks"));
            if (!readOnly_) change_->show();
            // Unticking only fires toggled when the box was ticked, and the handler skips
            // read-only, so the memo is also disabled directly.
            change_->setChecked(false);
            memo_->setEnabled(false);
            emit left();
        }
    }
    // Events are passed on, never consumed here.
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace ui
