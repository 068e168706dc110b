/*
 * Holds the preferences dialog's rules: field checks that each return a reason (empty when valid),
 * the read of the single prefer row into a working copy, its save, and the mail connection test.
 * ReadPreferencesForEdit fills original and values from the row and turns stored GL record numbers
 * into codes. The dialog then edits values, glCodes, backupDir, barcodeType and emailTested.
 * SavePreferences turns the codes back into record numbers, writes only the columns that differ
 * from original inside one transaction, and after the commit copies the saved values into the
 * Settings slots. The length and numbering checks run before the update call, so a refused save
 * writes nothing.
 */
#include "app/preferences.h"

#include "core/globals.h"
#include "core/utils.h"
#include "database/companytabledefs.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sql.h"
#include "platform/db/textfit.h"
#include "platform/ui/prompter.h"
#include "services/formats.h"
#include "services/lookups.h"
#include "services/moduleaccess.h"
#include "services/numbering.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"
#include "services/statements.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

// Both are read on each call of PreferMailSettings, so a change made here takes effect at the next
// test.
QString PreferMailTrustFile;
int PreferMailTimeoutSeconds = 20;

namespace {

// Serves both as the reason returned and as the name placed in the Name box when no account
// matches.
const QString kCodeNotValid = QStringLiteral("Code is not valid");

// Only integer and double metatypes count, so a numeric text such as "5" held as a QString is
// compared as text by sameValue.
bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
    }
}

bool isDate(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QDate || id == QMetaType::QDateTime;
}

// Whether the working copy still holds the value read: types may differ
// (an int typed against a stored double, an empty text against a null).
bool sameValue(const QVariant& a, const QVariant& b)
{
    // An invalid variant and a null one count alike, so two absent values match whatever their
    // types.
    const bool nullA = !a.isValid() || a.isNull();
    const bool nullB = !b.isValid() || b.isNull();
    if (nullA && nullB) return true;
    // Dates are compared by day only: two QDateTime values on the same day with different times
    // match, while a date against a null never does.
    if (isDate(a) || isDate(b)) {
        if (nullA || nullB) return false;
        return a.toDate() == b.toDate();
    }
    // Booleans are tested before numbers, so a stored Int 1 against a ticked box's true compares
    // true == true and counts as unchanged.
    if (a.metaType().id() == QMetaType::Bool || b.metaType().id() == QMetaType::Bool) {
        return a.toBool() == b.toBool();
    }
    // Worked case: an Int 3 typed against a stored Double 3.0 gives fabs(3.0 - 3.0) = 0 < 1e-9, so
    // no change is written.
    if (isNumber(a) || isNumber(b)) {
        if (nullA || nullB) return false;
        return std::fabs(a.toDouble() - b.toDouble()) < 1e-9;
    }
    // Everything else falls back to text, so "5" and "5.0" held as strings differ.
    return a.toString() == b.toString();
}

int glRecordOfCode(const QString& Code)
{
    // A blank code gives record 0 without running a query.
    if (Code.trimmed().isEmpty()) return 0;
    return cdata::scalar(QStringLiteral("select record from glac where glcode=:cGlcode"),
                         {{QStringLiteral("cGlcode"), Code}})
        .toInt();
}

// Copies the saved preferences into the global Settings slots. The one format string is filled by
// ApplyPriceFormat, stored, then filled again by ApplyQuantityFormat.
void refreshSettings(const QVariantMap& v)
{
    Settings[slot::BatchesOn] = v.value(QStringLiteral("batches")).toBool();
    Settings[slot::GstOn] = v.value(QStringLiteral("gstyes")).toBool();
    const int decimals = v.value(QStringLiteral("decplaces")).toInt();
    Settings[slot::PriceDecimals] = decimals;
    QString format;
    ApplyPriceFormat(decimals, format);
    Settings[slot::PriceFormat] = format;
    Settings[slot::LogUser] = v.value(QStringLiteral("loguser")).toBool();
    Settings[slot::LogLines] = v.value(QStringLiteral("loglines")).toInt();
    const int qtyDecimals = v.value(QStringLiteral("qtydecplaces")).toInt();
    Settings[slot::QuantityDecimals] = qtyDecimals;
    ApplyQuantityFormat(qtyDecimals, format);
    Settings[slot::QuantityFormat] = format;
    Settings[slot::RoundingOn] = v.value(QStringLiteral("rounding")).toBool();
    Settings[slot::GstLockOn] = v.value(QStringLiteral("gstlock")).toBool();
    Settings[slot::AllowPrevYearUpdate] = v.value(QStringLiteral("allowprevyrupd")).toBool();
    // The fiscal year start is built as day 01 of fiscalmonth1 (padded to two digits) in
    // currentyear, e.g. month 4 gives "01/04/" followed by the year.
    Settings[slot::FiscalYearStart] =
        StrToDate(QStringLiteral("01/") + PadZeros(v.value(QStringLiteral("fiscalmonth1")).toInt(), 2) +
                  QLatin1Char('/') + QString::number(v.value(QStringLiteral("currentyear")).toInt()));
    Settings[slot::ShowReset] = v.value(QStringLiteral("showreset")).toBool();
    Settings[slot::ReminderRefresh] = v.value(QStringLiteral("rmdrefresh")).toInt();
    Settings[slot::BarcodeType] = v.value(QStringLiteral("barcodetype")).toString();
}

}  // namespace

