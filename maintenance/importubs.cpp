/*
 * Imports GL accounts, debtors, creditors and stock items from comma-separated text files, and
 * keeps the chosen file names in a settings text file in the data folder. ParseUbsLine splits a
 * line into a fixed number of fields. ImportUbsFiles reads each named file in the order GL,
 * debtors, creditors, stock, skipping header lines, and passes each line to writeRow, which
 * updates the row with the same code or appends one. All files share one transaction that commits
 * only after the last file, and any refused line throws before the commit. UbsOne selects a layout
 * with four header lines and shifted field positions.
 */
#include "maintenance/importubs.h"
#include "maintenance/importvalues.h"

#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/commitsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"
#include "platform/sys/ownfiles.h"
#include "services/companydata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Kept in the data folder as plain lines in a fixed order: folder, GL, debtors, creditors, stock.
QString settingsFile()
{
    return QDir(DataDir).filePath(QStringLiteral("impubs.txt"));
}

// The first row's record of a code table; 0 when it is empty.
qint64 firstRecord(const QString& Table)
{
    return cdata::scalar(QStringLiteral("select record from ") + Table + QStringLiteral(" order by record")).toLongLong();
}

// "ST file, line 5, field name: ...": the refusal of a line of a file.
[[noreturn]] void refuseLine(const QString& Where, const QString& Field, const QString& Problem)
{
    throw db::Error(db::ErrEngine, QStringLiteral("%1, field %2: %3").arg(Where, Field, Problem));
}

// Writes one record: the row with the key, appended when there is none.
// Where names the file and line the record comes from.
void writeRow(const QString& Table, const QString& KeyField, const QString& Key, const db::FieldValues& Values, const db::TableDef& Def,
              const QString& Where)
{
    // The key is added only for the insert and the length check; an update writes Values alone,
    // which leaves the key unchanged.
    db::FieldValues all = Values;
    all.prepend({KeyField, Key});
    // A value longer than its field is an error, never cut short.
    for (const auto& [name, value] : all) {
        const db::FieldDef* f = Def.findField(name);
        // Only string fields with a declared size are checked, the key included.
        if (f && f->type == db::FieldType::String && f->size > 0) {
            const ImportedValue text = ImportedText(value, f->size);
            if (!text.problem.isEmpty()) refuseLine(Where, name, text.problem);
        }
    }
    const QVariant rec = cdata::scalar(QStringLiteral("select record from ") + Table + QStringLiteral(" where ") + KeyField + QStringLiteral("=:cKey"),
                                       {{QStringLiteral("cKey"), Key}});
    // A null or missing record means no row has the code, so the full set is appended together
    // with its key.
    if (rec.isValid() && !rec.isNull()) {
        cdata::update(Table, rec.toLongLong(), Values);
    } else {
        cdata::insert(Table, all);
    }
}

// A price read as an amount: text that is no number reads as 0, a number
// the books cannot hold (1e308, 1e15) refuses the line.
double price(const QString& Text, const QString& Where)
{
    double v = 0;
    // The range is checked only on text that is a number; anything else goes straight to
    // ParseAmount.
    if (!TextIsNumber(Text, &v)) return ParseAmount(Text);
    const QString problem = AmountRangeProblem(v);
    if (!problem.isEmpty()) refuseLine(Where, QStringLiteral("baseprice"), problem);
    return ParseAmount(Text);
}

}  // namespace

QStringList ParseUbsLine(const QString& Line)
{
    QStringList fields;
    QString current;
    // q counts the quotes in the current field. Inside quotes (q is 1) a comma is kept as text,
    // and after the closing quote (q is 2) the next character ends the field and is dropped. For
    // example, "a,b",c splits into a,b and c.
    int q = 0;
    auto endField = [&] {
        fields << current;
        current.clear();
        q = 0;
    };
    for (const QChar c : Line) {
        if ((c == QLatin1Char(',') && q == 0) || q == 2) {
            endField();
        } else if (c == QLatin1Char('"')) {
            ++q;
        } else {
            current += c;
        }
    }
    // A trailing empty field is not added here; the padding below restores it, and any fields
    // beyond UbsFieldCount are dropped.
    if (!current.isEmpty()) fields << current;
    while (fields.size() < UbsFieldCount) fields << QString();
    return fields.mid(0, UbsFieldCount);
}

