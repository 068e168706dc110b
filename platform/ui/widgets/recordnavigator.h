#pragma once
// The record navigator of a form that displays: first, prior, next and last
// over the rows of the list the form was opened on, so that the user can
// page through the records without closing the form. Every form shows the
// same navigator: four small tool buttons with their own pictures and tips
// (cmdFirst .. cmdLast), kept out of the tab order, disabled where they
// cannot move.
//
// Over a data set the list's cursor moves (the caller's grid follows it) and
// the form is told to show the row now current. Over a list that is not a
// data set the navigator asks the list for its count and current line and
// hands the line to show over.

#include <QWidget>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QHBoxLayout;
class QLayout;
class QPushButton;
namespace db {
class DataSet;
}

namespace ui {

class DetailForm;

class RecordNavigator : public QWidget {
    Q_OBJECT
public:
    enum class Move { First, Prior, Next, Last };

    explicit RecordNavigator(QWidget* parent = nullptr);

    // The rows to move over (not owned) and what to do after a move.
    void setRows(db::DataSet* rows, std::function<void()> moved);
    // A display: setRows, and the navigator shows.
    void showRows(db::DataSet* rows, std::function<void()> moved);
    // A list that is not a data set: its line count, its current line
    // (0-based, -1 for none) and what shows a line (0-based).
    void setLines(std::function<int()> count, std::function<int()> current, std::function<void(int line)> show);

    QAbstractButton* cmdFirst;
    QAbstractButton* cmdPrior;
    QAbstractButton* cmdNext;
    QAbstractButton* cmdLast;

    // Runs one move, as its button does.
    void move(Move step);
    // Disables the buttons that cannot move (first and prior on the first
    // row, next and last on the last).
    void updateButtons();

private:
    db::DataSet* rows_ = nullptr;
    std::function<void()> moved_;
    std::function<int()> count_;
    std::function<int()> current_;
    std::function<void(int)> show_;
};

// The `record` of the list's current row; 0 when the list is closed or empty.
int CurrentRecordOf(db::DataSet& Rows);

// The foot of a detail form: the navigator at the left, then the buttons at
// the right.
QHBoxLayout* NavigatorButtonRow(QWidget* navigator, std::initializer_list<QWidget*> buttons);

// Lays out `form`: `fields` above a row of its navigator (made here, after
// the fields, and hidden until a display shows it) and `buttons`; returns
// the navigator.
RecordNavigator* LayOutOverNavigatorRow(QWidget* form, QLayout* fields, std::initializer_list<QWidget*> buttons);

// A detail form's Sa&ve (cmdOK) and Cancel (cmdCancel) buttons, made its
// save and cancel buttons, and its navigator, made in that order (which is
// their tab order), and the row at the foot of the form that holds them;
// `before` are buttons of the form's own that stand before Save. The
// navigator shows only when navigatorShown.
struct DetailButtons {
    QPushButton* ok;
    QPushButton* cancel;
    RecordNavigator* navigator;
    QHBoxLayout* row;
};
DetailButtons MakeDetailButtons(DetailForm* form, bool navigatorShown, std::initializer_list<QWidget*> before = {});

}  // namespace ui
