#pragma once
// Definitions of the 132 company tables, held as data: fields in creation
// order with type, size, default and upper-case flag, indexes in creation
// order, description, locale, user version and encryption.

#include "platform/db/tabledef.h"

#include <QVector>

// All 132 company tables in the order of the table list of the company
// database (preferences, parties, stock, program, employees, assets,
// debtors' documents, creditors' documents, consignments, ledgers, accounts).
QVector<db::TableDef> CompanyTableDefs();

// The definition of one company table (name compared without case), or
// nullptr when the name is not a company table.
const db::TableDef* FindCompanyTableDef(const QString& name);

// The tables by topic, each in creation order.
QVector<db::TableDef> PreferenceTableDefs();        // prefer
QVector<db::TableDef> PartyTableDefs();             // ardata ... price (14)
QVector<db::TableDef> StockTableDefs();             // stokdat ... stokrct2 (9)
QVector<db::TableDef> ProgramTableDefs();           // colist ... impcsn (18)
QVector<db::TableDef> EmployeeTableDefs();          // employee ... expay2 (15)
QVector<db::TableDef> AssetTableDefs();             // asset ... item2inv (14)
QVector<db::TableDef> DebtorDocumentTableDefs();    // sales ... orderdet (14)
QVector<db::TableDef> CreditorDocumentTableDefs();  // apinv ... porder2 (10)
QVector<db::TableDef> ConsignmentTableDefs();       // consign ... csncsal2 (12)
QVector<db::TableDef> LedgerTableDefs();            // arledger ... gstsum (15)
QVector<db::TableDef> AccountTableDefs();           // glac ... xsecomp (10)
