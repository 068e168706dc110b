/*
 * Implements the forms' edit boxes on Qt's line edit, spin box, label and combo box. NumberEdit
 * keeps a rounded amount in value_ and shows it through the edit picture while focused and the
 * display picture otherwise. focusInEvent sets editing_, and a focus-out for any reason but a
 * popup commits the typed text into value_ before redrawing. DateEdit reads and writes
 * day/month/year text, builds its calendar popup on first use, and tidies the text only when focus
 * leaves for something other than a popup. CodeEdit upper-cases typing and runs a lookup callback
 * on F2, while LookupCombo fills its items from a dataset's rows, keeps each row's key as item
 * data, and moves that key to and from a bound field.
 */
#include "platform/ui/widgets/edits.h"

#include "platform/db/decimal.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace ui {

// ---------------------------------------------------------------- NumberEdit

NumberEdit::NumberEdit(QWidget* parent, int decimals) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The validator is parented to the box and kept in validator_, so setDecimals can swap its
    // pattern later.
    validator_ = new QRegularExpressionValidator(this);
    setValidator(validator_);
    setDecimals(decimals);
}

void NumberEdit::setDecimals(int decimals)
{
    decimals_ = decimals;
    // A whole number takes no decimal point: 12.50 typed into it would be
    // stored as 13 without a word.
    validator_->setRegularExpression(
        QRegularExpression(decimals > 0 ? QStringLiteral("-?[0-9,]*\\.?[0-9]*") : QStringLiteral("-?[0-9,]*")));
    display_ = db::amountPicture(decimals);
    editPicture_ = db::amountEditPicture(decimals);
    // The held amount is rounded again to the new decimals, so a drop from 4 to 2 places takes
    // effect at once; showValue then redraws it with the new pictures.
    value_ = db::roundAmount(value_, decimals_);
    showValue();
}

void NumberEdit::setDisplayFormat(const QString& picture)
{
    display_ = picture;
    showValue();
}

void NumberEdit::setEditFormat(const QString& picture)
{
    editPicture_ = picture;
    showValue();
}

double NumberEdit::parse(const QString& text) const
{
    QString t = text;
    // Separators are stripped before conversion, so "1,234.5" reads as 1234.5; empty text, a lone
    // "-" or ".", or a non-finite result fails or is rejected and gives 0.
    t.remove(QLatin1Char(','));
    t = t.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? db::roundAmount(v, decimals_) : 0.0;
}

double NumberEdit::value() const
{
    // While the edit picture is in the box the text is the amount: also
    // when the box has just been left and the form's check runs before the
    // box takes the amount in.
    return editing_ ? parse(text()) : value_;
}

void NumberEdit::setValue(double value)
{
    value_ = db::roundAmount(value, decimals_);
    // Set from outside the box (a check of the field being left): the
    // amount is the value, not the text typed before it.
    if (!hasFocus()) editing_ = false;
    showValue();
}

void NumberEdit::showValue()
{
    // The picture follows the focus: the edit picture while it is held, the display picture
    // otherwise; trimmed drops any padding the picture adds around the figure.
    setText(db::formatPicture(hasFocus() ? editPicture_ : display_, value_).trimmed());
}

void NumberEdit::commit()
{
    // Only a box entered since its last commit has text to take in; a second focus-out, or one
    // after setValue from outside, leaves value_ alone.
    if (!editing_) return;
    editing_ = false;
    const double v = parse(text());
    // valueEdited fires only when the user typed and the amount differs after rounding: retyping
    // 12.50 as 12.5 in a two-decimal box parses to the same 12.5 and stays silent.
    const bool edited = isModified() && v != value_;
    value_ = v;
    setModified(false);
    if (edited) emit valueEdited(value_);
}

void NumberEdit::setRoom(double widest)
{
    room_ = widest;
    // Layouts ask sizeHint again, which now allows for the widest figure.
    updateGeometry();
}

