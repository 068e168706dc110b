#pragma once
// Payment, petty-cash and journal vouchers and receipts of GL transactions:
// the kinds, the voucher rows with the amount in words, and the marking of
// the printed transactions.

#include "reports/reportrun.h"

#include <QDate>
#include <QString>

namespace db {
class Query;
}

enum class VoucherKind { Payment = 1, PettyCash = 2, Receipt = 3, Journal = 4 };

// "PV", "PC", "RT" or "JV".
QString VoucherDocumentCode(VoucherKind Kind);
// "repPvr.rtm", "repRct.rtm" or "repJv.rtm".
QString VoucherTemplate(VoucherKind Kind);
// "PVR.PDF", "PCVR.PDF", "RCT.PDF" or "JVR.PDF".
QString VoucherDefaultFile(VoucherKind Kind);
// The GL type number of the kind's document code; "z" (matching nothing)
// when no GL type has it.
QString VoucherTypeNumber(VoucherKind Kind);

struct VoucherCriteria {
    VoucherKind kind = VoucherKind::Payment;
    QString start, end;  // transaction numbers; blank: from the first, to the last
    QDate date1, date2;
    bool batchesOn = false;
    int batchRecNo = 0;
};

// The range the run uses: "!!" and "zz" for blank numbers; with both blank
// the criteria's dates, else 01/01/1980 to 31/12/2999.
void VoucherRange(const VoucherCriteria& Criteria, QString& From, QString& To, QDate& Date1, QDate& Date2);

// The voucher rows of the criteria on Query, each with `amtinwords`
// "Ringgit Malaysia " + the words of the voucher's total `amt` (on every row
// of the voucher, whatever its lines); the rows go through the
// workstation's first scratch table. Without rows: "No data available within
// criteria selected", with " or PVC not checked" for payment and petty-cash
// vouchers.
BranchResult BuildVoucherData(const VoucherCriteria& Criteria, db::Query& Query);

// Marks printed every transaction of the kind's type in the range (the
// cancelled ones included, as the range reads).
void MarkVouchersPrinted(const VoucherCriteria& Criteria);
