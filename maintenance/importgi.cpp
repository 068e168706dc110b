/*
 * Loads the general-insurance Paradox table into the `impgi` staging table, checks its rows, and
 * posts the rows that pass as GL transactions. LoadGiFile fills `impgi`, and ValidateGiRows writes
 * each row's first failure into its `error` field. PostGiRows posts only rows whose error is
 * blank, so a row is held back only if validation marked it, and it empties `impgi` when it
 * commits. Small helpers look up a GL account by its code, map a row type to a source-document
 * code, and find a file by name regardless of case.
 */
#include "maintenance/importgi.h"
#include "maintenance/importvalues.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/paradox/paradoxtable.h"
#include "services/companydata.h"
#include "services/opentables.h"
#include "services/postingplan.h"
#include "services/validation.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cmath>

namespace {

// Rows of `impgi` with the names of their accounts' GL rows.
struct Account {
    // found is false and record stays -1 when no GL row has the code; type is trimmed so that
    // comparisons with codes such as DL and CL match.
    bool found = false;
    QString name, type;
    qint64 record = -1;
};

// Looks up a GL account by its code in `glac` and uses only the first matching row; an unknown
// code returns the default with found false.
Account account(const QString& Code)
{
    Account a;
    const db::Result r = cdata::select(QStringLiteral("select record, glname, gltype from glac where glcode=:cCode"), {{QStringLiteral("cCode"), Code}});
    if (r.rows.isEmpty()) return a;
    a.found = true;
    a.record = r.rows.first().value(0).toLongLong();
    a.name = r.rows.first().value(1).toString();
    a.type = r.rows.first().value(2).toString().trimmed();
    return a;
}

// Maps an upper-cased import type to the source-document code used to pick a `gltype` row: PAYMENT
// gives PV, RECEIPT gives RT, JOURNAL gives JV, and every other type, blank included, gives OT.
QString sourceDocument(const QString& UpperType)
{
    if (UpperType == QLatin1String("PAYMENT")) return QStringLiteral("PV");
    if (UpperType == QLatin1String("RECEIPT")) return QStringLiteral("RT");
    if (UpperType == QLatin1String("JOURNAL")) return QStringLiteral("JV");
    return QStringLiteral("OT");
}

// Formats a total for the debit/credit warning with two decimals and a leading minus for
// negatives.
QString money(double V)
{
    return FormatFloat(QStringLiteral("#,0.00;-#,0.00"), V);
}

// The file a name stands for, its name matched without case.
QString resolveFile(const QString& Path)
{
    // An exact match wins. Otherwise the folder is scanned for a name that is equal without case,
    // and the path comes back unchanged when none matches, so the caller's existence check fails.
    if (QFileInfo::exists(Path)) return Path;
    const QFileInfo fi(Path);
    for (const QString& f : fi.dir().entryList(QDir::Files))
        if (f.compare(fi.fileName(), Qt::CaseInsensitive) == 0) return fi.dir().filePath(f);
    return Path;
}

}  // namespace

QString CheckGiFile(const QString& Path)
{
    // The blank check uses the raw argument, so a path of only spaces reports blank rather than
    // missing; the suffix must be DB in any case.
    const QString p = resolveFile(Path.trimmed());
    if (Path.trimmed().isEmpty()) return QStringLiteral("File cannot be blank");
    if (!QFileInfo::exists(p)) return QStringLiteral("File does not exist");
    if (QFileInfo(p).suffix().compare(QStringLiteral("DB"), Qt::CaseInsensitive) != 0) return QStringLiteral("File is not in the correct format");
    return QString();
}

QString DefaultGiImportId(const QDate& D)
{
    // The date is written as eight digits, year then month then day, so the default gives one ID
    // per day.
    return QStringLiteral("G") + D.toString(QStringLiteral("yyyyMMdd"));
}

QString GiImportIdStatus(const QString& Id)
{
    // A blank ID is neither new nor used, so nothing is shown.
    if (Id.trimmed().isEmpty()) return QString();
    // Any GL transaction already tagged with this ID makes the ID used; PostGiRows deletes those
    // transactions before it posts.
    const db::Result r = cdata::select(QStringLiteral("select record from gltran where impgid=:cId "), {{QStringLiteral("cId"), Id.trimmed()}});
    return r.rows.isEmpty() ? QStringLiteral("New ID") : QStringLiteral("ID already used. Previous transactions will be removed first.");
}

