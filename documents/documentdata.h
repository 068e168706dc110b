#pragma once
// The values of one sales or purchase document as the entry form holds them
// before Save: the header row and the list of lines. The routines of the
// document entry (totals, line calculation, checks, the save) work on these,
// so that they run without a window.

#include <QDate>
#include <QString>
#include <QVector>

// One line of the line list.
struct DocLine {
    int record = -999;  // -999 for a line not yet stored
    int ordrec = 0;     // position in the document
    int stkrecno = 0;
    QString code;       // the stock item's code
    int glrecno = 0;
    QString maindesc;
    QString adddesc;
    double qty = 0;
    double unitp = 0;
    double grossamt = 0;
    double discamt = 0;
    double discprct = 0;
    double cdiscamt = 0;  // discount in effect
    double xdiscamt = 0;  // discamt when not 0, else cdiscamt
    int taxrecno = 0;
    double taxamt = 0;
    double total = 0;     // gross - discount + GST
    QDate expdate;
    QString valerror;
    // Credit and debit notes: the invoice the line corrects and why.
    QString invno;
    QDate invdate;
    QString remarks;
    // Debtors' invoices and consignment deliveries.
    QString gltran4dep;
    QString do4supp;  // not empty: goods delivered earlier, no stock movement
    // Foreign-currency details.
    QString impdeclform;
    int cntryrecno = 0;
    int currecno = 0;
    double fxamtexgst = 0;
    double fxamtgst = 0;
    bool mancalc = false;  // gross and GST typed (creditor kinds)
    // Invoices made from consignment sales: the delivery and sale of the line.
    int csnrecno = 0;
    int csnsalerecno = 0;
};

// The header row.
struct DocHeader {
    int record = 0;  // 0 while adding
    int arprecno = 0;
    QString attn;
    QDate date;
    QString invno;
    int payrecno = 0;
    QString payref;
    QString pono;
    QString othrref;
    int sprecno = 0;
    int arearecno = 0;
    int shiprecno = 0;
    double discamt = 0;
    double discprct = 0;
    int taxrecno = 0;
    double htaxamt = 0;
    QString remarks;
    QString sono;
    QString csarpname, csarpadd1, csarpadd2, csarpadd3, csarpcp, csarphp;
    double roundamt = 0;  // stored rounding adjustment
    int batchrecno = 0;
    int qtrecno = 0;
    QString qtno;
    int porecno = 0;
    int siguserrecno = 0;
    bool fromcsn = false;  // invoice generated from consignment sales
};

// What RecalcTotals works out.
struct DocTotals {
    double gross = 0;        // sum of line gross less line discounts
    double headerDisc = 0;   // D
    double taxable = 0;      // gross less the header discount: what the document tax is worked out on
    double lineDisc = 0;     // sum of line discounts
    double lineTax = 0;      // T
    double headerTax = 0;    // H
    double subTotal = 0;     // net before the rounding adjustment
    double rounding = 0;     // R
    double net = 0;          // N
    double linesTotal = 0;   // sum of the lines' `total` (grid footer)
    int lineCount = 0;
};
