/*
 * Checks and saves tax codes in the company's `taxcode` table, and reads a few GST settings from
 * `prefer` and `taxanly`. Each Check function returns an empty string when the value passes, or
 * else the message to show. SaveTaxCode first applies the supply rule, then runs the checks in a
 * fixed order and throws the first failure. It then inserts the code, updates only its changed
 * fields against the row as read, or rewrites the whole row, and logs the action before
 * committing. TaxCodesWithoutGLCodeNotice counts the codes whose stored GL record is missing from
 * `glac`.
 */
#include "masters/taxcodes.h"

#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "services/moduleaccess.h"
#include "services/companydata.h"

#include <stdexcept>

const QVector<TaxTypeEntry>& TaxTypeList()
{
    // Built on the first call and shared afterwards. Purchase types begin with P and supply types
    // with S, and IsSupplyTaxType depends on that first letter.
    static const QVector<TaxTypeEntry> list = {
        {S("PU"), S("Purchase - Unknown Type")}, {S("PS"), S("Purchase - Standard Rated")},
        {S("PZ"), S("Purchase - Zero Rated")},   {S("PE"), S("Purchase - Exempt")},
        {S("SS"), S("Supply - Standard Rated")}, {S("SZ"), S("Supply - Zero Rated")},
        {S("SE"), S("Supply - Exempt")},         {S("SU"), S("Supply - Unknown Type")},
    };
    return list;
}

bool IsSupplyTaxType(const QString& Type)
{
    // Only the first letter counts, so "SZ" and "SE" are supplies, while an empty type or any P
    // type is not.
    return Type.startsWith(QLatin1Char('S'));
}

void ApplyTaxTypeRule(TaxCodeData& Data)
{
    // This only ever clears the flag; a purchase type keeps whatever claimable value it already
    // had.
    if (IsSupplyTaxType(Data.type)) Data.claimable = false;
}

QString CheckTaxCodeText(const QString& Code, int Record)
{
    if (Code.trimmed().isEmpty()) return S("Code") + S(" cannot be blank");
    const db::Result q = cdata::select(S("select record from ") + S("taxcode") + S(" where code=:cCode and record>0 "),
                         {{S("cCode"), Code}});
    // Any row with the same code and a positive record other than Record is a duplicate. Editing
    // record 5 passes on its own row, but when adding (Record 0) any match fails.
    for (int row = 0; row < q.rows.size(); ++row)
        if (q.value(row, S("record")).toInt() != Record) return S("Duplicate code found");
    return QString();
}

QString CheckTaxDescText(const QString& Desc)
{
    return Desc.trimmed().isEmpty() ? S("Description cannot be blank") : QString();
}

QString CheckTaxRateText(const QString& Text)
{
    // Read as the number it is: cutting the decimals off first would let
    // "-0.5" through as 0.
    bool ok = false;
    // A blank rate is taken as 0 and passes, while text that does not parse, such as "abc", is
    // refused before the sign is checked.
    const double v = Text.trimmed().isEmpty() ? 0 : Text.trimmed().toDouble(&ok);
    if (!Text.trimmed().isEmpty() && !ok) return S("Rate is not valid");
    return v < 0 ? S("Rate cannot be negative") : QString();
}

QString CheckTaxGlCode(const QString& Code, int* GlRecNo, QString* GlName)
{
    // The outputs are reset first, so a failed check leaves 0 and an empty name rather than values
    // from an earlier lookup.
    if (GlRecNo) *GlRecNo = 0;
    if (GlName) GlName->clear();
    if (Code.trimmed().isEmpty()) return S("Code") + S(" cannot be blank");
    const db::Result q = cdata::select(S("select record, glname from glac where glcode=:cGlcode"), {{S("cGlcode"), Code.trimmed()}});
    if (q.rows.isEmpty()) return S("Code is not valid");
    // When several accounts share the code, the first row returned is used.
    if (GlRecNo) *GlRecNo = q.value(0, S("record")).toInt();
    if (GlName) *GlName = q.value(0, S("glname")).toString();
    return QString();
}

bool IsGst03Map(const QString& Text)
{
    return Text.isEmpty() || IsDigits(Text) || IsDigitsThenLetters(Text);
}

QString CheckGst03MapText(const QString& Text)
{
    return IsGst03Map(Text) ? QString()
                            : S("Field can only contain numbers followed by letters or contain numbers only");
}

double FlatGstRate()
{
    return cdata::scalar(S("select flatgstrate from prefer")).toDouble();
}

int DefaultTaxAnalysisRecNo()
{
    return cdata::scalar(S("select record from taxanly order by record top 1")).toInt();
}