int GiRows()
{
    return cdata::scalar(QStringLiteral("select count(*) from impgi")).toInt();
}

int GiErrorRows()
{
    // Counts the rows whose error field ValidateGiRows set to something non-empty.
    return cdata::scalar(QStringLiteral("select count(*) from impgi where error<>''")).toInt();
}

GiLoadOutcome LoadGiFile(const QString& Path)
{
    GiLoadOutcome out;
    // The staging table is emptied before the file is checked, so a missing or unreadable file
    // still leaves `impgi` empty.
    cdata::execute(QStringLiteral("delete from impgi "));
    paradox::Table table;
    const QString file = resolveFile(Path);
    if (!QFileInfo::exists(file)) {
        out.error = QStringLiteral("File does not exist");
        return out;
    }
    try {
        table = paradox::readTable(file);
    } catch (const paradox::Error&) {
        // A file that is not a readable table is refused whole: nothing of
        // it is imported.
        out.error = QStringLiteral("File is not in the correct format");
        return out;
    }
    // Each field as the `impgi` field it goes into: a value that does not
    // fit refuses its line, and nothing of the file is kept (the component
    // the import stands for aborts on the first problem).
    enum class Kind { Date, Amount, Text };
    struct Target {
        const char* target;
        const char* source;
        Kind kind;
        int size;
    };
    // Each entry pairs an `impgi` field with the file's field name. Text sizes are the lengths
    // ImportedText enforces; date and amount entries carry no size.
    static const Target map[] = {{"date", "date", Kind::Date, 0},
                                 {"type", "type", Kind::Text, 10},
                                 {"amount", "amount", Kind::Amount, 0},
                                 {"dracno", "debit_ac_no", Kind::Text, 10},
                                 {"cracno", "credit_ac_no", Kind::Text, 10},
                                 {"rctno", "receipt_no", Kind::Text, 10},
                                 {"paypart", "payment_part", Kind::Text, 20},
                                 {"desc", "description", Kind::Text, 100},
                                 {"customer", "customer", Kind::Text, 60}};
    // Throws rather than returns, so the loop stops at the first bad value and the transaction
    // below is left without CommitSave. The message names the line, the field and the file.
    const auto refuse = [&Path](int Line, const char* Field, const QString& Problem) {
        throw db::Error(db::ErrEngine, ImportLineRefusal(Line, QLatin1String(Field), Problem) +
                                           QStringLiteral(". Nothing of the file %1 was imported.").arg(Path));
    };
    try {
        db::Transaction t(cdata::database());
        // line counts data rows from 1 in file order, and total sums absolute amounts over the
        // whole file.
        int line = 0;
        double total = 0;
        for (const auto& row : table.rows) {
            ++line;
            db::FieldValues v;
            for (const Target& f : map) {
                // Field positions are looked up by name on every row. A missing field aborts on
                // the first row, while a table with no rows commits zero rows and never checks its
                // fields.
                const int at = table.fieldIndex(QLatin1String(f.source));
                if (at < 0) throw db::Error(db::ErrEngine, QStringLiteral("The file %1 has no field %2").arg(Path, QLatin1String(f.source)));
                const ImportedValue value = f.kind == Kind::Date     ? ImportedDate(row.at(at))
                                            : f.kind == Kind::Amount ? ImportedAmount(row.at(at))
                                                                     : ImportedText(row.at(at), f.size);
                if (!value.problem.isEmpty()) refuse(line, f.source, value.problem);
                // The totals the validation adds must be amounts too.
                if (f.kind == Kind::Amount && !value.value.isNull()) {
                    // Absolute values are summed so that mixed signs cannot cancel: amounts 5 and
                    // -3 give a running total of 8. The line where the running total leaves the
                    // amount range is the one refused.
                    total += std::fabs(value.value.toDouble());
                    if (!AmountRangeProblem(total).isEmpty())
                        refuse(line, f.source, QStringLiteral("the amounts of the file add up beyond the range of amounts"));
                }
                v.append({QLatin1String(f.target), value.value});
            }
            cdata::insert(QStringLiteral("impgi"), v);
            ++out.rows;
        }
        CommitSave(t);
        out.ok = true;
    } catch (const db::Error& e) {
        // rows is reset so that a failed load never reports a partial count.
        out.rows = 0;
        out.error = e.message();
    }
    return out;
}

