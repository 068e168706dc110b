#pragma once
// The line-list editor of the entry windows: a grid over an in-memory line
// list (a snapshot data set, or any item model) beside a column of buttons
// "&Add", "&Change", "&Display" and "De&lete". The owner gives each
// operation it offers its module code and what it does (normally: open the
// line form on the current line); the others stay hidden. Running one:
// 1. every operation but Add needs a current line (by default a row of the
//    grid; the owner may set its own test);
// 2. the module code passes the access check (the program's, or the
//    owner's own); a refusal stops here, the check has said why;
// 3. the owner's handler runs with the code;
// 4. when the line list changed meanwhile (a line form of the level below
//    saved a line, or the line count moved), linesChanged() is emitted and
//    the owner's level is marked changed.
// A list may hold at most so many lines: Add is then refused with the
// owner's warning before the access check.
// Keys in the grid: Insert adds, Enter and a double click change (display
// when Change is not offered or the editor is read-only), Delete deletes.
// Read-only (a document displayed) leaves Display alone.
// The grid's columns of text give way to its figures (Grid::setTextGivesWay).

#include "platform/ui/access.h"
#include "platform/ui/formchanges.h"
#include "platform/ui/widgets/grid.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QDialog;
class QPushButton;
class QVBoxLayout;

namespace db {
class DataSet;
}

namespace ui {


class LineListEditor : public QWidget {
    Q_OBJECT
public:
    enum class Operation { Add, Change, Display, Delete };
    using Handler = std::function<void(int moduleCode)>;

    explicit LineListEditor(QWidget* parent = nullptr);

    // A window that is only a line list: the list fills it, with a Close
    // button (which rejects the window) under the list's buttons, handed
    // back in close.
    static LineListEditor* fillWindow(QDialog* window, QPushButton*& close);

    Grid* grid() const { return grid_; }
    // The lines as a data set (fields and captions as Grid::setDataSet)...
    void setDataSet(db::DataSet* lines, const QStringList& fields = {}, const QStringList& headers = {});
    db::DataSet* dataSet() const { return ds_; }
    // ...or as an item model (not owned).
    void setModel(QAbstractItemModel* lines);

    // ---- operations
    void setOperation(Operation operation, int moduleCode, Handler handler);
    void hideOperation(Operation operation);
    bool offers(Operation operation) const { return handlers_.contains(operation); }
    int moduleCode(Operation operation) const { return codes_.value(operation, 0); }
    QPushButton* button(Operation operation) const { return buttons_.value(operation); }
    void setAccessCheck(AccessCheck check) { access_ = std::move(check); }
    void setRowTest(std::function<bool()> test) { rowTest_ = std::move(test); }
    // Room under the buttons and under the grid for the owner's controls.
    QVBoxLayout* buttonColumn() const { return buttonColumn_; }
    QVBoxLayout* gridColumn() const { return gridColumn_; }

    // Only Display (and the keys that display) while read-only.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    // The level whose data the lines are (Form by default): line forms of
    // the level below report their saves to it.
    void setLevel(FormLevel level) { level_ = level; }
    FormLevel level() const { return level_; }

    // ---- lines
    // At most Count lines: Add warns with Message and runs nothing when the
    // list holds Count; 0 (the default) sets no limit.
    void setMaxLines(int count, const QString& message);
    int lineCount() const;
    // The current line (0-based); -1 when none.
    int currentLine() const;
    void setCurrentLine(int line);
    bool hasCurrentLine() const;

    // Runs an operation by the steps above; true when its handler ran.
    bool run(Operation operation);

signals:
    // The line list changed through one of the operations.
    void linesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activated();

    Grid* grid_;
    db::DataSet* ds_ = nullptr;
    QHash<Operation, QPushButton*> buttons_;
    QHash<Operation, int> codes_;
    QHash<Operation, Handler> handlers_;
    QVBoxLayout* buttonColumn_;
    QVBoxLayout* gridColumn_;
    AccessCheck access_;
    std::function<bool()> rowTest_;
    FormLevel level_ = FormLevel::Form;
    bool readOnly_ = false;
    int maxLines_ = 0;
    QString maxLinesMessage_;
};

}  // namespace ui
