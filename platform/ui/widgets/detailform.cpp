/*
 * Runs the detail form. An event filter watches the registered fields: it checks a field when
 * focus leaves it, opens its lookup on F2 and turns typing into overwrite while Insert is off. A
 * failed check marks the field yellow and keeps the reason in its tooltip. While any field is
 * marked, Save stays disabled and the save notice shows the first marked field's reason and
 * advice. Save rechecks every field and runs the save handler, then either accepts or, when adding
 * without closing, starts the next record and re-marks the fields that were marked at first show.
 * The mode sets read-only fields, the caption and the Save and Cancel buttons.
 */
#include "platform/ui/widgets/detailform.h"

#include "platform/db/textfit.h"
#include "platform/ui/keyboardstate.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/keyboard.h"
#include "platform/ui/widgets/savenotice.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>

namespace ui {

namespace {

// The colour of a marked field.
const char* const kMarkSheet = "background-color: #FFFF00;";
// Names of widget properties: the style sheet a field had before marking, and whether it is marked
// now.
const char* const kPlainSheet = "ui_plainStyleSheet";
const char* const kMarked = "ui_marked";

// Shared by every form; it turns a mark's reason into advice when a field has none of its own.
DetailForm::MarkAdvice& markAdvice()
{
    static DetailForm::MarkAdvice advice;
    return advice;
}

// A line edit that is part of another control (a spin box, an editable
// combo box) follows that control's rules, not a text box's.
bool isTextBox(const QLineEdit* edit)
{
    // A box whose typing inserts (numbers, paths) says so by this property.
    if (edit->property("insertTyping").toBool()) return false;
    // Walks up only as far as the field's window, so a spin box or combo box elsewhere has no
    // effect.
    for (QWidget* p = edit->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p)) return false;
        if (p->isWindow()) break;
    }
    return true;
}

bool isPrintable(const QString& text)
{
    // Keys such as Backspace or arrows give empty or non-printable text, and these never
    // overwrite.
    if (text.isEmpty()) return false;
    for (const QChar c : text) {
        if (!c.isPrint()) return false;
    }
    return true;
}

// A skin draws read-only memos by their property, which it reads when the
// widget is polished.
void repolish(QWidget* w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
}

}  // namespace

void paintFieldMark(QWidget* field, bool marked)
{
    // Returning when the field is already in the requested state keeps a second mark from saving
    // the yellow sheet as the plain one.
    if (!field || field->property(kMarked).toBool() == marked) return;
    field->setProperty(kMarked, marked);
    if (marked) {
        const QString plain = field->styleSheet();
        field->setProperty(kPlainSheet, plain);
        // The yellow rule is appended, so the field's own rules still apply while it is marked.
        field->setStyleSheet(plain + QLatin1String(kMarkSheet));
    } else {
        field->setStyleSheet(field->property(kPlainSheet).toString());
    }
}

bool isFieldMarked(const QWidget* field) { return field && field->property(kMarked).toBool(); }

DetailForm::DetailForm(QWidget* parent) : Dialog(parent), closeQuestion_(defaultCloseQuestion())
{
    installKeyboardWatcher();
    // A form of the level below saved into this form's data.
    connect(&formChanges(), &FormChanges::changed, this, [this](FormLevel at) {
        // Only a change saved at this form's own level counts; a form at level None ignores every
        // change.
        if (level_ != FormLevel::None && at == level_) changed_ = true;
    });
}

void DetailForm::setFieldsChanged(bool changed)
{
    changed_ = changed;
    // Also writes the shared flag for this form's level, so other code sees the same state.
    if (level_ != FormLevel::None) changedFlag(level_) = changed;
}

void DetailForm::setSaveAllowed(bool allowed, const QString& reason)
{
    saveAllowed_ = allowed;
    // A reason is kept only while saving is refused; allowing clears it.
    saveReason_ = allowed ? QString() : reason;
    updateSaveButton();
}

void DetailForm::setFieldAdvice(QWidget* field, const QString& advice)
{
    if (!field) return;
    if (advice.isEmpty()) advice_.remove(field);
    else advice_.insert(field, advice);
    updateSaveButton();
}

void DetailForm::updateSaveButton()
{
    // Enabled only when no field is marked and saving is allowed.
    if (save_) save_->setEnabled(marked_.isEmpty() && saveAllowed_);
    if (notice_) {
        const QString text = saveNotice();
        notice_->setNotice(text);
    }
}

void DetailForm::setMarkAdvice(MarkAdvice advice)
{
    markAdvice() = std::move(advice);
}

