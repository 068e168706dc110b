/*
 * Builds a party's open-invoice selection in two in-memory scratch tables and applies the rules
 * for ticking, typing, select-all and automatic application to the resulting OpenInvoice rows.
 * BuildOpenInvoiceSelection groups the party's ledger rows by invoice number into the first table,
 * keeps the open ones in the second and returns them dated. The other functions change only the
 * vector and a running Selected total that callers pass by reference. Amounts are rounded to cents
 * through cents() before they are compared or stored, so float sums compare exactly against 0.00.
 */
#include "documents/invoiceapplications.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/qrydefs.h"
#include "core/utils.h"
#include "platform/db/query.h"
#include "services/companydata.h"

#include <QStringList>

namespace {
// "\memory\" + the scratch name without its extension, in double quotes.
QString memoryName(const QString& name)
{
    QString base = name;
    // Only a trailing ".dat", in any case, is dropped: "seleinv1.DAT" gives "\memory\seleinv1" in
    // quotes, while a name with no extension is used as it stands.
    if (base.endsWith(S(".dat"), Qt::CaseInsensitive)) base.chop(4);
    return QLatin1Char('"') + S("\\memory\\") + base + QLatin1Char('"');
}

QString scratchName(int slotNo, const char* fallback)
{
    // A blank or whitespace-only setting falls back to the built-in name.
    const QString name = Settings[slotNo].toString().trimmed();
    return name.isEmpty() ? QString::fromUtf8(fallback) : name;
}

double cents(double v) { return RoundDecimals(2, v); }
}  // namespace

SelectionTables WorkstationSelectionTables()
{
    return {scratchName(ScratchNameFirstSlot + 6, "seleinv1"), scratchName(ScratchNameFirstSlot + 7, "seleinv2")};
}

void DropSelectionTables(const SelectionTables& Tables)
{
    cdata::execute(S("drop table if exists ") + memoryName(Tables.first));
    cdata::execute(S("drop table if exists ") + memoryName(Tables.second));
}

QVector<OpenInvoice> BuildOpenInvoiceSelection(int ArpRecNo, bool Debtor, const SelectionTables& Tables,
                                               const ui::Progress& Progress)
{
    Progress.step(S("Extracting invoices..."));
    const QString ledger = Debtor ? S("arledger") : S("apledger");
    const QString n1 = memoryName(Tables.first);
    const QString n2 = memoryName(Tables.second);
    // Dropping first lets both select-into statements create their tables afresh on every build.
    DropSelectionTables(Tables);
    // The engine adds amounts in exact ten-thousandths, so a balance paid to
    // the cent is never left open by the binary error of its parts. The
    // invoice dates come from the same pass: the last invoice row's date,
    // else the first row's.
    const QString invoiceType = Debtor ? S("'INV'") : S("'APINV'");
    cdata::execute(S("select arprecno, cast('' as Date) as trandate, invref, sum(debit) as bal, "
                     "cast(0.00 as float) as pay, False as selected, max(if(trantype=") +
                       invoiceType + S(", trandate, null)) as invdate, min(trandate) as firstdate into ") + n1 +
                       S(" from ") + ledger + S(" where arprecno=:nArprecno group by arprecno, invref"),
                   {{S("nArprecno"), ArpRecNo}});
    // The select into gives the rows of the table it made.
    const db::Result rows =
        cdata::select(S("select arprecno, invref, trandate, bal, pay, selected, invdate, firstdate into ") + n2 +
                      S(" from ") + n1 + (Debtor ? S(" where bal>0.00 ") : S(" where bal<0.00 ")) + S(" order by invref"));
    QVector<OpenInvoice> out;
    const int count = static_cast<int>(rows.rows.size());
    out.reserve(count);
    Progress.step(S("Processing invoices..."));
    Progress.position(0, count);
    for (int r = 0; r < count; ++r) {
        OpenInvoice inv;
        inv.arprecno = rows.value(r, S("arprecno")).toInt();
        inv.invref = rows.value(r, S("invref")).toString();
        QVariant date = rows.value(r, S("invdate"));
        if (date.isNull() || date.toString().isEmpty()) date = rows.value(r, S("firstdate"));
        // Only the first ten characters are parsed as an ISO date, so a value carrying a time part
        // still converts. An unparsable value leaves trandate invalid, and SelectAllInvoices then
        // treats the row like one without a date.
        inv.trandate = QDate::fromString(date.toString().left(10), Qt::ISODate);
        inv.bal = cents(rows.value(r, S("bal")).toDouble());
        out.append(inv);
        Progress.position(r + 1, count);
    }
    return out;
}

void TickInvoice(QVector<OpenInvoice>& Rows, int Row, bool Tick, double& Selected)
{
    if (Row < 0 || Row >= Rows.size()) return;
    OpenInvoice& r = Rows[Row];
    // Uses the row's existing pay when it is non-zero, else the negated balance. A debtor invoice
    // with bal 250.00 and no pay ticks at -250.00 and adds -250.00 to Selected; unticking
    // subtracts the same figure. An out-of-range Row changes nothing.
    const double p = cents(r.pay) != 0.0 ? r.pay : cents(-r.bal);
    if (Tick) {
        r.pay = p;
        Selected = cents(Selected + p);
    } else {
        Selected = cents(Selected - p);
        r.pay = 0.0;
    }
    r.selected = Tick;
}

void TypeInvoiceAmount(QVector<OpenInvoice>& Rows, int Row, double Amount, double& Selected)
{
    if (Row < 0 || Row >= Rows.size()) return;
    Rows[Row].pay = cents(Amount);
    Rows[Row].selected = cents(Amount) != 0.0;
    // Selected is recounted from every row's pay, ticked or not, rather than adjusted, so typing a
    // row's amount again does not count it twice.
    double s = 0.0;
    for (const OpenInvoice& r : Rows) s += r.pay;
    Selected = cents(s);
}