QSize NumberEdit::sizeHint() const
{
    const QSize base = QLineEdit::sizeHint();
    if (room_ <= 0) return base;
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QMargins tm = textMargins();
    // The line edit's own margin of 2 on each side, and a pixel for rounding.
    const int figure = widestFigureWidth(fontMetrics(), display_, room_) + 5 + tm.left() + tm.right();
    // The style adds its frame around the figure's width, and the result only widens the default
    // hint, never narrows it.
    const QSize need = style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(figure, fontMetrics().height()), this);
    return QSize(std::max(base.width(), need.width()), base.height());
}

QRect NumberEdit::textArea() const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    // Mirrors the side margin sizeHint allows for, with a pixel top and bottom, so fitFigure
    // measures against the area paintEvent draws in.
    return style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins()).adjusted(2, 1, -2, -1);
}

FigureFit NumberEdit::shownFigure() const
{
    return fitFigure(text(), font(), textArea().width());
}

void NumberEdit::paintEvent(QPaintEvent* event)
{
    // While typing the box scrolls as any line edit does.
    const FigureFit fit = shownFigure();
    // A focused box or a figure that fits is left to the line edit; only an unfocused figure that
    // had to shrink or turn into marks is drawn here, panel first and then text in the fitted
    // font.
    if (hasFocus() || !fit.shortened()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    p.setFont(fit.font);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(textArea(), static_cast<int>(alignment() | Qt::TextSingleLine), fit.text);
}

bool NumberEdit::event(QEvent* event)
{
    // The whole figure is offered as the tip only when the box has no tip of its own, is unfocused
    // and its drawn figure is shortened; returning true keeps the base class from handling the
    // event.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && !hasFocus() && shownFigure().shortened()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLineEdit::event(event);
}

void NumberEdit::focusInEvent(QFocusEvent* event)
{
    // Skipped when already editing: after a popup the typed text is still in the box and must not
    // be overwritten by the stored amount.
    if (!editing_) showValue();
    editing_ = true;
    QLineEdit::focusInEvent(event);
    // The whole amount is selected on entry, so that typing replaces it.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) selectAll();
    });
}

void NumberEdit::focusOutEvent(QFocusEvent* event)
{
    // Focus lost to a popup, a context menu for instance, does not end the edit: the text stays as
    // typed and editing_ stays set.
    if (event->reason() != Qt::PopupFocusReason) {
        commit();
        QLineEdit::focusOutEvent(event);
        showValue();
        return;
    }
    QLineEdit::focusOutEvent(event);
}

// ---------------------------------------------------------------- DateEdit

namespace {

QIcon calendarIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(0xC0, 0x30, 0x30));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) p.fillRect(3 + c * 3, 7 + r * 2, 2, 1, QColor(0x50, 0x50, 0x50));
    }
    return QIcon(pm);
}

}  // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    // Only up to ten digits and slashes get past typing; whether they form a date is decided later
    // by parse.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/]{0,10}")), this));
    setPlaceholderText(QString());
    QAction* pick = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("Calendar"));
    connect(pick, &QAction::triggered, this, &DateEdit::showCalendar);
}

QDate DateEdit::parse(const QString& text)
{
    // Day and month take one or two digits and the year four, blanks allowed around them.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return QDate();
    // QDate takes year, month, day, so the captures go in reverse; an impossible day such as
    // 31/02/2026 is invalid and comes back null.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return d.isValid() ? d : QDate();
}

