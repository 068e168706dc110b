#pragma once
// GL transaction types (`gltype`): numbers "1" to "9", each number,
// description and short code used once.

#include <QString>
#include <QVariantMap>
#include <QVector>

struct GlTransTypeData {
    int record = 0;  // 0 while adding
    QString typeno = QStringLiteral("1");
    QString desc = QStringLiteral("*New Description");
    QString srcdoc = QStringLiteral("PC");
    QString shortcode = QStringLiteral("NA");
    // After a save: empty, or the engine's note that it is stored but not
    // yet safe on the disk.
    QString notDurable;
};

struct SourceDocEntry {
    QString value;
    QString text;
};
const QVector<SourceDocEntry>& SourceDocList();

// One more than the highest number stored; "1" when that would not fit one digit.
QString ProposedGlTypeNo();
QString CheckGlTypeNo(const QString& TypeNo, int Record);
QString CheckGlTypeDesc(const QString& Desc, int Record);
QString CheckGlTypeShortcode(const QString& Code, int Record);
// Writes the type and its user-log row in one transaction; returns its
// record. std::runtime_error when a check fails, db::Error when the write fails.
// A change with AsRead (the type's row as the window read it) writes only
// the fields that differ from it, held against it: another workstation's
// change to the same field, or the type deleted meanwhile, is db::Error 8708.
int SaveGlTransType(GlTransTypeData& Data, const QVariantMap& AsRead = {});
