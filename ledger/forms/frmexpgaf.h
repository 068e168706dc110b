#pragma once
// TfrmExpgaf: exports the GST audit file of a taxable period.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class DateEdit;
}

class TfrmExpgaf : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExpgaf(QWidget* parent = nullptr);

    ui::DateEdit* datStarting() const { return datStarting_; }
    ui::DateEdit* datEnding() const { return datEnding_; }
    QLineEdit* edtGafdir() const { return edtGafdir_; }
    QPushButton* cmdOK() const { return cmdOK_; }

    void datStartingExit();
    void datEndingExit();
    void edtGafdirExit();
    void cmdOKClick();

protected:
    void done(int Result) override;

private:
    void checkDates(bool StartLeft);
    void markField(QWidget* Field, const QString& Message);

    ui::DateEdit* datStarting_;
    ui::DateEdit* datEnding_;
    QLabel* lblFilename_;
    QLineEdit* edtGafdir_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    QLabel* status_;
    QList<QWidget*> invalid_;
};
