#include "masters/forms/recordnavigator.h"

#include "platform/db/dataset.h"

#include <QHBoxLayout>
#include <QPushButton>

RecordNavigator::RecordNavigator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dbNav"));
    auto* nav = new QHBoxLayout(this);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(2);
    cmdFirst = new QPushButton(QStringLiteral("|<"), this);
    cmdFirst->setObjectName(QStringLiteral("cmdFirst"));
    cmdFirst->setToolTip(QStringLiteral("First record"));
    cmdPrior = new QPushButton(QStringLiteral("<"), this);
    cmdPrior->setObjectName(QStringLiteral("cmdPrior"));
    cmdPrior->setToolTip(QStringLiteral("Prior record"));
    cmdNext = new QPushButton(QStringLiteral(">"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setToolTip(QStringLiteral("Next record"));
    cmdLast = new QPushButton(QStringLiteral(">|"), this);
    cmdLast->setObjectName(QStringLiteral("cmdLast"));
    cmdLast->setToolTip(QStringLiteral("Last record"));
    int step = 0;
    for (QPushButton* b : {cmdFirst, cmdPrior, cmdNext, cmdLast}) {
        b->setFixedWidth(32);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        nav->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, step] { move(step); });
        ++step;
    }
}

void RecordNavigator::setRows(db::DataSet* rows, std::function<void()> moved)
{
    rows_ = rows;
    moved_ = std::move(moved);
    updateButtons();
}

void RecordNavigator::move(int step)
{
    if (!rows_ || !rows_->active()) return;
    switch (step) {
    case 0: rows_->first(); break;
    case 1: rows_->prior(); break;
    case 2: rows_->next(); break;
    default: rows_->last(); break;
    }
    updateButtons();
    if (moved_) moved_();
}

void RecordNavigator::updateButtons()
{
    const bool usable = rows_ && rows_->active() && !rows_->isEmpty();
    const int at = usable ? rows_->recNo() : -1;
    const int count = usable ? rows_->recordCount() : 0;
    cmdFirst->setEnabled(usable && at > 1);
    cmdPrior->setEnabled(usable && at > 1);
    cmdNext->setEnabled(usable && at < count);
    cmdLast->setEnabled(usable && at < count);
}

int CurrentRecordOf(db::DataSet& Rows)
{
    if (!Rows.active() || Rows.isEmpty() || Rows.recNo() < 1) return 0;
    const db::Field* f = Rows.findField(QStringLiteral("record"));
    return f ? f->asInteger() : 0;
}