const std::array<PreferGLBox, 9>& PreferGLBoxes()
{
    // Built once. Only defdrctrl and defcrctrl take a control kind; this order is the order in
    // which the boxes are read and saved.
    static const std::array<PreferGLBox, 9> boxes{{
        {"defsales", "edtDefsales", GLBoxKind::Ordinary},
        {"defsalesretn", "edtDefsalesretn", GLBoxKind::Ordinary},
        {"defcashsale", "edtDefcashsale", GLBoxKind::Ordinary},
        {"defroundingadj", "edtDefroundingadj", GLBoxKind::Ordinary},
        {"defdrctrl", "edtDefdrctrl", GLBoxKind::DebtorsControl},
        {"defpurchases", "edtDefpurchases", GLBoxKind::Ordinary},
        {"defpurchasesretn", "edtDefpurchasesretn", GLBoxKind::Ordinary},
        {"defcashpur", "edtDefcashpur", GLBoxKind::Ordinary},
        {"defcrctrl", "edtDefcrctrl", GLBoxKind::CreditorsControl},
    }};
    return boxes;
}

QString CheckPreferGLCode(const QString& Code, GLBoxKind Kind, QString& Name)
{
    // Name is set before any test, so each early return leaves "Code is not valid" in it.
    Name = kCodeNotValid;
    if (Code.trimmed().isEmpty()) return kCodeNotValid;
    const db::Result rows = cdata::select(QStringLiteral("select glname, gltype from glac where glcode=:cGlcode"),
                                          {{QStringLiteral("cGlcode"), Code.trimmed()}});
    if (rows.rows.isEmpty()) return kCodeNotValid;
    Name = rows.value(0, QStringLiteral("glname")).toString();
    // Trimmed and upper-cased, so a stored "dl " still counts as "DL".
    const QString type = rows.value(0, QStringLiteral("gltype")).toString().trimmed().toUpper();
    // Both control kinds return from inside the switch; only Ordinary reaches the refusal below.
    // E.g. a "CL" account is accepted in defcrctrl but refused in defsales.
    switch (Kind) {
        case GLBoxKind::DebtorsControl:
            return type == QLatin1String("DL") ? QString() : QStringLiteral("GL code must be a debtors' control code");
        case GLBoxKind::CreditorsControl:
            return type == QLatin1String("CL") ? QString()
                                               : QStringLiteral("GL code must be a creditors' control code");
        case GLBoxKind::Ordinary:
            break;
    }
    if (type == QLatin1String("AL") || type == QLatin1String("DL") || type == QLatin1String("CL")) {
        return QStringLiteral("GL code cannot be an asset, debtors' or creditors' control code");
    }
    return QString();
}

QString CheckPreferEmail(const QString& Text)
{
    // A blank text passes without calling IsValidEmail.
    if (Text.trimmed().isEmpty() || IsValidEmail(Text)) return QString();
    return QStringLiteral("Email address is not valid");
}

QString CheckPreferDates(const QDate& From, const QDate& To, bool LeftFrom)
{
    // Worked cases: From set and To blank, leaving From, gives left valid and fromLater true, so
    // the order message. Leaving To instead gives "Date cannot be blank".
    const QDate& left = LeftFrom ? From : To;
    if (!left.isValid()) return QStringLiteral("Date cannot be blank");
    // A blank date is earlier than any date.
    const bool fromLater = From.isValid() && (!To.isValid() || From > To);
    if (fromLater) return QStringLiteral("Ending date must be later than or equal to the starting date");
    return QString();
}

QString CheckPreferAgeing(const std::array<int, 5>& Ages)
{
    // Each neighbouring pair is compared, so equal neighbours pass: {30,60,60,90,120} is accepted,
    // and {30,90,60,90,120} is refused at i = 2.
    for (int i = 1; i < 5; ++i) {
        if (Ages[i - 1] > Ages[i]) return QStringLiteral("Ageing period is not in ascending order");
    }
    return QString();
}

