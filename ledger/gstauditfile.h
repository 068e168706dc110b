#pragma once
// The GST audit file of a taxable period: the company record (C), one record
// per purchase and sales invoice line (P, S), every GL posting of the period
// with running balances per account (L) and the footer (F). One record a
// line ended by CR LF, each field followed by "|", dates dd/mm/yyyy, amounts
// with "." and 2 decimals (foreign amounts 5), texts in Windows-1252.

#include "platform/sys/progress.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

struct GafExport {
    QDate dateFrom{};
    QDate dateTo{};
    QString folder{};    // kept as typed
    QString fileName{};  // prefer.gafname
    // Told each step as the export reaches it, and over the general
    // ledger's accounts how many are written.
    ui::Progress progress{};
};

struct GafResult {
    bool ok = false;
    int errorLines = 0;  // records with a count of "|" other than expected
    QString path{};
    QString message{};   // the closing message for the user
};

// An amount as the file writes it: rounded to 12 significant digits, then
// Decimals decimals with "."; a value that rounds to zero is "0.00".
QString GafAmount(double Value, int Decimals = 2);

// Text in Windows-1252, "?" for a character it does not hold.
QByteArray GafEncode(const QString& Text);

// Windows-1252 bytes back to text (a byte the code page leaves unused reads
// as "?").
QString GafDecode(const QByteArray& Bytes);

// The record as written: a wrong count of "|" puts ">>Error (n/expected) "
// in front and counts as an error line.
QString GafRecord(QChar Type, const QStringList& Fields, int* ErrorLines = nullptr);

// "Directory cannot be blank", "Directory does not exist" or empty.
QString GafFolderError(const QString& Folder);

// The full name of the file: the folder (one trailing separator dropped),
// "/" and the file name.
QString GafFilePath(const QString& Folder, const QString& FileName);

// The lines of a written file for its listing: each line without its CR LF,
// as text, cut to 160 characters. Empty when the file cannot be read.
QStringList GafListingLines(const QString& Path);

// The C record's company name: the preferences' name when one is stored,
// else the company's name as the caption and the report headings show it
// (the company list's), with the "&" that captions double written once.
QString GafCompanyName(const QString& Stored);

// Writes the file and the user-log row ("Export GAF", "EXPGAF"). The
// result's message: "GAF created successfully", the error-line message, or
// "Unable to create GAF" on any failure.
GafResult ExportGAF(const GafExport& Export);
