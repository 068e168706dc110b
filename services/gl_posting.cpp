/*
 * Writes, reverses and cancels general-ledger postings through cdata statements, and checks the
 * company's default and retained-earnings accounts. PostGLEntry inserts one gledger row.
 * ReverseGLEntries removes or zeroes every gledger row of one source transaction and, when
 * deleting, also removes that source's line rows. CancelGLTransaction calls ReverseGLEntries in
 * zeroing mode, then zeroes and flags the GL or expense-payment transaction itself. For GLTRAN
 * sources, the matching arledger and apledger rows are removed and, outside a rebuild, the
 * invoices they paid are recomputed. FindRetainedEarningsCode stores its result in Settings for
 * other code to read.
 */
#include "services/gl_posting.h"

#include "core/dtamod.h"
#include "core/globals.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/ui/prompter.h"
#include "services/arap_posting.h"
#include "services/companydata.h"
#include "services/postingsupport.h"
#include "services/statements.h"

#include <QDate>
#include <QPair>
#include <QSet>

namespace {

// Codes match case-insensitively, so "gltran" and "GLTRAN" name the same type.
bool isCode(const QString& tranType, const char* code)
{
    return tranType.compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
}

// Removes a GL transaction's invoice applications from both party ledgers
// and recomputes the invoices they paid.
void removeGLTranPartyRows(int tranRecNo)
{
    const QVariantMap source = {{QStringLiteral("nTranrecno"), tranRecNo}};
    // While posting::rebuildRunning() is true, the affected invoices are not read, so the loop
    // below recomputes nothing and only the delete runs.
    const bool recompute = !posting::rebuildRunning();
    for (const QString& ledger : {QStringLiteral("arledger"), QStringLiteral("apledger")}) {
        const QString where = QStringLiteral(" where trantype='GLTRAN' and tranrecno=:nTranrecno");
        // The invoice keys are read before the delete, since afterwards the rows naming them are
        // gone.
        const db::Result touched =
            recompute ? cdata::select(QStringLiteral("select arprecno, invref from ") + ledger + where, source)
                      : db::Result();
        cdata::execute(QStringLiteral("delete from ") + ledger + where, source);
        // An invoice paid by several rows of the transaction is recomputed only once. The done set
        // is reset for each ledger, and the ledger name picks "ar" or "ap".
        QSet<QPair<int, QString>> done;
        for (const db::Row& row : touched.rows) {
            const QPair<int, QString> invoice(row.at(0).toInt(), row.at(1).toString());
            if (done.contains(invoice)) continue;
            done.insert(invoice);
            RecalcInvoiceBalance(invoice.first, invoice.second,
                                 ledger == QLatin1String("arledger") ? QStringLiteral("ar") : QStringLiteral("ap"));
        }
    }
    // Cursors of the table module on these ledgers show the change.
    if (dtaMod) {
        // Only cursors that are open are refreshed.
        for (db::Table* t : {&dtaMod->tblArledger, &dtaMod->tblApledger}) {
            if (t->active()) t->refresh();
        }
    }
}

}  // namespace

void PostGLEntry(const GLEntry& Entry)
{
    posting::Hourglass hourglass;
    // One prepared insert, kept by the connection, whoever posts: a rebuild
    // appending through the table module's cursor made the cursor read its
    // whole list of rows again after every other write of the job.
    const GLEntry& e = Entry;
    // Each named parameter takes the GLEntry field of the same name; "desc" is quoted in the
    // column list because desc is an SQL keyword.
    cdata::execute(QStringLiteral("insert into gledger (glrecno, trandate, tranno, addref, sdesc, \"desc\", debit, "
                                 "credit, taxdebit, taxcredit, taxrecno, trantype, tranrecno, tranrecno2, ob, "
                                 "batchrecno, userrecno) values (:nGlrecno, :dTrandate, :cTranno, :cAddref, :cSdesc, "
                                 ":cDesc, :nDebit, :nCredit, :nTaxdebit, :nTaxcredit, :nTaxrecno, :cTrantype, "
                                 ":nTranrecno, :nTranrecno2, :lOb, :nBatchrecno, :nUserrecno) "),
                  {{QStringLiteral("nGlrecno"), e.glrecno},
                   {QStringLiteral("dTrandate"), e.trandate},
                   {QStringLiteral("cTranno"), e.tranno},
                   {QStringLiteral("cAddref"), e.addref},
                   {QStringLiteral("cSdesc"), e.sdesc},
                   {QStringLiteral("cDesc"), e.desc},
                   {QStringLiteral("nDebit"), e.debit},
                   {QStringLiteral("nCredit"), e.credit},
                   {QStringLiteral("nTaxdebit"), e.taxdebit},
                   {QStringLiteral("nTaxcredit"), e.taxcredit},
                   {QStringLiteral("nTaxrecno"), e.taxrecno},
                   {QStringLiteral("cTrantype"), e.trantype},
                   {QStringLiteral("nTranrecno"), e.tranrecno},
                   {QStringLiteral("nTranrecno2"), e.tranrecno2},
                   {QStringLiteral("lOb"), e.ob},
                   {QStringLiteral("nBatchrecno"), e.batchrecno},
                   {QStringLiteral("nUserrecno"), e.userrecno}});
}

