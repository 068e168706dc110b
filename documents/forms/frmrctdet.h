#pragma once
// TfrmRctdet: one stock adjustment added (Tag 1001805), changed (1001810) or
// displayed (1001815). The header comes from the header rows it is handed
// (standing on the document when changing or displaying; by default the
// document list qryStokadj); the lines are the form's own in-memory list,
// handed to TfrmRctdet2 to enter a line. Save writes both through
// SaveStockAdjustment.

#include "documents/stockadjustments.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/detailform.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace db {
class DataSet;
}

namespace ui {
class DateEdit;
class LineListEditor;
class RecordNavigator;
class StatusBar;
}  // namespace ui

class TfrmRctdet : public ui::DetailForm {
    Q_OBJECT
public:
    // Header: the rows the form works on (the manager's list standing on the
    // adjustment); none takes the shared query the caller stood on it.
    explicit TfrmRctdet(int Tag, db::DataSet* Header = nullptr, QWidget* parent = nullptr);
    ~TfrmRctdet() override;

    ui::DateEdit* datDate;
    QLineEdit *edtTranno, *edtAddref, *edtArpcode;
    QLabel *lblAuto, *lblStatus, *lblDiff, *lblCount;
    ui::LineListEditor* lines;
    QPushButton *cmdAdd, *cmdChange, *cmdDisplay, *cmdDelete;
    QGroupBox* grpRemarks;
    QPlainTextEdit* memRemarks;
    QCheckBox* chkRemarks;
    ui::RecordNavigator* dbNav;
    ui::StatusBar* staBar;
    QPushButton *cmdOK, *cmdCancel;

    // The adjustment's lines, as the grid shows them.
    db::Query& lineRows() { return lines_; }
    // The record of the adjustment on the form (0 while adding).
    int record() const { return header_.record; }
    // Recounts the lines: the "no item details" notice and Save follow it.
    void UpdateDifference();

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AppendNewHeader();
    void loadHeader();
    void showHeader();
    void openLines(int TranRecNo);
    bool lineAccess(int Code);
    void lineForm(int Code);
    void deleteLine();
    bool saveAdjustment();
    void startNext();
    QString checkNumber();
    void remarksEntered(bool Entered);
    QVector<StockAdjustmentLine> collectLines();

    int tag_ = 0;
    db::DataSet* headerRows_ = nullptr;
    db::Query lines_;
    bool autoAssign_ = false;
    bool closePrefer_ = false;
    StockAdjustmentHeader header_;
    // The adjustment as read when the window opened it for a change.
    StockAdjustmentAsRead asRead_;
    QString valerror_;
};
