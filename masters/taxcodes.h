#pragma once
// Tax codes (`taxcode`): the field checks and the save of one code.

#include <QString>
#include <QVariantMap>
#include <QVector>

struct TaxCodeData {
    int record = 0;  // 0 while adding
    QString type = QStringLiteral("PS");
    QString code = QStringLiteral("*NEW*");
    QString desc = QStringLiteral("*Change Me*");
    bool claimable = true;
    bool isflatrate = false;
    double rate = 0;
    QString glcode;  // the typed GL code; its record is looked up on save
    QString gst03mapexp;
    QString gst03maptax;
    bool showinhelp = true;
    int suppexporder = 1;
    int anlyrecno = 0;
    // After a save: empty, or the engine's note that it is stored but not
    // yet safe on the disk.
    QString notDurable;
};

struct TaxTypeEntry {
    QString value;
    QString text;
};
// The eight tax types in list order.
const QVector<TaxTypeEntry>& TaxTypeList();
// Supplies (S...) cannot carry a claimable input tax.
bool IsSupplyTaxType(const QString& Type);
void ApplyTaxTypeRule(TaxCodeData& Data);

QString CheckTaxCodeText(const QString& Code, int Record);
QString CheckTaxDescText(const QString& Desc);
// The rate as typed: any value below zero is refused, "-0.5" included.
QString CheckTaxRateText(const QString& Text);
// Blank: "Code cannot be blank"; not in the chart: "Code is not valid".
// GlRecNo receives the account's record (0 when none), GlName its name.
QString CheckTaxGlCode(const QString& Code, int* GlRecNo = nullptr, QString* GlName = nullptr);
// GST-03 box maps: empty, digits only, or digits followed by letters.
bool IsGst03Map(const QString& Text);
QString CheckGst03MapText(const QString& Text);
// The preferences' flat GST rate.
double FlatGstRate();
// The record of the first tax analysis code (the link of a new tax code).
int DefaultTaxAnalysisRecNo();

// Saves the code (insert or update) and its user-log row in one
// transaction; returns the record. The rate is stored as given, for a
// flat-rate code too (the form takes the preferences' flat rate when its box
// is ticked). std::runtime_error when a check fails,
// db::Error when the write fails (nothing is then written). A change with
// AsRead (the code's row as the window read it) writes only the fields that
// differ from it, held against it: another workstation's change to the same
// field, or the code deleted meanwhile, is db::Error 8708.
int SaveTaxCode(TaxCodeData& Data, const QVariantMap& AsRead = {});

// What a company that works with GST still lacks before its ledgers can
// validate without errors: the tax codes whose GL code is not in the chart
// of accounts. Empty when GST is off or every tax code has its account.
QString TaxCodesWithoutGLCodeNotice();
