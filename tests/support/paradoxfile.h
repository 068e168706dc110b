/*
 * Builds Paradox table files for tests through pxlib. The header's field lengths and the offsets
 * of each row's values both come from paradoxFieldLength, so a record buffer lines up with the
 * header. writeParadoxTable creates the file, fills one fixed-size record per row with pxlib's
 * typed put calls, and hands each record to pxlib before closing.
 */
#pragma once
// Paradox tables written with pxlib's own writer, for tests of the reader
// and of the general-insurance import. Every table is made by the test.

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QVariant>
#include <QVector>

#include <cstring>

extern "C" {
#include <paradox.h>
}

namespace testsupport {

struct ParadoxField {
    const char* name;
    char type;  // pxfAlpha, pxfDate, pxfNumber, pxfCurrency, pxfShort, pxfLong, pxfLogical
    int size;   // alpha only
};

// Stored bytes per type: alpha takes its own size, short 2, logical 1, date and long 4, and every
// other type 8. For example, alpha 10 plus short plus date gives a 16-byte record.
inline int paradoxFieldLength(const ParadoxField& F)
{
    switch (F.type) {
    case pxfAlpha: return F.size;
    case pxfShort: return 2;
    case pxfLogical: return 1;
    case pxfDate:
    case pxfLong: return 4;
    default: return 8;
    }
}

// Writes the table; a null value leaves the field empty. False on failure.
inline bool writeParadoxTable(const QString& Path, const QVector<ParadoxField>& Fields, const QVector<QVector<QVariant>>& Rows)
{
    pxdoc_t* px = PX_new();
    if (!px) return false;
    // The field array is taken from the document's allocator, and each name is copied with
    // PX_strdup on the same document.
    auto* pf = static_cast<pxfield_t*>(px->malloc(px, sizeof(pxfield_t) * Fields.size(), "fields"));
    int recordSize = 0;
    for (int i = 0; i < Fields.size(); ++i) {
        pf[i].px_fname = PX_strdup(px, Fields[i].name);
        pf[i].px_ftype = Fields[i].type;
        pf[i].px_flen = paradoxFieldLength(Fields[i]);
        pf[i].px_fdc = 0;
        recordSize += pf[i].px_flen;
    }
    const QByteArray name = QFile::encodeName(Path);
    if (PX_create_file(px, pf, static_cast<int>(Fields.size()), name.constData(), pxfFileTypNonIndexDB) < 0) {
        PX_delete(px);
        return false;
    }
    // One buffer serves every row. It is zeroed before each row, so a null or missing value leaves
    // its bytes zero.
    QByteArray data(recordSize, '\0');
    for (const QVector<QVariant>& row : Rows) {
        data.fill('\0');
        int offset = 0;
        for (int i = 0; i < Fields.size(); ++i) {
            char* at = data.data() + offset;
            const int len = paradoxFieldLength(Fields[i]);
            // QVector::value gives an invalid QVariant past the row's end, so a short row leaves
            // its trailing fields empty.
            const QVariant v = row.value(i);
            if (v.isValid() && !v.isNull()) {
                switch (Fields[i].type) {
                case pxfAlpha: {
                    QByteArray s = v.toString().toLatin1();
                    PX_put_data_alpha(px, at, len, s.data());
                    break;
                }
                case pxfDate: {
                    const QDate d = v.toDate();
                    // A date is written as a 4-byte long: the Gregorian serial day number minus
                    // the fixed constant.
                    PX_put_data_long(px, at, len, static_cast<int>(PX_GregorianToSdn(d.year(), d.month(), d.day()) - 1721425));
                    break;
                }
                case pxfShort: PX_put_data_short(px, at, len, static_cast<short>(v.toInt())); break;
                case pxfLong: PX_put_data_long(px, at, len, v.toInt()); break;
                case pxfLogical: PX_put_data_byte(px, at, len, v.toBool() ? 1 : 0); break;
                // This branch covers pxfNumber, pxfCurrency and any other type, each stored as an
                // 8-byte double to match the default length.
                default: PX_put_data_double(px, at, len, v.toDouble()); break;
                }
            }
            offset += len;
        }
        PX_put_record(px, data.data());
    }
    PX_close(px);
    PX_delete(px);
    return true;
}

}  // namespace testsupport