QString CheckPreferMaxLines(int MaxLines, int ClearLines)
{
    // This check and the next test the same condition from opposite sides, so whichever box was
    // left gets its own wording; equal counts pass both.
    return MaxLines < ClearLines ? QStringLiteral("Maximum lines must be greater than or equal to the lines to clear")
                                 : QString();
}

QString CheckPreferClearLines(int MaxLines, int ClearLines)
{
    return ClearLines > MaxLines ? QStringLiteral("Lines to clear must be less than or equal to the maximum lines")
                                 : QString();
}

QString CheckPreferReminderRefresh(const QString& Text)
{
    const QString t = Text.trimmed();
    if (t.isEmpty()) return QString();
    bool ok = false;
    // Worked cases: "0" and "300" pass; "2", "301" and "abc" are refused.
    const int n = t.toInt(&ok);
    if (ok && (n == 0 || (n >= 3 && n <= 300))) return QString();
    return QStringLiteral("Value is not valid");
}

QString CheckPreferBackupDir(const QString& Text)
{
    if (Text.trimmed().isEmpty()) return QString();
    // A path naming an existing file rather than a folder is refused as well.
    return QFileInfo(Text).isDir() ? QString() : QStringLiteral("Directory does not exist");
}

bool MoreThanOneBatchPerModule()
{
    // count(batchid) counts the batch ids of each module; a single module with two ids makes the
    // result true.
    const db::Result rows =
        cdata::select(QStringLiteral("select module, count(batchid) as nBatchid from batch group by module"));
    for (int row = 0; row < rows.rows.size(); ++row) {
        if (rows.value(row, QStringLiteral("nBatchid")).toInt() > 1) return true;
    }
    return false;
}

QString CheckPreferBatches(bool Ticked)
{
    // Ticking the box always passes; the batch table is queried only when it is cleared.
    if (Ticked || !MoreThanOneBatchPerModule()) return QString();
    return QStringLiteral(
        "Batch processing cannot be turned off if more than one batch ID per module has been created");
}

const std::array<PreferNumberingRow, 18>& PreferNumberingRows()
{
    // SavePreferences checks the rows in this order and reports only the first that fails. Each
    // stem also prefixes its prefix, suffix and lpad columns.
    static const std::array<PreferNumberingRow, 18> rows = {{
        {"General Ledger", "&Receipt:", "rct"},
        {"General Ledger", "&Journal Vr.:", "jv"},
        {"General Ledger", "Pett&y Cash Vr.:", "pc"},
        {"General Ledger", "Pay&ment Vr.:", "pv"},
        {"General Ledger", "&Other Vr.:", "ot"},
        {"Debtors' Ledger", "&Invoice/DO:", "inv"},
        {"Debtors' Ledger", "Cr&edit Note:", "cn"},
        {"Debtors' Ledger", "De&bit Note:", "dn"},
        {"Debtors' Ledger", "&Quotation:", "qt"},
        {"Debtors' Ledger", "Sales Order:", "ord"},
        {"Debtors' Ledger", "Consi&gn. Dlvry:", "csn"},
        {"Debtors' Ledger", "Consign. Sales:", "csnsale"},
        {"Debtors' Ledger", "Consign. Retn.:", "csnretn"},
        {"Creditors' Ledger", "&Debit Note:", "cdn"},
        {"Creditors' Ledger", "P&urchase Order:", "po"},
        {"Creditors' Ledger", "Con&sign. Retn.:", "csncretn"},
        {"Creditors' Ledger", "Consign. Sales:", "csncsale"},
        {"Stock Ledger", "Adjus&tment:", "sa"},
    }};
    return rows;
}

QString PreferNextField(const QString& Stem)
{
    // E.g. "inv" gives "nextinvno"; "ord" gives "ordnextno".
    return Stem == QLatin1String("ord") ? QStringLiteral("ordnextno")
                                        : QStringLiteral("next") + Stem + QStringLiteral("no");
}

QString CheckPreferNumbering(const QString& Stem, const QString& Prefix, int Next, int LeftZeroes,
                             const QString& Suffix)
{
    // The boxes keep what they are given in capitals; the length is the same.
    return CheckDocumentNumbering(Stem, Prefix, Next, LeftZeroes, Suffix);
}

