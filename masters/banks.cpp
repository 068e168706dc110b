/*
 * Checks and saves the bank accounts used for cheque writing, and keeps each bank's cheque
 * numbers. The form edits a QVector of ChequeNumber in memory through AllocateChequeNumbers and
 * DeleteChequeRange, which never touch the database. ReadBank and ReadChequeNumbers load a bank.
 * SaveBank runs the same field checks the form uses, then writes the bank row, its user-log rows
 * and the reconciled cheque list in one transaction. BankDeleteRefusal is a separate check:
 * DeleteBank does not call it.
 */
#include "masters/banks.h"

#include "core/literal.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "services/lookups.h"
#include "services/moduleaccess.h"
#include "services/companydata.h"

#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace {
// Exactly six ASCII digits and nothing else, so "12345" and "1234567" both fail. The range helpers
// depend on this, because it makes the text order of cheque numbers match their numeric order.
bool sixDigits(const QString& t)
{
    static const QRegularExpression re(S("^[0-9]{6}$"));
    return re.match(t).hasMatch();
}

// Zero-pads to six places: 42 becomes "000042". Callers pass values parsed from six-digit texts,
// so the result never grows past six characters.
QString six(int n) { return QString::number(n).rightJustified(6, QLatin1Char('0')); }

// Orders by the cheque-number text. With every entry six digits this is numeric order, so "000099"
// comes before "000100".
void sortList(QVector<ChequeNumber>& list)
{
    std::sort(list.begin(), list.end(),
              [](const ChequeNumber& a, const ChequeNumber& b) { return a.chequeno < b.chequeno; });
}
}  // namespace

// Both outputs are cleared first and filled only once the account passes the type checks, so a
// "Duplicate code found" result still returns the account's record and name. The duplicate test
// refuses the code when any bank with a positive record other than BankRecord already points at
// the account. While adding, BankRecord is 0, so every existing bank counts.
QString CheckBankGlCode(const QString& Code, int BankRecord, int* GlRecNo, QString* GlName)
{
    if (GlRecNo) *GlRecNo = 0;
    if (GlName) GlName->clear();
    if (Code.trimmed().isEmpty()) return S("Blank GL code not allowed");
    const db::Result q =
        cdata::select(S("select record, glname, gltype from glac where glcode=:cGlcode"), {{S("cGlcode"), Code.trimmed()}});
    if (q.rows.isEmpty()) return S("GL code is not valid");
    const QString type = q.value(0, S("gltype")).toString();
    if (type == QLatin1String("DL")) return S("Debtors'") + S(" control code not allowed");
    if (type == QLatin1String("CL")) return S("Creditors'") + S(" control code not allowed");
    if (type == QLatin1String("AL")) return S("Asset") + S(" control code not allowed");
    const int glrecno = q.value(0, S("record")).toInt();
    if (GlRecNo) *GlRecNo = glrecno;
    if (GlName) *GlName = q.value(0, S("glname")).toString();
    const db::Result b =
        cdata::select(S("select record from cwbank where glrecno=:nGlrecno and record>0 "), {{S("nGlrecno"), glrecno}});
    for (int row = 0; row < b.rows.size(); ++row)
        if (b.value(row, S("record")).toInt() != BankRecord) return S("Duplicate code found");
    return QString();
}

// Looks only at the account type. A code not in the chart yields an empty type and passes here,
// leaving CheckBankGlCode to refuse it.
QString CheckChosenBankGlCode(const QString& Code)
{
    const QString type =
        cdata::scalar(S("select gltype from glac where glcode=:cGlcode"), {{S("cGlcode"), Code.trimmed()}}).toString();
    if (type == QLatin1String("AL") || type == QLatin1String("DL") || type == QLatin1String("CL"))
        return S("GL code cannot be an asset, debtors' or creditors' control code");
    return QString();
}

QString CheckBankFieldText(const QString& Text)
{
    return Text.trimmed().isEmpty() ? S("Field cannot be blank") : QString();
}