QString GiValidation::message() const
{
    // One error gives "1 error encountered."; any other count, zero included, takes the plural.
    return QStringLiteral("Validation completed. ") + QString::number(errors) + QStringLiteral(" error") +
           (errors == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" encountered.");
}

GiValidation ValidateGiRows()
{
    GiValidation v;
    OpenQueries(QStringLiteral("prefer"), true);
    // Rows are read before the transaction and handled in record order. Each row's error is
    // rewritten, so a rerun clears failures that no longer apply.
    const db::Result rows = cdata::select(QStringLiteral("select record, date, type, amount, dracno, cracno from impgi order by record"));
    db::Transaction t(cdata::database());
    for (const db::Row& r : rows.rows) {
        const QDate date = r.value(1).toDate();
        const QString type = r.value(2).toString();
        const double amount = r.value(3).toDouble();
        const QString dr = r.value(4).toString().trimmed(), cr = r.value(5).toString().trimmed();
        QString error;
        QString msg;
        // Checks run in order and only the first failure is kept: blank date, entry-date rules,
        // closed year or GST lock, negative amount, then the account layout by type.
        if (!date.isValid()) {
            error = QStringLiteral("Date is blank");
        } else if (!ValidateEntryDate(msg, date)) {
            error = msg;
        } else if (const QString shut = CheckGeneratedDocumentDate(date); !shut.isEmpty()) {
            // Nothing is imported into a closed year or a GST-locked period.
            error = shut;
        } else if (amount < 0) {
            error = QStringLiteral("Amount cannot be negative");
        } else if (type == QLatin1String("Journal") && !dr.isEmpty() && !cr.isEmpty()) {
            error = QStringLiteral("Debit and credit accounts cannot be both filled for journals");
        } else if (type != QLatin1String("Journal") && (dr.isEmpty() || cr.isEmpty())) {
            error = QStringLiteral("Debit and credit accounts must both be filled for non-journals");
        }
        // Accounts are checked only while the row has no error, debit first. A blank code is
        // skipped, which a journal with one side filled relies on.
        for (const auto& [code, which] : {std::pair{dr, QStringLiteral("Debit")}, std::pair{cr, QStringLiteral("Credit")}}) {
            if (!error.isEmpty() || code.isEmpty()) continue;
            const Account a = account(code);
            if (!a.found || a.name.trimmed().isEmpty()) {
                error = which + QStringLiteral(" account is not valid");
            } else if (a.type == QLatin1String("DL") || a.type == QLatin1String("CL")) {
                error = QStringLiteral("Control account not allowed");
            }
        }
        // Only passing rows count toward the totals, and each side adds the amount once. A journal
        // row with only a debit adds to debit alone, so journals balance across rows.
        if (error.isEmpty()) {
            if (!dr.isEmpty()) v.debit += amount;
            if (!cr.isEmpty()) v.credit += amount;
        } else {
            ++v.errors;
        }
        cdata::execute(QStringLiteral("update impgi set error=:cError where record=:nRecord"), {{QStringLiteral("cError"), error}, {QStringLiteral("nRecord"), r.value(0)}});
    }
    CommitSave(t);
    // Totals are compared at two decimals. A mismatch such as debit 100.00 against credit 99.99
    // adds one error beyond the per-row count and sets the warning.
    if (RoundDecimals(2, v.credit) != RoundDecimals(2, v.debit)) {
        v.totalsWarning = QStringLiteral("The total for debits is ") + money(v.debit) + QStringLiteral(" while the total for credits is ") + money(v.credit);
        ++v.errors;
        v.unequal = true;
    }
    return v;
}