QString DateEdit::format(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate DateEdit::date() const
{
    return parse(text());
}

void DateEdit::setDate(const QDate& date)
{
    setText(format(date));
}

bool DateEdit::isBlank() const
{
    QString t = text();
    // Slashes alone count as blank, so "//" is the blank date rather than a bad one.
    t.remove(QLatin1Char('/'));
    return t.trimmed().isEmpty();
}

bool DateEdit::hasValidText() const
{
    return isBlank() || date().isValid();
}

void DateEdit::normalize()
{
    // Blank text is emptied, a readable date is rewritten in full (5/3/2024 becomes 05/03/2024),
    // and text that is no date is left for dateTextError to report.
    if (isBlank()) {
        if (!text().isEmpty()) setText(QString());
        return;
    }
    const QDate d = date();
    if (d.isValid() && text() != format(d)) setText(format(d));
}

void DateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled()) return;
    // The popup and calendar are built once and kept as children of the box; later calls only
    // reselect and reposition them.
    if (!popup_) {
        popup_ = new QFrame(this, Qt::Popup);
        static_cast<QFrame*>(popup_)->setFrameShape(QFrame::Box);
        auto* lay = new QVBoxLayout(popup_);
        lay->setContentsMargins(1, 1, 1, 1);
        calendar_ = new QCalendarWidget(popup_);
        calendar_->setGridVisible(true);
        calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar_->setFirstDayOfWeek(Qt::Sunday);
        lay->addWidget(calendar_);
        connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& d) {
            popup_->hide();
            const bool differs = d != date();
            setDate(d);
            // Focus returns with PopupFocusReason; signals fire only for a different day, with
            // textEdited sent by hand so listeners treat a pick like typing.
            setFocus(Qt::PopupFocusReason);
            if (differs) {
                emit textEdited(text());
                emit dateEdited(d);
            }
        });
        // Activation (Enter or double-click) runs the same handler as a click.
        connect(calendar_, &QCalendarWidget::activated, calendar_, &QCalendarWidget::clicked);
    }
    const QDate d = date();
    calendar_->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    popup_->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        // A popup that would pass the screen's bottom opens above the box instead, and it is
        // shifted left to stay inside the right edge.
        if (at.y() + popup_->height() > avail.bottom()) at.setY(mapToGlobal(QPoint(0, 0)).y() - popup_->height());
        at.setX(qMin(at.x(), avail.right() - popup_->width()));
    }
    popup_->move(at);
    popup_->show();
    calendar_->setFocus();
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    // F4, or Alt with the down arrow, opens the calendar instead of reaching the line edit.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::PopupFocusReason) {
        // Read before normalize, which only reformats; dateEdited fires whenever the text was
        // modified, carrying a null date for text that is no date.
        const QDate before = parse(text());
        const bool edited = isModified();
        normalize();
        setModified(false);
        if (edited) emit dateEdited(before);
    }
    QLineEdit::focusOutEvent(event);
}

QString dateTextError(const QWidget* field)
{
    const auto* d = qobject_cast<const DateEdit*>(field);
    // A widget that is not a DateEdit gives no error.
    return d && !d->hasValidText() ? QStringLiteral("Date is not valid") : QString();
}

// ---------------------------------------------------------------- CodeEdit

CodeEdit::CodeEdit(QWidget* parent) : QLineEdit(parent)
{
    // When upper_ is set, typed text is upper-cased in place; setText moves the cursor and clears
    // the modified flag, so both are put back.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!upper_) return;
        const QString up = t.toUpper();
        if (up == t) return;
        const int pos = cursorPosition();
        setText(up);
        setCursorPosition(pos);
        setModified(true);
    });
}

bool CodeEdit::lookup()
{
    if (!lookup_ || isReadOnly()) return false;
    // The answer is trimmed so a list column's padding is dropped; an empty answer means nothing
    // was chosen and the text is kept.
    const QString chosen = lookup_(text()).trimmed();
    if (chosen.isEmpty()) return false;
    setText(upper_ ? chosen.toUpper() : chosen);
    setModified(true);
    // setText emits no textEdited, so it is sent here; the upper-case handler it reaches then
    // finds nothing to change.
    emit textEdited(text());
    emit lookedUp(text());
    return true;
}