bool PreferColumnNeverWritten(const QString& Column)
{
    // Built once on first call. arpcode1 to arpcode10 are added by the loop; the lookup
    // lower-cases the column, matching the lower-cased names of the read row.
    static const QSet<QString> never = [] {
        QSet<QString> s{QStringLiteral("record"),       QStringLiteral("coname"),         QStringLiteral("uconame"),
                        QStringLiteral("comaxpcbrate"), QStringLiteral("lastclosedate"),  QStringLiteral("updrepdir"),
                        QStringLiteral("srcrepdir"),    QStringLiteral("lastbackupdate"), QStringLiteral("tapdir"),
                        QStringLiteral("csnsaledate"),  QStringLiteral("csnretndate"),    QStringLiteral("csncrctdate"),
                        QStringLiteral("csncretndate"), QStringLiteral("csncsaledate"),   QStringLiteral("defmsic")};
        for (int i = 1; i <= 10; ++i) s.insert(QStringLiteral("arpcode") + QString::number(i));
        return s;
    }();
    return never.contains(Column.toLower());
}

PreferencesEdit ReadPreferencesForEdit()
{
    PreferencesEdit e;
    const db::Result r = cdata::select(QStringLiteral("select * from prefer"));
    // With no row the edit keeps its defaults, barcodeType "EAN13" included.
    if (r.rows.isEmpty()) return e;
    // Only the first row is read, and its column names are lower-cased.
    for (int c = 0; c < r.columns.size(); ++c) e.original.insert(r.columns[c].toLower(), r.rows.first().value(c));
    e.values = e.original;
    for (const PreferGLBox& box : PreferGLBoxes()) {
        QString code;
        // GetCodeOfRecord fills code from the stored record number of the box's field.
        GetCodeOfRecord(e.values.value(QLatin1String(box.field)).toInt(), QStringLiteral("glac"), code);
        e.glCodes.insert(QLatin1String(box.field), code);
    }
    e.backupDir = e.values.value(QStringLiteral("backupdir")).toString();
    const QString barcode = e.values.value(QStringLiteral("barcodetype")).toString();
    // Any other stored text, an empty one included, becomes "CODE128".
    e.barcodeType = barcode == QLatin1String("EAN13")    ? barcode
                    : barcode == QLatin1String("CODE39") ? barcode
                                                         : QStringLiteral("CODE128");
    e.emailTested = e.values.value(QStringLiteral("emailtested")).toBool();
    return e;
}

