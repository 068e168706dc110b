#pragma once
// The base of the line forms: a detail form that adds, changes or displays
// one line of an in-memory line list (the list of a line-list editor) and
// hands it back. The form builds its fields, then calls start() with its
// mode; the base
// - while adding, starts a line (startLine) and, after each save, the next
//   one, the count going up;
// - while changing or displaying, shows the list's current line (showLine)
//   and writes a change back to that line, wherever the list's cursor is
//   meanwhile;
// - while displaying, pages through the lines with its navigator;
// - on Save stores the line (storeLine: over a data set, storeInto: an
//   append or an edit of the line with writeFields and a post; a failure
//   leaves the list as it was and is reported), then hands the change to
//   the level above through the kit (formchanges.h), which clears this
//   level's changed flag and sets the owner's.

#include "platform/ui/widgets/detailform.h"

#include <functional>

namespace db {
class DataSet;
}

namespace ui {

class RecordNavigator;

class LineDetailForm : public DetailForm {
    Q_OBJECT
public:
    explicit LineDetailForm(QWidget* parent = nullptr);

    // How a failed store is reported: the error "This data could not be
    // saved at this time. Please try again later.", or a warning with the
    // engine's own message.
    enum class StoreFailure { FixedText, EngineText };

    // The mode a Tag opens: the add code adds, the change code changes,
    // any other displays.
    static FormMode modeOfTag(int tag, int addCode, int changeCode);

    // The list as a data set: its current row is the line changed or shown.
    void setLines(db::DataSet* lines);
    db::DataSet* lines() const { return lines_; }
    // A list that is not a data set: its count and the line to change or
    // show (0-based).
    void setLineList(std::function<int()> count, int current);

    // The line being changed or shown (0-based); -1 while adding.
    int editedLine() const { return edited_; }
    int lineCount() const;

    // The navigator that pages through the lines while displaying (the
    // form puts it in its button row); nullptr until given one.
    void setNavigator(RecordNavigator* navigator);
    RecordNavigator* navigator() const { return navigator_; }

protected:
    // After the fields are made: the mode, the first line, the navigator.
    void start(FormMode mode);

    // Fills the fields for a new line.
    virtual void startLine() = 0;
    // Fills the fields from editedLine() (over a data set the cursor is on it).
    virtual void showLine() = 0;
    // Stores the fields into the list; true when stored. Over a data set the
    // base stores into it with the fixed failure text.
    virtual bool storeLine();

    // Stores the fields into the line list: appends a line while adding,
    // else edits editedLine(); writeFields between; then posts. A failure
    // puts the list back as it was, is reported as Failure says, and gives
    // the focus to firstField(); false then.
    bool storeInto(db::DataSet& lines, StoreFailure failure);
    virtual void writeFields(db::DataSet& line);
    // The field that takes the focus after a failed store.
    virtual QWidget* firstField() const { return nullptr; }
    // After a line was stored (the next line's defaults, say).
    virtual void lineStored() {}

private:
    void showAt(int line);

    db::DataSet* lines_ = nullptr;
    std::function<int()> count_;
    int edited_ = -1;
    RecordNavigator* navigator_ = nullptr;
};

}  // namespace ui