void PostGLEntry(const QVariantList& Values)
{
    posting::item(Values, 16, 17, "PostGLEntry");
    const QVariantList& v = Values;
    PostGLEntry(GLEntry{.glrecno = v.at(0).toInt(),
                        .trandate = v.at(1).toDate(),
                        .tranno = v.at(2).toString(),
                        .addref = v.at(3).toString(),
                        .sdesc = v.at(4).toString(),
                        .desc = v.at(5).toString(),
                        .debit = v.at(6).toDouble(),
                        .credit = v.at(7).toDouble(),
                        .taxdebit = v.at(8).toDouble(),
                        .taxcredit = v.at(9).toDouble(),
                        .taxrecno = v.at(10).toInt(),
                        .trantype = v.at(11).toString(),
                        .tranrecno = v.at(12).toInt(),
                        .tranrecno2 = v.at(13).toInt(),
                        .ob = v.at(14).toBool(),
                        .batchrecno = v.at(15).toInt(),
                        .userrecno = v.at(16).toInt()});
}

void ReverseGLEntries(const QString& TranType, int TranRecNo, bool Delete)
{
    posting::Hourglass hourglass;
    const QVariantMap source = {{QStringLiteral("cTrantype"), TranType}, {QStringLiteral("nTranrecno"), TranRecNo}};
    const QString where = QStringLiteral(" where trantype=:cTrantype and tranrecno=:nTranrecno");
    // The gledger change, the party-ledger cleanup and the line deletes are all committed together
    // at the end.
    db::Transaction tr(cdata::database());
    if (Delete) {
        cdata::execute(QStringLiteral("delete from gledger") + where, source);
    } else {
        cdata::execute(
            QStringLiteral("update gledger set debit=0.00, credit=0.00, taxdebit=0.00, taxcredit=0.00, taxrecno=0") +
                where,
            source);
    }
    const bool glTran = isCode(TranType, "GLTRAN");
    // For GLTRAN, the party-ledger rows are removed in both modes, not only when Delete is set.
    if (glTran) removeGLTranPartyRows(TranRecNo);
    // Line rows are removed only with Delete, and each source type names its lines by a different
    // column: gltran2, arpgl and expay2 by gltranrecno, arinv2 by tranrecno, apinv2 by salerecno.
    // Any other TranType deletes gledger rows only.
    if (Delete) {
        const QVariantMap header = {{QStringLiteral("nTranrecno"), TranRecNo}};
        if (glTran) {
            cdata::execute(QStringLiteral("delete from gltran2 where gltranrecno=:nTranrecno; "
                                         "delete from arpgl where gltranrecno=:nTranrecno; "),
                          header);
        } else if (isCode(TranType, "EXPAY")) {
            cdata::execute(QStringLiteral("delete from expay2 where gltranrecno=:nTranrecno; "), header);
        } else if (isCode(TranType, "ARINV")) {
            cdata::execute(QStringLiteral("delete from arinv2 where tranrecno=:nTranrecno; "), header);
        } else if (isCode(TranType, "APINV")) {
            cdata::execute(QStringLiteral("delete from apinv2 where salerecno=:nTranrecno; "), header);
        }
    }
    tr.commit();
}