int SaveTaxCode(TaxCodeData& Data, const QVariantMap& AsRead)
{
    // This runs before the checks and before the parameter map is built, so the claimable value
    // written always agrees with the type.
    ApplyTaxTypeRule(Data);
    // A record of zero or below means a new code.
    const bool adding = Data.record <= 0;
    db::Transaction tx(cdata::database());
    int glrecno = 0;
    // The checks run inside the open transaction, and any throw below leaves before CommitSave is
    // reached.
    QString why = CheckTaxCodeText(Data.code, Data.record);
    if (why.isEmpty()) why = CheckTaxDescText(Data.desc);
    // The rate is tested as a number here, since Data already holds a double rather than typed
    // text.
    if (why.isEmpty() && Data.rate < 0) why = S("Rate cannot be negative");
    // The looked-up account record is what gets stored; Data.glcode itself is never written.
    if (why.isEmpty()) why = CheckTaxGlCode(Data.glcode, &glrecno);
    if (why.isEmpty()) why = CheckGst03MapText(Data.gst03mapexp);
    if (why.isEmpty()) why = CheckGst03MapText(Data.gst03maptax);
    if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
    // A flat-rate code keeps the rate it was given: the preferences' rate is
    // taken only when the box is ticked, so a later change of that rate does
    // not rewrite codes saved before it.
    const QVariantMap p = {
        {S("cType"), Data.type},           {S("nSuppexporder"), Data.suppexporder}, {S("cCode"), Data.code},
        {S("cDesc"), Data.desc},           {S("nRate"), Data.rate},                 {S("nAnlyrecno"), Data.anlyrecno},
        {S("nGlrecno"), glrecno},          {S("lShowinhelp"), Data.showinhelp},     {S("cGst03mapexp"), Data.gst03mapexp},
        {S("cGst03maptax"), Data.gst03maptax}, {S("lClaimable"), Data.claimable},   {S("lIsflatrate"), Data.isflatrate},
        {S("nRecord"), Data.record}};
    if (adding) {
        cdata::execute(S("insert into taxcode (type, suppexporder, code, \"desc\", rate, anlyrecno, glrecno, showinhelp, "
                       "gst03mapexp, gst03maptax, claimable, isflatrate) values (:cType, :nSuppexporder, :cCode, "
                       ":cDesc, :nRate, :nAnlyrecno, :nGlrecno, :lShowinhelp, :cGst03mapexp, :cGst03maptax, "
                       ":lClaimable, :lIsflatrate)"),
                     p);
    } else if (!AsRead.isEmpty()) {
        cdata::updateChanged(S("taxcode"), Data.record, AsRead,
                             {{S("type"), Data.type},
                              {S("suppexporder"), Data.suppexporder},
                              {S("code"), Data.code},
                              {S("desc"), Data.desc},
                              {S("rate"), Data.rate},
                              {S("anlyrecno"), Data.anlyrecno},
                              {S("glrecno"), glrecno},
                              {S("showinhelp"), Data.showinhelp},
                              {S("gst03mapexp"), Data.gst03mapexp},
                              {S("gst03maptax"), Data.gst03maptax},
                              {S("claimable"), Data.claimable},
                              {S("isflatrate"), Data.isflatrate}});
    } else if (cdata::execute(S("update taxcode set type=:cType, suppexporder=:nSuppexporder, code=:cCode, "
                              "\"desc\"=:cDesc, rate=:nRate, anlyrecno=:nAnlyrecno, glrecno=:nGlrecno, "
                              "showinhelp=:lShowinhelp, gst03mapexp=:cGst03mapexp, gst03maptax=:cGst03maptax, "
                              "claimable=:lClaimable, isflatrate=:lIsflatrate where record=:nRecord"),
                            p) != 1) {
        // Without AsRead, an update that touches no row means the record is gone.
        throw db::Error(8708, S("The tax code was deleted by another user"));
    }
    // A new code's record is read back by code, which the duplicate check keeps unique among
    // positive records.
    const int record =
        adding ? cdata::scalar(S("select record from taxcode where code=:cCode"), p).toInt() : Data.record;
    WriteUserLog((adding ? S("Add") : S("Change")) + S(" Tax ") + S("Codes"), adding ? S("ADD") : S("CHANGE"),
                 Data.code);
    // notDurable receives CommitSave's note, and the record is handed back only once the commit
    // call has returned.
    Data.notDurable = CommitSave(tx);
    Data.record = record;
    return record;
}

QString TaxCodesWithoutGLCodeNotice()
{
    // With GST off, no notice is given whatever the codes hold.
    if (!cdata::scalar(QStringLiteral("select gstyes from prefer")).toBool()) return QString();
    const int all = cdata::scalar(QStringLiteral("select count(*) from taxcode")).toInt();
    // A code whose glrecno matches no account counts here; with 3 such codes out of 10, the notice
    // reads "3 of the 10 tax codes…".
    const int missing =
        cdata::scalar(QStringLiteral("select count(*) from taxcode where not glrecno in (select record from glac)"))
            .toInt();
    if (missing == 0) return QString();
    return QStringLiteral(
               "%1 of the %2 tax codes have a GL code that is not in the chart of accounts. Until each "
               "tax code has the GL code of its GST account (GST, Manage Tax Codes), Validate/Rebuild "
               "Ledgers reports \"Invalid GL code(s) found in GST code table\".")
        .arg(missing)
        .arg(all);
}
