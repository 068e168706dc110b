// Seed rows of the tax codes (33 rows, records 1 to 55 with gaps) and of the
// tax analysis codes (31 rows, records 1 to 32 without 23). Every tax code has
// showinhelp True and a null valerror; a nullptr GST-03 box is stored as null.
// Every analysis code has reptype "OT".

#include "database/referencetables.h"

namespace {

// One taxcode row, with its members in column order except showinhelp and valerror, which
// TaxCodeSeed supplies as constants between glrecno and gst03mapexp.
struct TaxCodeRow {
    // Record values skip numbers such as 7, 12 and 17, and after 23 the next is 31; the array is
    // in ascending record order.
    int record;
    // Two letters. The P types (PS, PZ, PE) go with glrecno 852, except TX-NC at 875, and the S
    // types (SS, SZ, SE, SU) all go with 853.
    const char* type;
    // Zero on records 35 to 49 and 1 on 52, 54 and 55. Array order does not follow it: ZRE, record
    // 31, has 15, between ZRL's 10 and IES's 20, and TX-CG has 63, between TX-RE's 55 and AJP's
    // 65.
    int suppexporder;
    // Short code text, unique across the array.
    const char* code;
    const char* desc;
    // A percentage stored as given: 6.00, 2.00 (TX-FRS only) or 0.00. SR-JWS and SR-0 are SS-typed
    // yet carry 0.00.
    double rate;
    // Zero on records 35 to 49, a value that no kTaxAnalysis record has, since those records start
    // at 1.
    int anlyrecno;
    int glrecno;
    // Purchase-side rows use "6a"/"6b" and supply-side rows use "5a"/"5b". AJP and AJS alone set
    // the tax box without the other one.
    const char* gst03mapexp;  // nullptr: null
    const char* gst03maptax;  // nullptr: null
    // False on BL, TX-NC, SR, SR-JWS, OS-TXM, NTX and SR-0; true on the rest.
    bool claimable;
    // True only on TX-FRS.
    bool isflatrate;
};

// anlyrecno names the taxanly row: 1 INSTD, 2 EX, 3 INEX, 4 CAP, 6 INSUPP,
// 8 IMPGOODS, 10 CNDNP, 14 NORM, 16 DEEMED, 19 CNDNS, 24 ZERO, 25 INEXO,
// 27 OFSCOPE, 28 EXEMPT, 29 RELIEF, 30 DISREG.
const TaxCodeRow kTaxCodes[] = {
    {1, "PS", 5, "TX", "Purchase with GST incurred at 6% and directly attributable to taxable supplies", 6.00, 1, 852, "6a", "6b", true, false},
    {2, "PS", 10, "IM", "GST incurred for import of goods", 6.00, 8, 852, "6a", "6b", true, false},
    {3, "PZ", 15, "IS", "Imports under special scheme with no GST incurred (e.g. ATS, ATMS, etc.)", 0.00, 6, 852, nullptr, nullptr, true, false},
    {4, "PE", 20, "BL", "Purchases with GST incurred but not claimable e.g. medical expenses for staff", 6.00, 2, 852, nullptr, nullptr, false, false},
    {5, "PZ", 25, "NR", "Purchases from non-GST registered suppliers", 0.00, 1, 852, nullptr, nullptr, true, false},
    {6, "PZ", 30, "ZP", "Purchases from GST-registered supplier with no GST incurred", 0.00, 1, 852, nullptr, nullptr, true, false},
    {8, "PZ", 40, "OP", "Purchase transactions which are out of the scope of GST legislation", 0.00, 6, 852, nullptr, nullptr, true, false},
    {9, "PE", 45, "TX-IES", "GST incurred directly attributable to incidental exempt supplies", 6.00, 3, 852, nullptr, nullptr, true, false},
    {10, "PE", 50, "TX-ES", "GST incurred directly attributable to non-incidental exempt supplies", 6.00, 2, 852, nullptr, nullptr, true, false},
    {11, "PE", 55, "TX-RE", "GST incurred that is not directly attributable to taxable or exempt supplies", 6.00, 1, 852, "6a", "6b", true, false},
    {13, "PS", 65, "AJP", "Any adjustment made to input tax (bad debt relief, debit note and others)", 6.00, 10, 852, nullptr, "6b", true, false},
    {14, "SS", 5, "SR", "Standard-rated supplies with GST charged", 6.00, 14, 853, "5a", "5b", false, false},
    {15, "SZ", 10, "ZRL", "Local supply of goods or services which are subject to zero rated supplies", 0.00, 24, 853, nullptr, nullptr, true, false},
    {16, "SE", 20, "IES", "Incidental exempt supplies", 0.00, 25, 853, nullptr, nullptr, true, false},
    {18, "SS", 25, "DS", "Deemed supplies (e.g. transfer or disposal of business assets w/o consideration)", 6.00, 16, 853, "5a", "5b", true, false},
    {19, "SZ", 30, "OS", "Out-of-scope supplies", 0.00, 27, 853, nullptr, nullptr, true, false},
    {20, "SE", 35, "ES", "Exempt supplies under GST. Refer to Tax Budget Speech Appendix A1 and A2.", 0.00, 28, 853, nullptr, nullptr, true, false},
    {21, "SZ", 40, "RS", "Relief supply under GST", 0.00, 29, 853, nullptr, nullptr, true, false},
    {22, "SZ", 45, "GS", "Disregarded supplies", 0.00, 30, 853, nullptr, nullptr, true, false},
    {23, "SS", 50, "AJS", "Any adjustment made to output tax e.g. longer period adj., bad debt recovered, etc.", 6.00, 19, 853, nullptr, "5b", true, false},
    {31, "SZ", 15, "ZRE", "Exportation of goods or services which are subject to zero rated supplies", 0.00, 24, 853, nullptr, nullptr, true, false},
    {34, "PS", 63, "TX-CG", "Purchase with GST incurred for capital goods acquired", 6.00, 4, 852, "6a", "6b", true, false},
    {35, "PS", 0, "TX-FRS", "Purchase under Flat Rate Scheme", 2.00, 0, 852, "6a", "6b", true, true},
    {36, "PZ", 0, "TX-NC", "GST incurred but choose not to claim the input tax", 6.00, 0, 875, nullptr, nullptr, false, false},
    {38, "PS", 0, "IM-CG", "Import of goods with GST incurred for capital goods", 6.00, 0, 852, "6a", "6b", true, false},
    {40, "SS", 0, "SR-MS", "Standard-rated supplies under Margin Scheme", 6.00, 0, 853, "5a", "5b", true, false},
    {41, "SS", 0, "SR-JWS", "Standard-rated supplies under Jeweller Scheme", 0.00, 0, 853, "5a", "5b", false, false},
    {46, "SZ", 0, "OS-TXM", "Supplies made outside Malaysia which would be taxable if made in Malaysia", 0.00, 0, 853, nullptr, nullptr, false, false},
    {47, "SZ", 0, "NS", "Neither supply of goods/services and no GST chargeable", 0.00, 0, 853, nullptr, nullptr, true, false},
    {49, "SZ", 0, "ZDA", "Export of goods from Malaysia to designated area (Langkawi, etc.)", 0.00, 0, 853, nullptr, nullptr, true, false},
    {52, "SU", 1, "NTX", "Supplies with no tax chargeable", 0.00, 1, 853, nullptr, nullptr, false, false},
    {54, "SS", 1, "SR-0", "Standard-rated suppliers with zero GST charged", 0.00, 1, 853, "5a", "5b", false, false},
    {55, "PS", 1, "TX-0", "Purchases with zero GST charged", 0.00, 1, 852, "6a", "6b", true, false},
};

// One taxanly row, with its members in column order. reptype is not a member; TaxAnalysisSeed
// appends it to every row.
struct TaxAnalysisRow {
    int record;
    // "I" on records 1 to 13, "O" on 14 to 22 and "A" on 24 to 32.
    const char* type;
    const char* code;
    const char* desc;
    // False on EX and on every A-type row; true on the rest.
    bool claimable;
    // Two-digit text, zero-padded so that string order matches numeric order. Values repeat across
    // types, e.g. "01" on INSTD, NORM and ZERO.
    const char* sortorder;
    const char* grp;
};

const TaxAnalysisRow kTaxAnalysis[] = {
    {1, "I", "INSTD", "Normal purchase to make standard rated supply", true, "01", "A"},
    {2, "I", "EX", "Normal purchase to make exempt supply", false, "45", "A"},
    {3, "I", "INEX", "Normal purchase to make incidental exempt supply", true, "50", "A"},
    {4, "I", "CAP", "Purchase of capital goods to make standard rated supply", true, "55", "A"},
    {5, "I", "CAPEX", "Purchase of capital goods to make exempt supply", true, "60", "A"},
    {6, "I", "INSUPP", "Purchases with GST relief", true, "65", "A"},
    {7, "I", "IMPSERV", "Imported services", true, "70", "A"},
    {8, "I", "IMPGOODS", "Imported goods", true, "75", "A"},
    {9, "I", "BADP", "Bad debt relief for purchases", true, "80", "B"},
    {10, "I", "CNDNP", "Credit note / debit note on purchases", true, "85", "B"},
    {11, "I", "CAPADJP", "Capital goods adjustment for purchases", true, "90", "B"},
    {12, "I", "ANADJP", "Annual adjustment for purchases", true, "95", "B"},
    {13, "I", "OTADJP", "Other adjustments for purchases", true, "99", "B"},
    {14, "O", "NORM", "Normal supplies", true, "01", "A"},
    {15, "O", "DISP", "Disposal of business assets", true, "65", "A"},
    {16, "O", "DEEMED", "Deemed supply: gifts, business assets used privately, etc.", true, "70", "A"},
    {17, "O", "EXSERV", "Exported services", true, "75", "A"},
    {18, "O", "BADS", "Bad debt recovered for supplies", true, "80", "B"},
    {19, "O", "CNDNS", "Credit note / debit note on supplies", true, "85", "B"},
    {20, "O", "CAPADJS", "Capital goods adjustment for supplies", true, "90", "B"},
    {21, "O", "ANADJS", "Annual adjustment for supplies", true, "95", "B"},
    {22, "O", "OTADJS", "Other adjustments for supplies", true, "99", "B"},
    {24, "A", "ZERO", "Zero-rated minus local supplies", false, "01", "A"},
    {25, "A", "INEXO", "Incidental exempt supplies", false, "30", "A"},
    {26, "A", "NINEX", "Non-incidental exempt supplies", false, "35", "A"},
    {27, "A", "OFSCOPE", "Out-of-scope supplies", false, "10", "A"},
    {28, "A", "EXEMPT", "Exempt supplies", false, "20", "A"},
    {29, "A", "RELIEF", "Supplies with GST relief", false, "40", "A"},
    {30, "A", "DISREG", "Disregarded supplies", false, "50", "A"},
    {31, "A", "EXPORT", "Exported supplies", false, "25", "A"},
    {32, "A", "IMPSPECIAL", "Goods imported under special scheme and GST suspended", false, "45", "A"},
};

// Turns a nullable C string into a null QVariant for nullptr, or Latin-1 text otherwise. Both
// seeds use it for every string member, so absent text arrives as null, never as an empty string.
QVariant text(const char* s)
{
    return s ? QVariant(QString::fromLatin1(s)) : QVariant();
}

}  // namespace

