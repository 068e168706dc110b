/*
 * Keeps the list of GL transaction types, numbered "1" to "9" with a unique number, description
 * and short code, and offers the source-document choices and the number to propose for a new type.
 * The three checks share one duplicate lookup that ignores the row being edited. SaveGlTransType
 * repeats all three checks inside its transaction, then logs, writes and commits, so each check
 * judges the same stored rows the write lands on.
 */
#include "masters/gltranstypes.h"

#include "core/literal.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "services/moduleaccess.h"
#include "services/companydata.h"

#include <stdexcept>

namespace {
bool takenByOther(const QString& sql, const QString& param, const QString& value, int Record)
{
    // Any returned row other than Record means the value is taken. The query asks for record>0, so
    // while adding (Record 0) every stored row counts, and when changing, the row itself never
    // does.
    const db::Result q = cdata::select(sql, {{param, value}});
    for (int row = 0; row < q.rows.size(); ++row)
        if (q.value(row, S("record")).toInt() != Record) return true;
    return false;
}
}  // namespace

const QVector<SourceDocEntry>& SourceDocList()
{
    // A function-local static built on the first call, so the reference returned stays valid for
    // the life of the program.
    static const QVector<SourceDocEntry> list = {{S("PC"), S("Petty Cash Voucher")},
                                                 {S("PV"), S("Payment Voucher")},
                                                 {S("JV"), S("Journal Voucher")},
                                                 {S("RT"), S("Receipt")},
                                                 {S("OT"), S("Others")}};
    return list;
}

QString ProposedGlTypeNo()
{
    // Over an empty table max gives null, which toInt turns into 0, so the proposal is "1".
    const int last = cdata::scalar(S("select max(typeno) as nLast from gltype")).toInt();
    const int next = last + 1;
    // When 9 is the highest number, next is 10 and the proposal falls back to "1"; CheckGlTypeNo
    // then judges whether that number is free.
    return next >= 1 && next <= 9 ? QString::number(next) : S("1");
}

QString CheckGlTypeNo(const QString& TypeNo, int Record)
{
    bool ok = false;
    const int n = TypeNo.toInt(&ok);
    // Blank or non-numeric text fails toInt and gets the range message, the same as 0 or 10.
    if (!ok || n < 1 || n > 9) return S("Number must lie between 1 and 9");
    if (takenByOther(S("select record from gltype where typeno=:cTypeno and record>0 "), S("cTypeno"), TypeNo, Record))
        return S("Duplicate number found");
    return QString();
}

QString CheckGlTypeDesc(const QString& Desc, int Record)
{
    if (Desc.trimmed().isEmpty()) return S("Field cannot be blank");
    if (takenByOther(S("select record from gltype where \"desc\"=:cDesc and record>0 "), S("cDesc"), Desc, Record))
        return S("Duplicate ") + S("description") + S(" found");
    return QString();
}

QString CheckGlTypeShortcode(const QString& Code, int Record)
{
    if (Code.trimmed().isEmpty()) return S("Field cannot be blank");
    if (takenByOther(S("select record from gltype where shortcode=:cShortcode and record>0 "), S("cShortcode"), Code,
                     Record))
        return S("Duplicate ") + S("code") + S(" found");
    return QString();
}

int SaveGlTransType(GlTransTypeData& Data, const QVariantMap& AsRead)
{
    const bool adding = Data.record <= 0;
    // Upper-cased before the checks, so the duplicate lookup compares the code in the form it is
    // stored in.
    Data.shortcode = Data.shortcode.toUpper();
    db::Transaction tx(cdata::database());
    QString why = CheckGlTypeNo(Data.typeno, Data.record);
    if (why.isEmpty()) why = CheckGlTypeDesc(Data.desc, Data.record);
    if (why.isEmpty()) why = CheckGlTypeShortcode(Data.shortcode, Data.record);
    // A throw here comes before CommitSave, so neither the log row nor the type is committed.
    if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
    WriteUserLog((adding ? S("Add") : S("Change")) + S(" GL Transaction Type"), adding ? S("ADD") : S("CHANGE"),
                 Data.srcdoc);
    const QVariantMap p = {{S("cTypeno"), Data.typeno},
                           {S("cDesc"), Data.desc},
                           {S("cSrcdoc"), Data.srcdoc},
                           {S("cShortcode"), Data.shortcode},
                           {S("nRecord"), Data.record}};
    if (adding)
        cdata::execute(S("insert into gltype (typeno, \"desc\", srcdoc, shortcode) values (:cTypeno, :cDesc, :cSrcdoc, "
                         ":cShortcode)"),
                       p);
    else if (!AsRead.isEmpty())
        cdata::updateChanged(S("gltype"), Data.record, AsRead,
                             {{S("typeno"), Data.typeno},
                              {S("desc"), Data.desc},
                              {S("srcdoc"), Data.srcdoc},
                              {S("shortcode"), Data.shortcode}});
    else if (cdata::execute(S("update gltype set typeno=:cTypeno, \"desc\"=:cDesc, srcdoc=:cSrcdoc, "
                              "shortcode=:cShortcode where record=:nRecord"),
                            p) != 1)
        throw db::Error(8708, S("The type was deleted by another user"));
    // The record is read back by short code, which the check above keeps unique, since neither the
    // insert nor the updates return it here.
    const int record = cdata::scalar(S("select record from gltype where shortcode=:cShortcode"), p).toInt();
    Data.notDurable = CommitSave(tx);
    Data.record = record;
    return record;
}
