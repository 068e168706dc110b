#pragma once
// What a company needs before the first entry of a new fiscal year, as the
// closing's completion message tells it: a program date inside the year and,
// while batch processing is on, a batch of each module whose dates hold the
// year's first day.

#include <QDate>
#include <QString>
#include <QStringList>

// The captions of the modules ("GT - General Ledger Transactions", ...) none
// of whose selectable batches holds Date; empty while batch processing is off.
QStringList ModulesWithoutBatchFor(const QDate& Date);

// The advice after a closing: the fiscal year's first day, and where the
// program date or the batches stop entries in it and how to change them.
// Ends with the line that says the year is ready when nothing stops it.
QString NewYearAdvice();
