// The validation that ends every run of Validate/Rebuild Ledgers: the
// transactions one by one, then the ledgers' totals against each other.
// Findings go into `valerror` and the transactions' own `valerror` fields;
// no posted row changes.

#include "core/dtamod.h"
#include "core/globals.h"
#include "core/utils.h"
#include "maintenance/rebuild.h"
#include "maintenance/rebuild_p.h"
#include "services/validation.h"

#include <cmath>

using namespace rebuild;

namespace {

// Every amount this file compares passes through this on both sides, so two totals are always
// compared after the same RoundDecimals call with two decimals.
double R(double x)
{
    return RoundDecimals(2, x);
}

// Records a finding about the ledgers as a whole rather than one row: type MISC, record 0 and no
// transaction number, so the message alone tells what failed.
void misc(const QString& Message)
{
    AddValidationError(QStringLiteral("MISC"), 0, QString(), Message);
}

// Must run before every other check of the validation: it empties `valerror` and blanks the
// transactions' own fields, so a run's findings are only its own, and checkTaxCodes relies on the
// tax codes' fields being blank when it starts.
void clearMessages(RebuildRun& Run)
{
    step(Run, QStringLiteral("Clearing validation messages..."));
    // Blanks the field in each listed header and line table in one call; a table not in this list
    // keeps what an earlier run wrote there until a check writes that row again.
    cdata::execute(QStringLiteral(
        "delete from valerror; update apdn set valerror=''; update apdn2 set valerror=''; update apcn set valerror=''; "
        "update apcn2 set valerror=''; update apinv set valerror=''; update apinv2 set valerror=''; update arcn set "
        "valerror=''; update arcn2 set valerror=''; update ardn set valerror=''; update ardn2 set valerror=''; update "
        "arinv set valerror=''; update arinv2 set valerror=''; update asset set valerror=''; update expay set "
        "valerror=''; update expay2 set valerror=''; update gltran set valerror=''; update gltran2 set valerror=''; "
        "update payment set valerror=''; update payment2 set valerror=''; update receipt set valerror=''; update "
        "receipt2 set valerror=''; update sales set valerror=''; update salesdet set valerror=''; update stokadj set "
        "valerror=''; update stokadj2 set valerror=''; update stokrct set valerror=''; update stokrct2 set valerror=''; "
        "update wcbill set valerror=''; update wcbill2 set valerror=''; update taxcode set valerror=''; update consign "
        "set valerror=''; update consign2 set valerror=''; update csnsale set valerror=''; update csnsale2 set "
        "valerror=''; update csnretn set valerror=''; update csnretn2 set valerror=''; "));
    stepDone(Run);
}

// A row is orphaned when its batchrecno names no batch of its own kind's module: a sales row whose
// batchrecno points at a batch of module CI is reported just as one whose batch no longer exists.
// Each orphan goes into `valerror` with its table name in capitals as the type, and the step's
// count sets the error suffix.
void checkOrphans(RebuildRun& Run)
{
    for (const BatchedKind& k : kBatchedKinds) {
        step(Run, QStringLiteral("Checking for orphaned ") + QLatin1String(k.name) + QStringLiteral(" transactions..."));
        db::Cursor c(cdata::database(),
                     QStringLiteral("select record, ") + QLatin1String(k.number) + QStringLiteral(" from ") +
                         QLatin1String(k.table) +
                         QStringLiteral(" where not batchrecno in (select record from batch where module=:cModule)"),
                     {{QStringLiteral("cModule"), QLatin1String(k.module)}});
        int n = 0;
        while (c.next()) {
            ++n;
            AddValidationError(QString::fromLatin1(k.table).toUpper(), c.value(0).toInt(), c.value(1).toString(),
                               QStringLiteral("Orphaned transaction found"));
        }
        stepDone(Run, n);
    }
}

// Runs the shared document validation over each document kind through the table module's cursors
// rather than statements, because ValidateDocumentForRebuild takes db::Table objects; each row
// pairs a kind with its header, lines and party tables, and stock adjustments are read against the
// creditors' table.
void checkDocuments(RebuildRun& Run)
{
    const struct {
        const char* name;
        const char* header;
        const char* lines;
        const char* parties;
        DocumentKind kind;
    } kinds[] = {
        {"debtors' invoice", "tblSales", "tblSalesdet", "tblArdata", DocumentKind::SalesInvoice},
        {"debtors' credit note", "tblArcn", "tblArcn2", "tblArdata", DocumentKind::ArCreditNote},
        {"debtors' debit note", "tblArdn", "tblArdn2", "tblArdata", DocumentKind::ArDebitNote},
        {"debtors' consignment", "tblConsign", "tblConsign2", "tblArdata", DocumentKind::Consignment},
        {"creditors' invoice", "tblApinv", "tblApinv2", "tblApdata", DocumentKind::ApInvoice},
        {"creditors' credit note", "tblApcn", "tblApcn2", "tblApdata", DocumentKind::ApCreditNote},
        {"creditors' debit note", "tblApdn", "tblApdn2", "tblApdata", DocumentKind::ApDebitNote},
        {"stock adjustment", "tblStokadj", "tblStokadj2", "tblApdata", DocumentKind::StockAdjustment},
    };
    // The documents' checks change no code table: each code row is read once.
    ValidationLookups lookups;
    for (const auto& k : kinds) {
        step(Run, QStringLiteral("Validating") + QLatin1Char(' ') + QLatin1String(k.name) + QStringLiteral("s..."));
        // The three cursors are opened on this job's thread for one kind and closed when `tables`
        // goes out of scope at the end of the iteration, so FindTable below hands back cursors
        // that read through the job's connection.
        WorkerTables tables({QLatin1String(k.header), QLatin1String(k.lines), QLatin1String(k.parties)});
        db::Table& header = *dtaMod->FindTable(QLatin1String(k.header));
        db::Table& lines = *dtaMod->FindTable(QLatin1String(k.lines));
        db::Table& parties = *dtaMod->FindTable(QLatin1String(k.parties));
        // Passed by reference to ValidateDocumentForRebuild, so its value after the walk, not a
        // count kept here, decides the step's error suffix.
        int errors = 0;
        for (header.first(); !header.eof(); header.next()) {
            // Headers with a batchrecno below 1 belong to no batch and are left out of the
            // document checks.
            if (header.fieldByName(QStringLiteral("batchrecno")).asInteger() < 1) continue;
            ValidateDocumentForRebuild(parties, header, lines, errors, QLatin1String(k.name), k.kind);
        }
        stepDone(Run, errors);
    }
}

// Consignment sales, returns and receipts: the first failing check per
// document; the lines' messages in their own fields.
void checkConsignments(RebuildRun& Run)
{
    // Each row names the header and line tables, the transaction type a finding is recorded under,
    // the party table and its message; creditors' consignment sales have no blank-number check,
    // and receipts are the one kind whose lines are checked against quantity sold and returned
    // instead of against a delivery.
    const struct {
        const char* log;
        const char* header;
        const char* lines;
        const char* trantype;
        const char* party;
        const char* partyMessage;
        const char* blankNumber;    // empty: not checked
        const char* consignTable;   // the delivery a line's csnrecno names
        const char* consignNumber;  // its number field
        bool receipt;
    } kinds[] = {
        {" debtors' consignment sales", "csnsale", "csnsale2", "CSNS", "ardata", "Debtor's code is not valid",
         "Consignment sales number is blank", "consign", "invno", false},
        {" debtors' consignment returns", "csnretn", "csnretn2", "CSNR", "ardata", "Debtor's code is not valid",
         "Consignment return number is blank", "consign", "invno", false},
        {" creditors' consignment receipts", "csncrct", "csncrct2", "CSNCRCT", "apdata", "Creditor's code is not valid",
         "Consignment receipt number is blank", "", "", true},
        {" creditors' consignment sales", "csncsal", "csncsal2", "CSNCS", "apdata", "Creditor's code is not valid", "",
         "csncrct", "tranno", false},
        {" creditors' consignment returns", "csncret", "csncret2", "CSNCR", "apdata", "Creditor's code is not valid",
         "Consignment return number is blank", "csncrct", "tranno", false},
    };
    for (const auto& k : kinds) {
        step(Run, QStringLiteral("Validating") + QLatin1String(k.log) + QStringLiteral("..."));
        int errors = 0;
        // Column order matters: the reads below take record, party record, number, date and
        // cancelled flag by position 0 to 4.
        RecordPages pages(QStringLiteral("select record, arprecno, tranno, \"date\", cancelled from ") + QLatin1String(k.header));
        while (pages.next()) {
            const db::Cursor& headers = pages.row();
            const int record = headers.value(0).toInt();
            const QString tranno = headers.value(2).toString();
            QString message;
            // A cancelled header skips every check but still has its field written below with an
            // empty message, which clears a message from an earlier run.
            if (!headers.value(4).toBool()) {
                // The header checks run in a fixed order and the first that fails becomes the
                // message: party code, then number, then date, then the lines.
                const QString code = cdata::scalar(QStringLiteral("select arpcode from ") + QLatin1String(k.party) +
                                                       QStringLiteral(" where record=:nRecord"),
                                                   {{QStringLiteral("nRecord"), headers.value(1)}})
                                         .toString();
                if (code.trimmed().isEmpty()) {
                    message = QLatin1String(k.partyMessage);
                } else if (*k.blankNumber && tranno.trimmed().isEmpty()) {
                    message = QLatin1String(k.blankNumber);
                } else if (!headers.value(3).toDate().isValid()) {
                    message = QStringLiteral("Date is blank");
                } else {
                    // Lines are read in record order and every one is checked, even after one has
                    // failed, so each line's own field is written on this run.
                    db::Cursor lines(cdata::database(),
                                     QStringLiteral("select * from ") + QLatin1String(k.lines) +
                                         QStringLiteral(" where salerecno=:nRecord order by record"),
                                     {{QStringLiteral("nRecord"), record}});
                    int count = 0;
                    bool failed = false;
                    while (lines.next()) {
                        ++count;
                        const int stkrecno = field(lines, QStringLiteral("stkrecno"), 0).toInt();
                        const double qty = field(lines, QStringLiteral("qty"), 0.0).toDouble();
                        QString lineMessage;
                        // The stock code is checked first; quantity is tested only on lines whose
                        // stkrecno matches a stokdat row, and a quantity of exactly zero fails as
                        // well as a negative one.
                        if (cdata::scalar(QStringLiteral("select count(*) from stokdat where record=:n"),
                                          {{QStringLiteral("n"), stkrecno}})
                                .toInt() == 0) {
                            lineMessage = QStringLiteral("Stock code in detail section is not valid");
                        } else if (qty <= 0) {
                            lineMessage = QStringLiteral("Quantity in detail section is zero or negative");
                        } else if (*k.consignTable) {
                            const QString number =
                                cdata::scalar(QStringLiteral("select ") + QLatin1String(k.consignNumber) +
                                                  QStringLiteral(" from ") + QLatin1String(k.consignTable) +
                                                  QStringLiteral(" where record=:n"),
                                              {{QStringLiteral("n"), field(lines, QStringLiteral("csnrecno"), 0)}})
                                    .toString();
                            if (number.trimmed().isEmpty()) lineMessage = QStringLiteral("Consignment number is not valid");
                        } else if (k.receipt) {
                            const double left = qty - field(lines, QStringLiteral("qtysold"), 0.0).toDouble() -
                                                 field(lines, QStringLiteral("qtyretn"), 0.0).toDouble();
                            if (left < 0) {
                                lineMessage = QStringLiteral("Quantity sold and returned is more than quantity consigned by ") +
                                              FloatToStr(left);
                            }
                        }
                        // Written for every line, empty when it passed, so a corrected line loses
                        // its old message.
                        cdata::execute(QStringLiteral("update ") + QLatin1String(k.lines) +
                                           QStringLiteral(" set valerror=:cMsg where record=:nRecord"),
                                       {{QStringLiteral("cMsg"), lineMessage},
                                        {QStringLiteral("nRecord"), field(lines, QStringLiteral("record"))}});
                        if (!lineMessage.isEmpty()) failed = true;
                    }
                    // No lines at all outranks line failures; either makes the header fail with a
                    // summary message while the detail stays in the lines' own fields.
                    if (count == 0) {
                        message = QStringLiteral("No details found");
                    } else if (failed) {
                        message = QStringLiteral("Errors found in body section");
                    }
                }
            }
            // Every header's field is written on each pass, cancelled ones included; only a
            // non-empty message counts toward the suffix and goes into `valerror` under the kind's
            // transaction type.
            cdata::execute(QStringLiteral("update ") + QLatin1String(k.header) +
                               QStringLiteral(" set valerror=:cMsg where record=:nRecord"),
                           {{QStringLiteral("cMsg"), message}, {QStringLiteral("nRecord"), record}});
            if (!message.isEmpty()) {
                ++errors;
                AddValidationError(QLatin1String(k.trantype), record, tranno, message);
            }
        }
        stepDone(Run, errors);
    }
}

// Runs only with GST on. The first update marks codes whose glrecno is no GL account; the second
// marks bad rates only on codes still blank, so a code is counted once, its GL fault taking
// precedence.
void checkTaxCodes(RebuildRun& Run)
{
    if (!Settings[slot::GstOn].toBool()) return;
    step(Run, QStringLiteral("Validating") + QStringLiteral(" GST tax code table..."));
    // The allowed rates come from the first prefer row; with no prefer row both parameters are
    // 0.0, so only a zero rate passes.
    const db::Result prefer = cdata::select(QStringLiteral("select gstrate, flatgstrate from prefer"));
    // The number execute returns for the update is taken as the count of codes marked.
    int errors = static_cast<int>(
        cdata::execute(QStringLiteral("update taxcode set valerror='Invalid GL code' where not glrecno in (select record from glac) ")));
    if (errors > 0) misc(QStringLiteral("Invalid GL code(s) found in GST code table"));
    // A rate passes when it is 0, equals gstrate, or equals flatgstrate on a code marked
    // isflatrate. E.g. with gstrate 15 and flatgstrate 9: rate 15 passes, rate 9 passes only with
    // isflatrate, rate 12 fails.
    const int rates = static_cast<int>(cdata::execute(
        QStringLiteral("update taxcode set valerror='Rate is not valid' where valerror='' and not (rate=0 or (isflatrate and "
                       "rate=:nFlat) or rate=:nRate)"),
        {{QStringLiteral("nFlat"), prefer.rows.isEmpty() ? QVariant(0.0) : prefer.rows.first().value(1)},
         {QStringLiteral("nRate"), prefer.rows.isEmpty() ? QVariant(0.0) : prefer.rows.first().value(0)}}));
    if (rates > 0) misc(QStringLiteral("Invalid rate(s) found in GST code table"));
    stepDone(Run, errors + rates);
}

// Checks each uncancelled GL transaction header, then, when the header passes, its lines one by
// one, the control-account lines against their invoice applications, and last the header's totals;
// headers and lines that are checked get their field written.
void checkGLTransactions(RebuildRun& Run)
{
    const bool gst = Settings[slot::GstOn].toBool();
    // The code tables are read once into maps keyed by record, so each line's checks are lookups
    // instead of statements; only glType's values are used, the other three serve as sets of
    // existing records.
    const QHash<int, QVariant> glType = recordMap(QStringLiteral("glac"), QStringLiteral("gltype"));
    const QHash<int, QVariant> taxCodes = recordMap(QStringLiteral("taxcode"), QStringLiteral("record"));
    const QHash<int, QVariant> debtors = recordMap(QStringLiteral("ardata"), QStringLiteral("record"));
    const QHash<int, QVariant> creditors = recordMap(QStringLiteral("apdata"), QStringLiteral("record"));
    step(Run, QStringLiteral("Validating") + QLatin1Char(' ') + QStringLiteral("general ledger transactions") +
                  QStringLiteral("..."));
    Run.Report.gauge(ui::GaugeCommand::Max, static_cast<int>(count(QStringLiteral("select count(*) from gltran"))));
    struct Batch {
        QString id;
        QDate start, end;
    };
    // Batches are read once into a map by record; a header whose batchrecno is in no batch gets a
    // default Batch with an empty id.
    QHash<int, Batch> batches;
    {
        db::Cursor b(cdata::database(), QStringLiteral("select record, batchid, startdate, enddate from batch"));
        while (b.next()) batches.insert(b.value(0).toInt(), {b.value(1).toString(), b.value(2).toDate(), b.value(3).toDate()});
    }
    // Headers are read a block at a time through RecordPages; their columns are taken by position
    // 0 to 6 below.
    RecordPages pages(QStringLiteral("select record, trandate, tranno, \"desc\", amt, cancelled, batchrecno from gltran"));
    int errors = 0;
    int done = 0;
    while (pages.next()) {
        const db::Cursor& headers = pages.row();
        // Progress advances before the cancelled test, so the gauge reaches the count set as its
        // maximum.
        Run.Report.gauge(ui::GaugeCommand::Progress, ++done);
        if (headers.value(5).toBool()) continue;
        const int H = headers.value(0).toInt();
        const QDate date = headers.value(1).toDate();
        const QString tranno = headers.value(2).toString();
        const Batch batch = batches.value(headers.value(6).toInt());
        const QDate batchStart = batch.start;
        const QDate batchEnd = batch.end;
        QString M;
        // Counted before the header checks, though only the last of them uses it.
        const qint64 lineCount = count(QStringLiteral("select count(*) from gltran2 where gltranrecno=:nH"), {{QStringLiteral("nH"), H}});
        // Header checks run in order and the first failing one is the message. The batch-date test
        // applies only when the header's batch has a non-blank id, and each bound only when it is
        // set: a date one day after the batch's end date fails.
        if (!date.isValid()) {
            M = QStringLiteral("Date is blank");
        } else if (!batch.id.trimmed().isEmpty() &&
                   ((batchStart.isValid() && date < batchStart) || (batchEnd.isValid() && date > batchEnd))) {
            M = QStringLiteral("Date is not within the allowed batch dates");
        } else if (tranno.trimmed().isEmpty()) {
            M = QStringLiteral("Transaction number is blank");
        } else if (count(QStringLiteral("select count(tranno) as nCount from gltran where tranno=:cTranno "),
                         {{QStringLiteral("cTranno"), tranno}}) >= 2) {
            // The count covers every gltran row, cancelled ones included, so a number reused by a
            // cancelled transaction still marks the live one as a duplicate, and two live rows
            // sharing a number are each reported.
            M = QStringLiteral("Duplicate transaction number found");
        } else if (headers.value(3).toString().isEmpty()) {
            // The description is tested without trimming, so one made only of spaces passes.
            M = QStringLiteral("Description is blank");
        } else if (headers.value(4).toDouble() < 0) {
            M = QStringLiteral("Amount is negative");
        } else if (lineCount == 0) {
            M = QStringLiteral("No details found");
        }
        bool headerError = !M.isEmpty();
        if (!headerError) {
            // debits and credits gather the two sides for the totals check after the loop;
            // sideDebits and sideCredits are running sums of the plain debit and credit fields up
            // to the current line.
            double debits = 0, credits = 0, sideDebits = 0, sideCredits = 0;
            bool lastFailed = false;
            db::Cursor lines(cdata::database(),
                             QStringLiteral("select record, glrecno, debit, credit, taxdebit, taxcredit, taxrecno, isdebit "
                                            "from gltran2 where gltranrecno=:nH order by record"),
                             {{QStringLiteral("nH"), H}});
            while (lines.next()) {
                const int L = lines.value(0).toInt();
                const int glrecno = lines.value(1).toInt();
                const double debit = lines.value(2).toDouble();
                const double credit = lines.value(3).toDouble();
                const double taxdebit = lines.value(4).toDouble();
                const double taxcredit = lines.value(5).toDouble();
                const int taxrecno = lines.value(6).toInt();
                const bool isdebit = lines.value(7).toBool();
                sideDebits += debit;
                sideCredits += credit;
                QString lm;
                // Line checks also run in order with the first failure winning; the tax checks
                // apply only with GST on, and a tax code is looked up only when one is given.
                if (glrecno < 1) {
                    lm = QStringLiteral("GL code is not present");
                } else if (!glType.contains(glrecno)) {
                    lm = QStringLiteral("GL code is not valid");
                } else if (debit != 0 && credit != 0) {
                    lm = QStringLiteral("Both debit and credit fields contain amounts");
                } else if (debit < 0) {
                    lm = QStringLiteral("Debit field is negative");
                } else if (credit < 0) {
                    lm = QStringLiteral("Credit field is negative");
                } else if (gst && taxdebit != 0 && taxcredit != 0) {
                    lm = QStringLiteral("Both tax debit and tax credit fields contain amounts");
                } else if (gst && taxdebit < 0) {
                    lm = QStringLiteral("Tax debit field is negative");
                } else if (gst && taxcredit < 0) {
                    lm = QStringLiteral("Tax credit field is negative");
                } else if (gst && (taxdebit > 0 || taxcredit > 0) && taxrecno < 1) {
                    lm = QStringLiteral("Tax code is blank while GST amount is not zero");
                } else if (gst && taxrecno >= 1 && !taxCodes.contains(taxrecno)) {
                    lm = QStringLiteral("Tax code is not valid");
                }
                // An invalid glrecno gives an empty type here, which matches neither control type.
                const QString type = glType.value(glrecno).toString().trimmed();
                // Control-account lines (types DL and CL) must match their invoice applications.
                // The gate is the running totals, so a zero-amount line on such an account is
                // checked once any earlier line of the transaction carried an amount.
                if (lm.isEmpty() && (type == QLatin1String("DL") || type == QLatin1String("CL")) &&
                    (sideDebits > 0 || sideCredits > 0)) {
                    db::Cursor apps(cdata::database(),
                                    QStringLiteral("select * from arpgl where gltranrecno=:nGltranrecno and gltranrecno2=:nGltranrecno2 "),
                                    {{QStringLiteral("nGltranrecno"), H}, {QStringLiteral("nGltranrecno2"), L}});
                    int apps_n = 0;
                    // The loop stops at the first failing application.
                    while (apps.next() && lm.isEmpty()) {
                        ++apps_n;
                        const bool debtor = field(apps, QStringLiteral("debtor")).toBool();
                        const int party = field(apps, QStringLiteral("arprecno")).toInt();
                        // The application's debtor flag picks both the record set the party must
                        // be in and the ledger summed below.
                        if (!(debtor ? debtors : creditors).contains(party)) {
                            lm = (debtor ? QStringLiteral("Debtor") : QStringLiteral("Creditor")) + QStringLiteral(" code not found");
                            break;
                        }
                        // The sum covers every ledger row posted for this transaction line, so
                        // each application row of the line is compared with the same total.
                        const double posted =
                            cdata::scalar(QStringLiteral("select sum(debit) from ") +
                                              (debtor ? QStringLiteral("arledger") : QStringLiteral("apledger")) +
                                              QStringLiteral(" where trantype='GLTRAN' and tranrecno=:nH and tranrecno2=:nL"),
                                          {{QStringLiteral("nH"), H}, {QStringLiteral("nL"), L}})
                                .toDouble();
                        // Signs are ignored: a line crediting 250.00 gives |debit - credit| =
                        // 250.00, and a ledger sum of 250.00 or -250.00 both match. A mismatch is
                        // recorded here at once, besides the header's own finding later.
                        if (std::fabs(R(posted)) != std::fabs(R(debit - credit))) {
                            lm = QStringLiteral("Invoice application(s) do not match");
                            AddValidationError(QStringLiteral("GLTRAN"), H, tranno, lm);
                        }
                    }
                    // A control-account line with no applications at all fails too.
                    if (apps_n == 0 && lm.isEmpty()) lm = QStringLiteral("No invoice applications found for ") + type + QStringLiteral(" account");
                }
                // A line with both amounts zero counts on the side its isdebit flag names. E.g.
                // debit 100.00 with taxdebit 15.00 adds 115.00 to debits.
                const bool debitLine = debit > 0 || (debit == 0 && credit == 0 && isdebit);
                if (debitLine) {
                    debits += debit + taxdebit;
                } else {
                    credits += credit + taxdebit;
                }
                // Written for every line, so lines that pass lose an earlier run's message.
                cdata::execute(QStringLiteral("update gltran2 set valerror=:cMsg where record=:nRecord"),
                               {{QStringLiteral("cMsg"), lm}, {QStringLiteral("nRecord"), L}});
                lastFailed = !lm.isEmpty();
                if (lastFailed) {
                    // Each failing line adds one to the step's error count, separate from the
                    // header's own.
                    ++errors;
                    M = QStringLiteral("One or more errors in details encountered");
                }
            }
            if (lastFailed) {
                M = QStringLiteral("Errors found in body section");
                headerError = true;
            } else if (R(headers.value(4).toDouble()) != R(debits)) {
                M = QStringLiteral("Header and detail amounts do not match");
                headerError = true;
            } else if (R(credits) != R(debits)) {
                M = QStringLiteral("Debits and credits do not match");
                headerError = true;
            }
        }
        // A failing header adds one more error and goes into `valerror` under GLTRAN; its field is
        // written whether or not it failed.
        if (headerError) ++errors;
        cdata::execute(QStringLiteral("update gltran set valerror=:cMsg where record=:nRecord"),
                       {{QStringLiteral("cMsg"), M}, {QStringLiteral("nRecord"), H}});
        if (headerError) AddValidationError(QStringLiteral("GLTRAN"), H, tranno, M);
    }
    Run.Report.gauge(ui::GaugeCommand::Done);
    stepDone(Run, errors);
}

}  // namespace

