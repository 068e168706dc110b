#pragma once
// The small dialogs of the criteria dialog: TfrmStmtremarks (the remarks
// printed on statements), TfrmChgLetter (the body of a reminder letter) and
// TfrmEmaillog (the log of the last mailing of statements).

#include "platform/ui/widgets/dialog.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmStmtremarks : public ui::Dialog {
public:
    explicit TfrmStmtremarks(QWidget* parent = nullptr);
    QPlainTextEdit* memStmtremarks;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    void cmdOKClick();
};

class TfrmChgLetter : public ui::Dialog {
public:
    explicit TfrmChgLetter(QWidget* parent = nullptr);
    QPlainTextEdit* memRmdtext;
    QLabel* lblHint;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    int Letter = 1;
    void cmdOKClick();
};

class TfrmEmaillog : public ui::Dialog {
public:
    explicit TfrmEmaillog(QWidget* parent = nullptr);
    QPlainTextEdit* memEmaillog;
    QPushButton* cmdCancel;
};
