/*
 * Implements the GL line-entry rules: the shared globals, the mapping between GST adjustment types
 * and their line flags, the tax-code checks and GLLineEntry. The kTypes table links each GSTType
 * to its flag name and is used in both directions. GLLineEntry edits the caller's line list
 * through a reference and keeps a running difference rounded to two decimals. Its add, change and
 * close copy that difference into GLTranDifference, and proposal() is derived from it. The tax
 * checks query the taxcode and glac tables through cdata.
 */
#include "ledger/gltranline.h"

#include "core/globals.h"
#include "core/utils.h"
#include "services/companydata.h"

#include <cmath>

#define S QStringLiteral

QString GLEntryMethod = QStringLiteral("N");
QString DefaultGLCode;
QString DefaultGLName;
int DefaultGLRecNo = 0;
int LastLineGLRecNo = 0;
double GLTranDifference = 0.0;
GLTranLinesInEdit* OpenGLTranLines = nullptr;

namespace {

struct TypeFlag {
    GSTType type;
    const char* flag;
};
// Order matters for GSTTypeOf: a line with several flags set reports the first type listed here.
// Normal has no entry, so GSTTypeFlag(Normal) returns an empty string.
constexpr TypeFlag kTypes[] = {
    {GSTType::BadDebtRelief, "bdrlf"},       {GSTType::RepayToCreditor, "payos2cr"},
    {GSTType::OtherInput, "otinadj"},        {GSTType::BadDebtRecovered, "bdrcv"},
    {GSTType::PurchaseOver6Months, "oscrinvmt6"}, {GSTType::OtherOutput, "otoutadj"},
    {GSTType::DepositForSupply, "dep4supply"}, {GSTType::ImportedGoods, "impgoods"},
    {GSTType::CapitalGoods, "cga"},          {GSTType::NonTrade, "ntadj"},
    {GSTType::SixMonths, "mt6"},
};

}  // namespace

QString GSTTypeFlag(GSTType Type)
{
    for (const TypeFlag& t : kTypes) {
        if (t.type == Type) return QString::fromLatin1(t.flag);
    }
    return {};
}

// Returns Normal when none of the listed flags is set; a missing flag key counts as false.
GSTType GSTTypeOf(const GLTranLine& Line)
{
    for (const TypeFlag& t : kTypes) {
        if (Line.flags.value(QString::fromLatin1(t.flag), false)) return t.type;
    }
    return GSTType::Normal;
}

// Clears the names GSTFlagNames() returns, then sets only the flag of Type; for Normal no flag is
// set.
void SetGSTType(GLTranLine& Line, GSTType Type)
{
    for (const QString& f : GSTFlagNames()) Line.flags[f] = false;
    if (Type != GSTType::Normal) Line.flags[GSTTypeFlag(Type)] = true;
}

// Example: a difference of 12.5 proposes a credit of 12.5, a difference of -5 proposes a debit of
// 5, and zero leaves both at 0.
Proposal ProposeBalancingAmounts(double Difference)
{
    Proposal p;
    const double d = RoundDecimals(2, Difference);
    if (d > 0) p.credit = d;
    else if (d < 0) p.debit = -d;
    return p;
}

// The tax always comes from taxdebit: it is added with a debit and subtracted with a credit. Debit
// 100 with tax 15 gives 115; credit 100 with tax 15 gives -115.
double LineDifference(const GLTranLine& Line)
{
    return Line.debit + (Line.debit > 0 ? Line.taxdebit : 0.0) - Line.credit - (Line.credit > 0 ? Line.taxdebit : 0.0);
}

bool IsAdjustmentTaxCode(const QString& Code)
{
    return !Code.isEmpty() && S("_AJS_AJP_").contains(QLatin1Char('_') + Code + QLatin1Char('_'));
}

// A code of only whitespace counts as blank and skips the query.
int TaxCodeRecord(const QString& Code)
{
    if (Code.trimmed().isEmpty()) return 0;
    return cdata::scalar(S("select record from taxcode where code=:cCode"), {{S("cCode"), Code}}).toInt();
}

// Returns the first failure, checked in this order: blank code, unknown code, GL account absent,
// then the GST rule. Adjustment codes only need GST above 0. Other codes need GST above 0 when the
// rate is positive, and exactly 0 otherwise: for example, rate 15 with GST 0 fails.
QString CheckLineTaxCode(const QString& Code, double Gst)
{
    if (Code.trimmed().isEmpty()) return Gst > 0 ? S("Code cannot be blank") : QString();
    const db::Result r = cdata::select(S("select glrecno, rate from taxcode where code=:cCode"), {{S("cCode"), Code}});
    if (r.rows.isEmpty()) return S("Code is not valid");
    const int gl = r.value(0, S("glrecno")).toInt();
    if (gl <= 0 || cdata::scalar(S("select count(*) from glac where record=:nRecord"), {{S("nRecord"), gl}}).toInt() == 0)
        return S("GL code associated with tax code is not valid");
    if (IsAdjustmentTaxCode(Code)) {
        return Gst > 0 ? QString() : S("GST amount must be greater than 0.00 for an adjustment tax code");
    }
    const double rate = r.value(0, S("rate")).toDouble();
    if (rate > 0 && !(Gst > 0)) return S("GST amount must be greater than 0.00 when tax rate is more than 0.00");
    if (!(rate > 0) && Gst != 0) return S("GST amount must be 0.00 when tax rate is 0.00");
    return {};
}

