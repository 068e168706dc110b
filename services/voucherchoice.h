#pragma once
// The GL transaction a manager hands the voucher window when it opens it
// to print: the selected row's type number and transaction number. The
// manager hands a pointer to it with the window request
// (ui::WindowRequest::context); the window reads it as it opens, so it
// prints the transaction selected and not whatever a shared list stands on.

#include <QString>

struct VoucherChoice {
    QString trantype;
    QString tranno;
};
