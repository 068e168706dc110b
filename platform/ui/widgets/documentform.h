#pragma once
// The base of the document windows (documents, stock adjustments,
// consignments, GL transactions): a detail form with
// - the header's fields at the top (headerArea(): the form lays them out
//   and registers them with addField as any detail form does);
// - the line-list editor over the document's in-memory lines, read-only
//   while displaying; a line saved, changed or deleted, or edited in the
//   grid's editable column, marks the document changed and recomputes the
//   totals;
// - the totals under the lines: read-only boxes whose values one routine
//   of the form computes (after opening, after every change of the lines
//   and after recalcTotals()); the routine also says whether the document
//   may be saved as it stands (balanced, say), and Save follows that as it
//   follows the field marks;
// - one save routine, run inside one write transaction on the form's
//   database: it returns false when it refused (it said why) and throws
//   on failure; either way nothing of it stays, and a failure (of the
//   commit too) is reported once, by saveFailed. What the window shows of
//   the stored record and the message that says it was saved wait for the
//   commit (afterCommit), so that after a save that did not go through the
//   form is as it was before Save and Save can be pressed again. While the
//   save waits for another workstation's lock, the form's status text says
//   so;
// - the add-mode repeat (after a save while adding, newDocument() starts
//   the next one and the count goes up) and the close question of every
//   detail form, asked when a header field or a line was changed.
// The document's changed state is the Form level's (formchanges.h): its
// line forms hand their saves up to it through the kit.

#include "platform/ui/widgets/detailform.h"

#include <QVector>

#include <exception>
#include <functional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace db {
class Database;
}

namespace ui {

class LineListEditor;
class MoneyEdit;
class RecordNavigator;

class DocumentForm : public DetailForm {
    Q_OBJECT
public:
    struct Totals {
        QVector<double> values;  // one per total box, in the order added
        bool saveAllowed = true;
        QString saveReason{};  // why not, for the line under the form
    };
    using TotalsRoutine = std::function<Totals()>;
    using SaveRoutine = std::function<bool()>;

    explicit DocumentForm(QWidget* parent = nullptr);

    QVBoxLayout* headerArea() const { return header_; }
    LineListEditor* lines() const { return lines_; }
    RecordNavigator* navigator() const { return navigator_; }
    // Room for the form's own buttons, left of Save.
    QHBoxLayout* buttonRow() const { return buttonRow_; }

    // ---- totals
    // A read-only total box with its caption, right of the ones before it.
    MoneyEdit* addTotal(const QString& caption, const QString& name);
    MoneyEdit* total(int index) const { return totals_.value(index); }
    void setTotalsRoutine(TotalsRoutine routine) { totalsRoutine_ = std::move(routine); }
    // Runs the routine and shows what it gives.
    void recalcTotals();

    // ---- saving
    void setSaveRoutine(db::Database& database, SaveRoutine routine);
    void setSaveFailedMessage(const QString& text) { failedMessage_ = text; }
    const QString& saveFailedMessage() const { return failedMessage_; }
    static QString defaultSaveFailedMessage();

    static QString waitingText() { return QStringLiteral("Waiting for another workstation..."); }

protected:
    // Called by the save routine: Step runs once the save is committed (in
    // the order given); a save that does not go through drops it.
    void afterCommit(std::function<void()> step) { afterCommit_.push_back(std::move(step)); }
    // A failure that ended the save (the routine's exception or the
    // commit's): said to the user. This one says a lock or maintenance as a
    // warning, anything else as an error with the form's failure message.
    virtual void saveFailed(std::exception_ptr failure);
    // The status text the form shows while a save runs (none by default).
    virtual QLabel* saveStatusLabel() const { return nullptr; }
    // After the form's fields and lines are set up: the mode, the lines
    // read-only while displaying, the navigator shown while displaying, the
    // totals computed, nothing changed yet.
    void start(FormMode mode);
    // The next document while adding (header defaults, no lines).
    virtual void newDocument() {}

private:
    bool runSave();

    QVBoxLayout* header_;
    LineListEditor* lines_;
    QHBoxLayout* totalsRow_;
    QHBoxLayout* buttonRow_;
    RecordNavigator* navigator_;
    QVector<MoneyEdit*> totals_;
    TotalsRoutine totalsRoutine_;
    db::Database* database_ = nullptr;
    SaveRoutine saveRoutine_;
    std::vector<std::function<void()>> afterCommit_;
    QString failedMessage_;
};

}  // namespace ui
