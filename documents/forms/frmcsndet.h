#pragma once
// TfrmCsndet: one consignment document (header and lines) added, changed or
// displayed, by the add, change or display code of its kind; creditors'
// consignment sales are only displayed. The lines are kept here until the
// save writes the whole document in one transaction; each line is entered
// in TfrmCsndet2.

#include "documents/consignments.h"
#include "platform/ui/widgets/detailform.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
namespace ui {
class CodeEdit;
class DateEdit;
class LineListEditor;
class RecordNavigator;
class StatusBar;
}  // namespace ui

class TfrmCsndet : public ui::DetailForm {
    Q_OBJECT
public:
    explicit TfrmCsndet(int Tag, QWidget* parent = nullptr);
    ~TfrmCsndet() override;

    ui::CodeEdit* edtArpcode;
    QLabel *lblArpname, *lblInvno, *lblInvnoCaption, *lblNumber, *lblValerror;
    ui::DateEdit* datDate;
    QLineEdit* edtTranno;
    QCheckBox* chkRemarks;
    QPlainTextEdit* memRemarks;
    ui::LineListEditor* lines;
    QPushButton *cmdGetAll, *cmdOK, *cmdCancel;
    ui::RecordNavigator* dbNav;  // shown while displaying
    ui::StatusBar* StatusBar1;

    CsnKind kind() const { return kind_; }
    CsnHeader& header() { return header_; }
    QVector<CsnLine>& workingLines() { return lines_; }
    // The line being changed or shown by the line form.
    int currentLine() const;
    bool adding() const { return mode() == ui::FormMode::Adding; }

    void getAll();
    void deleteLine();
    // Shows the working lines again (after the line form).
    void refillLines();
    bool saveDocument();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void newHeader();
    void showHeader();
    QString checkParty();
    QString checkNumber();
    void openLine(int Code);
    CsnKind kind_;
    CsnHeader header_;
    QVector<CsnLine> lines_;
    QStandardItemModel* model_;
    bool openedPrefer_ = false;
    QString numberStyle_;  // the number field's own look, without the drawn colour
};
