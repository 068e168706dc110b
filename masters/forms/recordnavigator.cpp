/*
 * Builds the navigator's four buttons. Each click goes either to a handler given through setMoves
 * or to the data set's cursor; after a cursor move the buttons are refreshed and the form is told
 * to show the new row. The functions at the foot lay a navigator out beside a form's buttons.
 * NavigatorButtonRow builds the foot row, and LayOutOverNavigatorRow puts that row under the
 * fields. MakeDetailButtons creates Save, Cancel and the navigator, and registers the first two
 * with the form.
 */
#include "masters/forms/recordnavigator.h"

#include "platform/db/dataset.h"
#include "platform/ui/widgets/detailform.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

RecordNavigator::RecordNavigator(QWidget* parent, Style style) : QWidget(parent), style_(style)
{
    auto* nav = new QHBoxLayout(this);
    nav->setContentsMargins(0, 0, 0, 0);
    // One entry per button, in left-to-right order; made[] below takes cmdFirst to cmdLast from
    // this order.
    const struct {
        const char* text;
        const char* name;
        const char* tip;
        Move step;
    } buttons[] = {{"|<", "cmdFirst", "First record", Move::First},
                   {"<", "cmdPrior", "Prior record", Move::Prior},
                   {">", "cmdNext", "Next record", Move::Next},
                   {">|", "cmdLast", "Last record", Move::Last}};
    QAbstractButton* made[4];
    int i = 0;
    if (style == Style::Compact) {
        setObjectName(QStringLiteral("dbNav"));
        nav->setSpacing(2);
    }
    for (const auto& b : buttons) {
        QAbstractButton* button;
        if (style == Style::Compact) {
            auto* p = new QPushButton(QString::fromLatin1(b.text), this);
            p->setObjectName(QString::fromLatin1(b.name));
            p->setToolTip(QString::fromLatin1(b.tip));
            p->setFixedWidth(32);
            // No auto-default means Enter in the form never presses a navigator button. NoFocus
            // means a click leaves focus where it was.
            p->setAutoDefault(false);
            p->setFocusPolicy(Qt::NoFocus);
            button = p;
        } else {
            button = new QToolButton(this);
            button->setText(QString::fromLatin1(b.text));
        }
        nav->addWidget(button);
        // The step is copied out so that the lambda captures a value and not the loop's table
        // entry.
        const Move step = b.step;
        connect(button, &QAbstractButton::clicked, this, [this, step] { move(step); });
        made[i++] = button;
    }
    cmdFirst = made[0];
    cmdPrior = made[1];
    cmdNext = made[2];
    cmdLast = made[3];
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

void RecordNavigator::setMoves(std::function<void(Move)> move)
{
    move_ = std::move(move);
}

void RecordNavigator::move(Move step)
{
    // A setMoves handler takes over fully: the data set is not moved, the buttons are not
    // refreshed and moved_ is not called.
    if (move_) {
        move_(step);
        return;
    }
    if (!rows_ || !rows_->active()) return;
    switch (step) {
    case Move::First: rows_->first(); break;
    case Move::Prior: rows_->prior(); break;
    case Move::Next: rows_->next(); break;
    case Move::Last: rows_->last(); break;
    }
    // The buttons are set from the new position before the form is told to show the row.
    updateButtons();
    if (moved_) moved_();
}

void RecordNavigator::updateButtons()
{
    if (style_ == Style::ToolButtons) return;
    const bool usable = rows_ && rows_->active() && !rows_->isEmpty();
    // recNo is taken as 1-based. On row 1 of 5, first and prior are disabled and next and last are
    // enabled; on row 5 it is the other way round; a one-row list disables all four.
    const int at = usable ? rows_->recNo() : -1;
    const int count = usable ? rows_->recordCount() : 0;
    cmdFirst->setEnabled(usable && at > 1);
    cmdPrior->setEnabled(usable && at > 1);
    cmdNext->setEnabled(usable && at < count);
    cmdLast->setEnabled(usable && at < count);
}

int CurrentRecordOf(db::DataSet& Rows)
{
    // A recNo below 1 means there is no current row, so the result is 0, as for a closed or empty
    // list; a list without a record field also gives 0.
    if (!Rows.active() || Rows.isEmpty() || Rows.recNo() < 1) return 0;
    const db::Field* f = Rows.findField(QStringLiteral("record"));
    return f ? f->asInteger() : 0;
}

QHBoxLayout* NavigatorButtonRow(QWidget* navigator, std::initializer_list<QWidget*> buttons)
{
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
    auto* outer = new QVBoxLayout(form);
    outer->addLayout(fields);
    outer->addLayout(NavigatorButtonRow(navigator, buttons));
    return navigator;
}

DetailButtons MakeDetailButtons(ui::DetailForm* form, RecordNavigator::Style style, bool navigatorShown,
                                std::initializer_list<QWidget*> before)
{
    DetailButtons made;
    made.ok = new QPushButton(QStringLiteral("Sa&ve"), form);
    made.ok->setObjectName(QStringLiteral("cmdOK"));
    made.cancel = new QPushButton(QStringLiteral("Cancel"), form);
    made.cancel->setObjectName(QStringLiteral("cmdCancel"));
    form->setSaveButton(made.ok);
    form->setCancelButton(made.cancel);
    made.navigator = new RecordNavigator(form, style);
    made.navigator->setVisible(navigatorShown);
    made.row = NavigatorButtonRow(made.navigator, {});
    for (QWidget* b : before) made.row->addWidget(b);
    made.row->addWidget(made.ok);
    made.row->addWidget(made.cancel);
    return made;
}