PreferencesSaveResult SavePreferences(PreferencesEdit& Edit, bool FieldsChangedFlag)
{
    // Cleared first so that a refusal from an earlier attempt does not outlive this one.
    Edit.refusedNumbering.clear();
    Edit.refusedNumberingReason.clear();
    // A server of "-" stands for mail being off, and then no test is required.
    if (FieldsChangedFlag && !Edit.emailTested &&
        Edit.values.value(QStringLiteral("emailsvr")).toString().trimmed() != QLatin1String("-")) {
        ui::showWarning(QStringLiteral(
            "One or more fields for email parameters have been changed. Please click the Test button to verify."));
        return PreferencesSaveResult::EmailTestNeeded;
    }

    // LogUser is changed before the commit so the log row follows the new setting; the catch puts
    // this value back.
    const QVariant logUserBefore = Settings[slot::LogUser];
    try {
        db::Transaction work(cdata::database());
        // A copy, so that Edit.values is replaced only after the commit succeeds.
        QVariantMap values = Edit.values;
        for (const PreferGLBox& box : PreferGLBoxes()) {
            values.insert(QLatin1String(box.field), glRecordOfCode(Edit.glCodes.value(QLatin1String(box.field))));
        }
        values.insert(QStringLiteral("backupdir"), Edit.backupDir);
        values.insert(QStringLiteral("emailtested"), Edit.emailTested);
        values.insert(QStringLiteral("barcodetype"), Edit.barcodeType);

        // Only what the user changed is written: a column the dialog left
        // alone (a document counter above all) may have moved on another
        // workstation since the dialog read the row.
        db::FieldValues changes;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const QString column = it.key();
            // Columns the read row lacked are skipped along with the never-written ones, so keys
            // added to values outside the row are not written.
            if (PreferColumnNeverWritten(column) || !Edit.original.contains(column)) continue;
            if (sameValue(Edit.original.value(column), it.value())) continue;
            changes.append({column, it.value()});
        }
        // A text longer than its field keeps would be cut by the write:
        // the save is refused, naming the field, and nothing is written.
        const db::TableDef* prefer = FindCompanyTableDef(QStringLiteral("prefer"));
        // With no table definition found, the length check is skipped.
        const QString tooLong = prefer ? db::textTooLong(*prefer, changes) : QString();
        if (!tooLong.isEmpty()) {
            ui::showWarning(QStringLiteral("The preferences have not been saved. ") + tooLong);
            return PreferencesSaveResult::Failed;
        }
        // Every row's next number must fit the documents it numbers, lest
        // each of their saves be refused. A counter the user left alone is
        // judged as stored now: another workstation may have moved it on.
        const db::Result stored = cdata::select(QStringLiteral("select * from prefer"));
        for (const PreferNumberingRow& row : PreferNumberingRows()) {
            const QString stem = QLatin1String(row.stem);
            const QString next = PreferNextField(stem);
            const bool typed =
                std::any_of(changes.cbegin(), changes.cend(), [&](const auto& c) { return c.first == next; });
            // E.g. the user left nextinvno alone while it was stored at 100: the check uses 100,
            // not the value read when the dialog opened.
            const int counter =
                typed || stored.rows.isEmpty() ? values.value(next).toInt() : stored.value(0, next).toInt();
            const QString reason = CheckPreferNumbering(stem, values.value(stem + QStringLiteral("prefix")).toString(),
                                                        counter, values.value(stem + QStringLiteral("lpad")).toInt(),
                                                        values.value(stem + QStringLiteral("suffix")).toString());
            if (reason.isEmpty()) continue;
            Edit.refusedNumbering = stem;
            Edit.refusedNumberingReason = reason;
            ui::showWarning(QStringLiteral("The preferences have not been saved. ") + reason);
            return PreferencesSaveResult::NumberTooLong;
        }
        if (!changes.isEmpty()) {
            // The update is keyed by the record of the row as read; with no changes it is skipped,
            // yet the log row is still written and committed.
            cdata::update(QStringLiteral("prefer"), Edit.original.value(QStringLiteral("record")).toLongLong(),
                          changes);
        }
        // The log row follows the logging setting being saved.
        Settings[slot::LogUser] = values.value(QStringLiteral("loguser")).toBool();
        WriteUserLog(QStringLiteral("Change Preferences"), QStringLiteral("CHGPREFER"), QString());
        // CommitSave's returned text is handed to ShowSaved after the working copy is updated.
        const QString notDurable = CommitSave(work);

        Edit.values = values;
        // Original takes the saved values so that a later save in the same dialog compares against
        // them.
        Edit.original = values;
        refreshSettings(values);
        ShowSaved(notDurable);
        return PreferencesSaveResult::Saved;
    } catch (const std::exception&) {
        Settings[slot::LogUser] = logUserBefore;
        ShowSaveFailure(std::current_exception(), QStringLiteral("SavePreferences"),
                        QStringLiteral("The preferences could not be saved at this time. Please try again later."));
        return PreferencesSaveResult::Failed;
    }
}

mail::ServerSettings PreferMailSettings(const QVariantMap& Values)
{
    mail::ServerSettings s;
    // Only the host is trimmed; user name and password are sent as typed. The port comes from
    // toInt.
    s.host = Values.value(QStringLiteral("emailsvr")).toString().trimmed();
    s.port = Values.value(QStringLiteral("emailport")).toInt();
    s.userName = Values.value(QStringLiteral("emailname")).toString();
    s.password = Values.value(QStringLiteral("emailpass")).toString();
    s.security = Values.value(QStringLiteral("emailsecure")).toBool() ? mail::Security::TlsOnConnect
                                                                      : mail::Security::StartTlsWhenOffered;
    s.caFile = PreferMailTrustFile;
    s.timeoutSeconds = PreferMailTimeoutSeconds;
    return s;
}

bool TestPreferMailConnection(const QVariantMap& Values, bool& Tested, const std::function<void(bool Ok)>& Outcome)
{
    if (Values.value(QStringLiteral("emailsvr")).toString().trimmed() == QLatin1String("-")) return false;
    const mail::Result r = mail::testConnection(PreferMailSettings(Values));
    // Tested and Outcome both receive the result before any message appears; a failed test still
    // returns true.
    Tested = r.ok;
    if (Outcome) Outcome(r.ok);
    if (r.ok) {
        ui::showInformation(QStringLiteral("Test connection to the mail server successfully carried out"));
    } else {
        ui::Message m;
        m.kind = ui::MessageKind::Error;
        m.text = QStringLiteral("Unable to test connect to the mail server");
        // The server's reason follows a blank line when there is one.
        if (!r.error.isEmpty()) m.text += QStringLiteral("\n\n") + r.error;
        ui::prompter().message(m);
    }
    return true;
}
