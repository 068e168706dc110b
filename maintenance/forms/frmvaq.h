#pragma once
// TfrmVaq: saved SQL scripts of the company, run against its data, their
// result shown in a grid and exported to an Excel sheet; TfrmVaqhelp lists
// the searchable tables and fields.

#include "platform/db/database.h"
#include "platform/ui/widgets/dialog.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QToolButton;

namespace ui {
class JobRunner;
class StatusBar;
}

class TfrmVaq : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmVaq(int Tag = 0, QWidget* parent = nullptr);

    enum class Mode { Browse, Adding, Changing };

    QTableWidget *grdQueries, *grdResults;
    QTabWidget* pgcMain;
    QLineEdit *edtName, *edtExport;
    QPlainTextEdit* mmoScript;
    QToolButton* cmdBrowse;
    QLabel *lblMode, *lblTab;
    QPushButton *cmdAdd, *cmdChange, *cmdDelete, *cmdRun, *cmdExport, *cmdClose;
    QPushButton *cmdTest, *cmdSave, *cmdCancel, *cmdHelp;
    // Shown while a script runs: stops it.
    QPushButton* cmdStop;
    ui::StatusBar* StatusBar1;
    QProgressBar* ProgressBar1;

    Mode mode() const { return mode_; }
    int invalidFields() const;
    void cmdAddClick();
    void cmdChangeClick();
    void cmdSaveClick();
    void cmdCancelClick();
    void cmdRunClick() { run(false); }
    void cmdTestClick() { run(true); }
    void cmdDeleteClick();
    void cmdExportClick();
    void cmdStopClick();
    bool running() const;
    // Until the running script (Run or Test) has ended and its outcome is
    // shown (tests).
    void waitForRun();
    // The field checks, as on leaving each field.
    void checkName();
    void checkScript();
    void checkExport();
    void selectQuery(int Row);

    void reject() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void loadList(qint64 Current);
    void showCurrent();
    void setMode(Mode M);
    void mark(QWidget* Field, const QString& Reason);
    void closeResult();
    void run(bool Test);
    void runEnded(bool Test);
    qint64 currentRecord() const;
    QString currentName() const;

    Mode mode_ = Mode::Browse;
    db::Result result_;
    bool loading_ = false;
    // The current query's row as the window shows it.
    QVariantMap asRead_;
    bool browsed_ = false;
    // The script runs on the job runner, the window's other controls
    // disabled meanwhile (those it disabled are kept to be enabled again).
    struct Run;
    std::shared_ptr<Run> run_;
    ui::JobRunner* runner_ = nullptr;
    QList<QPointer<QWidget>> disabled_;
};

class TfrmVaqhelp : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmVaqhelp(QWidget* parent = nullptr);
    QTableWidget* grdFields;
};