// Runs the checks in this order; clearMessages has to come first, since every later check appends
// to `valerror` and writes the fields it blanks. ErrorsFound is set through stepDone by any step
// that counts a finding.
void ValidateTransactions(RebuildRun& Run)
{
    // An open list cursor is read again after every finding written: with
    // it closed the findings are plain inserts on this thread's connection.
    if (dtaMod && dtaMod->tblValerror.active()) dtaMod->tblValerror.close();
    Run.Report.busy(false);
    Run.Report.status(QStringLiteral("Validating") + QStringLiteral("..."));
    // After a rebuild a blank log line separates the validation's lines from the rebuild's; a
    // validation-only run starts without it.
    if (Run.Options.Rebuild) Run.Report.log(QString());
    clearMessages(Run);
    checkOrphans(Run);
    checkDocuments(Run);
    checkConsignments(Run);
    checkTaxCodes(Run);
    checkGLTransactions(Run);
}

// Compares the ledgers' totals with each other and with the GL control accounts; each finding goes
// into `valerror` as MISC and sets ErrorsFound. Every step runs whether or not earlier ones found
// anything.
void CheckLedgerBalances(RebuildRun& Run)
{
    // For checks whose step is already marked done: the finding is logged on its own <ERROR> line
    // after the step's Done.
    auto finding = [&](const QString& Message, const QString& LogLine) {
        misc(Message);
        Run.Report.log(LogLine);
        Run.ErrorsFound = true;
    };
    const struct {
        const char* side;
        const char* letter;
        const char* type;
    } sides[] = {{"debtors", "D", "DL"}, {"creditors", "C", "CL"}};
    for (const auto& s : sides) {
        // The side's first letter picks the ledger table: debtors read arledger, creditors
        // apledger.
        const QString ledger = QString::fromLatin1(s.side).left(1) == QLatin1String("d") ? QStringLiteral("arledger")
                                                                                           : QStringLiteral("apledger");
        step(Run, QStringLiteral("Validating") + QLatin1Char(' ') + QLatin1String(s.side) + QStringLiteral("' ledger..."));
        // Within one ledger, debit plus discount is compared with the amount left. E.g. 1,000.00
        // against 980.00 gives "DLgr: The DEBIT field is 1,000.00 while the LEFT field is 980.00.
        // Difference is 20.00."
        const db::Result a = cdata::select(QStringLiteral("select sum(debit+discamt) as nDebit, sum(\"left\") as nLeft from ") + ledger);
        const double Dr = R(a.value(0, QStringLiteral("nDebit")).toDouble());
        const double Lf = R(a.value(0, QStringLiteral("nLeft")).toDouble());
        const double d1 = R(Dr - Lf);
        stepDone(Run);
        if (d1 != 0) {
            const QString m = QLatin1String(s.letter) + QStringLiteral("Lgr: The DEBIT field is ") + ValidationAmount(Dr) +
                              QStringLiteral(" while the LEFT field is ") + ValidationAmount(Lf) +
                              QStringLiteral(". Difference is ") + ValidationAmount(d1) + QStringLiteral(".");
            finding(m, QStringLiteral("<ERROR> ") + m);
        }
        step(Run, QStringLiteral("Validating") + QLatin1Char(' ') + QLatin1String(s.side) +
                      QStringLiteral("' ledger against control..."));
        // The control is the GL balance, debits less credits, over every account of the side's
        // type, DL or CL, leaving out rows whose trantype begins with X; it is compared with the
        // ledger's debit-plus-discount total, not its left total.
        const db::Result g = cdata::select(
            QStringLiteral("select sum(debit) as nDebit, sum(credit) as nCredit from gledger where (not trantype like 'X%') "
                           "and glrecno in (select record from glac where gltype=:cGltype) "),
            {{QStringLiteral("cGltype"), QLatin1String(s.type)}});
        const double C = R(g.value(0, QStringLiteral("nDebit")).toDouble()) - R(g.value(0, QStringLiteral("nCredit")).toDouble());
        const double d2 = R(Dr - C);
        stepDone(Run);
        if (d2 != 0) {
            // The message stored in `valerror` lacks the leading "The " and closing period that
            // the log line adds.
            const QString m = QLatin1String(s.letter) + QStringLiteral("Lgr amount is ") + ValidationAmount(Dr) +
                              QStringLiteral(" while the ") + QLatin1String(s.letter) + QStringLiteral("Control amount is ") +
                              ValidationAmount(C) + QStringLiteral(". Difference is ") + ValidationAmount(d2);
            finding(m, QStringLiteral("<ERROR> The ") + m + QStringLiteral("."));
        }
    }

    step(Run, QStringLiteral("Validating") + QStringLiteral(" stock ledger quantities against summary..."));
    // Stock on hand counts every stock record except a non-stock one whose code begins with "!",
    // and is compared with the movement quantities summed with their direction, in positive and
    // out negative.
    const double S = cdata::scalar(QStringLiteral("select sum(qtyonhand) as nOnhand from stokdat where not nonstock or left(code,1)<>'!' "))
                         .toDouble();
    const double Mq = cdata::scalar(QStringLiteral("select sum(if(isin,qty,-qty)) as nQty from stokmove ")).toDouble();
    stepDone(Run);
    if (R(S) - R(Mq) != 0) {
        const QString m = QStringLiteral("The stock movement quantity is ") + ValidationAmount(Mq) +
                          QStringLiteral(" while the summary quantity is ") + ValidationAmount(S) +
                          QStringLiteral(". Difference is ") + ValidationAmount(R(S) - R(Mq));
        finding(m, QStringLiteral("<ERROR> ") + m + QStringLiteral("."));
    }

    step(Run, QStringLiteral("Validating") + QStringLiteral(" non-stock flag against \"!\" prefix for stock codes..."));
    const QString mismatch = QStringLiteral("(left(code,1)='!' and not nonstock) or (left(code,1)<>'!' and nonstock)");
    // A code is a mismatch when its "!" prefix and nonstock flag disagree: a code beginning with
    // "!" without the flag, or one without the prefix that has it. The message gives the count,
    // plural after anything but one.
    const qint64 n = count(QStringLiteral("select count(*) from stokdat where ") + mismatch);
    stepDone(Run);
    if (n >= 1) {
        cdata::execute(QStringLiteral("update stokdat set valerror='' where ") + mismatch);
        const QString m = QString::number(n) + QStringLiteral(" stock code") + (n != 1 ? QStringLiteral("s") : QString()) +
                          QStringLiteral(" with \"!\" code prefix and non-stock flag mismatches");
        finding(m, QStringLiteral("<ERROR> ") + m + QStringLiteral("."));
    }

    step(Run, QStringLiteral("Validating") + QStringLiteral(" opening stock balances..."));
    {
        int bad = 0;
        // The left join keeps opening rows whose stkrecno names no stock record; their code reads
        // as empty and they fail as invalid before the date is looked at.
        db::Cursor c(cdata::database(),
                     QStringLiteral("select o.record, o.ref, o.trandate, s.code from stokob o left join stokdat s on "
                                    "s.record=o.stkrecno order by o.record"));
        while (c.next()) {
            QString m;
            if (c.value(3).toString().isEmpty()) {
                m = QStringLiteral("Stock code in opening balances is not valid");
            } else if (!c.value(2).toDate().isValid()) {
                m = QStringLiteral("Date cannot be blank");
            }
            if (m.isEmpty()) continue;
            ++bad;
            // Reported under MISC with the opening row's ref as the number, and the message is
            // also written to that row's field.
            AddValidationError(QStringLiteral("MISC"), 0, c.value(1).toString(), m);
            cdata::execute(QStringLiteral("update stokob set valerror=:cMsg where record=:nRecord"),
                           {{QStringLiteral("cMsg"), m}, {QStringLiteral("nRecord"), c.value(0)}});
        }
        // Unlike stepDone this suffix gives the count: two bad rows give " (2 errors
        // encountered)", one gives " (1 error encountered)".
        Run.Report.done(bad > 0 ? QStringLiteral(" (") + QString::number(bad) + QStringLiteral(" error") +
                                      (bad != 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" encountered)")
                                : QString());
        if (bad > 0) Run.ErrorsFound = true;
    }

    step(Run, QStringLiteral("Validating") + QStringLiteral(" opening stock balances in stock movement..."));
    {
        // An opening row of negative quantity is stored as an issue of the
        // positive quantity: the movements are summed with their direction.
        const db::Result a = cdata::select(
            QStringLiteral("select count(stkrecno) as nCount, sum(if(isin,qty,-qty)) as nQty from stokmove where ob "));
        const db::Result b = cdata::select(QStringLiteral("select count(stkrecno) as nCount, sum(qty) as nQty from stokob "));
        const qint64 c1 = a.value(0, QStringLiteral("nCount")).toLongLong();
        const qint64 c2 = b.value(0, QStringLiteral("nCount")).toLongLong();
        const double q1 = a.value(0, QStringLiteral("nQty")).toDouble();
        const double q2 = b.value(0, QStringLiteral("nQty")).toDouble();
        stepDone(Run);
        // Counts and quantities are checked separately and each reports its own finding; the
        // difference is movement less table, so 2 opening movements against 3 stokob rows give -1.
        if (c1 != c2) {
            const QString m = QStringLiteral("There is a difference in the opening balance transaction count (") +
                              QString::number(c1 - c2) + QStringLiteral("). Stock movement is ") + QString::number(c1) +
                              QStringLiteral(" while table is ") + QString::number(c2) + QStringLiteral(".");
            finding(m, QStringLiteral("<ERROR> ") + m);
        }
        // A movement total of 10 against a table total of 12 gives a difference of -2.00.
        if (R(q1) != R(q2)) {
            const QString m = QStringLiteral("There is a difference in the opening balance quantity (") +
                              ValidationAmount(R(q1) - R(q2)) + QStringLiteral("). Stock movement is ") + ValidationAmount(q1) +
                              QStringLiteral(" while table is ") + ValidationAmount(q2) + QStringLiteral(".");
            finding(m, QStringLiteral("<ERROR> ") + m);
        }
    }

    // Steps whose finding goes onto their own log line.
    auto inlineFinding = [&](const QString& Message) {
        // Used by the steps whose message fits on the step's own line: nothing found marks it
        // plainly done; otherwise the message goes in parentheses after Done and into `valerror`,
        // with no separate <ERROR> line.
        if (Message.isEmpty()) {
            Run.Report.done();
            return;
        }
        Run.Report.done(QStringLiteral(" (") + Message + QStringLiteral(")"));
        misc(Message);
        Run.ErrorsFound = true;
    };
    step(Run, QStringLiteral("Validating") + QStringLiteral(" general ledger opening balances..."));
    {
        // The opening GL rows (GLOB) must balance; the difference is reported as debit less
        // credit, so 500.00 debit and 480.00 credit give 20.00.
        const db::Result r = cdata::select(
            QStringLiteral("select sum(debit) as nDebit, sum(credit) as nCredit from gledger where trantype='GLOB' "));
        const double dr = r.value(0, QStringLiteral("nDebit")).toDouble();
        const double cr = r.value(0, QStringLiteral("nCredit")).toDouble();
        inlineFinding(R(cr) != R(dr) ? QStringLiteral("GL debit and credit opening balances are different by ") +
                                           ValidationAmount(dr - cr)
                                     : QString());
    }
    step(Run, QStringLiteral("Validating") + QStringLiteral(" general ledger's previous year's debits and credits..."));
    {
        QStringList parts;
        // Builds glast0+glast1+...+glast24, twenty-five columns, and sums them over every account;
        // a total that does not round to zero is reported.
        for (int k = 0; k <= 24; ++k) parts << QStringLiteral("glast%1").arg(k);
        const double b = cdata::scalar(QStringLiteral("select sum(") + parts.join(QLatin1Char('+')) +
                                       QStringLiteral(") as nBalance from glac "))
                             .toDouble();
        inlineFinding(R(b) != 0 ? QStringLiteral("GL's previous year's debits and credits are different by ") + ValidationAmount(b)
                                : QString());
    }
    for (const auto& s : sides) {
        const bool debtors = QLatin1String(s.letter) == QLatin1String("D");
        step(Run, QStringLiteral("Validating") + QLatin1Char(' ') + (debtors ? QStringLiteral("debtor") : QStringLiteral("creditor")) +
                      QStringLiteral(" opening balances..."));
        // The side's ledger opening rows (OB) are compared with the GLOB debit-less-credit balance
        // of its control accounts; the difference is reported as GL less ledger.
        const double L = cdata::scalar(QStringLiteral("select sum(debit) as nDebit from ") +
                                       (debtors ? QStringLiteral("arledger") : QStringLiteral("apledger")) +
                                       QStringLiteral(" where trantype='OB' "))
                             .toDouble();
        const double G = cdata::scalar(QStringLiteral("select sum(debit-credit) as nDebit from gledger where trantype='GLOB' and "
                                                      "glrecno in (select record from glac where gltype=:cGltype) "),
                                       {{QStringLiteral("cGltype"), QLatin1String(s.type)}})
                             .toDouble();
        inlineFinding(R(G) != R(L) ? (debtors ? QStringLiteral("Debtors'") : QStringLiteral("Creditors'")) +
                                         QStringLiteral(" control in GL and ledger opening balance is different by ") +
                                         ValidationAmount(G - L)
                                   : QString());
    }
    step(Run, QStringLiteral("Validating") + QStringLiteral(" general ledger..."));
    {
        // Last, every gledger row, X transaction types included, must give equal rounded debit and
        // credit totals.
        const db::Result r = cdata::select(QStringLiteral("select sum(debit) as nDebit, sum(credit) as nCredit from gledger "));
        const double dr = R(r.value(0, QStringLiteral("nDebit")).toDouble());
        const double cr = R(r.value(0, QStringLiteral("nCredit")).toDouble());
        stepDone(Run);
        if (dr - cr != 0) {
            const QString m = QStringLiteral("The DEBIT field is ") + ValidationAmount(dr) + QStringLiteral(" while the CREDIT field is ") +
                              ValidationAmount(cr) + QStringLiteral(". Difference is ") + ValidationAmount(R(dr - cr)) +
                              QStringLiteral(".");
            finding(m, QStringLiteral("<ERROR> ") + m);
        }
    }
}
