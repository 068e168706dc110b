#include "database/tabledefhelpers.h"

namespace tabledefs {

db::TableDef table(const QString& name, const QString& description, std::initializer_list<db::FieldDef> fields,
                   std::initializer_list<db::IndexDef> indexes, const TableOptions& options)
{
    db::TableDef def;
    def.name = name;
    def.description = description;
    def.locale = options.locale;
    def.userMajorVersion = options.userMajorVersion;
    def.userMinorVersion = 0;
    def.encrypted = options.encrypted;
    def.fields = QVector<db::FieldDef>(fields);
    def.indexes = QVector<db::IndexDef>(indexes);
    return def;
}

}  // namespace tabledefs
