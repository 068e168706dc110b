#pragma once
// The record navigator of a detail form that displays: first, prior, next
// and last over the rows of the list the form was opened on, so that the
// user can page through the records without closing the form. The list's
// cursor moves (the caller's grid follows it); after each move the form is
// told to show the row now current.

#include <QWidget>

#include <functional>

class QPushButton;
namespace db {
class DataSet;
}

class RecordNavigator : public QWidget {
public:
    explicit RecordNavigator(QWidget* parent = nullptr);

    // The rows to move over (not owned) and what to do after a move.
    void setRows(db::DataSet* rows, std::function<void()> moved);

    QPushButton* cmdFirst;
    QPushButton* cmdPrior;
    QPushButton* cmdNext;
    QPushButton* cmdLast;

    // The buttons that cannot move are disabled (first and prior on the
    // first row, next and last on the last).
    void updateButtons();

private:
    void move(int step);
    db::DataSet* rows_ = nullptr;
    std::function<void()> moved_;
};

// The `record` of the list's current row; 0 when the list is closed or empty.
int CurrentRecordOf(db::DataSet& Rows);