// Example: rate 15 on a debit of 200 gives 30. The credit is used only when the debit is not
// positive. A rate of 0 or less returns 0.0 rather than none.
std::optional<double> LineGstAtRate(const QString& Code, double Debit, double Credit)
{
    if (Code.trimmed().isEmpty() || IsAdjustmentTaxCode(Code)) return std::nullopt;
    const db::Result r = cdata::select(S("select rate from taxcode where code=:cCode"), {{S("cCode"), Code}});
    if (r.rows.isEmpty()) return std::nullopt;
    const double rate = r.value(0, S("rate")).toDouble();
    if (!(rate > 0)) return 0.0;
    return RoundDecimals(2, (Debit > 0 ? Debit : Credit) * rate * 0.01);
}

// The first failure is returned. Non-adjustment codes allow only Normal, and adjustment codes
// forbid Normal. AJP and AJS each exclude three types. Debits on AJS need OtherOutput, and credits
// on AJP need OtherInput. A positive GST may not exceed the amount on a positive side.
QString CheckAdjustmentType(const QString& Code, GSTType Type, double Debit, double Credit, double Gst)
{
    if (Code.trimmed().isEmpty()) return {};
    const bool adjustment = IsAdjustmentTaxCode(Code);
    if (!adjustment && Type != GSTType::Normal)
        return S("You can only select a transaction type of normal for non-adjustment tax codes");
    if (!adjustment) return {};
    if (Type == GSTType::Normal)
        return S("You must select a transaction type other than \"Normal\" for adjustment tax codes");
    const bool ajp = Code == QLatin1String("AJP");
    if (ajp && (Type == GSTType::BadDebtRecovered || Type == GSTType::PurchaseOver6Months || Type == GSTType::OtherOutput))
        return S("The \"Bad Debt Recovered (Debtor)\", \"Outstanding Purchase Invoices More Than 6 Months\" and "
                 "\"Other Output Tax Adjustments\" selections are not applicable for the AJP tax code");
    if (!ajp && (Type == GSTType::BadDebtRelief || Type == GSTType::RepayToCreditor || Type == GSTType::OtherInput))
        return S("The \"Bad Debt Relief (Debtor)\", \"Repayment Of Outstanding Amount To Creditor\" and \"Other Input "
                 "Tax Adjustments\" selections are not applicable for the AJS tax code");
    if (!ajp && Debit > 0 && Type != GSTType::OtherOutput)
        return S("Only the \"Other Output Tax Adjustment\" type can be selected when debits are entered for AJS tax "
                 "codes");
    if (ajp && Credit > 0 && Type != GSTType::OtherInput)
        return S("Only the \"Other Input Tax Adjustment\" type can be selected when credits are entered for AJP tax "
                 "codes");
    if (Gst > 0 && ((Debit > 0 && Gst > Debit) || (Credit > 0 && Gst > Credit)))
        return S("The tax amount cannot be more than the transaction amount");
    return {};
}

GLLineEntry::GLLineEntry(QList<GLTranLine>& Lines, double Difference, const QString& Description)
    : lines_(Lines), difference_(Difference), description_(Description)
{
}

// Only Multi-Journal ("M") leaves both amounts at 0; the other methods prefill the balancing
// proposal.
GLTranLine GLLineEntry::newLine(int GlRecNo) const
{
    GLTranLine l;
    l.glrecno = GlRecNo;
    l.desc = description_;
    if (GLEntryMethod != QLatin1String("M")) {
        const Proposal p = proposal();
        l.debit = p.debit;
        l.credit = p.credit;
    }
    return l;
}

GLTranLine GLLineEntry::contra() const
{
    GLTranLine c;
    c.glrecno = DefaultGLRecNo;
    const Proposal p = proposal();
    c.debit = p.debit;
    c.credit = p.credit;
    c.desc = description_;
    return c;
}

// The line's share is added before the contra is built, so under Corresponding the contra balances
// the whole list. Example: at a difference of 0, a debit of 50 raises it to 50; the contra then
// credits 50, bringing it back to 0.
bool GLLineEntry::add(GLTranLine Line)
{
    // New lines count down from the slot, so they never meet a stored
    // line's record.
    const int next = Settings[slot::TempRecNo].toInt();
    Line.gltranrecno2 = next;
    Settings[slot::TempRecNo] = next - 1;
    lines_.append(Line);
    description_ = Line.desc;
    if (Line.glrecno != DefaultGLRecNo) LastLineGLRecNo = Line.glrecno;
    difference_ = RoundDecimals(2, difference_ + LineDifference(Line));
    if (GLEntryMethod == QLatin1String("C")) {
        const GLTranLine c = contra();
        lines_.append(c);
        difference_ = RoundDecimals(2, difference_ + c.debit - c.credit);
    }
    GLTranDifference = difference_;
    return lines_.size() < MaxGLTranLines;
}

// An out-of-range Index is ignored. The old line's share is swapped for the new one's: at a
// difference of 30, changing a debit of 30 to 50 gives a difference of 50.
void GLLineEntry::change(int Index, const GLTranLine& Line)
{
    if (Index < 0 || Index >= lines_.size()) return;
    const GLTranLine before = lines_.at(Index);
    GLTranLine saved = Line;
    saved.gltranrecno2 = before.gltranrecno2;
    // An asset link (a depreciation journal's) is kept unless the line names
    // another.
    if (saved.farecno == 0 && saved.fatrnrecno == 0) {
        saved.farecno = before.farecno;
        saved.fatrnrecno = before.fatrnrecno;
    }
    lines_[Index] = saved;
    description_ = saved.desc;
    difference_ = RoundDecimals(2, difference_ - LineDifference(before) + LineDifference(saved));
    GLTranDifference = difference_;
}

// Does nothing unless the method is Multi-Journal, where the single contra brings the difference
// back to 0.
void GLLineEntry::close()
{
    if (GLEntryMethod != QLatin1String("M")) return;
    const GLTranLine c = contra();
    lines_.append(c);
    difference_ = RoundDecimals(2, difference_ + c.debit - c.credit);
    GLTranDifference = difference_;
}
