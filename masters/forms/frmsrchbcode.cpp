/*
 * Searches stock items by bar code, stock code or name in a shared query and hands the chosen code
 * back through Settings. The constructor borrows the query and saves its statement, which the
 * destructor restores after detaching the grid. Each search replaces the statement and binds the
 * typed text as a parameter. Select accepts only when the last search found rows and the current
 * row has a positive record. The chosen kind of search is stored in Settings and counts only once
 * the file-level flag says a kind was chosen.
 */
#include "masters/forms/frmsrchbcode.h"

#include "core/dtaqry.h"
#include "core/globals.h"
#include "masters/stockitems.h"
#include "platform/db/query.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/grid.h"
#include "services/statements.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>

namespace {
// Whether a kind of search was chosen in this run of the program.
bool kindChosen = false;
}  // namespace

bool TfrmSrchbcode::searchKindChosen() { return kindChosen; }
// Only the flag is cleared; the stored kind stays in Settings but is ignored until a kind is
// chosen again.
void TfrmSrchbcode::forgetSearchKind() { kindChosen = false; }

TfrmSrchbcode::TfrmSrchbcode(int Tag, QWidget* parent) : ui::Dialog(parent)
{
    (void)Tag;
    setObjectName(QStringLiteral("frmSrchbcode"));
    setWindowTitle(QStringLiteral("Search Stock Codes"));
    auto* lbl = new QLabel(QStringLiteral("Sea&rch For Exact Or Subset:"), this);
    auto* search = new ui::CodeEdit(this);
    search->setUpperCase(true);
    edtSearch_ = search;
    edtSearch_->setObjectName(QStringLiteral("edtSearch"));
    lbl->setBuddy(edtSearch_);
    // The filter turns Return or Enter in this box into a search (see eventFilter).
    edtSearch_->installEventFilter(this);
    const char* texts[] = {"&Barcode", "S&tock Code", "&Name"};
    auto* opts = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        options_[i] = new QRadioButton(QString::fromLatin1(texts[i]), this);
        opts->addWidget(options_[i]);
        // Kinds are numbered 1 to 3 in button order (bar code, stock code, name), the numbering
        // searchBy() and the stored setting share.
        const int by = i + 1;
        // A click stores the kind at once, so the next window opens on it even if no search is
        // run.
        connect(options_[i], &QRadioButton::clicked, this, [this, by] {
            Settings[slot::BarcodeSearchBy] = by;
            kindChosen = true;
            edtSearch_->setFocus();
        });
    }
    opts->addStretch();
    // slot::BarcodeSearchBy starts at 1 for the whole program, but a first search is by
    // name: the slot decides only once the user has chosen a kind.
    const int by = kindChosen ? Settings[slot::BarcodeSearchBy].toInt() : 3;
    // Any stored value other than 1 or 2 checks Name, for example 0 or 5 both give index 2.
    options_[by == 1 ? 0 : by == 2 ? 1 : 2]->setChecked(true);
    lblCount_ = new QLabel(StockSearchCountText(0), this);
    lblCount_->setObjectName(QStringLiteral("lblCount"));
    opts->addWidget(lblCount_);

    grid_ = new ui::Grid(this);
    grid_->view()->installEventFilter(this);
    // Activating a grid row selects it as the Select button does.
    connect(grid_, &ui::Grid::rowActivated, this, [this] { cmdSelectClick(); });

    auto* cmdSearch = new QPushButton(QStringLiteral("&Search"), this);
    // No button becomes the default, so Return in the search box is left to the event filter.
    cmdSearch->setAutoDefault(false);
    cmdSelect_ = new QPushButton(QStringLiteral("&Select"), this);
    cmdSelect_->setAutoDefault(false);
    // Select stays off until a search finds rows.
    cmdSelect_->setEnabled(false);
    auto* cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setAutoDefault(false);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearchClick(); });
    connect(cmdSelect_, &QPushButton::clicked, this, [this] { cmdSelectClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(lbl);
    top->addWidget(edtSearch_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSearch);
    buttons->addWidget(cmdSelect_);
    buttons->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(opts);
    outer->addWidget(grid_, 1);
    outer->addLayout(buttons);
    resize(620, 420);

    // Without the data module there is no query, and search, select and the destructor then do
    // nothing.
    if (dtaQry) {
        query_ = &dtaQry->qrySrchbcode;
        // Saved so the destructor can put the shared query's statement back.
        savedSql_ = query_->sqlText();
    }
    edtSearch_->setFocus();
}

TfrmSrchbcode::~TfrmSrchbcode()
{
    if (!query_) return;
    // The grid lets go of the query before it is closed and its statement restored.
    grid_->setModel(nullptr);
    query_->close();
    query_->setSqlText(savedSql_);
}

int TfrmSrchbcode::searchBy() const
{
    // 1 is bar code, 2 stock code, and anything else 3, name.
    return options_[0]->isChecked() ? 1 : options_[1]->isChecked() ? 2 : 3;
}

void TfrmSrchbcode::cmdSearchClick()
{
    if (!query_) return;
    // The whole window is disabled during the search, so no second click or selection runs against
    // a half-opened query.
    setEnabled(false);
    {
        svc::BusyCursor busy;
        // Reset first, so a search that fails leaves Select off.
        found_ = false;
        try {
            // The typed text is a parameter, its wildcards escaped: it is
            // matched as it stands and never becomes part of the statement.
            query_->close();
            query_->setSqlText(StockSearchSql(searchBy()));
            query_->paramByName(QStringLiteral("cSearch")).setAsString(StockSearchPattern(edtSearch_->text()));
            query_->open();
            // Columns are bound on the first search only; later searches reuse the same data set.
            if (!grid_->model())
                grid_->setDataSet(query_, {QStringLiteral("barcode"), QStringLiteral("code"), QStringLiteral("name"),
                                           QStringLiteral("ums")},
                                  {QStringLiteral("Bar Code"), QStringLiteral("Code"), QStringLiteral("Name"),
                                   QStringLiteral("UMS")});
            found_ = query_->recordCount() > 0;
            lblCount_->setText(StockSearchCountText(query_->recordCount()));
        } catch (const std::exception&) {
            lblCount_->setText(StockSearchCountText(0));
        }
    }
    QPalette p = lblCount_->palette();
    // Green when rows were found, red otherwise.
    p.setColor(QPalette::WindowText, found_ ? QColor(0, 128, 0) : QColor(Qt::red));
    lblCount_->setPalette(p);
    cmdSelect_->setEnabled(found_);
    setEnabled(true);
    if (found_) grid_->view()->setFocus();
    else edtSearch_->setFocus();
}

void TfrmSrchbcode::cmdSelectClick()
{
    // Refuses unless the last search found rows and the current row carries a positive record,
    // sending focus back to the search box.
    if (!query_ || !query_->active() || !found_ || query_->isEmpty() ||
        query_->fieldByName(QStringLiteral("record")).asInteger() <= 0) {
        edtSearch_->setFocus();
        return;
    }
    // The chosen code is handed back in this setting.
    Settings[slot::BarcodeStockCode] = query_->fieldByName(QStringLiteral("code")).asString();
    accept();
}

bool TfrmSrchbcode::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Return or Enter in the search box runs a search only when the box holds text; either way
        // the key is consumed and goes no further.
        if (watched == edtSearch_ && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            if (!edtSearch_->text().isEmpty()) cmdSearchClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
