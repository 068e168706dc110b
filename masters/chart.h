#pragma once
// The chart of accounts (`glac`): the checks of one GL code, its save, the
// deletion of a code, and the sample chart a new company may start from.
// Every write is one unit of work on "MyData": it is kept whole or not at
// all, and the user-log row goes with it.

#include <QString>
#include <QVariantMap>
#include <QStringList>
#include <QVector>

// One account as the GL code form edits it.
struct GlCodeData {
    int record = 0;  // 0 while adding
    QString glcode = QStringLiteral("NEW CODE");
    QString glname = QStringLiteral("New Name");
    QString gltype = QStringLiteral("BS");
    QString fincategory = QStringLiteral("IN");
    int finorder = 1;
    int grprecno = 0;     // group account; 0 = none
    int fadepnrecno = 0;  // accumulated-depreciation account of an FA code; 0 = none
    // After a save: empty, or the engine's note that it is stored but not
    // yet safe on the disk.
    QString notDurable;
};

// Account types and financial-statement categories: stored value and list text.
struct CodeAndText {
    QString value;
    QString text;
};
const QVector<CodeAndText>& GlTypeList();
const QVector<CodeAndText>& FinCategoryList();

// Field checks: the reason the value fails, empty when it passes. Record is
// the account being changed (0 while adding), which may keep its own value.
QString CheckGlCodeText(const QString& Code, int Record);
QString CheckGlNameText(const QString& Name);
// "Duplicate " + type + " type found" for a second RE, DL or CL code.
QString CheckGlTypeText(const QString& Type, int Record);
// A category outside the list becomes "IN"; only FA keeps a depreciation
// link, which must lie on an AD account.
QString NormalFinCategory(const QString& Category);
void ApplyFinCategoryRule(GlCodeData& Data);

// The code and name of an account record; false when there is none.
bool ReadGlCodeAndName(int Record, QString& Code, QString& Name);
// Record, code and name of the accumulated-depreciation accounts (category AD).
struct GlAccountRef {
    int record = 0;
    QString glcode;
    QString glname;
};
QVector<GlAccountRef> DepreciationAccounts();
QVector<GlAccountRef> AllGlAccounts();

// Saves the account (insert while adding, else update) with its user-log
// row in one transaction and returns the record saved. Throws db::Error
// when the account cannot be saved (nothing is then written), or
// std::runtime_error when a check fails (duplicate code or type, an order
// outside 1 to 999, a depreciation link that is not an AD account).
// A change with AsRead (the account's row as the window read it) writes only
// the fields that differ from it, held against it: another workstation's
// change to other fields survives, one to the same field, or the account
// deleted meanwhile, is db::Error 8708.
int SaveGlCode(GlCodeData& Data, const QVariantMap& AsRead = {});

// Why a code may not be deleted ("being used", "previous year's amounts");
// empty when it may.
QString GlCodeDeleteRefusal(int Record);
// Deletes the code with its user-log row in one transaction; db::Error on failure.
void DeleteGlCode(int Record);

// True when the general ledger holds any row (the sample is then not offered).
bool GeneralLedgerHasEntries();

// One account of the sample chart.
struct SampleAccount {
    const char* glcode;
    const char* glname;
    const char* gltype;
    const char* fincategory;
    int finorder;
};
const QVector<SampleAccount>& SampleChart();
// Fixed-asset code and its accumulated-depreciation code, as the sample links them.
const QVector<QPair<QString, QString>>& SampleDepreciationLinks();

// Replaces the chart by the sample chart in one transaction: every code
// nothing refers to is deleted; a code that documents, ledgers, stock items,
// tax codes, asset categories or banks use keeps its record (a sample code of
// the same text takes its place, with the sample's name, type, category and
// order; any other stays as it is); the sample rows are inserted, the
// preferences' default accounts and the depreciation links set. Returns an
// empty text on success, else the reason nothing was changed.
QString CreateSampleChart();