QString DetailForm::saveNotice() const
{
    if (mode_ == FormMode::Displaying) return QString();
    if (marked_.isEmpty()) {
        // With nothing marked, a notice appears only when saving is refused and a reason was
        // given.
        if (saveAllowed_ || saveReason_.isEmpty()) return QString();
        return saveNoticeText(saveReason_);
    }
    // The first marked field in the order the form registered them, then
    // the ones it marks without registering, in the order marked.
    QList<QWidget*> order;
    for (const auto& f : fields_) {
        if (f) order << f.data();
    }
    // markOrder_ holds only fields that were never registered, so no field is listed twice.
    order += markOrder_;
    for (QWidget* f : std::as_const(order)) {
        if (!marked_.contains(f)) continue;
        const QString reason = f->toolTip();
        QString advice = advice_.value(f);
        // A field's own advice wins; otherwise the shared advice is built from the reason in the
        // tooltip.
        if (advice.isEmpty() && markAdvice()) advice = markAdvice()(reason);
        return saveNoticeText(f, reason, advice);
    }
    return QString();
}

void DetailForm::placeNotice()
{
    // Placed only once, on the first show that needs it.
    if (!notice_) notice_ = SaveNoticeLine::placeUnder(this);
}

QString DetailForm::defaultCloseQuestion()
{
    return QStringLiteral("One or more fields have been updated. Are you sure you want to discard these changes?");
}

void DetailForm::setTitle(const QString& title)
{
    title_ = title;
    updateCaption();
}

void DetailForm::setMode(FormMode mode)
{
    mode_ = mode;
    updateCaption();
    applyMode();
}

void DetailForm::setAddCount(int count)
{
    addCount_ = count;
    updateCaption();
}

void DetailForm::updateCaption()
{
    setWindowTitle(formCaption(mode_, title_, addCount_));
}

void DetailForm::applyMode()
{
    const bool displaying = mode_ == FormMode::Displaying;
    // Runs first because the notice depends on the mode: there is no notice while displaying.
    updateSaveButton();
    for (const auto& f : fields_) {
        if (f) setReadOnly(f, displaying);
    }
    if (displaying) {
        // The mode disables header buttons here; nothing in this method enables them again.
        for (const auto& b : headerButtons_) {
            if (b) b->setEnabled(false);
        }
    }
    if (save_) save_->setVisible(!displaying);
    if (cancel_) {
        // When the form is not displaying, the button gets back the text it had when it was set.
        cancel_->setText(displaying ? QStringLiteral("Close") : cancelText_);
        if (displaying) cancel_->setFocus();
    }
}

void DetailForm::addHeaderButton(QAbstractButton* button)
{
    if (!button || headerButtons_.contains(button)) return;
    headerButtons_.append(button);
    if (mode_ == FormMode::Displaying) button->setEnabled(false);
}

void DetailForm::setReadOnly(QWidget* field, bool readOnly)
{
    // Edits and spin boxes become read-only and stay readable; a widget with no read-only state (a
    // combo or check box) is disabled instead.
    if (auto* e = qobject_cast<QLineEdit*>(field)) {
        e->setReadOnly(readOnly);
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(field)) {
        s->setReadOnly(readOnly);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(field)) {
        t->setReadOnly(readOnly);
        // Repolished so a style that draws memos by their read-only state notices the change.
        repolish(t);
    } else if (auto* x = qobject_cast<QTextEdit*>(field)) {
        x->setReadOnly(readOnly);
        repolish(x);
    } else {
        field->setEnabled(!readOnly);
    }
}

void DetailForm::setSaveButton(QAbstractButton* button)
{
    // The old button is disconnected so that it no longer saves.
    if (save_) disconnect(save_, nullptr, this, nullptr);
    save_ = button;
    if (!button) return;
    updateSaveButton();
    connect(button, &QAbstractButton::clicked, this, [this] { save(); });
    // Hides Save straight away if the form is already displaying.
    applyMode();
}

void DetailForm::setCancelButton(QAbstractButton* button)
{
    if (cancel_) disconnect(cancel_, nullptr, this, nullptr);
    cancel_ = button;
    if (!button) return;
    cancelText_ = button->text();
    // Cancel goes through reject(), so unsaved changes are asked about first.
    connect(button, &QAbstractButton::clicked, this, &DetailForm::reject);
    applyMode();
}

