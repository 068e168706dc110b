#pragma once
// The base of the browse forms: a grid over a query or table beside a
// column of buttons, "&Add", "Add &From", "&Change", "&Display", "&Print",
// "Li&st", "De&lete" and "Close". A form gives each operation it offers its
// module code and what it does; the others stay hidden (the buttons below a
// hidden one move up). Running an operation:
// 1. every operation but Add needs a current row (by default: a row whose
//    "record", when the dataset has one, is above 0; a form may set its own
//    test), unless the form runs it without one (setRowFree);
// 2. the module code passes the access check (platform/ui/access.h, or the
//    form's own check) - a refusal stops here, the check has said why;
// 3. the form's handler runs with the code.
// Keys: Enter and a double click in the grid run Change (when offered and
// enabled), the Delete key runs Delete, Esc closes.

#include "platform/ui/access.h"
#include "platform/ui/widgets/dialog.h"
#include "platform/ui/widgets/grid.h"

#include <QHash>
#include <QSet>

#include <functional>

class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace db {
class DataSet;
}

namespace ui {

class BrowseForm : public Dialog {
    Q_OBJECT
public:
    enum class Operation { Add, AddFrom, Change, Display, Print, List, Delete };
    using Handler = std::function<void(int moduleCode)>;

    explicit BrowseForm(QWidget* parent = nullptr);

    Grid* grid() const { return grid_; }
    // The grid over a dataset (fields and captions as Grid::setDataSet).
    void setDataSet(db::DataSet* dataSet, const QStringList& fields = {}, const QStringList& headers = {});
    db::DataSet* dataSet() const { return ds_; }

    // Offers an operation: its button shows and runs it.
    void setOperation(Operation operation, int moduleCode, Handler handler);
    void hideOperation(Operation operation);
    bool offers(Operation operation) const { return handlers_.contains(operation); }
    int moduleCode(Operation operation) const { return codes_.value(operation, 0); }
    QPushButton* button(Operation operation) const { return buttons_.value(operation); }
    QPushButton* closeButton() const { return close_; }
    // Room under the buttons and under the grid for a form's own controls.
    QVBoxLayout* buttonColumn() const { return buttonColumn_; }
    QVBoxLayout* gridColumn() const { return gridColumn_; }

    // A check of the form's own in place of the program's.
    void setAccessCheck(AccessCheck check) { access_ = std::move(check); }
    void setRowTest(std::function<bool()> test) { rowTest_ = std::move(test); }
    // The operation runs on an empty grid too (as Add always does).
    void setRowFree(Operation operation) { rowFree_.insert(operation); }
    bool hasCurrentRow() const;

    // Runs an operation by the steps above; true when its handler ran.
    bool run(Operation operation);

    // Re-reads the rows (the grid repainted once) and moves to the row
    // whose "record" is the one given; back to the row that was current
    // when it is 0 or gone.
    void refreshTo(qint64 record);
    // The "record" of the current row; 0 when none.
    qint64 currentRecord() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Grid* grid_;
    db::DataSet* ds_ = nullptr;
    QHash<Operation, QPushButton*> buttons_;
    QHash<Operation, int> codes_;
    QHash<Operation, Handler> handlers_;
    QPushButton* close_;
    QVBoxLayout* buttonColumn_;
    QVBoxLayout* gridColumn_;
    AccessCheck access_;
    std::function<bool()> rowTest_;
    QSet<Operation> rowFree_;
};

}  // namespace ui
