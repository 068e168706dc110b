#pragma once
// Helpers for writing table definitions as data (used by the definition files
// of this folder).
//
// Tables that share a layout are built from it rather than written out again:
// a layout is a function returning its fields in order, and a table takes the
// whole layout, a selection of its fields (pick), the layout less some fields
// (without), with a field defined differently (withChanged), followed by
// fields of its own (plus). Every name handed to these helpers must be a field
// of the layout; a wrong name throws db::Error when the definitions are built.

#include "platform/db/tabledef.h"

#include <QStringList>
#include <QVector>

#include <initializer_list>

namespace tabledefs {

using Fields = QVector<db::FieldDef>;
using Indexes = QVector<db::IndexDef>;

// Table-level parameters that differ from the company-table defaults
// (locale 0, user version 1.0, not encrypted).
struct TableOptions {
    int locale = 0;
    int userMajorVersion = 1;
    bool encrypted = false;
};

db::TableDef table(const QString& name, const QString& description, Fields fields, Indexes indexes,
                   const TableOptions& options = {});

// The fields of `layout` named in `names`, in the order of `names`.
Fields pick(const Fields& layout, const QStringList& names);
// `layout` less the fields named in `names`, in the layout's order.
Fields without(const Fields& layout, const QStringList& names);
// `layout` with the field of the same name as `changed` replaced by it, in place.
Fields withChanged(const Fields& layout, const db::FieldDef& changed);
// `fields` followed by `extra`.
Fields plus(const Fields& fields, std::initializer_list<db::FieldDef> extra);
// Position of the field `name` in `layout`.
int position(const Fields& layout, const QString& name);

// The case-insensitive index on a document header's number: the number
// check compares numbers regardless of case and looks them up through it.
db::IndexDef documentNumberIndex();

// The index of a document header's batch in date order: the document
// manager reads a batch a page at a time in that order, each page a range
// of it.
db::IndexDef batchListIndex();

// Layouts shared by the debtors' documents, the creditors' documents and the
// consignments (defined with the debtors' documents).
Fields documentHeaderLayout();      // all fields of sales
Fields documentLineLayout();        // all fields of salesdet
Fields invoiceApplicationLayout();  // all fields of arcninv

}  // namespace tabledefs
