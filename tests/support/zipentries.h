#pragma once
// The entries of an archive as libzip itself reads them, to check what the
// program wrote without the program's own reader.

#include <QFile>
#include <QString>

#include <vector>

#include <zip.h>

namespace testsupport {

struct ZipEntry {
    QString name;
    int method;  // ZIP_CM_STORE, ZIP_CM_DEFLATE, ...
};

// The entries in their order in the archive; none when it cannot be opened.
inline std::vector<ZipEntry> zipEntries(const QString& Archive)
{
    std::vector<ZipEntry> out;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(Archive).constData(), ZIP_RDONLY, &err);
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        out.push_back({QString::fromUtf8(st.name), st.comp_method});
    }
    zip_discard(z);
    return out;
}

}  // namespace testsupport