void SelectAllInvoices(QVector<OpenInvoice>& Rows, bool Select, double& Selected)
{
    double s = 0.0;
    for (OpenInvoice& r : Rows) {
        r.selected = Select;
        // Typed rows and rows without a valid date keep their pay either way; their pay is summed
        // on select, and on unselect Selected becomes 0.
        if (r.trandate.isValid() && !r.typed) r.pay = Select ? cents(-r.bal) : 0.0;
        if (Select) s += r.pay;
    }
    Selected = cents(s);
}

double SumSelected(const QVector<OpenInvoice>& Rows)
{
    double s = 0.0;
    for (const OpenInvoice& r : Rows)
        if (r.selected) s += r.pay;
    return cents(s);
}

bool AutoApplyInvoices(QVector<OpenInvoice>& Rows, double Remaining, bool Debtor, double& Selected)
{
    // A remainder of 0 in cents returns at once and leaves the rows and Selected as they were.
    double R = cents(Remaining);
    if (R == 0.0) return false;
    double s = 0.0;
    int ticked = 0;
    int row = 0;
    for (; row < Rows.size(); ++row) {
        OpenInvoice& inv = Rows[row];
        const double B = inv.bal;
        bool tick = false, end = false;
        if (Debtor) {
            // A debtor remainder is negative and pays positive invoices. With R -300.00 over
            // balances 100.00 and 250.00: the first row pays -100.00, leaving R -200.00; on the
            // second, -200 + 250 >= 0, so it pays -200.00, R becomes 0, and the walk ends with
            // Selected -300.00.
            if (B >= R && R < 0) {
                tick = true;
                if (cents(R + B) >= 0) {
                    inv.pay = R;
                    R = 0;
                    end = true;
                } else {
                    inv.pay = cents(-B);
                    R = cents(R + B);
                }
            } else if (B < R && B < 0) {
                tick = true;
                if (R > 0 && cents(R + B) <= 0) {
                    inv.pay = R;
                    R = 0;
                    end = true;
                } else if (R > 0) {
                    inv.pay = cents(-B);
                    R = cents(R + B);
                }
            }
        } else {
            // Creditors mirror the debtor rules with the signs swapped: a positive remainder pays
            // negative invoice balances, and a negative one pays positive balances.
            if (B <= R && R > 0) {
                tick = true;
                if (cents(R + B) > 0) {
                    inv.pay = cents(-B);
                    R = cents(R + B);
                } else {
                    inv.pay = R;
                    R = 0;
                    end = true;
                }
            } else if (B > R && B > 0) {
                tick = true;
                if (R < 0 && cents(R + B) >= 0) {
                    inv.pay = R;
                    R = 0;
                    end = true;
                } else if (R < 0) {
                    inv.pay = cents(-B);
                    R = cents(R + B);
                }
            }
        }
        if (tick) {
            inv.selected = true;
            s += inv.pay;
            ++ticked;
        }
        if (end) {
            // Advancing past the row that used up the remainder means only later rows are
            // unticked. Earlier rows that matched no rule keep their tick state, but s counts only
            // the rows ticked in this pass.
            ++row;
            break;
        }
    }
    for (; row < Rows.size(); ++row) Rows[row].selected = false;
    Selected = cents(s);
    return ticked > 0;
}

ApplicationTotals ComputeApplicationTotals(double AmountToApply, const QVector<double>& Amounts)
{
    ApplicationTotals t;
    double applied = 0.0;
    for (double a : Amounts) applied += cents(a);
    t.applied = cents(applied);
    // remaining keeps the unrounded difference for display, while balanced tests it in cents. For
    // 100.00 to apply with 60.004 and 39.996 applied, these round to 60.00 and 40.00, so applied
    // is 100.00, remaining 0, balanced true.
    t.remaining = AmountToApply - t.applied;
    t.balanced = cents(t.remaining) == 0.0;
    const QString picture = S("#,0.00");
    t.text = S("Amount To Apply: ") + FormatFloat(picture, AmountToApply) + S(", Amount Applied: ") +
             FormatFloat(picture, t.applied) + S(", Remaining: ") + FormatFloat(picture, t.remaining);
    return t;
}

QString CheckTypedInvoiceNumber(const QString& InvRef, int ArpRecNo, bool Debtor, const QStringList& Typed)
{
    if (InvRef.trimmed().isEmpty()) return S("Invoice number cannot be blank");
    const QString ledger = Debtor ? S("arledger") : S("apledger");
    const db::Result found = cdata::select(S("select record from ") + ledger +
                                               S(" where arprecno=:nArprecno and invref=:cInvref"),
                                           {{S("nArprecno"), ArpRecNo}, {S("cInvref"), InvRef}});
    // The ledger lookup matches this party's exact number only, so the same number under another
    // party passes; Typed is compared case-sensitively.
    if (!found.rows.isEmpty() || Typed.contains(InvRef)) return S("Invoice number already present");
    return QString();
}

void OpenApplicationList(db::Query& List, bool Debtor)
{
    const QString name = Debtor ? S("qryArpgldr") : S("qryArpglcr");
    for (const QueryDef& d : WorkQueryDefs()) {
        if (d.name != name) continue;
        List.close();
        List.setDatabaseName(QueryModuleDatabase);
        List.setSqlText(d.sql.join(QLatin1Char('\n')));
        // Opened with transaction record -1, giving the side's columns with no rows.
        List.paramByName(S("nTranrecno")).setAsInteger(-1);
        List.open();
        ApplyColumnFormats(List);
        // If no work query definition carries the side's name, List is left as it was.
        return;
    }
}
