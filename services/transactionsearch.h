#pragma once
// What the transaction search window hands back to the manager that opened
// it: the chosen row's batch ID and record (empty and 0 when nothing was
// chosen). The manager hands a pointer to it with the window request
// (ui::WindowRequest::context) and reads it after.

#include <QString>

struct TransactionSearchChoice {
    QString batchid;
    int record = 0;
};
