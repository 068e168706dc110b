#include "app/forms/frmhelpform.h"

#include "core/dtaqry.h"
#include "core/globals.h"
#include "core/qrydefs.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/windowkit.h"
#include "services/moduleaccess.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

// ---------------------------------------------------------------- dialog

TfrmHelpform::TfrmHelpform(int Tag, QWidget* Parent) : ui::Dialog(Parent), tag_(Tag)
{
    setObjectName(QStringLiteral("frmHelpform"));
    setWindowTitle(QStringLiteral("Help Display For Stock Codes"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 7, 8);
    layout->setSpacing(8);
    grdGrid = new ui::Grid(this);
    grdGrid->setObjectName(QStringLiteral("grdGrid"));
    grdGrid->setIncrementalSearch(true);
    layout->addWidget(grdGrid, 1);
    auto* buttons = new QHBoxLayout;
    cmdAdd = new QPushButton(QStringLiteral("&Add"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setFocusPolicy(Qt::ClickFocus);
    cmdOK = new QPushButton(QStringLiteral("&Select"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Close"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setFocusPolicy(Qt::ClickFocus);
    // Enter belongs to the grid: no button is the default one.
    for (QPushButton* b : {cmdAdd, cmdOK, cmdCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
    }
    buttons->addWidget(cmdAdd);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    resize(616, 465);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAddClick(); });
    connect(grdGrid, &ui::Grid::rowActivated, this, [this] { cmdOKClick(); });
    grdGrid->view()->installEventFilter(this);

    try {
        FormShow();
    } catch (...) {
        // The grid goes before the list it reads.
        delete grdGrid;
        grdGrid = nullptr;
        throw;
    }
}

TfrmHelpform::~TfrmHelpform()
{
    if (!closed_) FormClose();
    // The grid's model goes before the query it reads.
    delete grdGrid;
    grdGrid = nullptr;
}

void TfrmHelpform::FormShow()
{
    struct Busy {
        Busy() { ui::windowKit().setBusyCursor(true); }
        ~Busy() { ui::windowKit().setBusyCursor(false); }
    } busy;
    list_ = DescribeLookup(tag_);
    setWindowTitle(list_.title);

    if (!list_.sql.isEmpty()) {
        own_ = std::make_unique<db::Query>(QueryModuleDatabase, list_.sql);
        for (auto it = list_.params.cbegin(); it != list_.params.cend(); ++it) {
            own_->paramByName(it.key()).setValue(it.value());
        }
        query_ = own_.get();
        openBefore_ = false;
    } else {
        if (!dtaQry) throw db::Error(db::ErrEngine, QStringLiteral("The query modules have not been created"));
        query_ = dtaQry->FindQuery(list_.sharedQuery);
        if (!query_) throw db::Error(db::ErrEngine, QStringLiteral("Unknown query %1").arg(list_.sharedQuery));
        openBefore_ = query_->active();
        if (list_.reopenShared) query_->close();
        if (!query_->active()) {
            for (auto it = list_.sharedParams.cbegin(); it != list_.sharedParams.cend(); ++it) {
                query_->paramByName(it.key()).setValue(it.value());
            }
        }
    }
    if (!query_->active()) query_->open();
    if (!list_.amountField.isEmpty()) {
        if (db::Field* f = query_->findField(list_.amountField)) f->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    }

    // Columns whose field the rows lack (the drill-down account list has no
    // unit of measure) are left out.
    QStringList fields;
    QStringList headers;
    QList<LookupColumn> shown;
    for (const LookupColumn& c : list_.columns) {
        if (!query_->findField(c.field)) continue;
        fields << c.field;
        headers << c.caption;
        shown << c;
    }
    list_.columns = shown;
    grdGrid->setDataSet(query_, fields, headers);
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i].width > 0) grdGrid->setColumnWidth(i, shown[i].width);
        if (shown[i].alignment) grdGrid->setColumnAlignment(i, shown[i].alignment);
    }
    fitColumnsToRows();
    grdGrid->view()->header()->setDefaultAlignment(Qt::AlignCenter);
    if (list_.sortFirstColumn && !shown.isEmpty()) grdGrid->datasetModel()->sort(0, Qt::AscendingOrder);

    cmdAdd->setVisible(list_.addOffered && list_.addCode > 0 && ui::windowRegistry().has(list_.addForm) &&
                       HasModuleAccessRefreshed(list_.addCode));

    if (!HelpSelection.isEmpty()) HelpLastCode = HelpSelection;
    query_->first();
    if (!HelpLastCode.isEmpty()) locateValue(HelpLastCode);
    grdGrid->view()->setFocus();
}

void TfrmHelpform::fitColumnsToRows()
{
    // A column narrower than the texts of its rows (the tax codes'
    // descriptions) is widened, and the window with it, within the screen.
    QTreeView* view = grdGrid->view();
    const QAbstractItemModel* model = view->model();
    if (!model) return;
    const QFontMetrics fm(view->font());
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
    const int rows = std::min(model->rowCount(), 500);
    int extra = 0;
    for (int c = 0; c + 1 < model->columnCount(); ++c) {
        if (view->header()->isSectionHidden(c)) continue;
        int need = 0;
        for (int r = 0; r < rows; ++r)
            need = std::max(need, fm.horizontalAdvance(model->index(r, c).data().toString()));
        need += margin;
        const int has = view->header()->sectionSize(c);
        if (need <= has) continue;
        view->header()->resizeSection(c, need);
        extra += need - has;
    }
    if (extra == 0) return;
    const int room = screen() ? screen()->availableGeometry().width() * 9 / 10 : width() + extra;
    resize(std::min(width() + extra, std::max(room, width())), height());
}

void TfrmHelpform::locateValue(const QString& Value)
{
    // Exact and case-sensitive; no match leaves the row where it is.
    if (!query_->findField(list_.returned) || query_->isEmpty()) return;
    query_->locate(list_.returned, Value);
}

QString TfrmHelpform::currentValue() const
{
    if (!query_ || !query_->active() || query_->isEmpty()) return {};
    const db::Field* f = query_->findField(list_.returned);
    return f ? f->asString() : QString();
}

void TfrmHelpform::cmdOKClick()
{
    QString value = currentValue();
    // Tax codes show as the code and its type in brackets.
    if (tag_ == 9000255 && value.contains(QLatin1Char('('))) value = value.left(value.indexOf(QLatin1Char('(')));
    // The code itself goes back, without the blanks of its column: a box
    // given "DS " would hold a code no check finds.
    HelpSelection = value.trimmed();
    if (!query_->isEmpty()) {
        if (tag_ == 9000300) Settings[63] = query_->fieldByName(QStringLiteral("credit")).value();
        if (tag_ == 9000375) Settings[16] = query_->fieldByName(QStringLiteral("trandate")).asDate();
    }
    Settings[1] = 1;
    accept();
}

void TfrmHelpform::cmdCancelClick()
{
    Settings[1] = 2;
    QDialog::reject();
}

void TfrmHelpform::cmdAddClick()
{
    if (list_.addCode <= 0 || !CheckModuleAccess(list_.addCode)) return;
    // The shared code form edits the table its caller names: the module of
    // the add code, which is that module + 5 (1000205 adds a business type,
    // 1000305 a payment type, 1000455 an industry code), else a business
    // type added here would be written as a location.
    const bool codeForm = list_.addForm == QLatin1String("TfrmAreadet");
    if (codeForm) CodeTableModule = list_.addCode - 5;
    try {
        ui::OpenWindow(list_.addForm, list_.addCode);
    } catch (...) {
        if (codeForm) CodeTableModule = 0;
        throw;
    }
    if (codeForm) CodeTableModule = 0;
    // The list read again, on the row just added when the form left it.
    if (query_->active()) {
        query_->close();
        query_->open();
    }
    if (!HelpSelection.isEmpty()) locateValue(HelpSelection);
    grdGrid->view()->setFocus();
}

void TfrmHelpform::sortByColumn(int Column)
{
    if (Column < 0 || Column >= list_.columns.size()) return;
    grdGrid->datasetModel()->sort(Column, Qt::AscendingOrder);
}

bool TfrmHelpform::eventFilter(QObject* Watched, QEvent* Event)
{
    // The type first: the grid's view sends events while the grid is being
    // destroyed, when grdGrid may no longer be asked for it.
    if (Event->type() == QEvent::KeyPress && Watched == grdGrid->view()) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Space && grdGrid->searchText().isEmpty()) {
            sortByColumn(grdGrid->view()->currentIndex().column());
            return true;
        }
        if (key->key() == Qt::Key_Escape && grdGrid->searchText().isEmpty()) {
            cmdCancelClick();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmHelpform::keyPressEvent(QKeyEvent* Event)
{
    // Esc is the Close button.
    if (Event->key() == Qt::Key_Escape) {
        cmdCancelClick();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TfrmHelpform::done(int Result)
{
    if (!closed_) FormClose();
    QDialog::done(Result);
}

void TfrmHelpform::FormClose()
{
    closed_ = true;
    if (!query_) return;
    HelpLastCode = currentValue();
    // A shared list goes back as it was found: closed when it was closed.
    if (!own_ && !openBefore_) query_->close();
}

void RegisterHelpform(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmHelpform"), [](const ui::WindowRequest& r) {
        TfrmHelpform form(r.tag.value_or(0));
        if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
        return form.exec();
    });
}
