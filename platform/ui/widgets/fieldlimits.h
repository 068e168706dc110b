#pragma once
// Text boxes that take only what their fields keep. A box is saved into a
// text field of a set size; a box that took more would have its text cut
// by the save without a word. One rule for every form: a form names the
// tables its boxes are saved in, and each box named after a text field of
// one of them ("edt" and the field's name, in any letter case: edtCoadd1
// for coadd1) takes no more characters than the field keeps. A box whose
// name does not follow the rule is tied to its field by the form itself.

#include "platform/db/tabledef.h"

#include <QString>

class QLineEdit;
class QWidget;

namespace ui {

// The rule for every record form of the program (a DetailForm): on its
// first show, each text box the form did not tie itself and that is named
// after a text field of one of the tables the form names
// (DetailForm::setRecordTables; the first table that has the field) takes
// no more than that field keeps. Tables: the definitions the names are
// looked up in.
void installTextBoxLimits(const QVector<db::TableDef>& Tables);
void removeTextBoxLimits();

// Limits every text box of Form named after a text field of Table, and not
// yet tied to a field, to the field's size (a shorter limit the box already
// has stays) and marks the box with its field; returns how many boxes it
// limited.
int limitTextBoxes(QWidget* Form, const db::TableDef& Table);
// Limits Box to Field, a text field of Table, whatever the box is named.
void limitTextBox(QLineEdit* Box, const db::TableDef& Table, const QString& Field);

// The field a box was limited to, as "table.field", and its size; empty
// and 0 for a box no rule limited.
QString boxField(const QLineEdit* Box);
int boxFieldSize(const QLineEdit* Box);

}  // namespace ui
