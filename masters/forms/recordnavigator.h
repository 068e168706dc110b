#pragma once
// The record navigator of a detail form that displays: first, prior, next
// and last over the rows of the list the form was opened on, so that the
// user can page through the records without closing the form. The list's
// cursor moves (the caller's grid follows it); after each move the form is
// told to show the row now current.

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
}

class RecordNavigator : public QWidget {
public:
    // Compact: the navigator `dbNav` of small push buttons (cmdFirst ..
    // cmdLast) with tips, kept out of the tab order, and disabled where they
    // cannot move. ToolButtons: four plain unnamed tool buttons that take
    // part in the tab order and are always enabled (a move past the end of
    // the list stays where it is).
    enum class Style { Compact, ToolButtons };
    enum class Move { First, Prior, Next, Last };

    explicit RecordNavigator(QWidget* parent = nullptr, Style style = Style::Compact);

    // The rows to move over (not owned) and what to do after a move.
    void setRows(db::DataSet* rows, std::function<void()> moved);
    // A display: setRows, and the navigator shows.
    void showRows(db::DataSet* rows, std::function<void()> moved);
    // For a list that is not a data set: each button hands its move over.
    void setMoves(std::function<void(Move)> move);

    QAbstractButton* cmdFirst;
    QAbstractButton* cmdPrior;
    QAbstractButton* cmdNext;
    QAbstractButton* cmdLast;

    // The buttons that cannot move are disabled (first and prior on the
    // first row, next and last on the last); a ToolButtons navigator leaves
    // them all enabled.
    void updateButtons();

private:
    void move(Move step);
    Style style_;
    db::DataSet* rows_ = nullptr;
    std::function<void()> moved_;
    std::function<void(Move)> move_;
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
DetailButtons MakeDetailButtons(ui::DetailForm* form, RecordNavigator::Style style, bool navigatorShown,
                                std::initializer_list<QWidget*> before = {});
