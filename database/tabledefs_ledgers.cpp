// Ledgers, GL transactions, batches, receipts and payments, and the GST
// records (bad debts, submissions, per-document summary).
// Tables: arledger, apledger, gledger, gltran, gltran2, arpgl, batch, gltype, receipt,
// receipt2, payment, payment2, bdebts, gstsub, gstsum, glclose.

#include "database/companytabledefs.h"
#include "database/tabledefhelpers.h"

namespace {

// Postings to one party: the debtors' and the creditors' ledgers.
tabledefs::Fields partyLedgerLayout()
{
    using db::field;
    // arledger and apledger both take this layout, so the party link is named arprecno in each.
    // Amounts are BCD(2): there are debit, taxdebit, discamt and left columns, but no credit
    // column, unlike gledger. Each posting names its source through trantype, tranrecno and
    // tranrecno2, with both record numbers starting at -1. The trantyperecno index is built on
    // those three fields, so all postings from one source record can be read together.
    return {
        field("record", "AutoInc"),
        field("arprecno", "Integer", "-1"),
        field("trandate", "Date"),
        field("invref", "String(20)"),
        field("ref", "String(20)"),
        field("ckoref", "String(20)"),
        field("discamt", "BCD(2)", "0"),
        field("debit", "BCD(2)", "0"),
        field("taxdebit", "BCD(2)", "0.00"),
        field("left", "BCD(2)", "0"),
        field("ocselect", "Boolean", "False"),
        field("opencrdt", "Boolean", "False"),
        field("trantype", "String(10)"),
        field("tranrecno", "Integer", "-1"),
        field("tranrecno2", "Integer", "-1"),
        field("userrecno", "Integer", "-1"),
        field("ob", "Boolean", "False"),
        field("batchno", "Integer", "0"),
        field("batchrecno", "Integer", "0"),
    };
}

// Headers of receipts and payments.
tabledefs::Fields receiptHeaderLayout()
{
    using db::field;
    // receipt and payment share this header, its indexes and its options. amt and bcharge are
    // Float, not the BCD(2) used by the ledgers. arprecno, ctrlrecno, bankrecno and bchargerecno
    // default to 0, while userrecno defaults to -1. Code testing a link for "unset" must therefore
    // use the value this layout gives that particular field.
    return {
        field("record", "AutoInc"),
        field("arprecno", "Integer", "0"),
        field("date", "Date"),
        field("tranno", "String(20)"),
        field("amt", "Float", "0"),
        field("addref", "String(20)"),
        field("bcharge", "Float", "0"),
        field("bchargerecno", "Integer", "0"),
        field("bankrecno", "Integer", "0"),
        field("ctrlrecno", "Integer", "0"),
        field("remarks", "Memo"),
        field("userrecno", "Integer", "-1"),
        field("printed", "Boolean", "False"),
        field("cancelled", "Boolean", "False"),
        field("locked", "Boolean", "False"),
        field("valerror", "String(50)"),
    };
}

// Lines of receipts and payments.
tabledefs::Fields receiptLineLayout()
{
    using db::field;
    // Lines of receipt2 and payment2 point at their header through tranrecno, which has no default
    // and is indexed for that lookup. glrecno starts at -1, the same unset value gledger and
    // gltran2 use for their account link. paid, discamt and netamt are all Float and stored as
    // separate columns, so netamt holds whatever the writer puts there.
    return {
        field("record", "AutoInc"),
        field("tranrecno", "Integer"),
        field("glrecno", "Integer", "-1"),
        field("invno", "String(20)"),
        field("paid", "Float", "0"),
        field("discamt", "Float", "0"),
        field("netamt", "Float", "0"),
        field("valerror", "String(50)"),
    };
}

}  // namespace