void CodeEdit::keyPressEvent(QKeyEvent* event)
{
    // F2 alone, and only with a lookup set; any other key goes to the line edit.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier && lookup_) {
        lookup();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- SpinEdit

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void SpinEdit::focusOutEvent(QFocusEvent* event)
{
    // An emptied box takes the blank value, the minimum unless one was set, before the base
    // handler runs.
    if (cleanText().trimmed().isEmpty()) setValue(blankValue());
    QSpinBox::focusOutEvent(event);
}

// ---------------------------------------------------------------- NameLabel

NameLabel::NameLabel(QWidget* parent, int width) : QLabel(parent), width_(width) {}

QSize NameLabel::sizeHint() const
{
    // The width is width_ whatever the text; only the height follows the label.
    return QSize(width_, QLabel::sizeHint().height());
}

QSize NameLabel::minimumSizeHint() const
{
    return QSize(width_, QLabel::minimumSizeHint().height());
}

// ---------------------------------------------------------------- LookupCombo

LookupCombo::LookupCombo(QWidget* parent) : QComboBox(parent)
{
    // Typed text never becomes a new item.
    setInsertPolicy(QComboBox::NoInsert);
}

void LookupCombo::setListSource(db::DataSet* dataSet, const QString& keyField, const QString& listField)
{
    source_ = dataSet;
    keyField_ = keyField;
    listField_ = listField;
    reload();
}

void LookupCombo::reload()
{
    // Key and typed text are saved before clear() wipes the items and selection, then restored
    // below.
    const QVariant key = keyValue();
    const QString typed = isEditable() ? currentText() : QString();
    clear();
    // With no active source the list is left empty.
    if (!source_ || !source_->active()) return;
    const int keyAt = source_->fieldByName(keyField_).index();
    const int listAt = source_->fieldByName(listField_).index();
    const int n = source_->recordCount();
    for (int i = 0; i < n; ++i) {
        const db::Row row = source_->recordAt(i);
        addItem(row.value(listAt).toString(), row.value(keyAt));
    }
    if (key.isValid()) {
        setKeyValue(key);
    } else if (isEditable()) {
        setCurrentIndex(findText(typed));
        setEditText(typed);
    } else {
        setCurrentIndex(-1);
    }
}

QVariant LookupCombo::keyValue() const
{
    if (currentIndex() < 0) return QVariant();
    // An editable combo whose text no longer matches the selected item has no key, so a half-typed
    // name is not saved under the old item's key.
    if (isEditable() && currentText() != itemText(currentIndex())) return QVariant();
    return itemData(currentIndex());
}

bool LookupCombo::setKeyValue(const QVariant& key)
{
    for (int i = 0; i < count(); ++i) {
        const QVariant d = itemData(i);
        // Keys match by QVariant equality or, both non-null, by text, so an integer 7 matches a
        // string "7".
        if (d == key || (!d.isNull() && !key.isNull() && d.toString() == key.toString())) {
            setCurrentIndex(i);
            return true;
        }
    }
    setCurrentIndex(-1);
    // An unknown key clears the selection and any typed text.
    if (isEditable()) setEditText(QString());
    return false;
}

void LookupCombo::bindField(db::DataSet* dataSet, const QString& fieldName)
{
    bound_ = dataSet;
    boundField_ = fieldName;
    readField();
}

void LookupCombo::readField()
{
    if (!bound_ || !bound_->active()) return;
    setKeyValue(bound_->fieldByName(boundField_).value());
}

void LookupCombo::writeField()
{
    if (!bound_) return;
    // An invalid keyValue, when nothing is selected, is written as is.
    bound_->fieldByName(boundField_).setValue(keyValue());
}

void LookupCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Only editable combos left for anything but a popup check their text, and empty text is let
    // through.
    if (!isEditable() || event->reason() == Qt::PopupFocusReason) return;
    const QString t = currentText();
    if (t.isEmpty()) return;
    // MatchFixedString makes the comparison ignore letter case.
    const int i = findText(t, Qt::MatchFixedString);
    // No match raises notInList; a match on another item becomes current, so keyValue then returns
    // that item's key.
    if (i < 0) {
        emit notInList(t);
    } else if (i != currentIndex()) {
        setCurrentIndex(i);
    }
}

}  // namespace ui
