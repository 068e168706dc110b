#pragma once
// Financial statement formats: the small language a format is written in,
// its parser, and the builder that turns one format into the rows of
// `finstmt` for a statement date.

#include "platform/sys/progress.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

// One line of a format text, typed.
struct FormatLine {
    enum Kind {
        Comment,        // "//" at the very start
        Blank,          // empty after trimming: a blank row
        HeaderRow,      // "@header" + text: a header row (cols 8)
        ContentsStart,  // "@contents": the contents section starts after it
        // Header section
        ZeroSuppress,   // ".Z"
        Brackets,       // ".B"
        ReportFlag,     // ".#"
        CheckerOption,  // ".D", ".M", ".G", ".DW..." (no effect on the build)
        Title,          // ".RH" + title
        Heading,        // "." + column 1..6 + text
        Reference,      // "@REF" + GL code
        Columns,        // "n:" + column code, n 1..6
        // Contents section
        Underline,      // "V" or "V2"
        Break,          // ".P" or ".T"
        Statement,      // terms, operators, target, description, markers
        Nothing,        // any other line: produces nothing
    };
    Kind kind = Nothing;
    QString raw;   // the line as written
    QString text;  // HeaderRow: header text; Title: title; Heading: text; Reference: code; Break: control as written
    int column = 0;                 // Heading: its column
    QStringList columnCodes;        // Columns: six codes, empty where not defined
    bool rule2 = false;             // Underline: "V2"
    // Statement
    QStringList terms, operators;
    QString target, quoted;
    bool hasQuoted = false, negate = false, glDescription = false;
    QString rawDesc;  // the raw line with its first "@-" removed
};

// One statement line of the contents section, read from Raw.
FormatLine ParseStatementLine(const QString& Raw);

// The eight column codes.
bool IsColumnCode(const QString& Code);
// "+OS", "-OS", "+CS", "-CS" in any case.
bool IsStockTerm(const QString& Term);

// Splits Text (lines separated by CR LF; a lone LF is taken too) into typed
// lines in order.
QVector<FormatLine> ParseFormat(const QString& Text);

// Title with its date macros replaced; false (Title unchanged) when a macro
// name is not one of the language's.
bool ReplaceTitleMacros(QString& Title, const QDate& Date, const QDate& Date2, int FiscalMonth1, int CurrentYear);

// The text of a new format: a one-column balance sheet.
QString DefaultFormatText(const QDate& Created, const QString& CreatedBy);

struct StatementBuild {
    QString title1 = QStringLiteral("??"), title2 = QStringLiteral("??");
    int lastHeadingColumn = 2;
    bool reportFlag = false;
    int columns = 0;  // defined columns
};

// Builds the statement of the `glformat` row FormatRecNo for StatementDate
// (second date for the "2" macros): the format's earlier `finstmt` rows are
// replaced by the new ones in one transaction, leaving other formats' rows
// alone. The ledger's amounts are summed in the engine by account over the
// statement's date ranges, and all of it reads one state of the ledger.
// Progress hears "Preparing Data...", "Parsing..." with the gauge advancing
// from 0 by one per format line, "Updating..." and, with zero suppression,
// "Removing zeroes...". Engine errors reach the caller.
StatementBuild BuildFinancialStatement(int FormatRecNo, const QDate& StatementDate, const QDate& SecondDate,
                                       const ui::Progress& Progress = {});