// Builds the taxcode seed: 14 column names, the counter and one value list per kTaxCodes entry, in
// array order.
ReferenceSeed TaxCodeSeed()
{
    ReferenceSeed seed;
    seed.table = QStringLiteral("taxcode");
    // Each row list below must follow this order value for value; the ninth and tenth values are
    // the constants for showinhelp and valerror.
    seed.fields = QStringList{QStringLiteral("record"), QStringLiteral("type"), QStringLiteral("suppexporder"),
                              QStringLiteral("code"), QStringLiteral("desc"), QStringLiteral("rate"),
                              QStringLiteral("anlyrecno"), QStringLiteral("glrecno"), QStringLiteral("showinhelp"),
                              QStringLiteral("valerror"), QStringLiteral("gst03mapexp"), QStringLiteral("gst03maptax"),
                              QStringLiteral("claimable"), QStringLiteral("isflatrate")};
    // 55 is the highest record in kTaxCodes; the gaps below it get no rows.
    seed.lastAutoInc = 55;
    for (const auto& t : kTaxCodes) {
        // For record 3 this yields 3, "PZ", 15, "IS", its description, 0.0, 6, 852, true, null,
        // null, null, true, false.
        seed.rows.append(QVariantList{t.record, text(t.type), t.suppexporder, text(t.code), text(t.desc), t.rate,
                                      t.anlyrecno, t.glrecno, true, QVariant(), text(t.gst03mapexp),
                                      text(t.gst03maptax), t.claimable, t.isflatrate});
    }
    return seed;
}

// Builds the taxanly seed: eight column names, the counter and one value list per kTaxAnalysis
// entry, in array order.
ReferenceSeed TaxAnalysisSeed()
{
    ReferenceSeed seed;
    seed.table = QStringLiteral("taxanly");
    // Eight columns: seven from each TaxAnalysisRow plus reptype last. The row lists below follow
    // this order.
    seed.fields = QStringList{QStringLiteral("record"), QStringLiteral("type"), QStringLiteral("code"),
                              QStringLiteral("desc"), QStringLiteral("claimable"), QStringLiteral("sortorder"),
                              QStringLiteral("grp"), QStringLiteral("reptype")};
    // The highest seed record is 32: the counter stands there, so that the
    // next analysis code added is numbered 33.
    seed.lastAutoInc = 32;
    for (const auto& a : kTaxAnalysis) {
        // For record 9 this yields 9, "I", "BADP", its description, true, "80", "B", "OT".
        seed.rows.append(QVariantList{a.record, text(a.type), text(a.code), text(a.desc), a.claimable,
                                      text(a.sortorder), text(a.grp), QStringLiteral("OT")});
    }
    return seed;
}
