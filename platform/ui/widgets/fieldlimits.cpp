#include "platform/ui/widgets/fieldlimits.h"

#include "platform/ui/widgets/detailform.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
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

// Ties the boxes of each record form, on its first show, to the tables the
// form names.
class TextBoxLimiter : public QObject {
public:
    TextBoxLimiter(const QVector<db::TableDef>& tables, QObject* parent) : QObject(parent)
    {
        for (const db::TableDef& table : tables) tables_.insert(table.name.toLower(), table);
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        // Record forms: their boxes are saved into fields; a dialog's boxes
        // (a file's path, a range of codes) are not.
        auto* window = qobject_cast<DetailForm*>(o);
        if (!window || !window->isWindow() || window->property(kLimitedProperty).toBool()) return false;
        window->setProperty(kLimitedProperty, true);
        // Each table ties only the boxes no table before it (nor the form
        // itself) tied: a form names its own table first.
        for (const QString& name : window->recordTables()) {
            const auto table = tables_.constFind(name.toLower());
            if (table != tables_.constEnd()) limitTextBoxes(window, *table);
        }
        return false;
    }

private:
    static constexpr const char* kLimitedProperty = "ledgroBoxesLimited";
    QHash<QString, db::TableDef> tables_;
};

QPointer<TextBoxLimiter> limiter;

}  // namespace

void installTextBoxLimits(const QVector<db::TableDef>& Tables)
{
    if (limiter || !qApp) return;
    limiter = new TextBoxLimiter(Tables, qApp);
    qApp->installEventFilter(limiter);
}

void removeTextBoxLimits()
{
    delete limiter.data();
}

int limitTextBoxes(QWidget* Form, const db::TableDef& Table)
{
    int limited = 0;
    for (QLineEdit* box : Form->findChildren<QLineEdit*>()) {
        const QString name = box->objectName();
        if (!name.startsWith(QLatin1String("edt")) || !boxField(box).isEmpty()) continue;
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
