/*
 * Shows and edits one GL account's last-year balances, brought-forward plus periods 1 to 24,
 * beside the current-year figures, using the shared glac query. While browsing, the navigator or a
 * typed GL code picks the row, and showCurrent fills every field from the query. Change enters
 * edit mode: it reads the stored row, keeps its balances in balancesAsRead_ and shows them. Save
 * leaves edit mode, parses and rounds the figures, saves them against balancesAsRead_, then
 * refreshes the query and moves back to the same record. Cancel or Esc leaves edit mode without
 * saving, and open_ ensures glac is closed only once, from reject or from the destructor.
 */
#include "reports/forms/frmlastyear.h"

#include "core/dtaqry3.h"
#include "core/utils.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/glcodeedit.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "services/companydata.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

QString amountText(double v)
{
    // Every balance and current-year figure shown goes through this single format; on save,
    // ParseAmount reads the text back.
    return FormatFloat(QStringLiteral("#,0.00;-#,0.00"), v);
}

}  // namespace

TfrmLastyear::TfrmLastyear(int, QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(QStringLiteral("frmLastyear"));
    setWindowTitle(QStringLiteral("Manage Last Year's Balances"));

    auto* head = new QHBoxLayout;
    edtGlcode_ = ui::GlCodeEdit(this, "edtGlcode");
    edtGlcode_->setMinimumWidth(110);
    auto* lblCode = new QLabel(QStringLiteral("&GL Code (F2):"), this);
    lblCode->setBuddy(edtGlcode_);
    dbtGlname_ = new QLabel(this);
    dbtGlname_->setObjectName(QStringLiteral("dbtGlname"));
    dbtGlname_->setMinimumWidth(260);
    navigator_ = new ui::RecordNavigator(this);
    navigator_->setObjectName(QStringLiteral("dbNav"));
    head->addWidget(lblCode);
    head->addWidget(edtGlcode_);
    head->addWidget(dbtGlname_, 1);
    head->addWidget(navigator_);
    // Lets the filter handle Enter and focus-out on the code edit.
    edtGlcode_->installEventFilter(this);

    grpData_ = new QGroupBox(this);
    grpData_->setObjectName(QStringLiteral("grpData"));
    auto* g = new QGridLayout(grpData_);
    // B/F and months 1 to 12 on the left, 13 to 24 on the right.
    for (int block = 0; block < 2; ++block) {
        g->addWidget(new QLabel(QStringLiteral("Last Year"), grpData_), 0, block * 3 + 1);
        g->addWidget(new QLabel(QStringLiteral("Current Year"), grpData_), 0, block * 3 + 2);
    }
    // Makes 25 rows with n from 0 to 24. Rows 0 to 12 go in the left block at grid row n+1 (B/F on
    // row 1, period 12 on row 13). Rows 13 to 24 go in the right block at row n-11, so period 13
    // sits on row 2, level with period 1, and period 24 on row 13.
    for (int n = 0; n <= 24; ++n) {
        auto* last = new QLineEdit(grpData_);
        last->setObjectName(QStringLiteral("edtGlast%1").arg(n));
        last->setAlignment(Qt::AlignRight);
        last->installEventFilter(this);
        auto* curr = new QLineEdit(this);
        curr->setObjectName(QStringLiteral("dbtGlcurr%1").arg(n));
        curr->setAlignment(Qt::AlignRight);
        curr->setReadOnly(true);
        // Read-only and unfocusable, so Tab and Enter move only through the editable last-year
        // fields.
        curr->setFocusPolicy(Qt::NoFocus);
        glast_[static_cast<size_t>(n)] = last;
        glcurr_[static_cast<size_t>(n)] = curr;
        auto* label = new QLabel(n == 0 ? QStringLiteral("&B/F:") : QString::number(n) + QLatin1Char(':'), grpData_);
        label->setBuddy(last);
        const int block = n <= 12 ? 0 : 1;
        const int row = n <= 12 ? n + 1 : n - 11;
        g->addWidget(label, row, block * 3);
        g->addWidget(last, row, block * 3 + 1);
        g->addWidget(curr, row, block * 3 + 2);
    }

    cmdChange_ = new QPushButton(QStringLiteral("&Change"), this);
    cmdChange_->setObjectName(QStringLiteral("cmdChange"));
    cmdOK_ = new QPushButton(QStringLiteral("Sa&ve"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel_ = new QPushButton(QStringLiteral("Close"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    // No button becomes the default, so Enter is left to keyPressEvent, which moves to the next
    // field.
    for (QPushButton* b : {cmdChange_, cmdOK_, cmdCancel_}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdChange_);
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(head);
    outer->addWidget(grpData_);
    outer->addLayout(buttons);
    connect(cmdChange_, &QPushButton::clicked, this, [this] { setEditMode(true); });
    // The one-argument call saves, unlike the two-argument calls used for Cancel and Esc.
    connect(cmdOK_, &QPushButton::clicked, this, [this] { setEditMode(false); });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] {
        // While editing this button cancels the edit; otherwise it closes the dialog.
        if (editing_) setEditMode(false, false);
        else reject();
    });

    OpenQueries(QStringLiteral("glac"), true);
    open_ = true;
    query_ = dtaQry3 ? &dtaQry3->qryGlac : nullptr;
    if (query_) {
        try {
            if (!query_->active()) query_->open();
            else query_->refresh();
        } catch (const std::exception&) {
            // If the open fails, query_ is nulled so every method behaves as if there were no
            // rows; no warning is shown.
            query_ = nullptr;
        }
    }
    if (query_) {
        // Each navigator move copies that row's code into the code edit before the fields are
        // refilled.
        navigator_->showRows(query_, [this] {
            edtGlcode_->setText(query_->fieldByName(QStringLiteral("glcode")).asString());
            showCurrent();
        });
        query_->first();
        // An empty table leaves the code blank.
        edtGlcode_->setText(query_->isEmpty() ? QString() : query_->fieldByName(QStringLiteral("glcode")).asString());
    }
    // Starts in browse mode without saving.
    setEditMode(false, false);
    showCurrent();
    edtGlcode_->setFocus();
}

TfrmLastyear::~TfrmLastyear()
{
    if (open_) OpenQueries(QStringLiteral("glac"), false);
}

void TfrmLastyear::showCurrent()
{
    // With no row, the name and all 50 figure fields are blanked.
    const bool row = query_ && query_->active() && !query_->isEmpty();
    dbtGlname_->setText(row ? query_->fieldByName(QStringLiteral("glname")).asString() : QString());
    for (int n = 0; n <= 24; ++n) {
        glast_[static_cast<size_t>(n)]->setText(row ? amountText(query_->fieldByName(QStringLiteral("glast%1").arg(n)).asFloat()) : QString());
        glcurr_[static_cast<size_t>(n)]->setText(row ? amountText(query_->fieldByName(QStringLiteral("glcurr%1").arg(n)).asFloat()) : QString());
    }
}

void TfrmLastyear::glcodeExit()
{
    // An empty code, or one that locate cannot find, falls back to the first account.
    if (!query_ || query_->isEmpty()) return;
    const QString code = edtGlcode_->text();
    if (code.isEmpty() || !query_->locate(QStringLiteral("glcode"), code)) query_->first();
    edtGlcode_->setText(query_->fieldByName(QStringLiteral("glcode")).asString());
    showCurrent();
}

void TfrmLastyear::setEditMode(bool Editing, bool Save)
{
    const bool was = editing_;
    // Edit mode is entered only when the query has rows; Change on an empty table stays in browse
    // mode.
    editing_ = Editing && query_ && !query_->isEmpty();
    cmdCancel_->setText(editing_ ? QStringLiteral("Cancel") : QStringLiteral("Close"));
    cmdChange_->setEnabled(!editing_);
    cmdOK_->setEnabled(editing_);
    grpData_->setEnabled(editing_);
    navigator_->setEnabled(!editing_);
    edtGlcode_->setEnabled(!editing_);
    if (editing_) {
        // The account as stored now, never the list's older row: the save is
        // held against what the window shows.
        const QVariantMap row =
            cdata::readRow(QStringLiteral("glac"), query_->fieldByName(QStringLiteral("record")).asInteger());
        for (int n = 0; n <= 24; ++n) {
            const QString field = QStringLiteral("glast%1").arg(n);
            // If the stored row has gone, the query's older values are used both for display and
            // as the basis for the save.
            const double value = row.isEmpty() ? query_->fieldByName(field).asFloat() : row.value(field).toDouble();
            balancesAsRead_[static_cast<size_t>(n)] = value;
            glast_[static_cast<size_t>(n)]->setText(amountText(value));
            if (!row.isEmpty())
                glcurr_[static_cast<size_t>(n)]->setText(amountText(row.value(QStringLiteral("glcurr%1").arg(n)).toDouble()));
        }
        glast_[0]->setFocus();
        glast_[0]->selectAll();
        return;
    }
    // Saves only when leaving an edit that was actually open.
    if (was && Save) {
        LastYearBalances values{};
        // Each figure is rounded to two decimals before saving, so 12.346 is saved as 12.35.
        for (size_t n = 0; n < values.size(); ++n) values[n] = RoundDecimals(2, ParseAmount(glast_[n]->text()));
        const int record = static_cast<int>(query_->fieldByName(QStringLiteral("record")).asInteger());
        try {
            ShowSaved(SaveLastYearBalances(record, values, balancesAsRead_, windowTitle(), edtGlcode_->text()));
        } catch (...) {
            ShowSaveFailure(std::current_exception(), QStringLiteral("SaveLastYearBalances"),
                            QStringLiteral("The data could not be saved at this time. Please try again later."));
        }
        // Runs whether or not the save worked, then moves back to the same record so the list
        // shows what is stored.
        query_->refresh();
        query_->locate(QStringLiteral("record"), record);
    }
    // Figures not saved go: the account's stored ones show again.
    showCurrent();
}

bool TfrmLastyear::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter in the code edit runs the exit and is consumed, so it does not also move focus.
        if (watched == edtGlcode_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            glcodeExit();
            return true;
        }
        // Esc in any watched field other than the code edit cancels the edit.
        if (key->key() == Qt::Key_Escape && editing_ && watched != edtGlcode_) {
            setEditMode(false, false);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == edtGlcode_ && !editing_) {
        glcodeExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLastyear::keyPressEvent(QKeyEvent* event)
{
    // Stops Esc from closing the dialog while unsaved figures are open; Esc in a balance field is
    // already handled by the filter.
    if (event->key() == Qt::Key_Escape && editing_) return;  // Esc closes only while browsing
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmLastyear::reject()
{
    // Any close that goes through reject is refused while editing.
    if (editing_) return;
    if (open_) OpenQueries(QStringLiteral("glac"), false);
    // Cleared so the destructor does not close glac a second time.
    open_ = false;
    QDialog::reject();
}