void DetailForm::addField(QWidget* field, Check check)
{
    // Null and already registered fields are ignored, so filters and connections are never
    // doubled.
    if (!field || fields_.contains(field)) return;
    fields_.append(field);
    if (check) checks_.insert(field, std::move(check));
    field->installEventFilter(this);
    // Only children that exist now get the filter; children added later are not watched.
    for (QWidget* child : field->findChildren<QWidget*>()) child->installEventFilter(this);
    // The maps drop the destroyed field; its entry in fields_ is skipped later as null.
    connect(field, &QObject::destroyed, this, [this, field] {
        checks_.remove(field);
        lookups_.remove(field);
        marked_.remove(field);
    });

    // Only user actions count as changes: textEdited, activated and clicked do not fire when the
    // code sets a value.
    auto changed = [this] { setFieldsChanged(true); };
    if (auto* e = qobject_cast<QLineEdit*>(field)) {
        connect(e, &QLineEdit::textEdited, this, changed);
        watchTextBox(e);
    } else if (auto* c = qobject_cast<QComboBox*>(field)) {
        connect(c, &QComboBox::activated, this, changed);
        if (c->lineEdit()) connect(c->lineEdit(), &QLineEdit::textEdited, this, changed);
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(field)) {
        if (auto* inner = s->findChild<QLineEdit*>()) connect(inner, &QLineEdit::textEdited, this, changed);
    } else if (auto* b = qobject_cast<QAbstractButton*>(field)) {
        connect(b, &QAbstractButton::clicked, this, changed);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(field)) {
        connect(t, &QPlainTextEdit::textChanged, this, [this, t] {
            // textChanged also fires when the code sets the text, so it counts only while the box
            // has focus.
            if (t->hasFocus()) setFieldsChanged(true);
        });
    }
    // A field added after the mode is set still becomes read-only.
    if (mode_ == FormMode::Displaying) setReadOnly(field, true);
}

QList<QWidget*> DetailForm::fields() const
{
    QList<QWidget*> out;
    for (const auto& f : fields_) {
        if (f) out << f;
    }
    return out;
}

void DetailForm::watchTextBox(QLineEdit* edit)
{
    if (textBoxes_.contains(edit) || !isTextBox(edit)) return;
    textBoxes_.insert(edit);
    edit->installEventFilter(this);
    connect(edit, &QObject::destroyed, this, [this, edit] { textBoxes_.remove(edit); });
}

void DetailForm::markField(QWidget* field, bool valid, const QString& reason)
{
    if (!field) return;
    QString why = reason;
    if (valid) {
        // A check of another field clearing this one's mark does not make
        // an impossible date a date.
        why = dateTextError(field);
        valid = why.isEmpty();
    }
    // The tooltip holds the reason, and saveNotice reads it from there.
    field->setToolTip(valid ? QString() : why);
    // The mark state is unchanged. For example, a field already marked fails again for a new
    // reason: the tooltip changes and the notice is refreshed.
    if (valid == !marked_.contains(field)) {
        // Still marked, perhaps for another reason.
        if (!valid) updateSaveButton();
        return;
    }
    paintFieldMark(field, !valid);
    if (valid) {
        marked_.remove(field);
        markOrder_.removeAll(field);
    } else {
        marked_.insert(field);
        // Registered fields are already ordered by fields_; only unregistered ones are ordered by
        // when they were marked.
        if (!fields_.contains(field)) {
            markOrder_.append(field);
            connect(field, &QObject::destroyed, this, [this, field] {
                marked_.remove(field);
                markOrder_.removeAll(field);
            }, Qt::UniqueConnection);
        }
    }
    updateSaveButton();
}

bool DetailForm::checkField(QWidget* field)
{
    // A date error wins over the field's own check.
    if (const QString why = dateTextError(field); !why.isEmpty()) {
        markField(field, false, why);
        return false;
    }
    const auto it = checks_.constFind(field);
    // With no check, the field passes only if nothing else has marked it.
    if (it == checks_.constEnd()) return !marked_.contains(field);
    const QString reason = it.value()();
    markField(field, reason.isEmpty(), reason);
    return reason.isEmpty();
}

bool DetailForm::recheckFields()
{
    // While this flag is set, focus-out events start no second check, so a check that moves focus
    // does not re-enter.
    checking_ = true;
    for (const auto& f : fields_) {
        if (f) checkField(f);
    }
    checking_ = false;
    // True only when no field is marked, including fields that were marked without being
    // registered.
    return marked_.isEmpty();
}

void DetailForm::setLookup(QWidget* field, Lookup lookup)
{
    if (!field) return;
    // Replaces any earlier lookup for the field; its children get the filter so that F2 works
    // inside it.
    lookups_.insert(field, std::move(lookup));
    field->installEventFilter(this);
    for (QWidget* child : field->findChildren<QWidget*>()) child->installEventFilter(this);
}