GiPostOutcome PostGiRows(const QString& BatchId, const QString& Id, const ui::Progress& Progress)
{
    GiPostOutcome out;
    Progress.step(QStringLiteral("Preparing..."));
    // The batch must be a GT batch; an unknown batch ID gives an invalid scalar and therefore
    // batch 0.
    const QVariant batch = cdata::scalar(QStringLiteral("select record from batch where module='GT' and batchid=:cBatch"), {{QStringLiteral("cBatch"), BatchId}});
    const qint64 batchRec = batch.isValid() ? batch.toLongLong() : 0;
    const QString id = Id.trimmed();
    if (batchRec == 0 || id.isEmpty()) {
        out.result = GiPostOutcome::Invalid;
        out.error = QStringLiteral("Either the batch number is not valid or the import ID is blank");
        return out;
    }
    try {
        db::Transaction t(cdata::database());
        // Sorting by upper-cased type keeps rows of one type together, so consecutive journal rows
        // can be gathered into one transaction; record breaks ties.
        const db::Result rows = cdata::select(QStringLiteral("select * from impgi order by upper(type), record"));
        const int count = static_cast<int>(rows.rows.size());
        // A closed period takes nothing and loses nothing, whatever the
        // validation found when it ran: a row dated there refuses the
        // posting by its line (its place in the file), and so does an
        // earlier transaction of the ID that the posting would replace.
        const ClosedYear closed = ReadClosedYear();
        // Maps each record to its 1-based place in record order, the line number used in refusal
        // messages.
        QHash<qint64, int> lineOf;
        for (const db::Row& r : cdata::select(QStringLiteral("select record from impgi order by record")).rows)
            lineOf.insert(r.value(0).toLongLong(), static_cast<int>(lineOf.size()) + 1);
        // Every clean row is checked against the closed periods before anything is removed or
        // written, so a refusal returns with nothing changed.
        for (int i = 0; i < count; ++i) {
            if (!rows.value(i, QStringLiteral("error")).toString().trimmed().isEmpty()) continue;
            if (const QString why = CheckClosedPeriod(rows.value(i, QStringLiteral("date")).toDate(), closed); !why.isEmpty()) {
                out.error = ImportLineRefusal(lineOf.value(rows.value(i, QStringLiteral("record")).toLongLong()),
                                              QStringLiteral("date"), why) +
                            QStringLiteral(". Nothing was posted.");
                return out;
            }
        }
        // The earliest date among the transactions this ID would replace; one closed-period date
        // among them is enough to refuse.
        const QDate replaced =
            cdata::scalar(QStringLiteral("select min(trandate) from gltran where impgid=:cId"), {{QStringLiteral("cId"), id}})
                .toDate();
        if (const QString why = CheckClosedPeriod(replaced, closed); !why.isEmpty()) {
            out.error = QStringLiteral("The transactions of import ID ") + id +
                        QStringLiteral(" dated in a closed period cannot be replaced: ") + why +
                        QStringLiteral(". Nothing was posted.");
            return out;
        }
        Progress.position(0, count);
        // The transactions of this ID go first, the new ones take their
        // place in the same unit of work.
        Progress.step(QStringLiteral("Removing..."));
        // Detail lines are deleted first, then the headers they point to, both in the same
        // transaction as the new posting.
        cdata::execute(QStringLiteral("delete from gltran2 where gltranrecno in (select record from gltran where impgid=:cId); delete from gltran where impgid=:cId; "),
                       {{QStringLiteral("cId"), id}});
        Progress.step(QStringLiteral("Posting..."));
        qint64 tran = 0;
        double lineDebits = 0, amt = 0;
        // Closes the open transaction. When its debit lines do not add up to the header amount at
        // two decimals, the header takes the debit sum. For example, journal rows of 60 debit, 40
        // debit and 100 credit open with amt 60 from the first row; lineDebits reaches 100, so amt
        // becomes 100.
        auto finish = [&] {
            if (tran > 0 && RoundDecimals(2, lineDebits) != RoundDecimals(2, amt)) {
                cdata::execute(QStringLiteral("update gltran set amt=:nAmt where record=:nRecord"), {{QStringLiteral("nAmt"), lineDebits}, {QStringLiteral("nRecord"), tran}});
            }
            tran = 0;
            lineDebits = 0;
        };
        QString group, trantype;
        for (int i = 0; i < count; ++i) {
            Progress.position(i + 1, count);
            const QString type = rows.value(i, QStringLiteral("type")).toString().trimmed().toUpper();
            // The type change is tested before the error skip, so even a failed row ends the
            // previous group and fetches the new group's trantype.
            if (type != group) {
                finish();
                group = type;
                const QVariant t2 = cdata::scalar(QStringLiteral("select typeno from gltype where srcdoc=:cSrc order by record"),
                                                  {{QStringLiteral("cSrc"), sourceDocument(group)}});
                // The first `gltype` row with the matching source document gives the type number;
                // no row, or a blank number, falls back to "1".
                trantype = t2.isValid() && !t2.toString().isEmpty() ? t2.toString() : QStringLiteral("1");
            }
            if (!rows.value(i, QStringLiteral("error")).toString().trimmed().isEmpty()) continue;
            const double amount = rows.value(i, QStringLiteral("amount")).toDouble();
            const QString desc = rows.value(i, QStringLiteral("desc")).toString();
            // A header is written only when none is open: once per row for non-journals, and once
            // per run of journal rows. The run takes its date, number, payee and description from
            // its first row.
            if (tran == 0) {
                QString tranno = rows.value(i, QStringLiteral("rctno")).toString().trimmed();
                if (tranno.isEmpty()) {
                    // Without a receipt number, the smallest unused ID-n is chosen: with ID X, and
                    // X-1 already in `gltran`, the header gets X-2.
                    for (int n = 1;; ++n) {
                        tranno = id + QLatin1Char('-') + QString::number(n);
                        if (cdata::select(QStringLiteral("select record from gltran where tranno=:cTranno "), {{QStringLiteral("cTranno"), tranno}}).rows.isEmpty()) break;
                    }
                }
                tran = cdata::insert(QStringLiteral("gltran"), {{QStringLiteral("trantype"), trantype},
                                                               {QStringLiteral("trandate"), rows.value(i, QStringLiteral("date"))},
                                                               {QStringLiteral("tranno"), tranno},
                                                               {QStringLiteral("addref"), rows.value(i, QStringLiteral("paypart"))},
                                                               {QStringLiteral("payee"), rows.value(i, QStringLiteral("customer"))},
                                                               {QStringLiteral("desc"), desc},
                                                               {QStringLiteral("amt"), amount},
                                                               {QStringLiteral("entrytype"), QStringLiteral("N")},
                                                               {QStringLiteral("batchrecno"), batchRec},
                                                               {QStringLiteral("impgid"), id},
                                                               {QStringLiteral("userrecno"), CurrentUserRecNo}});
                amt = amount;
                ++out.transactions;
            }
            const QString dr = rows.value(i, QStringLiteral("dracno")).toString().trimmed();
            const QString cr = rows.value(i, QStringLiteral("cracno")).toString().trimmed();
            // A row can add a debit line, a credit line or both; only debit lines feed the sum
            // that finish compares with the header.
            if (!dr.isEmpty()) {
                cdata::insert(QStringLiteral("gltran2"), {{QStringLiteral("gltranrecno"), tran},
                                                          {QStringLiteral("glrecno"), account(dr).record},
                                                          {QStringLiteral("desc"), desc},
                                                          {QStringLiteral("debit"), amount},
                                                          {QStringLiteral("credit"), 0}});
                lineDebits += amount;
            }
            if (!cr.isEmpty()) {
                cdata::insert(QStringLiteral("gltran2"), {{QStringLiteral("gltranrecno"), tran},
                                                          {QStringLiteral("glrecno"), account(cr).record},
                                                          {QStringLiteral("desc"), desc},
                                                          {QStringLiteral("debit"), 0},
                                                          {QStringLiteral("credit"), amount}});
            }
            // Non-journals are closed after each row, so only journals share a header across rows.
            if (group != QLatin1String("JOURNAL")) finish();
        }
        // Closes the last group, which the loop leaves open when it ends on journals.
        finish();
        // `impgi` is emptied inside the transaction, so it is cleared only when the posting
        // commits.
        cdata::execute(QStringLiteral("delete from impgi"));
        out.notDurable = CommitSave(t);
        out.result = GiPostOutcome::Done;
        Progress.position(count, count);
        Progress.step(QStringLiteral("Completed"));
    } catch (const db::Error& e) {
        // Any engine error resets the outcome, so result is Failed with no transaction count; the
        // returns above also leave result at its default of Failed.
        out = GiPostOutcome();
        out.error = e.message();
    }
    return out;
}