// Returns the sixteen definitions of this file: both party ledgers, gledger, gltran with gltran2
// and arpgl, batch, glclose, gltype, the four receipt and payment tables, and bdebts, gstsub and
// gstsum. Field lists, index lists and options used by more than one table are built once in
// locals, so paired tables cannot drift apart.
QVector<db::TableDef> LedgerTableDefs()
{
    using db::descendingIndex;
    using db::field;
    using db::index;
    using db::primaryIndex;
    using tabledefs::table;
    // arledger and apledger have the same fields and indexes, as have receipt and payment,
    // and receipt2 and payment2.
    const tabledefs::Fields partyLedger = partyLedgerLayout();
    // Compound indexes list their fields joined by semicolons. arpinvref orders postings by party,
    // then invref, then trandate, so every posting against one invoice reference of one party is
    // contiguous and in date order. Because both ledgers receive this same list, an index added
    // here appears in each.
    const tabledefs::Indexes partyLedgerIndexes = {
        primaryIndex("RecordID"),
        index("record"),
        index("arprecno"),
        index("invref"),
        index("trantype"),
        index("trandate"),
        index("ob"),
        index("tranrecno"),
        index("arpinvref", "arprecno;invref;trandate"),
        index("trantyperecno", "trantype;tranrecno;tranrecno2"),
    };
    // Passed to both receipt and payment, which therefore always have the same columns.
    const tabledefs::Fields receiptHeader = receiptHeaderLayout();
    // Only single-field indexes here, unlike the ledgers, so a lookup by party and transaction
    // number together has no compound index to use.
    const tabledefs::Indexes receiptHeaderIndexes = {
        primaryIndex("RecordID"),
        index("date"),
        index("arprecno"),
        index("record"),
        index("tranno"),
    };
    // Passed to both receipt2 and payment2 along with the index list below.
    const tabledefs::Fields receiptLine = receiptLineLayout();
    // tranrecno is the link back to the header's record, so this index is what gathers the lines
    // of one receipt or payment.
    const tabledefs::Indexes receiptLineIndexes = {
        primaryIndex("RecordID"),
        index("tranrecno"),
        index("record"),
    };
    // Receipts and payments are created with locale 2057 and user version 0.
    const tabledefs::TableOptions receiptOptions{.locale = 2057, .userMajorVersion = 0};
    // Only the four receipt and payment tables get receiptOptions; all others use table's
    // defaults. gledger's glrecno and glsum indexes both begin with glrecno;trandate, so one
    // account's entries from a given date onward are contiguous. gstsub builds its taxdate2 index
    // with descendingIndex, passing taxdate2 for each argument. gstsum holds three parallel column
    // groups, prefixed s, z and e, each with a rate label defaulting to a fixed string, a count
    // and two BCD(2) amounts. glclose's keepdata defaults to True.
    return {
        table("arledger", "Debtors Ledger", partyLedger, partyLedgerIndexes),
        table("apledger", "Debtors Ledger", partyLedger, partyLedgerIndexes),
        table("gledger", "General Ledger",
              {
                  field("record", "AutoInc"),
                  field("glrecno", "Integer", "-1"),
                  field("trandate", "Date"),
                  field("tranno", "String(20)"),
                  field("addref", "String(20)"),
                  field("desc", "Memo"),
                  field("sdesc", "String(50)"),
                  field("debit", "BCD(2)", "0"),
                  field("credit", "BCD(2)", "0"),
                  field("taxrecno", "Integer", "0"),
                  field("taxdebit", "BCD(2)", "0.00"),
                  field("taxcredit", "BCD(2)", "0.00"),
                  field("trantype", "String(10)"),
                  field("tranrecno", "Integer", "-1"),
                  field("tranrecno2", "Integer", "-1"),
                  field("userrecno", "Integer", "-1"),
                  field("cleared", "Boolean", "False"),
                  field("cleardate", "Date"),
                  field("ob", "Boolean", "False"),
                  field("batchno", "Integer", "0"),
                  field("batchrecno", "Integer"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("glrecno", "glrecno;trandate"),
                  // Carries the amounts, so the balances summed per account
                  // are read from the index alone, never the rows.
                  index("glsum", "glrecno;trandate;debit;credit"),
                  index("cleared", "cleared;trandate"),
                  index("trantype", "trantype;tranrecno"),
                  index("trandate"),
                  index("ob"),
              }),
        table("gltran", "GL Transactions",
              {
                  field("record", "AutoInc"),
                  field("trantype", "String(10)"),
                  field("trandate", "Date"),
                  field("tranno", "String(20)"),
                  field("addref", "String(20)"),
                  field("payee", "String(50)"),
                  field("desc", "String(50)"),
                  field("amt", "BCD(2)", "0"),
                  field("userrecno", "Integer"),
                  field("valerror", "String(50)"),
                  field("entrytype", "String(1)", "N"),
                  field("locked", "Boolean", "False"),
                  field("cancelled", "Boolean", "False"),
                  field("printed", "Boolean", "False"),
                  field("batchno", "Integer", "1"),
                  field("batchrecno", "Integer"),
                  field("prnchq", "Boolean", "False"),
                  field("impgid", "String(10)"),
                  field("compdepn", "Boolean", "False"),
                  field("defglrecno", "Integer", "0"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("trandate"),
                  index("trantype"),
                  index("tranno"),
                  index("amt"),
                  index("batchno"),
                  index("batchrecno"),
                  // The transaction manager pages through one batch in date order.
                  index("batchdate", "batchrecno;trandate"),
                  index("prnchq"),
                  index("impgid"),
                  index("compdepn"),
              }),
        table("gltran2", "GL Transaction Details",
              {
                  field("record", "AutoInc"),
                  field("gltranrecno", "Integer", "-1"),
                  field("glrecno", "Integer", "-1"),
                  field("desc", "Memo"),
                  field("debit", "BCD(2)", "0"),
                  field("credit", "BCD(2)", "0"),
                  field("taxrecno", "Integer", "0"),
                  field("taxdebit", "BCD(2)", "0.00"),
                  field("taxcredit", "BCD(2)", "0.00"),
                  field("farecno", "Integer", "0"),
                  field("fatrnrecno", "Integer", "0"),
                  field("valerror", "String(50)"),
                  field("dep4supply", "Boolean", "False"),
                  field("bdrlf", "Boolean", "False"),
                  field("impgoods", "Boolean", "False"),
                  field("bdrcv", "Boolean", "False"),
                  field("cga", "Boolean", "False"),
                  field("ntadj", "Boolean", "False"),
                  field("mt6", "Boolean", "False"),
                  field("payos2cr", "Boolean", "False"),
                  field("otinadj", "Boolean", "False"),
                  field("oscrinvmt6", "Boolean", "False"),
                  field("otoutadj", "Boolean", "False"),
                  field("pvcprint", "Boolean", "False"),
                  field("isdebit", "Boolean", "False"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("gltranrecno"),
                  index("glrecno"),
                  index("taxrecno"),
                  index("farecno"),
                  index("fatrnrecno"),
              }),
        table("arpgl", "Invoice Applications",
              {
                  field("record", "AutoInc"),
                  field("gltranrecno", "Integer", "-1"),
                  field("gltranrecno2", "Integer", "-1"),
                  field("arprecno", "Integer", "-1"),
                  field("invref", "String(20)", "New Invoice"),
                  field("invdate", "Date"),
                  field("invamt", "BCD(2)", "0.00"),
                  field("amt", "BCD(2)", "0.00"),
                  field("debtor", "Boolean", "True"),
                  field("test", "String(5)"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("gltranrecno"),
                  index("debtor"),
                  index("gltranrecno2"),
              }),
        table("batch", "Batch Table",
              {
                  field("record", "AutoInc"),
                  field("batchid", "String(6)", "NEW"),
                  field("batchno", "Integer", "0"),
                  field("module", "String(10)"),
                  field("userrecno", "Integer"),
                  field("startdate", "Date"),
                  field("enddate", "Date"),
                  field("locked", "Boolean", "False"),
                  field("description", "String(50)", "*Change Me*"),
                  field("recurring", "Boolean", "False"),
                  field("allowedusers", "Memo"),
                  field("hide", "Boolean", "False"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("modulebatchno", "module;batchno"),
                  index("userrecno"),
                  index("modulebatchid", "module;batchid"),
              }),
        // One row per year-end closing: the date it closed up to and its way
        // (keeping the closed data, or bringing the balances forward). The
        // postings read which years are closed and how from here.
        table("glclose", "Year-End Closings",
              {
                  field("record", "AutoInc"),
                  field("closedate", "Date"),
                  field("keepdata", "Boolean", "True"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("closedate"),
              }),
        table("gltype", "",
              {
                  field("record", "AutoInc"),
                  field("typeno", "String(1)", "1"),
                  field("desc", "String(30)", "*New type"),
                  field("srcdoc", "String(2)", "PC"),
                  field("shortcode", "String(2)", "NA"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("typeno"),
              }),
        table("receipt", "Receipt Header", receiptHeader, receiptHeaderIndexes, receiptOptions),
        table("receipt2", "Receipt Details Table", receiptLine, receiptLineIndexes, receiptOptions),
        table("payment", "Receipt Header", receiptHeader, receiptHeaderIndexes, receiptOptions),
        table("payment2", "Receipt Details Table", receiptLine, receiptLineIndexes, receiptOptions),
        table("bdebts", "",
              {
                  field("record", "AutoInc"),
                  field("claim", "Boolean", "True"),
                  field("arprecno", "Integer"),
                  field("invref", "String(15)"),
                  field("invdate", "Date"),
                  field("invamt", "BCD(2)", "0.00"),
                  field("gstpaid", "BCD(2)", "0.00"),
                  field("taxperiodpaid1", "Date"),
                  field("taxperiodpaid2", "Date"),
                  field("invpaid", "BCD(2)", "0.00"),
                  field("invbal", "BCD(2)", "0.00"),
                  field("gstclaimed", "BCD(2)", "0.00"),
                  field("taxperiodclaim1", "Date"),
                  field("taxperiodclaim2", "Date"),
                  field("invage", "Integer", "0"),
                  field("taxrecno", "Integer", "0"),
                  field("rcvdate", "Date"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("arprecno"),
                  index("taxperiodclaim1"),
              }),
        table("gstsub", "",
              {
                  field("record", "AutoInc"),
                  field("taxdate1", "Date"),
                  field("taxdate2", "Date"),
                  field("subdate", "Date"),
                  field("taxamt", "BCD(2)", "1.00"),
                  field("subtranno", "String(20)", "*CHANGE ME*"),
                  field("claimcf", "Boolean", "False"),
                  field("remarks", "Memo"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  descendingIndex("taxdate2", "taxdate2", "taxdate2"),
                  index("taxdate1"),
              }),
        table("gstsum", "",
              {
                  field("record", "AutoInc"),
                  field("invno", "String(20)"),
                  field("srate", "String(10)", "* 6%"),
                  field("scount", "Integer", "0"),
                  field("samt", "BCD(2)", "0.00"),
                  field("sgstamt", "BCD(2)", "0.00"),
                  field("zrate", "String(10)", "^ 0%"),
                  field("zcount", "Integer", "0"),
                  field("zamt", "BCD(2)", "0.00"),
                  field("zgstamt", "BCD(2)", "0.00"),
                  field("erate", "String(10)", "~ Exempt"),
                  field("ecount", "Integer", "0"),
                  field("eamt", "BCD(2)", "0.00"),
                  field("egstamt", "BCD(2)", "0.00"),
              },
              {
                  primaryIndex("RecordID"),
                  index("record"),
                  index("invno"),
              }),
    };
}
