/*
 * Declares the two dialogs of the capital goods adjustment screens. The list dialog exposes its
 * grid, a reload that takes an optional code, and one public handler per button, while openDetail
 * takes an int Tag. The detail dialog keeps its per-interval widgets in parallel lists (words_,
 * incurred_, pe_, figures_) that its accessors index from 1. It holds the record in data_ and
 * gathers flagged widgets in invalid_, with its public exit and click methods as the entry points.
 */
#pragma once
// TfrmCgacalc lists the assets holding capital goods adjustment data;
// TfrmCgacalcd adds (Tag 4000905), changes (4000910) or displays (4000915)
// one asset's intervals.

#include "assets/cga.h"
#include "platform/ui/widgets/dialog.h"

#include <QList>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ui {
class DateEdit;
class RecordNavigator;
}

class TfrmCgacalcd : public ui::Dialog {
    Q_OBJECT
public:
    // Tag is one of the three values named in the comment at the top of this header and picks
    // adding, changing or displaying.
    explicit TfrmCgacalcd(int Tag, QWidget* parent = nullptr);

    QLineEdit* edtCode() const { return edtCode_; }
    ui::DateEdit* datDate1() const { return datDate1_; }
    ui::DateEdit* datDate2() const { return datDate2_; }
    // Interval counts from 1, so interval 1 reads element 0 of incurred_. Passing 0, or a number
    // past the list's size, is out of range for at(). edtPe and intervalWords index pe_ and words_
    // the same way.
    QLineEdit* edtIncurred(int Interval) const { return incurred_.at(Interval - 1); }
    QLineEdit* edtPe(int Interval) const { return pe_.at(Interval - 1); }
    QLabel* intervalWords(int Interval) const { return words_.at(Interval - 1); }
    QPushButton* cmdRecalc() const { return cmdRecalc_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    ui::RecordNavigator* navigator() const { return navigator_; }
    // A read-only reference to the record the dialog holds, so callers can inspect it without a
    // copy.
    const CgaData& data() const { return data_; }
    QString figure(int Interval, int Column) const;  // columns 0..4: claimed .. amount
    QString total(int Column) const;                 // 0 incurred, 1 claimed, 2 amount

    void edtCodeExit();
    void datDateExit(bool First);
    void amountExit(QLineEdit* Field);
    void cmdRecalcClick();
    void cmdOKClick();

protected:
    void reject() override;

private:
    void load();
    void clearForNext();
    void redisplay();
    void markField(QWidget* field, const QString& message);
    void setChanged();

    int tag_;
    bool adding_, displaying_;
    int count_ = 1;
    bool changed_ = false;
    bool pending_ = false;
    CgaData data_;
    QLineEdit* edtCode_;
    QLabel* staName_;
    QLabel* staLandBuilding_;
    ui::DateEdit* datDate1_;
    ui::DateEdit* datDate2_;
    QList<QLabel*> words_;
    QList<QLineEdit*> incurred_, pe_;
    // One inner list of figure fields for each interval, read by figure(Interval, Column) with the
    // columns its comment lists.
    QList<QList<QLineEdit*>> figures_;
    QList<QLineEdit*> totals_;
    QPushButton* cmdRecalc_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    QList<QWidget*> invalid_;
    ui::RecordNavigator* navigator_;
    QStringList codes_;  // the manager's rows, while displaying
    int line_ = -1;
};

class TfrmCgacalc : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmCgacalc(QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    void reload(const QString& Code = QString());
    void cmdAddClick();
    void cmdChangeClick();
    void cmdDisplayClick();
    void cmdDeleteClick();
    void cmdPrintClick();

private:
    void openDetail(int Tag);

    QTableWidget* grid_;
    QPushButton* cmdChange_;
    QPushButton* cmdDisplay_;
    QPushButton* cmdDelete_;
    QPushButton* cmdPrint_;
};
