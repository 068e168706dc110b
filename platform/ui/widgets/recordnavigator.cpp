/*
 * Builds the four-button record navigator and drives it in one of two modes: over a db::DataSet
 * whose cursor it moves, or over a plain list reached through the count, current-line and show
 * callbacks. Once a count callback is set, move() and updateButtons() use the list and ignore the
 * data set. Each move ends in updateButtons(), which turns both modes into a 1-based position
 * against a count and disables the buttons that cannot move. The free helpers build a form's foot
 * row with the navigator at the left and the buttons at the right.
 */
#include "platform/ui/widgets/recordnavigator.h"

#include "platform/db/dataset.h"
#include "platform/ui/widgets/detailform.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

RecordNavigator::RecordNavigator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dbNav"));
    auto* nav = new QHBoxLayout(this);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(2);
    // Pictures, not text: "|<" and "<" cut to a narrow button read alike.
    const struct {
        QStyle::StandardPixmap picture;
        const char* name;
        const char* tip;
        Move step;
    } buttons[] = {{QStyle::SP_MediaSkipBackward, "cmdFirst", "First record", Move::First},
                   {QStyle::SP_MediaSeekBackward, "cmdPrior", "Prior record", Move::Prior},
                   {QStyle::SP_MediaSeekForward, "cmdNext", "Next record", Move::Next},
                   {QStyle::SP_MediaSkipForward, "cmdLast", "Last record", Move::Last}};
    // Filled in the order of buttons[], so entries 0 to 3 are First, Prior, Next and Last, which
    // the assignments after the loop rely on.
    QAbstractButton* made[4];
    int i = 0;
    for (const auto& b : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(QString::fromLatin1(b.tip));
        button->setAccessibleName(QString::fromLatin1(b.tip));
        button->setIcon(style()->standardIcon(b.picture));
        button->setIconSize(QSize(16, 16));
        button->setFocusPolicy(Qt::NoFocus);
        nav->addWidget(button);
        // The step is copied out because buttons[] is a local array that is gone once the
        // constructor returns; the lambda must capture by value.
        const Move step = b.step;
        connect(button, &QAbstractButton::clicked, this, [this, step] { move(step); });
        made[i++] = button;
    }
    cmdFirst = made[0];
    cmdPrior = made[1];
    cmdNext = made[2];
    cmdLast = made[3];
    // No rows or lines are set yet, so the count is 0 and all four buttons start disabled.
    updateButtons();
}

void RecordNavigator::setRows(db::DataSet* rows, std::function<void()> moved)
{
    rows_ = rows;
    moved_ = std::move(moved);
    updateButtons();
}

void RecordNavigator::showRows(db::DataSet* rows, std::function<void()> moved)
{
    setRows(rows, std::move(moved));
    show();
}

void RecordNavigator::setLines(std::function<int()> count, std::function<int()> current,
                               std::function<void(int line)> show)
{
    count_ = std::move(count);
    current_ = std::move(current);
    show_ = std::move(show);
    updateButtons();
}

void RecordNavigator::move(Move step)
{
    if (count_) {
        const int count = count_();
        // An empty list returns here without calling show_ or updating the buttons.
        if (count <= 0) return;
        // With no current callback, at is -1: Next gives qBound(0, 0, count-1) = 0 and Prior gives
        // qBound(0, -2, count-1) = 0. With count 5 and at 4, Next gives qBound(0, 5, 4) = 4, so
        // the last line is shown again.
        const int at = current_ ? current_() : -1;
        int to = at;
        switch (step) {
        case Move::First: to = 0; break;
        case Move::Prior: to = qBound(0, at - 1, count - 1); break;
        case Move::Next: to = qBound(0, at + 1, count - 1); break;
        case Move::Last: to = count - 1; break;
        }
        // show_ must make the line current, because updateButtons() reads the position back
        // through current_.
        if (show_) show_(to);
        updateButtons();
        return;
    }
    // A null or closed data set makes no move and does not call moved_.
    if (!rows_ || !rows_->active()) return;
    switch (step) {
    case Move::First: rows_->first(); break;
    case Move::Prior: rows_->prior(); break;
    case Move::Next: rows_->next(); break;
    case Move::Last: rows_->last(); break;
    }
    updateButtons();
    if (moved_) moved_();
}

void RecordNavigator::updateButtons()
{
    // List mode adds 1 to the 0-based current line, so "none" (-1) becomes 0 and disables every
    // button.
    int at = -1, count = 0;
    if (count_) {
        count = count_();
        at = current_ ? current_() + 1 : 0;
    } else if (rows_ && rows_->active() && !rows_->isEmpty()) {
        count = rows_->recordCount();
        at = rows_->recNo();
    }
    // Example: count 3 and at 1 enable only Next and Last; at 3 enables only First and Prior;
    // count 1 and at 1 disable all four.
    const bool usable = count > 0 && at >= 1;
    cmdFirst->setEnabled(usable && at > 1);
    cmdPrior->setEnabled(usable && at > 1);
    cmdNext->setEnabled(usable && at < count);
    cmdLast->setEnabled(usable && at < count);
}

int CurrentRecordOf(db::DataSet& Rows)
{
    // A recNo below 1 means there is no current record; a data set with no "record" field also
    // gives 0.
    if (!Rows.active() || Rows.isEmpty() || Rows.recNo() < 1) return 0;
    const db::Field* f = Rows.findField(QStringLiteral("record"));
    return f ? f->asInteger() : 0;
}

QHBoxLayout* NavigatorButtonRow(QWidget* navigator, std::initializer_list<QWidget*> buttons)
{
    // The layout has no parent; the caller adds it. The stretch pushes the buttons to the right
    // edge.
    auto* row = new QHBoxLayout;
    row->addWidget(navigator);
    row->addStretch();
    for (QWidget* b : buttons) row->addWidget(b);
    return row;
}

RecordNavigator* LayOutOverNavigatorRow(QWidget* form, QLayout* fields, std::initializer_list<QWidget*> buttons)
{
    auto* navigator = new RecordNavigator(form);
    navigator->hide();
    // Built on the form, this becomes the form's layout, so the form must not have one yet.
    auto* outer = new QVBoxLayout(form);
    outer->addLayout(fields);
    outer->addLayout(NavigatorButtonRow(navigator, buttons));
    return navigator;
}

DetailButtons MakeDetailButtons(DetailForm* form, bool navigatorShown, std::initializer_list<QWidget*> before)
{
    DetailButtons made;
    made.ok = new QPushButton(QStringLiteral("Sa&ve"), form);
    made.ok->setObjectName(QStringLiteral("cmdOK"));
    made.cancel = new QPushButton(QStringLiteral("Cancel"), form);
    made.cancel->setObjectName(QStringLiteral("cmdCancel"));
    form->setSaveButton(made.ok);
    form->setCancelButton(made.cancel);
    made.navigator = new RecordNavigator(form);
    made.navigator->setVisible(navigatorShown);
    // The row starts with only the navigator and its stretch, so the `before` buttons appended
    // next stand left of Save and Cancel.
    made.row = NavigatorButtonRow(made.navigator, {});
    for (QWidget* b : before) made.row->addWidget(b);
    made.row->addWidget(made.ok);
    made.row->addWidget(made.cancel);
    return made;
}

}  // namespace ui