void CancelGLTransaction(db::DataSet& Header, db::DataSet& /*Details*/, bool IsGLTran)
{
    posting::Hourglass hourglass;
    const int record = Header.fieldByName(QStringLiteral("record")).asInteger();
    const QString code = IsGLTran ? QStringLiteral("GLTRAN") : QStringLiteral("EXPAY");
    const QString headerTable = IsGLTran ? QStringLiteral("gltran") : QStringLiteral("expay");
    // The line table is the header table with "2" appended: gltran2 or expay2.
    const QString lineTable = headerTable + QStringLiteral("2");
    const QVariantMap byRecord = {{QStringLiteral("nRecord"), record}};

    db::Transaction tr(cdata::database());
    // The GL rows are zeroed whether or not the transaction has lines; for a
    // GL transaction this also removes its party-ledger rows.
    ReverseGLEntries(code, record, false);
    if (IsGLTran) {
        cdata::execute(QStringLiteral("update arledger set debit=0.00 where tranrecno=:nRecord and trantype='GLTRAN'; "
                                     "update apledger set debit=0.00 where tranrecno=:nRecord and trantype='GLTRAN'; "),
                      byRecord);
        // The invoices the transaction paid are open again.
        const db::Result applied = cdata::select(
            QStringLiteral("select arprecno, invref, debtor from arpgl where gltranrecno=:nRecord order by record"),
            byRecord);
        // The debtor flag of each arpgl row picks which ledger's invoice is recomputed: true gives
        // "ar", false gives "ap". Rows come in record order, and the same invoice may be
        // recomputed more than once.
        for (const db::Row& row : applied.rows) {
            RecalcInvoiceBalance(row.at(0).toInt(), row.at(1).toString(),
                                 row.at(2).toBool() ? QStringLiteral("ar") : QStringLiteral("ap"));
        }
        // The applications themselves remain as rows, with amt set to zero.
        cdata::execute(QStringLiteral("update arpgl set amt=0.00 where gltranrecno=:nRecord "), byRecord);
    }
    // Expense-payment lines get only debit and credit cleared; GL transaction lines also lose
    // their tax code and taxdebit.
    cdata::execute(QStringLiteral("update ") + lineTable + QStringLiteral(" set debit=0.00, credit=0.00") +
                      (IsGLTran ? QStringLiteral(", taxrecno=0, taxdebit=0.00") : QString()) +
                      QStringLiteral(" where gltranrecno=:nRecord; "),
                  byRecord);
    // The header is marked cancelled and locked last, after all of its postings have been zeroed.
    cdata::execute(QStringLiteral("update ") + headerTable +
                      QStringLiteral(" set amt=0.00, cancelled=True, locked=True where record=:nRecord "),
                  byRecord);
    tr.commit();
}

bool ValidateDefaultGLCodes()
{
    posting::Hourglass hourglass;
    struct Rule {
        const char* field;
        QStringList types;
    };
    const QStringList bsOrPl = {QStringLiteral("BS"), QStringLiteral("PL")};
    // Each rule pairs a prefer column with the gltype values its account may have: the control
    // accounts must be DL or CL, and the rest BS or PL.
    const Rule rules[] = {
        {"defsales", bsOrPl},       {"defsalesretn", bsOrPl},     {"defdrctrl", {QStringLiteral("DL")}},
        {"defpurchases", bsOrPl},   {"defpurchasesretn", bsOrPl}, {"defcashsale", bsOrPl},
        {"defcashpur", bsOrPl},     {"defcrctrl", {QStringLiteral("CL")}}, {"defroundingadj", bsOrPl},
    };
    QStringList fields;
    for (const Rule& r : rules) fields << QLatin1String(r.field);
    // The columns are selected in rule order, so column i of the first prefer row belongs to
    // rules[i].
    const db::Result prefer =
        cdata::select(QStringLiteral("select ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" from prefer"));
    // A missing prefer row, or any null default, fails the whole check at once.
    if (prefer.rows.isEmpty()) return false;
    const db::Row& values = prefer.rows.first();
    for (int i = 0; i < fields.size(); ++i) {
        const QVariant account = values.value(i);
        if (account.isNull()) return false;
        const db::Result type = cdata::select(QStringLiteral("select gltype from glac where record=:nRecord"),
                                                {{QStringLiteral("nRecord"), account.toLongLong()}});
        // A missing account has no type, and no type is allowed.
        const QString gltype = type.rows.isEmpty() ? QString() : type.rows.first().value(0).toString();
        // For example, defdrctrl pointing at an account of type BS fails, as does a default
        // pointing at a record that glac does not have.
        if (!rules[i].types.contains(gltype)) return false;
    }
    return true;
}

bool FindRetainedEarningsCode()
{
    // When several RE accounts exist, the one with the lowest record is used.
    const db::Result re =
        cdata::select(QStringLiteral("select record from glac where gltype='RE' order by record"));
    const int record = re.rows.isEmpty() ? 0 : re.rows.first().value(0).toInt();
    // The setting is written even when no account is found, holding 0, so an earlier value does
    // not survive.
    Settings[slot::RetainedEarningsRecNo] = record;
    if (record > 0) return true;
    ui::showWarning(QStringLiteral("There is no RE type code in the list of general ledger codes"));
    return false;
}
