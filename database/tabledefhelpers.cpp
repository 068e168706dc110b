/*
 * Builds table definitions and derives field lists from a shared layout for the definition files.
 * Every lookup by name goes through position, a linear scan comparing names case-sensitively, so
 * "Record" does not match "record". pick, without and withChanged all return new lists and leave
 * the layout passed in unchanged.
 */
#include "database/tabledefhelpers.h"

#include "platform/db/error.h"

#include <utility>

namespace tabledefs {

db::TableDef table(const QString& name, const QString& description, Fields fields, Indexes indexes,
                   const TableOptions& options)
{
    db::TableDef def;
    def.name = name;
    def.description = description;
    def.locale = options.locale;
    def.userMajorVersion = options.userMajorVersion;
    // TableOptions has no minor version, so every table built here gets 0.
    def.userMinorVersion = 0;
    def.encrypted = options.encrypted;
    def.fields = std::move(fields);
    def.indexes = std::move(indexes);
    return def;
}

db::IndexDef documentNumberIndex()
{
    db::IndexDef i = db::index(QStringLiteral("invnocase"), QStringLiteral("invno"));
    i.caseInsensitive = true;
    return i;
}

db::IndexDef batchListIndex()
{
    return db::index(QStringLiteral("batchdate"), QStringLiteral("batchrecno;date"));
}

int position(const Fields& layout, const QString& name)
{
    // With a duplicated name in the layout the first occurrence wins.
    for (int i = 0; i < layout.size(); ++i)
        if (layout[i].name == name) return i;
    throw db::Error(db::ErrBadDefinition, QStringLiteral("Layout has no field \"%1\"").arg(name));
}

Fields pick(const Fields& layout, const QStringList& names)
{
    Fields fields;
    fields.reserve(names.size());
    // A name listed twice is copied twice; nothing here rejects duplicates.
    for (const QString& name : names) fields.append(layout[position(layout, name)]);
    return fields;
}

Fields without(const Fields& layout, const QStringList& names)
{
    // Checks every name first, so an unknown name throws even though the filter below would simply
    // ignore it.
    for (const QString& name : names) position(layout, name);
    Fields fields;
    fields.reserve(layout.size());
    for (const db::FieldDef& f : layout)
        if (!names.contains(f.name)) fields.append(f);
    return fields;
}

Fields withChanged(const Fields& layout, const db::FieldDef& changed)
{
    Fields fields = layout;
    fields[position(fields, changed.name)] = changed;
    return fields;
}

Fields plus(const Fields& fields, std::initializer_list<db::FieldDef> extra)
{
    Fields all = fields;
    all.append(QVector<db::FieldDef>(extra));
    return all;
}

}  // namespace tabledefs
