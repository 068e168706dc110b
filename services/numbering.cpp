#include "services/numbering.h"

#include "core/dtamod.h"
#include "core/dtaqry3.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "services/companydata.h"
#include "services/statements.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <algorithm>

namespace {

// Number key to the stem of its four `prefer` fields.
const QHash<QString, QString>& stems()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("PC"), QStringLiteral("PC")},
        {QStringLiteral("PV"), QStringLiteral("PV")},
        {QStringLiteral("APPAY"), QStringLiteral("PV")},
        {QStringLiteral("JV"), QStringLiteral("JV")},
        {QStringLiteral("RT"), QStringLiteral("RCT")},
        {QStringLiteral("ARDN"), QStringLiteral("DN")},
        {QStringLiteral("ARCN"), QStringLiteral("CN")},
        {QStringLiteral("APDN"), QStringLiteral("CDN")},
        {QStringLiteral("INV"), QStringLiteral("INV")},
        {QStringLiteral("ARINV"), QStringLiteral("INV")},
        {QStringLiteral("BL"), QStringLiteral("BL")},
        {QStringLiteral("DO"), QStringLiteral("DO")},
        {QStringLiteral("GR"), QStringLiteral("GRN")},
        {QStringLiteral("OT"), QStringLiteral("OT")},
        {QStringLiteral("WC"), QStringLiteral("WC")},
        {QStringLiteral("EX"), QStringLiteral("EX")},
        {QStringLiteral("QT"), QStringLiteral("QT")},
        {QStringLiteral("PO"), QStringLiteral("PO")},
        {QStringLiteral("APCN"), QStringLiteral("CCN")},
        {QStringLiteral("SA"), QStringLiteral("SA")},
        {QStringLiteral("CSN"), QStringLiteral("CSN")},
        {QStringLiteral("CSNS"), QStringLiteral("CSNSALE")},
        {QStringLiteral("CSNR"), QStringLiteral("CSNRETN")},
        {QStringLiteral("CSNCRETN"), QStringLiteral("CSNCRETN")},
        {QStringLiteral("CSNCSALE"), QStringLiteral("CSNCSALE")},
    };
    return map;
}

QString formatNumber(const QString& prefix, int number, int width, const QString& suffix)
{
    return TrimText(prefix) + PadZeros(number, width) + suffix;
}

}  // namespace

QString DocumentNumberStem(const QString& DocType)
{
    QString key = DocType;
    if (IsNumeric(key)) {
        const QVariant srcdoc = cdata::scalar(QStringLiteral("select srcdoc from gltype where typeno=:cTypeno"),
                                              {{QStringLiteral("cTypeno"), key}});
        key = srcdoc.isNull() ? QStringLiteral("NA") : srcdoc.toString();
    }
    return stems().value(key, QStringLiteral("OT"));
}

void NextDocumentNumber(const QString& DocType, QString& DocNo)
{
    const QString stem = DocumentNumberStem(DocType).toLower();
    const QString prefixField = stem + QStringLiteral("prefix");
    const QString suffixField = stem + QStringLiteral("suffix");
    const QString nextField = QStringLiteral("next") + stem + QStringLiteral("no");
    const QString padField = stem + QStringLiteral("lpad");

    // The stems come from the list above, never from the caller: the field
    // names are safe to place in the statements.
    db::Transaction tx(cdata::database());
    const db::Result pref = cdata::select(
        QStringLiteral("select %1, %2, %3, %4 from prefer").arg(prefixField, suffixField, nextField, padField));
    if (pref.rows.isEmpty()) throw db::Error(db::ErrEngine, QStringLiteral("The preferences record does not exist"));
    const QString prefix = pref.value(0, prefixField).toString();
    const QString suffix = pref.value(0, suffixField).toString();
    const int number = std::max(1, pref.value(0, nextField).toInt());
    const int width = pref.value(0, padField).toInt();
    cdata::execute(QStringLiteral("update prefer set %1=:nNext").arg(nextField),
                   {{QStringLiteral("nNext"), number + 1}});
    tx.commit();

    // A job's worker thread leaves the shared query to the window, which
    // reads it again when the job has ended.
    const bool mainThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (mainThread && dtaQry3 && dtaQry3->qryPrefer.active() &&
        dtaQry3->qryPrefer.state() == db::DataSetState::Browse) {
        dtaQry3->qryPrefer.close();
        dtaQry3->qryPrefer.open();
    }
    DocNo = formatNumber(prefix, number, width, suffix);
}

void ReloadPreferences()
{
    if (dtaQry3 && dtaQry3->qryPrefer.active()) {
        dtaQry3->qryPrefer.close();
        dtaQry3->qryPrefer.open();
    }
}

void NextAssetCode(int CategoryRecNo, QString& Code)
{
    const QVariantMap key{{QStringLiteral("nRecord"), CategoryRecNo}};
    db::Transaction tx(cdata::database());
    const db::Result cat = cdata::select(
        QStringLiteral("select catprefix, catsuffix, catnextno, catlpad from assetcat where record=:nRecord"), key);
    if (cat.rows.isEmpty()) {
        throw db::Error(db::ErrEngine, QStringLiteral("Asset category %1 does not exist").arg(CategoryRecNo));
    }
    const QString prefix = cat.value(0, QStringLiteral("catprefix")).toString();
    const QString suffix = cat.value(0, QStringLiteral("catsuffix")).toString();
    const int number = std::max(1, cat.value(0, QStringLiteral("catnextno")).toInt());
    const int width = cat.value(0, QStringLiteral("catlpad")).toInt();
    cdata::execute(QStringLiteral("update assetcat set catnextno=:nNext where record=:nRecord"),
                   {{QStringLiteral("nNext"), number + 1}, {QStringLiteral("nRecord"), CategoryRecNo}});
    tx.commit();

    if (dtaMod && dtaMod->tblAssetcat.active() && dtaMod->tblAssetcat.state() == db::DataSetState::Browse &&
        !dtaMod->tblAssetcat.isEmpty() &&
        dtaMod->tblAssetcat.fieldByName(QStringLiteral("record")).asInteger() == CategoryRecNo) {
        dtaMod->tblAssetcat.refreshRecord();
    }
    Code = formatNumber(prefix, number, width, suffix);
}
