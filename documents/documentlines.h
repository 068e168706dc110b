#pragma once
// The document's rows in the query module's in-memory lists: the header row
// of the manager's header list and the line list, read into and written from
// the plain values the document routines work on, and the line list's text
// for each kind.

#include "documents/documentdata.h"
#include "documents/documentkinds.h"

#include <QString>
#include <QVariantMap>
#include <QVector>

namespace db {
class DataSet;
class Query;
}  // namespace db

// The text of the line list for the kind: the line table joined with the
// stock items for `code` and `name`, with constant columns for what the
// kind's table lacks, so that every kind offers the same columns; lines of
// the header record `nSalerecno`, ordered by `ordrec` then `record`.
QString LineListSql(DocKind Kind);

// The current row of a line list.
DocLine ReadLine(const db::DataSet& Lines);
// Into the current row (in edit or insert state); fields the list lacks are
// left out.
void WriteLine(db::DataSet& Lines, const DocLine& Line);
// Every row, in list order; the list keeps its position.
QVector<DocLine> ReadLines(db::DataSet& Lines);

// The current header row, and back into it (in edit or insert state).
DocHeader ReadHeader(const db::DataSet& Header);
// Puts the header's current row in edit state holding the document as
// stored now (a list's row may be older than what another workstation
// saved since), and returns that stored row, every field by its name in
// lower case: what a change of the document is held against. Empty when the
// document is gone.
QVariantMap EditStoredHeader(DocKind Kind, db::DataSet& Header);
void WriteHeader(db::DataSet& Header, const DocHeader& Values);

// Gives the lines `ordrec` 1, 6, 11, ... in list order and returns the next
// value.
int NumberLines(db::DataSet& Lines);

// What an entry form hands the line form it opens: the document's kind,
// party, salesman and date, the header values a line needs, the line list
// the line goes into, and the entry form's next line order number, which
// the line form takes for each new line and raises by 5.
struct DocLineContext {
    DocKind kind = DocKind::SalesInvoice;
    int party = 0;
    int salesman = 0;
    QDate date;
    int headerRecord = 0;
    int headerTaxRecNo = 0;
    double headerTax = 0;
    bool fromCsn = false;
    db::DataSet* lines = nullptr;
    int* nextLineOrder = nullptr;
};

// The shared header query of the kind, opened (over every batch) when
// nobody has opened it: where callers other than the manager (the
// drill-down, claims) stand the entry form's document.
db::Query& HeaderList(DocKind Kind);

// After a save: the header rows stand on the stored document. A list that
// reads from the tables (the manager's) drops the edit and reads the
// stored row again; the in-memory query receives the values and the record.
void StandOnSavedHeader(db::DataSet& Header, const DocHeader& Values, int Record);
