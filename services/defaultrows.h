#pragma once
// Default rows of empty company tables, written when OpenTables opens a table
// (on its open cursor) or OpenQueries opens a query of one (by statements).
// Each step leaves a table that already holds what it writes as it is, so
// running a step again changes nothing.

#include <QString>

namespace db {
class Query;
class Table;
}  // namespace db

// The preferences row (entry dates of this calendar year, default purchase
// and sales tax codes TX and SR, placeholder company data) when there is
// none; then the reminder and e-mail texts where empty and GAF version "2.0".
void SetPreferenceDefaults(db::Table& Prefer);
// Debtor D1 "First Debtor" / creditor C1 "First Creditor" when empty.
void AddFirstDebtor(db::Table& Ardata);
void AddFirstCreditor(db::Table& Apdata);
// Location KL, salesman NS (whenever no salesman has that code) and business
// type TRADE; each returns the record of the row appended, 0 when none was.
int AddDefaultArea(db::Table& Area);
int AddDefaultSalesman(db::Table& Sp);
int AddDefaultBusinessType(db::Table& Arptype);
// Debtors without a location, business type or salesman get the records
// given (those above 0).
void LinkDebtorsToDefaults(int AreaRecNo, int BusinessTypeRecNo, int SalesmanRecNo);
// Payment types, card types, the bank and the non-stock item, when empty.
void AddPaymentTypes(db::Table& Paytype);
void AddCardTypes(db::Table& Cctype);
void AddDefaultBank(db::Table& Bankname);
void AddNonStockItem(db::Table& Stokdat);
// The two statement layouts, when empty.
void AddStatementLayouts(db::Table& Bspl);
// The nine batches of this calendar year, owned by the first user of Users
// (opened for the look and closed again when it was closed), when empty.
void AddBatches(db::Table& Batch, db::Table& Users);
// The five GL transaction types when empty; a short code "NA" becomes the
// type's source document; the program's type lists are loaded when empty.
void SetGLTypeDefaults(db::Table& Gltype);
// Corrections and additions of the tax codes.
void CorrectTaxCodes(db::Table& Taxcode);
// Industry codes 00014 to 00018, when empty.
void AddIndustryCodes(db::Table& Indcode);

// The defaults written when the query of a table is opened (token "ardata",
// "apdata", "colist", "cosele", "indcode", "stokcat" or "stokdat"; others do
// nothing). The query is open; it is closed and opened again after a write.
void SetQueryDefaults(const QString& Token, db::Query& Query);
