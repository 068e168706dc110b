#pragma once
// The structure upgrade of a company folder's tables: one fixed series of
// statements that adds the columns and indexes an older folder lacks and
// redefines columns to their current type and default. Every statement only
// adds what is missing or redefines to the current state, so the series may
// run any number of times; a table that already has everything is not
// touched.

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// One column clause of an "alter table" statement.
struct UpgradeClause {
    enum Op { Add, Redefine, Rename };
    Op op = Add;
    QString column;
    QString type;          // dialect type text: "varchar(10)", "decimal(12,2)", "boolean" ...
    QString defaultValue;  // as written in the statement ("True", "'MYR'", "0.00"); null = none
    QString newName;       // Rename: the column's new name
};

// An index created when missing: "create index if not exists" name on table
// ("create nocase index ..." for one that compares text regardless of case).
struct UpgradeIndex {
    QString name;
    QStringList columns;
    bool noCase = false;
};

// The statements of one table within a group.
struct UpgradeStatement {
    QString table;
    QVector<UpgradeClause> clauses;
    QVector<UpgradeIndex> indexes;
};

// What a group does besides its statements.
enum class UpgradeSpecial {
    None,
    LedgerInvoiceIndex,  // arledger/apledger: the index on arprecno, invref, trandate
    PrimaryOnRecord,     // mdaccess, stokdat, prefer: primary index on record, not RecordID
};

struct UpgradeGroup {
    QString progress;  // empty: none shown
    QVector<UpgradeStatement> statements;
    UpgradeSpecial special = UpgradeSpecial::None;
};

// The groups in the order they run (the preferences table first).
const QVector<UpgradeGroup>& StructureUpgradeGroups();

// The text of one statement as the engine is given it: "alter table t add if
// not exists c type default v, redefine c type; " followed by one "create
// index if not exists i on t (a,b); " per index.
QString UpgradeStatementText(const UpgradeStatement& Statement);

// Tables of the program folder that the upgrade also brings up to date there.
const QStringList& ProgramFolderUpgradeTables();

// The asset transaction types the asset ledger gives meaning to: the
// monthly charge, a purchase, a cost addition, a revaluation, a sale and a
// scrapping, with their codes and names.
struct AssetTransactionType {
    const char* code;
    const char* name;
};
const QVector<AssetTransactionType>& AssetTransactionTypes();

// Runs every group on the folder of the named database ("MyData", or
// "MyTempData" while a company is being verified), and the groups of the
// program folder's tables on "MyPrgdir" too, for the tables that folder
// holds. Before each group Progress (when set) receives its text. A column
// is never narrowed: a redefinition to a shorter text, fewer decimals or a
// text where the folder holds a memo keeps the wider definition the folder
// has, so stored values are never cut. Every user password of the company
// folder still stored as typed is then stored hashed, and cleared bank rows
// of the general ledger stored without their source line get it (so that a
// ledger rebuild keeps their marks). Books closed before their closings were
// recorded get their last closing recorded, its way told by what the closing
// left in the ledgers. The asset transaction types the folder lacks, by
// code, are added (AssetTransactionTypes). Engine errors reach the caller; the
// groups after the failing one do not run.
//
// The company folder's tables named in MadeNow were created moments before
// by this program's own definitions, which already hold every column and
// index the groups would bring: their statements are passed over (a group
// left with none shows no progress).
void RunStructureUpgrade(const QString& DatabaseName, const std::function<void(const QString&)>& Progress = {},
                         const QStringList& MadeNow = {});
