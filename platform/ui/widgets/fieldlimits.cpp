#include "platform/ui/widgets/fieldlimits.h"

#include <QLineEdit>
#include <QVariant>

#include <algorithm>

namespace ui {

namespace {

constexpr const char* kFieldProperty = "ledgroField";
constexpr const char* kSizeProperty = "ledgroFieldSize";

void limit(QLineEdit* box, const db::TableDef& table, const db::FieldDef& field)
{
    box->setMaxLength(std::min(box->maxLength(), field.size));
    box->setProperty(kFieldProperty, table.name + QLatin1Char('.') + field.name);
    box->setProperty(kSizeProperty, field.size);
}

}  // namespace

int limitTextBoxes(QWidget* Form, const db::TableDef& Table)
{
    int limited = 0;
    for (QLineEdit* box : Form->findChildren<QLineEdit*>()) {
        const QString name = box->objectName();
        if (!name.startsWith(QLatin1String("edt"))) continue;
        const db::FieldDef* field = Table.findField(name.mid(3));
        if (!field || field->type != db::FieldType::String || field->size <= 0) continue;
        limit(box, Table, *field);
        ++limited;
    }
    return limited;
}

void limitTextBox(QLineEdit* Box, const db::TableDef& Table, const QString& Field)
{
    const db::FieldDef* field = Table.findField(Field);
    if (field && field->type == db::FieldType::String && field->size > 0) limit(Box, Table, *field);
}

QString boxField(const QLineEdit* Box)
{
    return Box->property(kFieldProperty).toString();
}

int boxFieldSize(const QLineEdit* Box)
{
    return Box->property(kSizeProperty).toInt();
}

}  // namespace ui
