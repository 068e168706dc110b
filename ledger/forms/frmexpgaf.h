#pragma once
// TfrmExpgaf: exports the GST audit file of a taxable period and lists the
// written file through the report "repGAF.rtm".

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ui {
class DateEdit;
class StatusBar;
}  // namespace ui

class TfrmExpgaf : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExpgaf(QWidget* parent = nullptr);

    ui::DateEdit* datStarting() const { return datStarting_; }
    ui::DateEdit* datEnding() const { return datEnding_; }
    QLineEdit* edtGafdir() const { return edtGafdir_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdPrint() const { return cmdPrint_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    QLabel* lblNote() const { return lblNote_; }
    QString statusText() const;

    void datStartingExit();
    void datEndingExit();
    void edtGafdirExit();
    void cmdOKClick();
    void cmdPrintClick();

protected:
    void done(int Result) override;

private:
    void checkDates(bool StartLeft);
    void markField(QWidget* Field, const QString& Message);
    void setStatus(const QString& Text);
    // Vie&w/Print and its note follow the last export.
    void showPrintState();

    ui::DateEdit* datStarting_;
    ui::DateEdit* datEnding_;
    QLabel* lblFilename_;
    QLineEdit* edtGafdir_;
    QPushButton* cmdOK_;
    QPushButton* cmdPrint_;
    QPushButton* cmdCancel_;
    QLabel* lblNote_;
    ui::StatusBar* staBar_;
    QProgressBar* prgBar_;
    QList<QWidget*> invalid_;
    bool exported_ = false;  // an export succeeded since the dialog opened
    QString filePath_;       // the file of the last export
};
