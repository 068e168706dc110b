#pragma once
// Consignment import from invoices: invoices marked "C" become consignment
// deliveries and those marked "S" consignment sales; the debtors'
// consignment tables are rebuilt from them and every sold quantity is
// matched against the deliveries of the same debtor and item. The marks are
// kept per invoice number between openings.

#include "platform/sys/progress.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>

struct CsnMark {
    qint64 record = 0;  // the invoice (`sales`)
    QDate date;
    QString invno;
    QString arpname;
    double netamt = 0;
    QString imptype;  // "C", "S" or empty
};

// Every invoice in date order, with the mark kept for its number.
QVector<CsnMark> LoadConsignmentMarks();
// Keeps the marks (the whole list replaces the saved one).
void SaveConsignmentMarks(const QVector<CsnMark>& Marks);
// "C" or "S" (either case) as typed; anything else is cleared.
QString NormaliseConsignmentMark(const QString& Typed);

// The starting consignment-sale number shown: `nextcsnsaleno`, at least 1.
int NextConsignmentSaleNumber();

struct CsnImportOutcome {
    enum Result { NoBatch, Declined, Done, Failed } result = Failed;
    int added = 0;
    int errors = 0;
    QString error;
};

// Writes `nextcsnsaleno` and tells whether a DN batch is there for the
// import (the first thing the import does, so that a window asks its
// question only when the import can run).
bool PrepareConsignmentImport(int NextSaleNo);

// The import. `nextcsnsaleno` is written first, whatever follows; without
// a DN batch nothing else happens; Confirm (the question) may decline. The
// removal, the copies and the matching are one transaction. Progress: the
// steps, the position the percentage of the marks imported.
// A closed period (CheckClosedPeriod) stays as it is: a marked invoice dated
// there is refused by its line ("Line n, field date: " + the reason, n its
// place in Marks), and so are consignment data dated there that the removal
// would take; Failed with the refusal as error, nothing written but the
// number. An invoice marked "S" or unmarked by the removal changes what it
// moves (made from consignment sales it first takes the consigned goods
// back): one that moves stock is held also to the period a stock
// consolidation took in (CheckSourceClosedPeriod), in the same words.
// An invoice marked "C" that holds an item on two lines is refused the same
// way ("Line n, field imptype: Duplicate stock code found"): a delivery holds
// each item on one line.
CsnImportOutcome ImportConsignments(const QVector<CsnMark>& Marks, int NextSaleNo, const std::function<bool()>& Confirm,
                                    const ui::Progress& Progress = {});

// n + " record(s) added", and with errors ". " + e + " error(s) encountered in consignment sales.".
QString ConsignmentImportMessage(int Added, int Errors);
