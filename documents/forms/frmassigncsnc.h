#pragma once
// TfrmAssigncsnc: "Assign Numbers To Creditor's Consignment Sales". Shows
// the numbering of the preferences, asks for "YES" and numbers every
// unnumbered creditors' consignment sale; the window closes when the job
// has ended.

#include "platform/ui/widgets/jobwindow.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmAssigncsnc : public ui::JobWindow {
    Q_OBJECT
public:
    explicit TfrmAssigncsnc(int Tag = 0, QWidget* parent = nullptr);
    QPlainTextEdit* memNote;
    QGroupBox* grpCriteria;
    QLineEdit *edtNextno, *edtPrefix, *edtSuffix, *edtLpad, *edtConfirm;
    QPushButton *cmdStart, *cmdCancel;
    void start();

protected:
    void jobEnded(const ui::JobResult& Result) override;
};
