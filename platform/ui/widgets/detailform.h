#pragma once
// The base of the detail forms that add, change and display one record.
//
// A form builds its controls, registers its data fields with addField()
// (each with the check that runs when the field is left), names its Save
// and Cancel buttons, and sets its title and mode. The base then gives it:
// - the caption: mode word, title and, while adding, " (Count: n)";
// - field marking: a failing field turns yellow with the reason as its hint,
//   the form counts its marked fields and Save is disabled while any is
//   marked (no message box); a line at the foot of the form says why Save
//   is unavailable (the first marked field's reason, the field's caption
//   when the reason does not name it, and the advice the program or the
//   form gives for it, or the form's own reason for holding Save back), so
//   nobody has to hover over the field to learn it; the line's room is kept
//   while it is empty, so that nothing on the form moves when it appears;
// - the checks run again on Save before the form's own save runs, because a
//   click on Save does not always leave the field first;
// - while adding, a save starts the next record in the same window and the
//   count goes up; changing forms (and forms told so) close after the save;
// - the close question: closing (Cancel, Esc, the close box) while a field
//   was changed and none is marked asks "One or more fields have been
//   updated. Are you sure you want to discard these changes?" (Yes/No, No
//   the default); No keeps the form open; with a field marked it closes
//   without asking; displaying never asks;
// - the changed state of its level (formchanges.h): a form given a level
//   keeps that level's program-wide flag with its own, and a save handed up
//   by a form of the level below marks it changed;
// - Enter moves to the next field; typing in the text boxes overwrites the
//   character after the caret unless the Insert toggle is on, the key is
//   Backspace or text is selected;
// - F2 in a field with a lookup runs it;
// - displaying: the fields are read-only and look so, the header's buttons
//   are disabled, Save is hidden, Cancel reads "Close".

#include "platform/ui/formchanges.h"
#include "platform/ui/formmode.h"
#include "platform/ui/widgets/dialog.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

#include <QAbstractButton>
class QLabel;
class QLineEdit;

namespace ui {

class SaveNoticeLine;

// Paints a field's mark (yellow) or takes it off. The mark is the field's
// own style sheet, which wins over the skin's; a sheet the field had before
// comes back when the mark goes.
void paintFieldMark(QWidget* field, bool marked);
// Whether the field wears its mark.
bool isFieldMarked(const QWidget* field);

class DetailForm : public Dialog {
    Q_OBJECT
public:
    // The reason a field fails its check; empty when it passes.
    using Check = std::function<QString()>;
    using Lookup = std::function<void()>;

    explicit DetailForm(QWidget* parent = nullptr);

    // ---- mode and caption
    void setTitle(const QString& title);
    const QString& title() const { return title_; }
    // Read-only fields, hidden Save and "Close" while displaying.
    void setMode(FormMode mode);
    FormMode mode() const { return mode_; }
    // Records added since the form opened, the one being entered included.
    int addCount() const { return addCount_; }
    void setAddCount(int count);

    // ---- buttons
    // The button the marking disables (Save, or a dialog's closing button);
    // a click runs save().
    void setSaveButton(QAbstractButton* button);
    QAbstractButton* saveButton() const { return save_; }
    // A click closes the form through the close question.
    void setCancelButton(QAbstractButton* button);
    QAbstractButton* cancelButton() const { return cancel_; }

    // A button of the header (a copy, a details dialog): disabled while
    // displaying, as the header's fields are read-only there.
    void addHeaderButton(QAbstractButton* button);

    // ---- fields
    // Registers a data field: a user change sets fieldsChanged(), leaving it
    // runs its check (when given) and marks it, displaying makes it
    // read-only, and a text box gets overwrite typing.
    void addField(QWidget* field, Check check = {});
    QList<QWidget*> fields() const;
    // Marks a field (yellow, the reason as its hint) or clears its mark. The
    // count and Save change only when the field's mark really changes. A
    // date box holding text that is no date stays marked "Date is not
    // valid" whatever is asked.
    void markField(QWidget* field, bool valid, const QString& reason = QString());
    bool isMarked(QWidget* field) const { return marked_.contains(field); }
    int invalidFieldCount() const { return static_cast<int>(marked_.size()); }
    // Runs one field's check and marks it; true when it passes (a field
    // without a check passes). A date box holding text that is no date fails
    // with "Date is not valid" before its own check runs.
    bool checkField(QWidget* field);
    // Runs every check; true when no field is marked afterwards.
    bool recheckFields();
    // F2 in the field (or a control inside it) runs the lookup.
    void setLookup(QWidget* field, Lookup lookup);