// The reserved-word test ignores case and surrounding blanks, so " bank " is refused as well.
QString CheckChequeFormatText(const QString& Text)
{
    if (Text.trimmed().isEmpty()) return S("Field cannot be blank");
    if (Text.trimmed().toUpper() == QLatin1String("BANK"))
        return S("BANK is a reserved word and cannot be used for the cheque format field");
    return QString();
}

// Blanks and dashes are stripped first, and what remains must be one or more digits.
// "1-2345678-90" reduces to "1234567890" and passes. "--" reduces to nothing and fails, and a tab
// or letter anywhere fails.
QString CheckBankAccountNoText(const QString& Text)
{
    if (Text.trimmed().isEmpty()) return S("Field cannot be blank");
    QString digits = Text;
    digits.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    static const QRegularExpression re(S("^[0-9]+$"));
    if (!re.match(digits).hasMatch()) return S("Bank account number can only contain dashes, spaces and numbers");
    return QString();
}

// Only the blank test trims, so a value with a leading or trailing blank fails the six-digit test
// instead of passing.
QString CheckChequeNumberText(const QString& Text)
{
    if (Text.trimmed().isEmpty()) return S("Field cannot be blank");
    if (!sixDigits(Text)) return S("Field must contain only 6 digits");
    if (Text == QLatin1String("000000")) return S("Field must contain a value");
    return QString();
}

// Returns 0 without change when either end is not six digits, and does nothing when Start exceeds
// End. Numbers already listed are skipped: a list holding 000101 with the range 000100 to 000102
// gains 000100 and 000102, and the call returns 2. New entries are unused and have no cheque-log
// link. The whole list is re-sorted afterwards.
int AllocateChequeNumbers(QVector<ChequeNumber>& List, const QString& Start, const QString& End)
{
    if (!sixDigits(Start) || !sixDigits(End)) return 0;
    QSet<QString> have;
    for (const ChequeNumber& c : List) have.insert(c.chequeno);
    int added = 0;
    for (int n = Start.toInt(); n <= End.toInt(); ++n) {
        const QString no = six(n);
        if (have.contains(no)) continue;
        List.push_back({no, false, 0});
        have.insert(no);
        ++added;
    }
    sortList(List);
    return added;
}

// The plural follows the count: 1 gives "1 cheque number added" and 0 gives "0 cheque numbers
// added".
QString ChequesAddedMessage(int Count)
{
    return QString::number(Count) + S(" cheque number") + (Count == 1 ? QString() : S("s")) + S(" added");
}

// Compares the texts, which matches numeric order only for six-digit values. Used numbers are
// removed like any other, and an inverted range removes nothing.
int DeleteChequeRange(QVector<ChequeNumber>& List, const QString& Start, const QString& End)
{
    const auto before = List.size();
    List.erase(std::remove_if(List.begin(), List.end(),
                              [&](const ChequeNumber& c) { return c.chequeno >= Start && c.chequeno <= End; }),
               List.end());
    return static_cast<int>(before - List.size());
}

// The left join keeps a bank whose GL record has no row in glac, giving it an empty glcode. A
// missing bank returns a default BankData with record 0.
BankData ReadBank(int Record)
{
    BankData d;
    const db::Result q = cdata::select(S("select b.*, g.glcode from cwbank b left join glac g on g.record=b.glrecno "
                                         "where b.record=:nRecord"),
                                       {{S("nRecord"), Record}});
    if (q.rows.isEmpty()) return d;
    d.record = Record;
    d.glcode = q.value(0, S("glcode")).toString();
    d.chqprefix = q.value(0, S("chqprefix")).toString();
    d.chqformat = q.value(0, S("chqformat")).toString();
    d.word1width = q.value(0, S("word1width")).toInt();
    d.bankname = q.value(0, S("bankname")).toString();
    d.payee1width = q.value(0, S("payee1width")).toInt();
    d.bankaddress = q.value(0, S("bankaddress")).toString();
    d.bankacno = q.value(0, S("bankacno")).toString();
    return d;
}

