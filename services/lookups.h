#pragma once
// Whether a master record is still referred to, the translation between the
// codes users type and the record numbers stored, and the lists the lookup
// dialog shows.

#include <QList>
#include <QString>
#include <QVariantMap>

// True as soon as one table of the kind's list ("sp", "ardata", "glac",
// "taxcode", "user", "cosele", ...) refers to the record; false for a kind
// without a list. The probes run in the list's order and stop at the first
// row found. Engine errors reach the caller.
bool IsRecordInUse(int RecordNo, const QString& Kind);

// The `record` of the row of kind "ardata", "apdata", "stokdat", "glac" or
// any other kind (salesmen) whose code (with ByName: name) equals Value; 0
// when there is none. While Validate/Rebuild Ledgers runs (Settings[slot::RebuildRunning])
// the table module's cursor is searched through its index of that field
// (its order and position are kept); otherwise the kind's query, which
// the caller keeps open, is located (and stands on the row found).
int GetRecordNoOfCode(const QString& Value, const QString& Kind, bool ByName);

// The code of the row with that record number; empty when there is none.
// During the rebuild from the table module's cursor; otherwise from the
// kind's query when it is open, else read from the table named by Kind
// (field `code` for kinds outside the four; for every kind but those four
// and "sp" the table is always read).
void GetCodeOfRecord(int RecordNo, const QString& Kind, QString& Code);

// The lists of the lookup dialog (F2 in the code fields), by lookup code.
struct LookupColumn {
    QString field;
    QString caption;
    int width = 0;
    // None: the grid's own (numbers to the right, the rest to the left).
    Qt::Alignment alignment = {};
};

// What a lookup code shows, as computed from the globals when the dialog
// opens.
struct LookupList {
    QString title;
    QList<LookupColumn> columns;
    QString returned = QStringLiteral("code");
    int addCode = -1;         // module code of the Add form; -1 for none
    QString addForm;          // its form class
    bool addOffered = false;  // the list offers Add (the right is checked apart)
    // The list's rows: a query of the query module as it stands (shared)...
    QString sharedQuery;
    QVariantMap sharedParams;   // set on the shared query before it opens
    bool reopenShared = false;  // closed first so that the parameters count
    // ...or a statement of the dialog's own with its parameters.
    QString sql;
    QVariantMap params;
    bool sortFirstColumn = false;  // the first column sorted ascending
    QString amountField;           // shown with "#,0.00;-#,0.00"
};

// The list of a lookup code. Throws db::Error for a work table name that is
// not a plain table name.
LookupList DescribeLookup(int LookupCode);
