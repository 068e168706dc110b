#pragma once
// The code tables kept through the one browse window and the small code
// forms: salesmen, stock categories, locations, business types, industry
// codes and payment types, and what the browser knows of each table it
// serves (debtors, creditors, stock items, GL transaction types and tax codes
// too). QtCore only: the windows call these and show what they report.

#include "services/saveoutcome.h"

#include <QString>
#include <QVariantMap>
#include <QStringList>
#include <QVector>

// One table of the code-table browser, chosen by the browser's Tag.
struct CodeTableInfo {
    int tag = 0;
    QString table;        // table for the queries, the in-use probe and the delete
    QString caption;      // window caption
    QString detailForm;   // form class that adds, changes and displays a row
    int addCode = 0, changeCode = 0, displayCode = 0, deleteCode = 0;  // 0: not offered
    int addFromCode = 0, searchCode = 0;                               // stock items only
    QString word;         // "salesman": the word of the messages
    QString codeField;    // logged as the remark of a delete
    QString querySql;     // the browse statement
    QStringList columns;  // grid fields
    QStringList headers;  // grid captions
    QStringList queries;  // shared queries opened while the browser is open
};

// The eleven tables in menu order.
const QVector<CodeTableInfo>& CodeTables();
// The table of a Tag; nullptr for a Tag the browser does not serve.
const CodeTableInfo* CodeTableForTag(int Tag);

// The debtors' browse statement: each debtor once, with the codes and names
// of its location, business type, salesman and its business type's industry.
QString DebtorBrowseSql();

// "This salesman code cannot be deleted currently because it is being used".
QString InUseMessage(const CodeTableInfo& Info);
// "Are you sure you want to delete this salesman's data?"
QString DeleteQuestion(const CodeTableInfo& Info);
// "Delete Salesman", "Delete GL Transaction Type": the user-log module.
QString DeleteLogModule(const CodeTableInfo& Info);
constexpr const char* DeleteFailedMessage = "This record cannot be deleted at this time. Please try again later.";

// Deletes one row of the table in one transaction on "MyData": the user-log
// row (the row's code field as the remark), the row itself and, for a
// debtor, its shipping addresses. Any failure rolls every part back and the
// outcome says why (a failure is logged); a row that is gone already is
// refused with no words of its own. The caller has asked IsRecordInUse, the
// access check and the user before.
SaveResult DeleteCodeTableRow(const CodeTableInfo& Info, int RecordNo);

// ---- the small code tables -----------------------------------------------------

enum class CodeKind { Salesman, StockCategory, Location, BusinessType, IndustryCode, PaymentType };

QString CodeKindTable(CodeKind Kind);  // "sp", "stokcat", "area", "arptype", "indcode", "paytype"
QString CodeKindTitle(CodeKind Kind);  // "Salesman", "Stock Category", "Location", ...
// The kind the area form edits for CodeTableModule: 1000200 business types,
// 1000450 industry codes, 1000300 payment types, anything else locations.
CodeKind AreaKindOfModule(int Module);

struct CodeRow {
    int record = 0;
    QString code;
    QString name;
    double commrate = 0;    // salesmen
    int indcoderecno = 0;   // business types
};

// The row of that record (record 0 when there is none).
CodeRow ReadCodeRow(CodeKind Kind, int RecordNo);

// Field checks; each gives the message, empty when the value passes.
// Record is the row being changed (0 while adding): its own code or name
// is no duplicate.
QString CheckCodeRowCode(CodeKind Kind, const QString& Code, int Record);
// Industry codes: exactly five digits.
QString CheckIndustryCodeDigits(const QString& Code);
// Blank; for industry codes also unique among the industry codes.
QString CheckCodeRowName(CodeKind Kind, const QString& Name, int Record);
// The rate as typed (blank is 0): 0 to 100.
QString CheckCommissionRate(const QString& Text);

constexpr const char* SaveFailedMessage = "This record could not be saved at this time. Please try again later.";

// Writes the row in one transaction on "MyData" with its user-log row
// ("Add Salesman Data" / "Change Salesman Data"): inserted when Row.record
// is 0 or less, else updated. A change with AsRead (the row as the window
// read it) writes only the fields that differ from it, held against it:
// another workstation's change to the same field, or the row deleted
// meanwhile, refuses the save (Outcome Changed). Returns the saved record (0
// after a failure, when nothing is kept); Outcome, when given, tells why.
int SaveCodeRow(CodeKind Kind, const CodeRow& Row, const QVariantMap& AsRead = {}, SaveResult* Outcome = nullptr);
