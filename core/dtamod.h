#pragma once
// TdtaMod: one shared table cursor per company table, named "tbl" + the
// table name with a capital first letter (tblSales binds sales). Every
// cursor binds its table on "MyData" except tblColist ("MyMainData");
// tblGlacref and tblGlacwork are two more cursors on glac. The cursors start
// closed; OpenTables opens and closes them by table name and sets the index
// each entry gives.
//
// Lookup fields show a column of the row of another cursor (that cursor must
// be open): Arpname (the debtor's or creditor's name) on the document
// cursors, Grpcode of tblGlac, Code and Name of tblStokob, Catcode of
// tblAsset, Username of tblBatch, Wno and Arprecno of tblWclaims, Empname,
// Empcode, Iddesc and Glname of the employee and expense cursors, Glcode and
// Glname of tblCwbank, Drglname and Crglname of tblImpgi.
//
// Calculated fields: Arpnamebrow of tblSales and tblConsign, Sdesc and
// Arpname of tblWclaims, Trantypedesc of tblExpay (see the handlers below);
// Trantypedesc and Descpayee of tblGltran and tcost, Glcode and IsValError
// of tblAsset are declared for the grids and always empty.
//
// The module is created once (CreateTableModule) and reached through dtaMod.

#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QString>
#include <QVector>

#include <optional>

class TdtaMod {
public:
    struct Entry {
        QString name;          // "tblSales"
        QString tableName;     // "sales"
        QString databaseName;  // "MyData"
        // The index OpenTables sets on opening ("" keeps the primary index);
        // none for the cursors OpenTables does not open.
        std::optional<QString> openIndex;
        db::Table* table = nullptr;
    };

    TdtaMod();
    TdtaMod(const TdtaMod&) = delete;
    TdtaMod& operator=(const TdtaMod&) = delete;

    db::Table tblPrefer, tblArdata, tblArea, tblArptype, tblMnmodcod, tblMnpsmain, tblPrice, tblSales;
    db::Table tblSalesdet, tblSp, tblStokdat, tblRepctrl, tblMdaccess, tblCctype, tblBankname, tblPaytype;
    db::Table tblReceipt, tblReceipt2, tblArledger, tblArcn, tblArcn2, tblApdata, tblApledger, tblApinv;
    db::Table tblApinv2, tblArinv, tblArinv2, tblGlac, tblGledger, tblGltran, tblGltran2, tblGlacref;
    db::Table tblPayment, tblPayment2, tblApdn, tblApdn2, tblStokmove, tblStokrct, tblStokrct2, tblStokadj;
    db::Table tblStokadj2, tblStokob, tblAsset, tblAssetcat, tblAledger, tblCountry, tblChildren, tblEaben;
    db::Table tblEmployer, tblEmployee, tblLeave, tblLeaveemp, tblStmtage, tblBatch, tblWarranty, tblWperiod;
    db::Table tblWclaims, tblWcbill, tblWcbill2, tblExlimit, tblExclaim, tblExclaim2, tblExpay, tblExpay2;
    db::Table tblIdcode, tblPaymap, tblPayroll, tblPaymap2, tblColist, tblArpgl, tblBspl, tblValerror;
    db::Table tblTaxcode, tblTaxanly, tblArship, tblGltype, tblArcninv, tblArdn, tblArdn2, tblArdninv;
    db::Table tblApcn, tblApcn2, tblApcninv, tblApdninv, tblVaqcmd, tblVaqfld, tblBdebts, tblRemind;
    db::Table tblRmdcat, tblDefefile, tblQuote, tblQuote2, tblPorder, tblPorder2, tblCwbank, tblCwchq;
    db::Table tblCwlog, tblConames, tblImpgi, tblItem2inv, tblGlformat, tblFinstmt, tblStokbal, tblGlacwork;
    db::Table tblRace, tblAtrntype, tblUserlog, tblCgacalc, tblIndcode, tblCurrency, tblGstsub, tblConsign;
    db::Table tblConsign2, tblCsnsale, tblCsnsale2, tblCsnretn, tblCsnretn2, tblCsncrct, tblCsncrct2, tblCsncret;
    db::Table tblCsncret2, tblReplist, tblCsncsal, tblCsncsal2, tblStokcat;

    // Every cursor, in the module's order.
    const QVector<Entry>& Tables() const { return entries_; }
    // The cursor of that component name ("tblSales", compared without case),
    // nullptr when the module has none.
    db::Table* FindTable(const QString& Name) const;
    // The entry of one of the module's cursors, nullptr for any other table.
    const Entry* EntryOf(const db::Table& Table) const;
    // Closes every cursor.
    void CloseAll();

    // Edit and post errors of the cursors that share them. For error 8708
    // (the row was changed or deleted since it was read) the row is read
    // again: when it is still there the operation is retried on the fresh
    // row; when it has gone, "That record has been deleted or its ID changed"
    // is shown, a pending edit is cancelled and the operation abandoned. Any
    // other error shows its own message and abandons the operation.
    void tblSalesEditError(db::DataSet& DataSet, const db::Error& E, db::DataAction& Action);
    // Arpnamebrow: the name typed for a cash sale, else the debtor's name,
    // while the mode word (Settings[slot::ModeWord]) is "DI" (sales) or "DN"
    // (consignments) and no rebuild runs (slot::RebuildRunning); empty otherwise.
    void tblSalesCalcFields(db::DataSet& DataSet);
    void tblConsignCalcFields(db::DataSet& DataSet);
    // Sdesc (while editing): the first 50 characters of desc, line breaks
    // shown as ";". Arpname: the name of the warranty's debtor.
    void tblWclaimsCalcFields(db::DataSet& DataSet);
    // Trantypedesc: the source-document code of the payment's GL type.
    void tblExpayCalcFields(db::DataSet& DataSet);

private:
    void add(db::Table& table, const QString& name, const QString& tableName, const QString& databaseName,
             const std::optional<QString>& openIndex);
    void defineFields();
    void bindHandlers();

    QVector<Entry> entries_;
};

extern TdtaMod* dtaMod;

// Creates dtaMod, once; a later call returns the module already made. Nothing
// connects until a cursor opens.
TdtaMod* CreateTableModule();
// Frees dtaMod and sets it to nullptr.
void FreeTableModule();