// Ordered by number, the same order AllocateChequeNumbers keeps.
QVector<ChequeNumber> ReadChequeNumbers(int BankRecord)
{
    QVector<ChequeNumber> list;
    const db::Result q = cdata::select(S("select * from cwchq where cwbankrecno=:nCwbankrecno order by chequeno"),
                                       {{S("nCwbankrecno"), BankRecord}});
    for (int row = 0; row < q.rows.size(); ++row)
        list.push_back({q.value(row, S("chequeno")).toString(), q.value(row, S("used")).toBool(),
                        q.value(row, S("cwlogrecno")).toInt()});
    return list;
}

// The transaction is opened before any check, so a throw at any later point leaves nothing
// committed. Data.record and Data.notDurable are set only after CommitSave, so a failed add leaves
// the record at 0. The checks run in order, and the first message found is thrown.
int SaveBank(BankData& Data, const QVector<ChequeNumber>& List, const QVector<PendingLog>& Logs, const BankAsRead* AsRead)
{
    const bool adding = Data.record <= 0;
    db::Transaction tx(cdata::database());
    int glrecno = 0;
    QString why = CheckBankGlCode(Data.glcode, Data.record, &glrecno);
    for (const QString& t : {Data.chqprefix, Data.bankname, Data.bankaddress})
        if (why.isEmpty()) why = CheckBankFieldText(t);
    if (why.isEmpty()) why = CheckChequeFormatText(Data.chqformat);
    if (why.isEmpty()) why = CheckBankAccountNoText(Data.bankacno);
    if (!why.isEmpty()) throw std::runtime_error(why.toStdString());
    // These parameters serve only the plain update; the insert and updateChanged paths build their
    // own field maps.
    const QVariantMap p = {{S("nGlrecno"), glrecno},           {S("cChqprefix"), Data.chqprefix},
                           {S("cChqformat"), Data.chqformat},   {S("nWord1width"), Data.word1width},
                           {S("cBankname"), Data.bankname},     {S("nPayee1width"), Data.payee1width},
                           {S("cBankaddress"), Data.bankaddress}, {S("cBankacno"), Data.bankacno},
                           {S("nRecord"), Data.record}};
    int record = Data.record;
    // There are three paths. An add inserts and takes the new record. A change with a row as read
    // writes only the fields that differ from it. Any other change rewrites every field and treats
    // an affected-row count other than 1 as the bank deleted by another user.
    if (adding) {
        record = static_cast<int>(cdata::insert(S("cwbank"), {{S("glrecno"), glrecno},
                                                              {S("chqprefix"), Data.chqprefix},
                                                              {S("chqformat"), Data.chqformat},
                                                              {S("word1width"), Data.word1width},
                                                              {S("bankname"), Data.bankname},
                                                              {S("payee1width"), Data.payee1width},
                                                              {S("bankaddress"), Data.bankaddress},
                                                              {S("bankacno"), Data.bankacno}}));
    } else if (AsRead && !AsRead->row.isEmpty()) {
        cdata::updateChanged(S("cwbank"), record, AsRead->row,
                             {{S("glrecno"), glrecno},
                              {S("chqprefix"), Data.chqprefix},
                              {S("chqformat"), Data.chqformat},
                              {S("word1width"), Data.word1width},
                              {S("bankname"), Data.bankname},
                              {S("payee1width"), Data.payee1width},
                              {S("bankaddress"), Data.bankaddress},
                              {S("bankacno"), Data.bankacno}});
    } else if (cdata::execute(S("update cwbank set glrecno=:nGlrecno, chqprefix=:cChqprefix, chqformat=:cChqformat, "
                                "word1width=:nWord1width, bankname=:cBankname, payee1width=:nPayee1width, "
                                "bankaddress=:cBankaddress, bankacno=:cBankacno where record=:nRecord"),
                              p) != 1) {
        throw db::Error(8708, S("The bank account was deleted by another user"));
    }
    // The bank's own log row is written before the held-back ones, all in the same transaction, so
    // they are kept only if the save commits.
    WriteUserLog(adding ? S("Add Bank Account") : S("Change Bank Account"), adding ? S("ADD") : S("CHANGE"),
                 Data.bankacno);
    for (const PendingLog& l : Logs) WriteUserLog(l.module, l.action, l.remarks);

    // Stored numbers still in the list keep their rows (a printed cheque's
    // used flag and cheque-log link with them); the others go, and the new
    // ones are added. Against the list as read, only the numbers the user
    // took out go: those another workstation added meanwhile stay.
    QSet<QString> wanted;
    for (const ChequeNumber& c : List)
        if (!c.chequeno.isEmpty()) wanted.insert(c.chequeno);
    QSet<QString> removed;
    if (AsRead && !AsRead->row.isEmpty()) {
        for (const ChequeNumber& c : AsRead->cheques)
            if (!wanted.contains(c.chequeno)) removed.insert(c.chequeno);
    }
    // Numbers kept so far. The insert loop below also uses this set, so it never adds a number
    // that already has a row.
    QSet<QString> stored;
    // Ordering by record within each number means the duplicate kept is the one with the lowest
    // record.
    const db::Result rows = cdata::select(S("select record, chequeno from cwchq where cwbankrecno=:nCwbankrecno order by chequeno, record"),
                                          {{S("nCwbankrecno"), record}});
    for (int i = 0; i < rows.rows.size(); ++i) {
        const QString no = rows.value(i, S("chequeno")).toString();
        // With a row as read, a stored number stays unless the user removed it. For example, read
        // {000100, 000101}, list {000101, 000102} and stored {000100, 000101, 000105} delete only
        // 000100. Without a row as read, only listed numbers stay.
        const bool keep = AsRead && !AsRead->row.isEmpty() ? !removed.contains(no) : wanted.contains(no);
        if (keep && !stored.contains(no)) {
            stored.insert(no);
            continue;
        }
        // Taken out of the list, or a duplicate row of a kept number (the
        // first is kept).
        cdata::execute(S("delete from cwchq where record=:nRecord"), {{S("nRecord"), rows.value(i, S("record"))}});
    }
    // Inserts each listed number that has no row, carrying the list's used flag and cheque-log
    // link. Adding it to stored also skips any repeat of it in the list. In the example above,
    // only 000102 is inserted.
    for (const ChequeNumber& c : List) {
        if (c.chequeno.isEmpty() || stored.contains(c.chequeno)) continue;
        cdata::execute(S("insert into cwchq (cwbankrecno, chequeno, used, cwlogrecno) values (:nCwbankrecno, "
                         ":cChequeno, :lUsed, :nCwlogrecno)"),
                       {{S("nCwbankrecno"), record},
                        {S("cChequeno"), c.chequeno},
                        {S("lUsed"), c.used},
                        {S("nCwlogrecno"), c.cwlogrecno}});
        stored.insert(c.chequeno);
    }
    Data.notDurable = CommitSave(tx);
    Data.record = record;
    return record;
}

// Empty unless IsRecordInUse reports the record as used for cwbank.
QString BankDeleteRefusal(int Record)
{
    return IsRecordInUse(Record, S("cwbank")) ? S("This bank account cannot be deleted currently because it is being used")
                                              : QString();
}

// Reads the account number before the delete so the user-log row can still name it.
void DeleteBank(int Record)
{
    db::Transaction tx(cdata::database());
    const QString acno =
        cdata::scalar(S("select bankacno from cwbank where record=:nRecord"), {{S("nRecord"), Record}}).toString();
    cdata::execute(S("delete from cwbank where record=:nRecord"), {{S("nRecord"), Record}});
    WriteUserLog(S("Delete Bank Account"), S("DELETE"), acno);
    CommitSave(tx);
}
