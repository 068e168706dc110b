#pragma once
// The edit controls of the forms.
//
// NumberEdit: an amount or quantity with a number of decimals (the
// company's), shown through a display picture while it does not have the
// focus ("#,0.00;-#,0.00" for two decimals) and through the edit picture
// (no thousands separators) while it has; what is typed is rounded by the
// money rule of platform/db/decimal.h, so value() is the amount as it will
// be stored and printed. An empty box is 0. MoneyEdit is one with two
// decimals. A figure too wide for the box while it does not have the focus
// is drawn smaller or as "#" marks, never cut (figures.h), and shows whole
// as the box's tool tip (unless the box has one of its own, a marked
// field's reason).
//
// DateEdit: a date typed and shown as "dd/mm/yyyy" ("5/3/2024" is taken as
// 05/03/2024 when the box is left), with a popup calendar (the button, or
// Alt+Down or F4). An empty box is the blank date: date() is then a null
// QDate. Text that is no date is left as typed for the form's check to mark.
//
// CodeEdit: a code, in capitals when asked; F2 runs its lookup, which is
// given the text and returns the code chosen (empty: none), which then
// replaces the text without the blanks around it (a list's column pads).
//
// SpinEdit: a whole number within a range; left empty, it takes its blank
// value (the minimum unless set).
//
// NameLabel: the name of the code in the box beside it. However long the
// name a lookup or a check puts there, the layout stays as it was: the label
// asks for the same room whatever its text, and a longer name is cut off.
//
// LookupCombo: a drop-down list of one field of a table or query's rows,
// each item keeping its key field's value; it can read and write that key
// in a field of another dataset's current row.

#include "platform/db/dataset.h"
#include "platform/ui/widgets/figures.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVariant>

#include <functional>
#include <optional>

class QCalendarWidget;
class QRegularExpressionValidator;

namespace ui {

class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget* parent = nullptr, int decimals = 2);

    // The decimals amounts are rounded to; sets the pictures of the
    // company's decimals (db::amountPicture and db::amountEditPicture).
    void setDecimals(int decimals);
    int decimals() const { return decimals_; }
    // Pictures of their own ("#,0.00 ;(#,0.00)", "#0.0000").
    void setDisplayFormat(const QString& picture);
    const QString& displayFormat() const { return display_; }
    void setEditFormat(const QString& picture);
    const QString& editFormat() const { return editPicture_; }

    // The amount in the box, rounded to the decimals (also while typing).
    double value() const;
    void setValue(double value);

    // Room in layouts for figures up to Widest (a total's: WidestTotal);
    // 0, the default, leaves the line edit's own.
    void setRoom(double widest);
    QSize sizeHint() const override;
    // How the figure is drawn while the box does not have the focus.
    FigureFit shownFigure() const;

signals:
    // The amount changed by the user, when the box is left.
    void valueEdited(double value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    double parse(const QString& text) const;
    void showValue();
    void commit();
    // Where the line edit draws its text.
    QRect textArea() const;

    int decimals_ = 2;
    QString display_;
    QString editPicture_;
    double value_ = 0;
    double room_ = 0;
    QRegularExpressionValidator* validator_ = nullptr;
    // The edit picture is in the box and the text not yet taken in.
    bool editing_ = false;
};

class MoneyEdit : public NumberEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget* parent = nullptr) : NumberEdit(parent, 2) {}
};

class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // Null when blank or not a date.
    QDate date() const;
    // A null date empties the box.
    void setDate(const QDate& date);
    bool isBlank() const;
    // Blank or a date.
    bool hasValidText() const;

    // The date the text reads, "dd/mm/yyyy" or d/m/yyyy; null when none.
    static QDate parse(const QString& text);
    static QString format(const QDate& date);

    void showCalendar();
    QCalendarWidget* calendar() const { return calendar_; }

signals:
    // The date changed by the user (typed and left, or chosen).
    void dateEdited(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void normalize();

    QWidget* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};

// The one rule for a date box's text, whatever the form: text that is no
// date (31/02/2026, 12/2024) is "Date is not valid" and is never taken as the
// blank date. Empty for a date, a blank box, or a widget that is no DateEdit.
QString dateTextError(const QWidget* field);

class CodeEdit : public QLineEdit {
    Q_OBJECT
public:
    using Lookup = std::function<QString(const QString& text)>;

    explicit CodeEdit(QWidget* parent = nullptr);

    void setUpperCase(bool upper) { upper_ = upper; }
    bool upperCase() const { return upper_; }
    void setLookup(Lookup lookup) { lookup_ = std::move(lookup); }
    bool hasLookup() const { return static_cast<bool>(lookup_); }
    // Runs the lookup; true when a code was chosen (it is then the text).
    bool lookup();

signals:
    void lookedUp(const QString& code);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool upper_ = false;
    Lookup lookup_;
};

class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);
    void setBlankValue(int value) { blank_ = value; }
    int blankValue() const { return blank_.value_or(minimum()); }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::optional<int> blank_;
};

class NameLabel : public QLabel {
    Q_OBJECT
public:
    explicit NameLabel(QWidget* parent = nullptr, int width = 160);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int width_;
};

class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit LookupCombo(QWidget* parent = nullptr);

    // The rows of the dataset (in its order, its cursor left alone) give
    // the items: the text of listField, the value of keyField.
    void setListSource(db::DataSet* dataSet, const QString& keyField, const QString& listField);
    // Reads the list again (after rows were added).
    void reload();

    QVariant keyValue() const;
    // Selects the item with this key; none when no item has it.
    bool setKeyValue(const QVariant& key);

    // The field of another dataset this combo edits.
    void bindField(db::DataSet* dataSet, const QString& fieldName);
    // The bound field's value into the combo, and back (the dataset must
    // be editing).
    void readField();
    void writeField();

signals:
    // An editable combo was left with a text no item has.
    void notInList(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    db::DataSet* source_ = nullptr;
    QString keyField_;
    QString listField_;
    db::DataSet* bound_ = nullptr;
    QString boundField_;
};

}  // namespace ui