    // ---- changes and closing
    bool fieldsChanged() const { return changed_; }
    // Also sets the changed flag of the form's level, when it has one.
    void setFieldsChanged(bool changed);
    // The level whose changed flag the form keeps; None (the default)
    // keeps none.
    void setChangeLevel(FormLevel level) { level_ = level; }
    FormLevel changeLevel() const { return level_; }
    // The close question (some forms word it otherwise).
    void setCloseQuestion(const QString& text) { closeQuestion_ = text; }
    const QString& closeQuestion() const { return closeQuestion_; }
    static QString defaultCloseQuestion();

    // ---- why Save is unavailable
    // The line at the foot of the form: "Save is unavailable: " and the
    // first marked field's reason, followed by the advice for it; empty
    // while no field is marked.
    QString saveNotice() const;
    // What to do about a field's mark that only this form knows (a box that
    // opens for typing with a tick elsewhere, say); empty for none.
    void setFieldAdvice(QWidget* field, const QString& advice);
    // What to do about a reason (program-wide; empty for none).
    using MarkAdvice = std::function<QString(const QString& reason)>;
    static void setMarkAdvice(MarkAdvice advice);

    // ---- the record's tables
    // The tables the form's record is saved in, its own first (a document's
    // header before its lines); a form calls it once, as it builds itself.
    // Each text box named after a text field of one of them takes no more
    // than the first such field keeps (fieldlimits.h), and while the save
    // handler runs, a row written into one of them with a text longer than
    // its field is refused, naming the field, rather than cut (textfit.h).
    void setRecordTables(const QStringList& tables) { recordTables_ = tables; }
    const QStringList& recordTables() const { return recordTables_; }

    // ---- saving
    // The form's own save: writes the record and returns true on success
    // (it reports its own failures).
    void setSaveHandler(std::function<bool()> handler) { saveHandler_ = std::move(handler); }
    // Save is enabled only while the form allows it (a document that does
    // not balance, say) and no field is marked; Reason says why it does not
    // (shown under the form while no field is marked).
    void setSaveAllowed(bool allowed, const QString& reason = QString());
    bool saveAllowed() const { return saveAllowed_; }
    // Close after a save also while adding (a form opened to add one record).
    void setCloseAfterSave(bool close) { closeAfterSave_ = close; }

    // The overwrite rule for one key in a text box: true when the character
    // after the caret is to be selected first, so that the key replaces it.
    static bool overwrites(const QLineEdit& edit, const QString& typed);

public slots:
    // Re-checks the fields, runs the save handler and, on success, clears
    // fieldsChanged() and either starts the next record (adding) or closes.
    // Returns true when the record was saved.
    bool save();
    // Closes unless the close question is answered No.
    void reject() override;

signals:
    // A record was saved.
    void saved();
    // After a save while adding: the form is to present a fresh record.
    void nextRecordStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateCaption();
    void applyMode();
    void setReadOnly(QWidget* field, bool readOnly);
    void watchTextBox(QLineEdit* edit);
    QWidget* registeredAncestor(QWidget* w, const QHash<QWidget*, Lookup>& in) const;
    bool askToClose();
    void updateSaveButton();
    void placeNotice();

    QString title_;
    FormMode mode_ = FormMode::Adding;
    int addCount_ = 1;
    QPointer<QAbstractButton> save_;
    QPointer<QAbstractButton> cancel_;
    QPointer<SaveNoticeLine> notice_;
    QString cancelText_;
    QList<QPointer<QWidget>> fields_;
    QList<QPointer<QAbstractButton>> headerButtons_;
    QHash<QWidget*, Check> checks_;
    QHash<QWidget*, Lookup> lookups_;
    QHash<QWidget*, QString> advice_;
    QSet<QWidget*> marked_;
    QList<QWidget*> markOrder_;  // marked fields the form did not register, as marked
    // The registered fields a fresh record opened with marked (a blank code,
    // say): each next record is as fresh, so they are checked again for it.
    QList<QPointer<QWidget>> openingMarks_;
    bool openingMarksTaken_ = false;
    QString saveReason_;
    QSet<QLineEdit*> textBoxes_;
    bool changed_ = false;
    FormLevel level_ = FormLevel::None;
    bool saveAllowed_ = true;
    bool closeAfterSave_ = false;
    bool checking_ = false;
    QString closeQuestion_;
    QStringList recordTables_;
    std::function<bool()> saveHandler_;
};

}  // namespace ui
