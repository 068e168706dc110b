#include "platform/paradox/paradoxtable.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <vector>

extern "C" {
#include <paradox.h>
}

namespace paradox {

namespace {

struct Doc {
    pxdoc_t* px = nullptr;
    QString error;
    ~Doc()
    {
        if (px) {
            PX_close(px);
            PX_delete(px);
        }
    }
};

void onError(pxdoc_t*, int, const char* msg, void* data)
{
    auto* d = static_cast<Doc*>(data);
    if (d && d->error.isEmpty()) d->error = QString::fromLocal8Bit(msg);
}

FieldType typeOf(char t)
{
    switch (t) {
    case pxfAlpha: return FieldType::Alpha;
    case pxfDate: return FieldType::Date;
    case pxfShort: return FieldType::Short;
    case pxfLong:
    case pxfAutoInc: return FieldType::Long;
    case pxfCurrency: return FieldType::Currency;
    case pxfNumber: return FieldType::Number;
    case pxfLogical: return FieldType::Logical;
    default: return FieldType::Other;
    }
}

}  // namespace

int Table::fieldIndex(const QString& Name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(Name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

Table readTable(const QString& Path)
{
    if (!QFileInfo(Path).isFile()) throw Error(QStringLiteral("The file %1 does not exist").arg(Path));
    Doc doc;
    doc.px = PX_new3(onError, nullptr, nullptr, nullptr, &doc);
    if (!doc.px) throw Error(QStringLiteral("The Paradox reader cannot start"));
    const QByteArray name = QFile::encodeName(Path);
    if (PX_open_file(doc.px, name.constData()) < 0) {
        throw Error(QStringLiteral("The file %1 is not a Paradox table%2").arg(Path, doc.error.isEmpty() ? QString() : QStringLiteral(" (") + doc.error + QStringLiteral(")")));
    }
    const int nfields = PX_get_num_fields(doc.px);
    const int nrecords = PX_get_num_records(doc.px);
    pxfield_t* pf = PX_get_fields(doc.px);
    const pxhead_t* head = doc.px->px_head;
    if (nfields <= 0 || nrecords < 0 || !pf || !head) throw Error(QStringLiteral("The file %1 is not a Paradox table").arg(Path));
    // A file cut short cannot hold the records its header counts.
    const qint64 least = static_cast<qint64>(head->px_headersize) + static_cast<qint64>(nrecords) * head->px_recordsize;
    if (QFileInfo(Path).size() < least) throw Error(QStringLiteral("The Paradox table %1 is damaged: it is shorter than its records").arg(Path));

    Table t;
    for (int i = 0; i < nfields; ++i) t.fields.push_back({QString::fromLocal8Bit(pf[i].px_fname), typeOf(pf[i].px_ftype), pf[i].px_flen});
    std::vector<char> data(static_cast<size_t>(head->px_recordsize));
    for (int r = 0; r < nrecords; ++r) {
        if (!PX_get_record(doc.px, r, data.data())) {
            throw Error(QStringLiteral("The Paradox table %1 is damaged: row %2 cannot be read%3")
                            .arg(Path)
                            .arg(r + 1)
                            .arg(doc.error.isEmpty() ? QString() : QStringLiteral(" (") + doc.error + QStringLiteral(")")));
        }
        QVector<QVariant> row;
        int offset = 0;
        for (int i = 0; i < nfields; ++i) {
            char* at = data.data() + offset;
            const int len = pf[i].px_flen;
            QVariant v;
            // A field stored as zeros throughout is empty, whatever its type.
            bool empty = true;
            for (int b = 0; b < len && empty; ++b) empty = at[b] == 0;
            switch (empty ? char(0) : pf[i].px_ftype) {
            case pxfAlpha: {
                char* s = nullptr;
                if (PX_get_data_alpha(doc.px, at, len, &s) > 0 && s) {
                    v = QString::fromLatin1(s);
                    doc.px->free(doc.px, s);
                }
                break;
            }
            case pxfDate: {
                long days = 0;
                if (PX_get_data_long(doc.px, at, len, &days) > 0) {
                    int y = 0, m = 0, d = 0;
                    PX_SdnToGregorian(days + 1721425, &y, &m, &d);
                    v = QDate(y, m, d);
                }
                break;
            }
            case pxfShort: {
                short s = 0;
                if (PX_get_data_short(doc.px, at, len, &s) > 0) v = static_cast<int>(s);
                break;
            }
            case pxfLong:
            case pxfAutoInc: {
                long l = 0;
                if (PX_get_data_long(doc.px, at, len, &l) > 0) v = static_cast<qlonglong>(l);
                break;
            }
            case pxfCurrency:
            case pxfNumber: {
                double d = 0;
                if (PX_get_data_double(doc.px, at, len, &d) > 0) v = d;
                break;
            }
            case pxfLogical: {
                char b = 0;
                if (PX_get_data_byte(doc.px, at, len, &b) > 0) v = b != 0;
                break;
            }
            default:
                break;
            }
            row << v;
            offset += len;
        }
        t.rows << row;
    }
    return t;
}

}  // namespace paradox