QWidget* DetailForm::registeredAncestor(QWidget* w, const QHash<QWidget*, Lookup>& in) const
{
    // Walks from the widget up to the form, so F2 in a child, such as a combo box's line edit,
    // finds the registered parent.
    for (; w && w != this; w = w->parentWidget()) {
        if (in.contains(w)) return w;
    }
    return nullptr;
}

bool DetailForm::overwrites(const QLineEdit& edit, const QString& typed)
{
    if (insertToggle() || edit.isReadOnly() || edit.hasSelectedText() || !isPrintable(typed)) return false;
    // Example: with Insert off, "abcd" and the cursor at 2, typing "x" selects "c" so the key
    // replaces it; at position 4 the key inserts.
    return edit.cursorPosition() < edit.text().size();
}

bool DetailForm::save()
{
    if (mode_ == FormMode::Displaying) return false;
    // Every field is rechecked, so marks are up to date even when saving is refused.
    if (!recheckFields() || !saveAllowed_) return false;
    if (saveHandler_) {
        // What the user typed is saved whole or not at all.
        const db::RefuseCutTexts whole(recordTables_);
        if (!saveHandler_()) return false;
    }
    setFieldsChanged(false);
    emit saved();
    // When adding without closing, the form stays open for the next record and the count in the
    // caption goes up by one.
    if (mode_ == FormMode::Adding && !closeAfterSave_) {
        setAddCount(addCount_ + 1);
        emit nextRecordStarted();
        // The form cleared its boxes for the next record; what was marked
        // when the first one opened is marked again, so Save does not look
        // ready while a required box is empty.
        for (const auto& f : std::as_const(openingMarks_)) {
            if (f) checkField(f);
        }
        // Cleared again because the rechecks and the form's slot for the next record may have set
        // it.
        setFieldsChanged(false);
    } else {
        accept();
    }
    return true;
}

bool DetailForm::askToClose()
{
    // The form closes without asking when it is displaying, when nothing changed, or when any
    // field is marked.
    if (mode_ == FormMode::Displaying || !changed_ || !marked_.isEmpty()) return true;
    Message m;
    m.kind = MessageKind::Confirmation;
    m.text = closeQuestion_;
    m.caption = QStringLiteral("Confirm");
    m.buttons = Button::Yes | Button::No;
    m.defaultButton = Button::No;
    // Only Yes closes; No is the default, so a scripted prompter with no queued answer keeps the
    // form open.
    return prompter().message(m) == Button::Yes;
}

void DetailForm::reject()
{
    if (askToClose()) QDialog::reject();
}

bool DetailForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier) {
            if (QWidget* f = registeredAncestor(qobject_cast<QWidget*>(watched), lookups_)) {
                lookups_.value(f)();
                // The F2 key is consumed, so the field itself never receives it.
                return true;
            }
        }
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && textBoxes_.contains(edit)) {
            // Selecting one character makes the key, which then goes on to the edit, replace that
            // character instead of inserting.
            if (overwrites(*edit, key->text())) edit->setSelection(edit->cursorPosition(), 1);
        }
        break;
    }
    case QEvent::FocusOut: {
        // Skipped while a check runs and while displaying, since read-only fields need no checks.
        if (checking_ || mode_ == FormMode::Displaying) break;
        QWidget* w = qobject_cast<QWidget*>(watched);
        QWidget* field = nullptr;
        // Finds the registered field that contains the widget losing focus, so that a field's
        // inner edit counts as the field.
        for (QWidget* p = w; p && p != this; p = p->parentWidget()) {
            if (fields_.contains(p)) {
                field = p;
                break;
            }
        }
        if (!field) break;
        // Focus moving inside the field (to its drop-down button, say) does
        // not leave it; a popup of the field (a calendar) does not either.
        QWidget* now = QApplication::focusWidget();
        if (now && (now == field || field->isAncestorOf(now))) break;
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) break;
        checking_ = true;
        checkField(field);
        checking_ = false;
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void DetailForm::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Return and Enter, alone or on the keypad, move to the next control instead of pressing the
    // default button.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DetailForm::showEvent(QShowEvent* event)
{
    // Text boxes the form did not register still type over.
    for (QLineEdit* e : findChildren<QLineEdit*>()) watchTextBox(e);
    // The opening marks are taken only once, at the first show, and only in Adding mode; save()
    // re-marks these fields for each new record.
    if (!openingMarksTaken_) {
        openingMarksTaken_ = true;
        if (mode_ == FormMode::Adding) {
            for (const auto& f : std::as_const(fields_)) {
                if (f && marked_.contains(f.data())) openingMarks_.append(f);
            }
        }
    }
    placeNotice();
    updateSaveButton();
    QDialog::showEvent(event);
}

}  // namespace ui