UbsSettings LoadUbsSettings(const QString& DefaultFolder)
{
    UbsSettings s;
    s.folder = DefaultFolder;
    QFile f(settingsFile());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return s;
    QTextStream in(&f);
    // Lines are taken by position, and every line from the fifth on overwrites stock, so the last
    // one wins. A missing file keeps the given default folder and empty names.
    int n = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        switch (++n) {
        case 1: s.folder = line; break;
        case 2: s.gl = line; break;
        case 3: s.debtors = line; break;
        case 4: s.creditors = line; break;
        default: s.stock = line; break;
        }
    }
    return s;
}

void SaveUbsSettings(const UbsSettings& S)
{
    // A file of the company folder: never written through a link planted
    // under its name.
    const int fd = sys::openOwnFile(settingsFile(), O_WRONLY | O_CREAT | O_TRUNC);
    // When the file cannot be opened, the settings go unsaved and nothing is reported.
    if (fd < 0) return;
    QFile f;
    if (!f.open(fd, QIODevice::WriteOnly | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    QTextStream out(&f);
    // Writes each value on its own line, in the order LoadUbsSettings reads them back.
    for (const QString& line : {S.folder, S.gl, S.debtors, S.creditors, S.stock}) out << line << '\n';
}

QString CheckUbsFolder(const QString& Folder)
{
    if (Folder.trimmed().isEmpty()) return QStringLiteral("Directory cannot be blank");
    if (!QFileInfo(Folder.trimmed()).isDir()) return QStringLiteral("Directory does not exist");
    return QString();
}

QString ResolveUbsFile(const QString& Folder, const QString& Name)
{
    const QString n = Name.trimmed();
    // A name that contains a slash or backslash is taken as a path of its own, with backslashes
    // turned into slashes; a bare name is joined to the folder.
    if (n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\'))) return QString(n).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(Folder.trimmed()).filePath(n);
}

QString CheckUbsFile(const QString& Folder, const QString& Name)
{
    // A blank name passes, and the import then skips that kind.
    if (Name.trimmed().isEmpty()) return QString();
    const QString path = ResolveUbsFile(Folder, Name);
    if (QFileInfo::exists(path)) return QString();
    // File names are matched without case.
    const QFileInfo fi(path);
    for (const QString& f : fi.dir().entryList(QDir::Files)) {
        if (f.compare(fi.fileName(), Qt::CaseInsensitive) == 0) return QString();
    }
    return QStringLiteral("File does not exist");
}

UbsImportOutcome ImportUbsFiles(const UbsSettings& Files, bool UbsOne, const ui::Progress& P)
{
    UbsImportOutcome out;
    // UbsOne files carry four header lines and the others one; header lines still count toward the
    // line numbers in messages.
    const int headers = UbsOne ? 4 : 1;
    try {
        db::Database& data = cdata::database();
        db::Transaction t(data);
        // The default sale and purchase tax records from preferences are set on every stock item;
        // with no preferences row both stay null.
        const db::Result taxes = cdata::select(QStringLiteral("select defsaletaxrecno, defpurtaxrecno from prefer "));
        const QVariant saleTax = taxes.rows.isEmpty() ? QVariant() : taxes.rows.first().value(0);
        const QVariant purTax = taxes.rows.isEmpty() ? QVariant() : taxes.rows.first().value(1);
        struct Kind {
            QString name, word, table, key;
        };
        const Kind kinds[] = {{Files.gl, QStringLiteral("GL"), QStringLiteral("glac"), QStringLiteral("glcode")},
                              {Files.debtors, QStringLiteral("DR"), QStringLiteral("ardata"), QStringLiteral("arpcode")},
                              {Files.creditors, QStringLiteral("CR"), QStringLiteral("apdata"), QStringLiteral("arpcode")},
                              {Files.stock, QStringLiteral("ST"), QStringLiteral("stokdat"), QStringLiteral("code")}};
        // Kinds are imported in this order, and a blank file name skips its kind.
        for (const Kind& k : kinds) {
            if (k.name.trimmed().isEmpty()) continue;
            const QString importing = QStringLiteral("Importing ") + k.word + QStringLiteral("...");
            P.step(importing);
            P.logLine(importing);
            const db::TableDef def = db::readTableDef(data, k.table);
            qint64 area = 0, type = 0, salesman = 0;
            // Debtors get the first area, debtor type and salesperson records as links, each 0
            // when its table is empty.
            if (k.word == QLatin1String("DR")) {
                area = firstRecord(QStringLiteral("area"));
                type = firstRecord(QStringLiteral("arptype"));
                salesman = firstRecord(QStringLiteral("sp"));
            }
            QString path = ResolveUbsFile(Files.folder, k.name);
            // A missing file is looked for again by name without case, as CheckUbsFile does.
            if (!QFileInfo::exists(path)) {
                const QFileInfo fi(path);
                for (const QString& f : fi.dir().entryList(QDir::Files))
                    if (f.compare(fi.fileName(), Qt::CaseInsensitive) == 0) path = fi.dir().filePath(f);
            }
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                throw db::Error(db::ErrEngine, QStringLiteral("The file %1 cannot be read").arg(path));
            }
            QTextStream in(&file);
            int lines = 0;
            while (!in.atEnd()) {
                const QString line = in.readLine();
                // lines counts every line read, headers included, so it is the line number in the
                // file.
                if (++lines <= headers) continue;
                const QStringList f = ParseUbsLine(line);
                // A line with a blank code is skipped without error.
                if (f.at(0).isEmpty()) continue;
                const QString refused = ImportedCodeProblem(f.at(0));
                if (!refused.isEmpty()) {
                    throw db::Error(db::ErrEngine, QStringLiteral("%1 file, line %2: %3").arg(k.word).arg(lines).arg(refused));
                }
                const QString where = QStringLiteral("%1 file, line %2").arg(k.word).arg(lines);
                db::FieldValues v;
                // GL accounts come in as type BS with a fixed category and order; the file gives
                // only the code and the name.
                if (k.word == QLatin1String("GL")) {
                    v = {{QStringLiteral("glname"), f.at(1)},
                         {QStringLiteral("gltype"), QStringLiteral("BS")},
                         {QStringLiteral("fincategory"), QStringLiteral("IN")},
                         {QStringLiteral("finorder"), 1},
                         {QStringLiteral("fadepnrecno"), 0}};
                } else if (k.word == QLatin1String("ST")) {
                    // The name is field 2 in both layouts. The full description joins fields 2 and
                    // 3 under UbsOne, or fields 1 and 2 otherwise, with a newline between them,
                    // and the price is field 5 or 4.
                    v = {{QStringLiteral("name"), f.at(2)},
                         {QStringLiteral("fulldesc"), UbsOne ? f.at(2) + QLatin1Char('\n') + f.at(3) : f.at(1) + QLatin1Char('\n') + f.at(2)},
                         {QStringLiteral("baseprice"), price(UbsOne ? f.at(5) : f.at(4), where)},
                         {QStringLiteral("ums"), QStringLiteral("EA")},
                         {QStringLiteral("taxrecno"), saleTax},
                         {QStringLiteral("purtaxrecno"), purTax}};
                } else {
                    v = {{QStringLiteral("arpname"), f.at(1)}};
                    if (UbsOne) {
                        v << qMakePair(QStringLiteral("arpcp"), QVariant(f.at(3))) << qMakePair(QStringLiteral("arpadd1"), QVariant(f.at(4)))
                          << qMakePair(QStringLiteral("arpadd2"), QVariant(f.at(5)))
                          << qMakePair(QStringLiteral("arpadd3"), QVariant(f.at(7).isEmpty() ? f.at(6) : f.at(6) + QStringLiteral(", ") + f.at(7)))
                          << qMakePair(QStringLiteral("arptel1"), QVariant(f.at(8))) << qMakePair(QStringLiteral("arpfax"), QVariant(f.at(9)));
                    } else {
                        v << qMakePair(QStringLiteral("arpcp"), QVariant(f.at(2))) << qMakePair(QStringLiteral("arptel1"), QVariant(f.at(3)))
                          << qMakePair(QStringLiteral("arpfax"), QVariant(f.at(4)));
                    }
                    if (k.word == QLatin1String("DR")) {
                        v << qMakePair(QStringLiteral("arparearecno"), QVariant(area)) << qMakePair(QStringLiteral("arpdtyperecno"), QVariant(type))
                          << qMakePair(QStringLiteral("arpsprecno"), QVariant(salesman));
                    }
                }
                // The code in field 0 is the key, and an existing row with that code is updated in
                // place.
                writeRow(k.table, k.key, f.at(0), v, def, where);
            }
            // The reported count includes header lines.
            P.lineDone(QStringLiteral(" (") + QString::number(lines) + QStringLiteral(" Lines)"));
        }
        // Committed once after every kind, so a refusal in the stock file also discards the GL,
        // debtor and creditor rows.
        CommitSave(t);
        out.ok = true;
    } catch (const db::Error& e) {
        out.error = e.message();
    }
    return out;
}
