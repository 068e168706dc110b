#pragma once
// Helpers for writing table definitions as data (used by the definition files
// of this folder).

#include "platform/db/tabledef.h"

#include <initializer_list>

namespace tabledefs {

// Table-level parameters that differ from the company-table defaults
// (locale 0, user version 1.0, not encrypted).
struct TableOptions {
    int locale = 0;
    int userMajorVersion = 1;
    bool encrypted = false;
};

db::TableDef table(const QString& name, const QString& description, std::initializer_list<db::FieldDef> fields,
                   std::initializer_list<db::IndexDef> indexes, const TableOptions& options = {});

}  // namespace tabledefs
