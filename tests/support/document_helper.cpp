// A workstation saving sales and purchase documents through the document
// save, for the tests of several workstations on one company folder.
//   document_helper <company folder> <program folder> new <count>
//       saves <count> new debtors' invoices to D001 with empty numbers
//   document_helper <company folder> <program folder> typed <number>
//       saves a creditors' invoice to C001 under the typed number
//   document_helper <company folder> <program folder> change <record> <count>
//       saves the debtors' invoice <record> <count> times, each time with
//       lines of its own
// Prints one line per save: the number saved, or "refused: " and the
// message. A save that failed (locks held too long) is tried again.

#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "documents/documentcalc.h"
#include "documents/documentsave.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "services/companydata.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

DocLine makeLine(const QString& code, double qty, double price)
{
    DocLine l;
    l.code = code;
    l.stkrecno = cdata::scalar(QStringLiteral("select record from stokdat where code=:c"), {{"c", code}}).toInt();
    l.glrecno = cdata::scalar(QStringLiteral("select defsales from prefer")).toInt();
    l.maindesc = code;
    l.qty = qty;
    l.unitp = price;
    RecalcLine(l, true, 0);
    return l;
}

DocumentSaveResult save(DocumentSaveRequest r)
{
    for (int attempt = 1;; ++attempt) {
        DocumentSaveRequest copy = r;
        const DocumentSaveResult res = SaveDocument(copy);
        if (res.outcome != DocumentSaveResult::Failed || attempt >= 200) return res;
    }
}

DocumentSaveRequest request(DocKind Kind, const QString& Party, const QVector<DocLine>& Lines)
{
    DocumentSaveRequest r;
    r.kind = Kind;
    r.partyCode = Party;
    r.header.date = QDate(2024, 4, 2);
    r.lines = Lines;
    r.signingUser = QStringLiteral("<Manual>");
    r.module = QStringLiteral("Workstation");
    r.totals = RecalcTotals(r.lines, r.header, {});
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 5) {
        err << "bad arguments\n";
        return 2;
    }
    DataDir = args[1];
    ProgramDir = args[2];
    const QString job = args[3];
    try {
        db::Session::setTablePassword(TablePassword);
        db::Session::setProgramDir(ProgramDir);
        CreateTempModule(DataDir, ProgramDir);
        CreateQueryModules();
        CreateTableModule();
        dtaTemp->dbaData.setBusyTimeout(20000);
        Settings[slot::GstOn] = true;
        CurrentUserRecNo = 1;
        auto report = [&](const DocumentSaveResult& res) {
            if (res.outcome == DocumentSaveResult::Saved)
                out << res.number << "\n";
            else
                out << "refused: " << res.message << "\n";
            out.flush();
        };
        if (job == QLatin1String("new")) {
            for (int i = 0; i < args[4].toInt(); ++i)
                report(save(request(DocKind::SalesInvoice, QStringLiteral("D001"),
                                    {makeLine(QStringLiteral("ITEM1"), 1, 10), makeLine(QStringLiteral("ITEM2"), 2, 5)})));
        } else if (job == QLatin1String("typed")) {
            DocumentSaveRequest r = request(DocKind::ApInvoice, QStringLiteral("C001"), {makeLine(QStringLiteral("ITEM1"), 1, 10)});
            r.header.invno = args[4];
            report(save(r));
        } else if (job == QLatin1String("change")) {
            const int record = args[4].toInt();
            const int count = args.value(5).toInt();
            for (int i = 1; i <= count; ++i) {
                DocumentSaveRequest r = request(DocKind::SalesInvoice, QStringLiteral("D001"),
                                                {makeLine(QStringLiteral("ITEM1"), i, 10), makeLine(QStringLiteral("ITEM2"), 1, i)});
                r.adding = false;
                r.header.record = record;
                r.header.invno = cdata::scalar(QStringLiteral("select invno from sales where record=:r"), {{"r", record}}).toString();
                report(save(r));
            }
        }
        FreeTableModule();
        FreeQueryModules();
        FreeTempModule();
    } catch (const db::Error& e) {
        err << "db error " << e.code() << ": " << e.message() << "\n";
        return 1;
    }
    return 0;
}
