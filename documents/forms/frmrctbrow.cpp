/*
 * Runs the browse window of a document manager. One class serves every kind that ManagerKindOfTag
 * knows, taking captions, queries, access codes, grid columns and visible buttons from that kind's
 * entry. The list is a paged query built from the kind's shared list query and narrowed to one
 * batch; choosing a batch reopens it. Each operation reads the stored document again before
 * acting, then calls RefreshDocumentList, which stands on the record named by the SavedRecNo
 * setting. Validation runs as a background job through validator_, and while it runs the window
 * refuses to close. Transfer mode shows a target-batch field with Start in place of the list and
 * print buttons.
 */
#include "documents/forms/frmrctbrow.h"

#include "core/dtaqry.h"
#include "core/qrydefs.h"
#include "core/dtamod.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/error.h"
#include "platform/db/pagedlist.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/lookup.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/gridbuttons.h"
#include "platform/ui/widgets/jobprogress.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/statusbar.h"
#include "documents/documentlines.h"
#include "documents/forms/frmrctdet.h"
#include "documents/forms/frmsalesdet.h"
#include "documents/forms/openhanded.h"
#include "documents/itemsposting.h"
#include "services/batchrules.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"
#include "services/reportcontrol.h"
#include "services/transactionsearch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Access code checked before a printed document may be listed or printed again when preferences do
// not allow changes after printing.
constexpr int ReprintCode = 5000090;
// Lookup run by F2 in the transfer target field.
constexpr int BatchLookupCode = 9000260;
// The document search window.
constexpr int SearchCode = 1000900;

QString word(const ManagerKindInfo& Kind) { return QString::fromLatin1(Kind.kindWord); }

// Quotes and purchase orders open their list with batch 0, have no Validate or Transfer buttons,
// and show an invoiced row in its own colour.
bool isQuoteOrOrder(const ManagerKindInfo& Kind) { return Kind.kind == ManagerKind::QT || Kind.kind == ManagerKind::PO; }

const QRegularExpression& orderByClause()
{
    // Matches "order by" as whole words, in any case and with any spacing; the pattern is built
    // once.
    static const QRegularExpression re(QStringLiteral("\\border\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

// A list query's select without its "order by", and that order as the
// list's result columns ("a.date" is the column "date").
struct ListSelect {
    QString select;
    QString order;
};

// Only the last "order by" is cut off, so one inside an earlier subquery stays in place. For
// "select a.* from x a order by a.date, a.docno desc" the select becomes "select a.* from x a" and
// the order becomes "date;docno desc": the text up to the first dot of each term's first word is
// dropped, and the sort direction is kept. Text with no "order by" comes back whole, with an empty
// order.
ListSelect splitOrder(const QString& Sql)
{
    ListSelect out{Sql, QString()};
    QRegularExpressionMatch m, last;
    qsizetype from = 0;
    while ((m = orderByClause().match(Sql, from)).hasMatch()) {
        last = m;
        from = m.capturedEnd();
    }
    if (!last.hasMatch()) return out;
    out.select = Sql.left(last.capturedStart()).trimmed();
    QStringList columns;
    for (QString c : Sql.mid(last.capturedEnd()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        c = c.trimmed();
        const qsizetype space = c.indexOf(QLatin1Char(' '));
        const qsizetype dot = (space < 0 ? c : c.left(space)).indexOf(QLatin1Char('.'));
        if (dot >= 0) c = c.mid(dot + 1);
        columns << c;
    }
    out.order = columns.join(QLatin1Char(';'));
    return out;
}

// The shared query stood on one document: its select narrowed to the
// record, so that a window reading the query's current row (the report
// dialog) finds the document without the whole batch being read. The
// query's text and state are put back when this ends.
class SharedQueryOnRecord {
public:
    // Saves the SQL, whether the query was open, and the values of whichever batch parameters
    // exist, then reopens the query on the select plus a record filter. The filter is joined with
    // " and " when the select already has a where clause and with " where " otherwise, and it
    // names "a.record" when the select uses "a.*". Both batch parameters are set to the same
    // batch.
    SharedQueryOnRecord(db::Query& Query, int BatchRecNo, int Record) : q_(Query)
    {
        savedSql_ = q_.sqlText();
        wasActive_ = q_.active();
        for (const char* n : {"nBatchrecno1", "nBatchrecno2"})
            if (db::Param* p = q_.findParam(QLatin1String(n))) savedParams_.append({QLatin1String(n), p->value()});
        const ListSelect sel = splitOrder(savedSql_);
        const bool aliased = sel.select.contains(QLatin1String("a.*"));
        const bool hasWhere = sel.select.contains(QRegularExpression(QStringLiteral("\\bwhere\\b"), QRegularExpression::CaseInsensitiveOption));
        q_.close();
        q_.setSqlText(sel.select + (hasWhere ? QStringLiteral(" and ") : QStringLiteral(" where ")) +
                      (aliased ? QStringLiteral("a.record") : QStringLiteral("record")) + QStringLiteral("=:nRecord"));
        q_.paramByName(QStringLiteral("nRecord")).setAsInteger(Record);
        for (const char* n : {"nBatchrecno1", "nBatchrecno2"})
            if (db::Param* p = q_.findParam(QLatin1String(n))) p->setAsInteger(BatchRecNo);
        q_.open();
    }
    ~SharedQueryOnRecord()
    {
        // A db::Error is caught here because an exception leaving a destructor during unwinding
        // would end the program. The restore steps after the failing one are skipped.
        try {
            q_.close();
            q_.setSqlText(savedSql_);
            for (const auto& [name, value] : savedParams_)
                if (db::Param* p = q_.findParam(name)) p->setValue(value);
            if (wasActive_) q_.open();
        } catch (const db::Error&) {
            // The query stays closed; its next user opens it again.
        }
    }
    // Not copyable: two copies would each restore the same query when they are destroyed.
    SharedQueryOnRecord(const SharedQueryOnRecord&) = delete;
    SharedQueryOnRecord& operator=(const SharedQueryOnRecord&) = delete;

private:
    db::Query& q_;
    QString savedSql_;
    bool wasActive_ = false;
    QList<QPair<QString, QVariant>> savedParams_;
};

}  // namespace

// Everything below is driven by the kind entry chosen by Tag. An unknown Tag throws
// std::invalid_argument before any widget is made.
TfrmRctbrow::TfrmRctbrow(int Tag, QWidget* parent) : ui::BrowseForm(parent)
{
    setObjectName(QStringLiteral("frmRctbrow"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    kind_ = ManagerKindOfTag(Tag);
    // Never another kind's manager in place of one it does not know: the
    // opener refuses such a Tag before the window is made.
    if (!kind_) throw std::invalid_argument("The document manager has no kind for Tag " + std::to_string(Tag));
    itemsMode_ = kind_->kind == ManagerKind::Items;
    const QString module = QString::fromLatin1(kind_->module);
    Settings[slot::ModeWord] = module;
    FormModeText = QStringLiteral("DI");
    setWindowTitle(QString::fromLatin1(kind_->caption));
    sharedQuery_ = QString::fromLatin1(kind_->listQuery);
    {
        const db::Query* shared = dtaQry3->FindQuery(sharedQuery_);
        ListSelect sel = splitOrder(shared->sqlText());
        // One batch: an equality, so that each page is a range of the
        // batch's index in date order rather than a sort of the batch.
        static const QRegularExpression between(QStringLiteral("between\\s+:nBatchrecno1\\s+and\\s+:nBatchrecno2"),
                                                QRegularExpression::CaseInsensitiveOption);
        sel.select.replace(between, QStringLiteral("= :nBatchrecno1"));
        // The paged list reads from the shared query's database but keeps SQL of its own, so the
        // shared query itself is not changed. list_ is the plain pointer that the rest of the
        // window uses.
        paged_ = std::make_unique<db::PagedList>(shared->databaseName(), sel.select);
        paged_->setOrder(sel.order);
        list_ = paged_.get();
        // Amounts and dates shown as the shared queries show them.
        list_->AfterOpen = [](db::DataSet& List) { ApplyColumnFormats(List); };
    }

    // ---- batch row
    lblBatch = new QLabel(QStringLiteral("&Batch ID:"), this);
    cboBatch = new QComboBox(this);
    cboBatch->setObjectName(QStringLiteral("cboBatch"));
    cboBatch->setMinimumWidth(140);
    lblBatch->setBuddy(cboBatch);
    edtBatchdesc = new QLineEdit(this);
    edtBatchdesc->setObjectName(QStringLiteral("edtBatchdesc"));
    edtBatchdesc->setReadOnly(true);
    edtBatchdesc->setFocusPolicy(Qt::NoFocus);
    auto* batchRow = new QHBoxLayout;
    batchRow->addWidget(lblBatch);
    batchRow->addWidget(cboBatch);
    batchRow->addWidget(edtBatchdesc, 1);
    // Puts the batch row above the grid.
    gridColumn()->insertLayout(0, batchRow);

    // ---- grid and buttons: the browse form's, in the manager's order.
    // The manager makes its own checks before the access check, and each
    // of its operations decides itself whether it needs a row.
    using Op = ui::BrowseForm::Operation;
    grdGrid = grid();
    // Always true, so the base form never refuses an operation on its own; each operation calls
    // ui::checkAccess with its kind's code.
    setAccessCheck([](int) { return true; });
    setOperation(Op::Add, kind_->addCode, [this](int) { addChangeDisplay(cmdAdd); });
    setOperation(Op::AddFrom, kind_->addFromCode, [this](int) { addFrom(); });
    setOperation(Op::Change, kind_->changeCode, [this](int) {
        // A double click changes only while Change is offered.
        if (!cmdChange->isHidden()) addChangeDisplay(cmdChange);
    });
    setOperation(Op::Display, kind_->displayCode, [this](int) { addChangeDisplay(cmdDisplay); });
    setOperation(Op::Delete, kind_->deleteCode, [this](int) { deleteDocument(); });
    setOperation(Op::List, kind_->listCode, [this](int) { listOrPrint(false); });
    setOperation(Op::Print, kind_->printCode, [this](int) { listOrPrint(true); });
    for (Op op : {Op::AddFrom, Op::Change, Op::Display, Op::Delete, Op::List, Op::Print}) setRowFree(op);
    cmdAdd = button(Op::Add);
    cmdAddfrom = button(Op::AddFrom);
    cmdAddfrom->setText(QStringLiteral("Add Fr&om"));
    cmdChange = button(Op::Change);
    cmdDisplay = button(Op::Display);
    cmdDelete = button(Op::Delete);
    cmdList = button(Op::List);
    cmdPrint = button(Op::Print);
    cmdCancel = closeButton();
    QVBoxLayout* column = buttonColumn();
    // From here to the end of the constructor, this lambda hides the base member button(Op); every
    // button made below is a new column button.
    auto button = [&](const char* text, const char* name) {
        return ui::MakeColumnButton(this, QString::fromLatin1(text), QString::fromLatin1(name));
    };
    cmdCanrct = button("Ca&ncel", "cmdCanrct");
    cmdLock = button("Loc&k", "cmdLock");
    cmdValidate = button("&Validate", "cmdValidate");
    cmdTransfer = button(itemsMode_ ? "P&ost To" : "Trans&fer", "cmdTransfer");
    lblBatchto = new QLabel(QStringLiteral("(F2=Select)"), this);
    lblBatchto->setObjectName(QStringLiteral("lblBatchto"));
    edtBatchto = new QLineEdit(this);
    edtBatchto->setObjectName(QStringLiteral("edtBatchto"));
    edtBatchto->setMaxLength(20);
    cmdStart = button("&Start", "cmdStart");
    cmdSearch = button("Sea&rch", "cmdSearch");
    // Add, Add From, Change, Display, Cancel, Delete, Lock, Validate,
    // Transfer (its target and Start), List, Print, Search; Close last.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdDelete, cmdList, cmdPrint}) column->removeWidget(w);
    int at = column->indexOf(cmdDisplay) + 1;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdCanrct, cmdDelete, cmdLock, cmdValidate, cmdTransfer, lblBatchto,
                                                      edtBatchto, cmdStart, cmdList, cmdPrint, cmdSearch})
        column->insertWidget(at++, w);
    dbtValerror = new QLabel(this);
    dbtValerror->setObjectName(QStringLiteral("dbtValerror"));
    dbtValerror->setStyleSheet(QStringLiteral("background-color: #ffffe1; font-weight: bold;"));
    gridColumn()->addWidget(dbtValerror);
    staBar = new ui::StatusBar(this);
    staBar->addPanel(ui::StatusBar::Panel::Text, 0);
    prgBar = new QProgressBar(this);
    prgBar->setObjectName(QStringLiteral("prgBar"));
    prgBar->setRange(0, 100);
    prgBar->setValue(0);
    prgBar->setTextVisible(false);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(staBar, 1);
    statusRow->addWidget(prgBar, 1);
    gridColumn()->addLayout(statusRow);
    // The transfer target and Start are shown only in transfer mode; see SetTransferMode.
    for (QWidget* w : {static_cast<QWidget*>(lblBatchto), static_cast<QWidget*>(edtBatchto), static_cast<QWidget*>(cmdStart)})
        w->hide();

    connect(cmdCanrct, &QPushButton::clicked, this, &TfrmRctbrow::cancelDocument);
    connect(cmdLock, &QPushButton::clicked, this, &TfrmRctbrow::lockDocument);
    connect(cmdValidate, &QPushButton::clicked, this, &TfrmRctbrow::validateDocuments);
    validator_ = new ui::JobRunner(this);
    ui::showJobProgress(validator_, this, ui::ProgressView(staBar, 0, prgBar));
    connect(validator_, &ui::JobRunner::finished, this, &TfrmRctbrow::validationEnded);
    connect(cmdTransfer, &QPushButton::clicked, this, &TfrmRctbrow::transfer);
    connect(cmdStart, &QPushButton::clicked, this, &TfrmRctbrow::startTransfer);
    connect(cmdSearch, &QPushButton::clicked, this, &TfrmRctbrow::search);
    // The strip under the grid shows the current row's validation error. A closed or empty list
    // shows nothing.
    connect(grdGrid, &ui::Grid::currentRowChanged, this, [this] {
        dbtValerror->setText(list_ && list_->active() && !list_->isEmpty()
                                 ? list_->fieldByName(QStringLiteral("valerror")).asString()
                                 : QString());
    });
    connect(cboBatch, &QComboBox::currentTextChanged, this, &TfrmRctbrow::batchChanged);
    // The target field is hidden outside transfer mode, so leaving it is checked only in that
    // mode.
    connect(edtBatchto, &QLineEdit::editingFinished, this, [this] {
        if (transferMode_) checkTarget();
    });
    // Both filters feed eventFilter: Enter and Delete on the grid, F2 and Escape in the target
    // field.
    grdGrid->view()->installEventFilter(this);
    edtBatchto->installEventFilter(this);

    // ---- kind
    OpenManagerData(true);
    const bool sa = kind_->kind == ManagerKind::SA;
    // Column order matters. Columns 0 to 6 get widths and visibility by index below, and every
    // column from 7 on is a hidden helper field that rowStyle reads.
    gridFields_ = {QStringLiteral("date"), DocumentNumberField(*kind_), sa ? QStringLiteral("desc") : QStringLiteral("arpname"),
                   QStringLiteral("netamt"), QStringLiteral("locked"), QStringLiteral("cancelled"), QStringLiteral("printed"),
                   QStringLiteral("valerror")};
    QStringList headers = {QStringLiteral("Date"), QString::fromLatin1(kind_->numberCaption),
                           QString::fromLatin1(kind_->nameCaption), QStringLiteral("Amount"), QStringLiteral("L"),
                           QStringLiteral("C"), QStringLiteral("P"), QString()};
    if (sa) {
        // SA shows "amt" in the amount slot, though that column is hidden for SA below.
        gridFields_[3] = QStringLiteral("amt");
    }
    // DN is excluded again on the next line, so the cashsale column is added only for DI, items
    // and CI. The width of the date column uses the wider set, DN included.
    const bool cashsale = kind_->kind == ManagerKind::DI || itemsMode_ || kind_->kind == ManagerKind::CI ||
                          kind_->kind == ManagerKind::DN;
    if (cashsale && kind_->kind != ManagerKind::DN) {
        gridFields_ << QStringLiteral("cashsale");
        headers << QString();
    }
    if (isQuoteOrOrder(*kind_)) {
        gridFields_ << QStringLiteral("invrecno");
        headers << QString();
    }
    if (kind_->kind == ManagerKind::DN) {
        gridFields_ << QStringLiteral("inuse");
        headers << QString();
    }
    // Starts with no current batch. Without a batch box, the module's first batch becomes current
    // if one exists; in items mode that is the DI batch "!!TEMP".
    ClearCurrentBatch();
    // The batch combo is used only when batch processing is on and the kind is neither a quote or
    // order nor items.
    batchBox_ = BatchProcessingOn() && !isQuoteOrOrder(*kind_) && !itemsMode_;
    if (!batchBox_) {
        BatchInfo b = itemsMode_ ? FindBatch(QStringLiteral("DI"), QStringLiteral("!!TEMP")) : FirstBatchOfModule(module);
        if (b.record > 0) SetCurrentBatch(b);
        // Quotes and orders open with batch 0. Other kinds open on the found batch's record, which
        // is 0 or less when no batch was found.
        openList(isQuoteOrOrder(*kind_) ? 0 : b.record);
        for (QWidget* w : {static_cast<QWidget*>(lblBatch), static_cast<QWidget*>(cboBatch),
                           static_cast<QWidget*>(edtBatchdesc), static_cast<QWidget*>(cmdSearch)})
            w->hide();
    } else {
        // With the combo, the list opens on NoBatchChosen until a batch is picked below.
        openList(NoBatchChosen);
    }
    grdGrid->setDataSet(list_, gridFields_, headers);
    grdGrid->setIncrementalSearch(true);
    grdGrid->setColumnWidth(0, itemsMode_ || kind_->kind == ManagerKind::DI || kind_->kind == ManagerKind::CI ||
                                       kind_->kind == ManagerKind::DN
                                   ? 90
                                   : 80);
    grdGrid->setColumnAlignment(0, Qt::AlignCenter);
    grdGrid->setColumnWidth(1, 110);
    grdGrid->setColumnWidth(2, 260);
    grdGrid->setColumnWidth(3, 100);
    for (int c = 4; c <= 6; ++c) grdGrid->setColumnWidth(c, 30);
    grdGrid->setColumnHidden(3, sa);
    grdGrid->setColumnHidden(4, itemsMode_);
    grdGrid->setColumnHidden(5, itemsMode_);
    // The printed column appears only for kinds that show it, and never in items mode.
    grdGrid->setColumnHidden(6, itemsMode_ || !kind_->showPrinted);
    for (int c = 7; c < gridFields_.size(); ++c) grdGrid->setColumnHidden(c, true);
    grdGrid->setRowStyle([this](int row) { return rowStyle(row); });

    // ---- buttons by kind
    cmdAddfrom->setVisible(kind_->addFromCode != 0);
    cmdValidate->setVisible(!isQuoteOrOrder(*kind_) && !itemsMode_);
    cmdTransfer->setVisible(!isQuoteOrOrder(*kind_));
    cmdPrint->setVisible(kind_->printCode != 0);
    if (itemsMode_) {
        for (QPushButton* b : {cmdAdd, cmdCanrct, cmdLock, cmdList}) b->hide();
    }
    if (batchBox_) {
        for (const BatchInfo& b : SelectableBatches(module)) cboBatch->addItem(b.batchid);
    }
    // batchChanged returns while firstShow_ is set; clearing it here lets the call below load the
    // first batch.
    firstShow_ = false;
    if (batchBox_ && cboBatch->count() > 0) {
        cboBatch->setCurrentIndex(0);
        batchChanged(cboBatch->currentText());
    }
    updateButtons();
    resize(820, 500);
    QApplication::restoreOverrideCursor();
    if (list_->active() && !list_->isEmpty()) list_->first();
    grdGrid->setFocus();
}

// Disconnecting first keeps validationEnded, which touches the widgets, from running during
// teardown. The grid is then detached from the list before the list is closed, and only the tables
// this window opened are closed.
TfrmRctbrow::~TfrmRctbrow()
{
    // A walk still running (the program ending) is waited for unheard.
    validator_->disconnect();
    validator_->wait();
    grdGrid->setDataSet(nullptr, {}, {});
    if (list_) list_->close();
    OpenManagerData(false);
}

// Query names are "qry" followed by the table name with its first letter capitalised; "glac", for
// example, is looked up as "qryGlac". Closing uses the same openedNames_, so tables another window
// had open stay open.
void TfrmRctbrow::OpenManagerData(bool Active)
{
    if (Active) {
        QStringList names = {QStringLiteral("prefer"), QString::fromLatin1(kind_->partyTable)};
        if (kind_->kind != ManagerKind::SA) names << QStringLiteral("glac");
        if (kind_->kind == ManagerKind::DC) names << QStringLiteral("arcninv");
        if (kind_->kind == ManagerKind::DD) names << QStringLiteral("ardninv");
        if (kind_->kind == ManagerKind::CC) names << QStringLiteral("apcninv");
        if (kind_->kind == ManagerKind::CD) names << QStringLiteral("apdninv");
        names << QStringLiteral("batch");
        openedNames_.clear();
        // Only what is not open already: what this window opens it closes.
        for (const QString& n : names) {
            db::Query* q = dtaQry3->FindQuery(QStringLiteral("qry") + n.left(1).toUpper() + n.mid(1));
            if (q && q->active()) continue;
            openedNames_ << n;
        }
    }
    OpenQueryList(openedNames_, Active);
}

// Bound controls are disabled around the reopen. The batch parameter is set only when the list's
// SQL uses it.
void TfrmRctbrow::openList(int BatchRecNo)
{
    db::PagedList& q = *list_;
    q.disableControls();
    q.close();
    if (q.sqlText().contains(QLatin1String(":nBatchrecno1"))) q.setParam(QStringLiteral("nBatchrecno1"), BatchRecNo);
    q.open();
    q.enableControls();
}

// Returns 0 when there is no document, that is, when the list is closed or empty. Every operation
// tests this before acting.
int TfrmRctbrow::currentRecord() const
{
    if (!list_ || !list_->active() || list_->isEmpty()) return 0;
    return list_->fieldByName(QStringLiteral("record")).asInteger();
}

// Reads a grid cell by field name, which lets rowStyle read hidden columns. A field not in
// gridFields_ gives an empty QVariant, which reads as false, 0 or empty.
QVariant TfrmRctbrow::valueAt(int Row, const QString& Field) const
{
    QAbstractItemModel* m = grdGrid->model();
    const int column = static_cast<int>(gridFields_.indexOf(Field));
    if (!m || column < 0) return QVariant();
    return m->data(m->index(Row, column), Qt::EditRole);
}

// Order of precedence: a validation error first, then an invoiced quote or order or an in-use DN,
// then a cash sale, drawn bold with alternating even and odd styles. Kinds without a cashsale
// column read an empty value there, so that last test is false.
QString TfrmRctbrow::rowStyle(int Row) const
{
    if (!valueAt(Row, QStringLiteral("valerror")).toString().trimmed().isEmpty()) return QStringLiteral("YellowOnBlack");
    if (isQuoteOrOrder(*kind_) && valueAt(Row, QStringLiteral("invrecno")).toInt() != 0) return QStringLiteral("BlackOnAqua");
    if (kind_->kind == ManagerKind::DN && valueAt(Row, QStringLiteral("inuse")).toBool()) return QStringLiteral("BlackOnAqua");
    if (valueAt(Row, QStringLiteral("cashsale")).toBool())
        return Row % 2 == 0 ? QStringLiteral("cxStyleEvenBold") : QStringLiteral("cxStyleOddBold");
    return QString();
}

void TfrmRctbrow::batchChanged(const QString& BatchId)
{
    if (firstShow_ || !batchBox_) return;
    const BatchInfo b = FindBatch(QString::fromLatin1(kind_->module), BatchId);
    SetCurrentBatch(b);
    edtBatchdesc->setText(b.description + (b.locked ? QStringLiteral(" (LOCKED)") : QString()));
    // A batch the user may not open leaves no current batch, so updateButtons disables the write
    // buttons. lastLoaded_ is cleared so that picking a batch afterwards loads it again.
    if (b.record > 0 && MayOpenBatch(b)) {
        LoadBatchDocuments();
    } else {
        // The list keeps the batch loaded before; nothing is written into
        // a batch the user may not open.
        ClearCurrentBatch();
        ui::showWarning(BatchAccessRefusedMessage());
        lastLoaded_.clear();
        cboBatch->setFocus();
    }
    updateButtons();
}

void TfrmRctbrow::LoadBatchDocuments()
{
    // Skips the reload when the combo shows the batch already loaded. For example, search choosing
    // the batch already shown ends here without reading the list again.
    if (cboBatch->currentText() == lastLoaded_ || !IsBatchChosen()) return;
    lastLoaded_ = cboBatch->currentText();
    openList(CurrentBatchRecNo());
    if (!list_->isEmpty()) list_->first();
}

void TfrmRctbrow::updateButtons()
{
    // The write buttons need a chosen batch (quotes and orders need none), a batch whose lock does
    // not disable buttons, and no transfer in progress.
    const bool chosen = IsBatchChosen() || isQuoteOrOrder(*kind_);
    const bool write = chosen && !CurrentBatchLockDisablesButtons() && !transferMode_;
    for (QPushButton* b : {cmdAdd, cmdAddfrom, cmdChange, cmdCanrct, cmdDelete, cmdLock, cmdTransfer}) b->setEnabled(write);
    cmdValidate->setEnabled(chosen && !transferMode_);
    cmdDisplay->setEnabled(!transferMode_);
    // The entry form of the sales and purchase kinds, once it is built.
    if (kind_->kind != ManagerKind::SA && !ui::windowRegistry().has(QStringLiteral("TfrmSalesdet"))) {
        for (QPushButton* b : {cmdAdd, cmdAddfrom, cmdChange, cmdDisplay}) b->setEnabled(false);
    }
    // List and Print hand over to the report dialog, once there is one.
    const bool reports = ui::windowRegistry().has(QStringLiteral("TfrmReports"));
    cmdList->setEnabled(reports && !transferMode_);
    cmdPrint->setEnabled(reports && !transferMode_);
    cmdSearch->setEnabled(!transferMode_);
    cboBatch->setEnabled(!transferMode_);
}

void TfrmRctbrow::showEvent(QShowEvent* event)
{
    ui::BrowseForm::showEvent(event);
    // A batch box with no batches cannot hold documents. The warning shows, and the window closes
    // through a queued call that runs after the show has finished.
    if (batchBox_ && cboBatch->count() == 0 && isVisible()) {
        ui::showWarning(QStringLiteral("You must have at least one batch number available. Please add it in Manage Batches."));
        QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
    }
}

bool TfrmRctbrow::locateRecord(int Record)
{
    return Record > 0 && list_->active() && list_->locate(QStringLiteral("record"), Record);
}

// Scans only the rows the paged list holds now, not the whole batch. RefreshDocumentList uses this
// to tell whether locate had to read a new range of rows.
bool TfrmRctbrow::isHeld(int Record) const
{
    const db::Field* f = list_->active() ? list_->findField(QStringLiteral("record")) : nullptr;
    if (!f) return false;
    const int n = list_->recordCount();
    for (int i = 0; i < n; ++i)
        if (list_->recordAt(i).value(f->index()).toInt() == Record) return true;
    return false;
}

void TfrmRctbrow::RefreshDocumentList()
{
    // The list stands on the saved record (else the current one) with the
    // rows around it read again: a record not among the rows held is
    // reached by reading the rows around it, one held is read again there.
    const int saved = Settings[slot::SavedRecNo].toInt();
    // SavedRecNo is used up: it is read, then reset to 0, so a later refresh does not jump back to
    // it.
    const int target = saved > 0 ? saved : currentRecord();
    Settings[slot::SavedRecNo] = 0;
    list_->disableControls();
    // A pending edit or insert is cancelled so that neither locate nor refresh posts it.
    if (list_->state() == db::DataSetState::Edit || list_->state() == db::DataSetState::Insert) list_->cancel();
    bool fresh = false;
    if (!list_->active()) {
        list_->open();
        fresh = true;
    }
    if (target > 0) {
        const bool held = isHeld(target);
        if (locateRecord(target) && !held) fresh = true;
    }
    // Rows are read only once. If record 42 is saved and already held, locate moves to it and this
    // refresh reads the rows again. If 42 is not held, locate reads the rows around it, which are
    // already fresh, and no refresh follows.
    if (!fresh) list_->refresh();
    list_->enableControls();
}

void TfrmRctbrow::addChangeDisplay(QPushButton* Button)
{
    const bool add = Button == cmdAdd, change = Button == cmdChange;
    const int code = add ? kind_->addCode : change ? kind_->changeCode : kind_->displayCode;
    const int record = currentRecord();
    // Change and Display need a row; Add does not.
    if (!add && record <= 0) return;
    if (change) {
        // Only Change reads the stored document again. A document no longer stored refreshes the
        // list with no message.
        const DocumentRow doc = ReadDocumentRow(*kind_, record);
        if (doc.record <= 0) {
            RefreshDocumentList();
            return;
        }
        const QString refusal = ChangeRefusal(*kind_, doc);
        if (!refusal.isEmpty()) {
            ui::showWarning(refusal);
            return;
        }
    }
    if (!ui::checkAccess(code)) return;
    // Zeroed before the entry form opens; a positive value afterwards is the record the form
    // stored, and the list refreshes onto it.
    Settings[slot::SavedRecNo] = 0;
    openEntryForm(kind_->kind == ManagerKind::SA ? QStringLiteral("TfrmRctdet") : QStringLiteral("TfrmSalesdet"), code);
    if (Settings[slot::SavedRecNo].toInt() > 0) RefreshDocumentList();
    grdGrid->setFocus();
}

void TfrmRctbrow::addFrom()
{
    const int record = currentRecord();
    if (record <= 0) return;
    // The number shown in the question is taken from the current row of the list.
    const QString number = list_->fieldByName(DocumentNumberField(*kind_)).asString();
    if (!ui::askYesNo(QStringLiteral("Are you sure you want to CREATE a new ") + word(*kind_) + QStringLiteral(" from ") +
                          word(*kind_) + QStringLiteral(" # ") + number + QStringLiteral("?"),
                      false, QStringLiteral("Confirm")))
        return;
    Settings[slot::SavedRecNo] = 0;
    openEntryForm(QStringLiteral("TfrmSalesdet"), kind_->addFromCode);
    if (Settings[slot::SavedRecNo].toInt() > 0) RefreshDocumentList();
    grdGrid->setFocus();
}

// The stored row of the selected document, read again (another workstation
// may have locked, cancelled or removed it), and the operation's refusal
// shown; false when the operation stops there.
bool TfrmRctbrow::readStoredRow(int Record, QString (*Refusal)(const ManagerKindInfo&, const DocumentRow&),
                                DocumentRow& Doc)
{
    Doc = ReadDocumentRow(*kind_, Record);
    if (Doc.record <= 0) {
        // Another workstation deleted it since the list was read: said as the
        // house says a record gone, and the list read again without it.
        ui::showError(QStringLiteral("That record has been deleted or its ID changed"));
        RefreshDocumentList();
        return false;
    }
    const QString refusal = Refusal(*kind_, Doc);
    if (!refusal.isEmpty()) {
        ui::showWarning(refusal);
        return false;
    }
    return true;
}

void TfrmRctbrow::cancelDocument()
{
    const int record = currentRecord();
    // Cancel checks access before it reads the stored row; Lock and Transfer read it first and
    // check access afterwards.
    if (record <= 0 || !ui::checkAccess(kind_->cancelCode)) return;
    DocumentRow doc;
    if (!readStoredRow(record, CancelRefusal, doc)) return;
    bool ok = true;
    SaveResult outcome;
    // On a document that is already cancelled, the same button offers to remove the cancellation.
    if (doc.cancelled) {
        if (!ui::askYesNo(QStringLiteral("This ") + word(*kind_) +
                              QStringLiteral(" data is currently CANCELLED. Are you sure you want to REMOVE the cancelled status?"),
                          false, QStringLiteral("Confirm"))) {
            // Declining leaves ok true, so the list still refreshes onto the record below.
            ok = true;
        } else {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ok = RemoveCancellation(*kind_, doc, caption(), &outcome);
            QApplication::restoreOverrideCursor();
            if (!ok)
                ShowSaveResult(outcome, QStringLiteral("This transaction's cancelled status cannot be removed at this time. Please try again later."));
        }
    } else if (ui::askYesNo(QStringLiteral("Are you sure you want to CANCEL this ") + word(*kind_) + QStringLiteral("?"), false,
                            QStringLiteral("Confirm"))) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ok = CancelDocumentWithLog(*kind_, doc, caption(), &outcome);
        QApplication::restoreOverrideCursor();
        if (!ok)
            ShowSaveResult(outcome, QStringLiteral("This transaction cannot be cancelled at this time. Please try again later."));
    }
    if (!ok) {
        // A document another workstation deleted meanwhile leaves the list.
        if (outcome.outcome == SaveOutcome::Changed) RefreshDocumentList();
        return;
    }
    Settings[slot::SavedRecNo] = record;
    RefreshDocumentList();
}

void TfrmRctbrow::deleteDocument()
{
    const int record = currentRecord();
    if (record <= 0 || !ui::checkAccess(kind_->deleteCode)) return;
    // Refreshes onto the record first, so the grid shows its stored state before the refusal test
    // and the question.
    Settings[slot::SavedRecNo] = record;
    RefreshDocumentList();
    const DocumentRow doc = ReadDocumentRow(*kind_, record);
    // A document already gone was dropped by the refresh above, so nothing more is said.
    if (doc.record <= 0) return;
    const QString refusal = DeleteRefusal(*kind_, doc);
    if (!refusal.isEmpty()) {
        ui::showWarning(refusal);
        return;
    }
    if (!ui::askYesNo(QStringLiteral("Are you sure you want to DELETE this ") + word(*kind_) + QStringLiteral("?") +
                          QStringLiteral("\r\n") + QStringLiteral("The transaction numbers will not be running!"),
                      false, QStringLiteral("Confirm")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SaveResult outcome;
    const bool ok = DeleteDocument(*kind_, doc, caption(), &outcome);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowSaveResult(outcome, QStringLiteral("This transaction could not be deleted at this time. Please try again later."));
        // A document another workstation deleted meanwhile leaves the list.
        if (outcome.outcome == SaveOutcome::Changed) RefreshDocumentList();
        return;
    }
    // The deleted row leaves the list.
    RefreshDocumentList();
}

void TfrmRctbrow::lockDocument()
{
    const int record = currentRecord();
    if (record <= 0) return;
    DocumentRow doc;
    if (!readStoredRow(record, LockRefusal, doc)) return;
    if (!ui::checkAccess(kind_->lockCode)) return;
    // The question names the current state and the one it toggles to.
    const QString now = doc.locked ? QStringLiteral("LOCKED") : QStringLiteral("UNLOCKED");
    const QString next = doc.locked ? QStringLiteral("UNLOCKED") : QStringLiteral("LOCKED");
    if (!ui::askYesNo(QStringLiteral("This ") + word(*kind_) + QStringLiteral(" data is currently ") + now +
                          QStringLiteral(". Are you sure you want to change the status to ") + next + QStringLiteral("?"),
                      false, QStringLiteral("Confirm")))
        return;
    SaveResult outcome;
    if (!SetDocumentLocked(*kind_, doc, !doc.locked, caption(), &outcome)) {
        ShowSaveResult(outcome, QStringLiteral("This transaction's locked status cannot be changed at this time. Please try again later."));
        return;
    }
    // The listed row shows the new state.
    RefreshDocumentList();
}

void TfrmRctbrow::validateDocuments()
{
    WriteUserLog(caption() + QStringLiteral(": Validate Transactions"), QStringLiteral("VALIDATE"), cboBatch->currentText());
    ValidateBatchDocuments(true);
}

// One walk at a time: a call made while a walk runs returns without calling Then. An empty or
// closed list counts as valid at once.
void TfrmRctbrow::ValidateBatchDocuments(bool ShowSuccess, std::function<void(bool)> Then)
{
    if (validator_->running()) return;
    if (!list_->active() || list_->isEmpty()) {
        if (Then) Then(true);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The whole window stays disabled until validationEnded. validationKeep_ is the row to come
    // back to afterwards.
    setEnabled(false);
    validationKeep_ = currentRecord();
    validationShowSuccess_ = ShowSuccess;
    validationThen_ = std::move(Then);
    // The count sits in a shared_ptr, so the job and validationEnded share it without the job
    // touching the window.
    validationErrors_ = std::make_shared<int>(0);
    ui::JobOptions options;
    // Findings go into `valerror` through statements; the table module's
    // cursor on it, when a window has it open, reads them once the walk is
    // over (it belongs to this thread).
    auto valerrorOpen = std::make_shared<bool>(false);
    // valerrorOpen records whether the table was open, so the after step reopens only what the
    // before step closed.
    options.before = [valerrorOpen] {
        *valerrorOpen = dtaMod && dtaMod->tblValerror.active();
        if (*valerrorOpen) dtaMod->tblValerror.close();
    };
    options.after = [valerrorOpen] {
        if (*valerrorOpen) dtaMod->tblValerror.open();
    };
    // The walk is prepared on the window's thread and copied into the job, which works only on
    // that copy.
    const BatchValidation walk = PrepareBatchValidation(*kind_, CurrentBatchRecNo());
    validator_->start(options, [walk, errors = validationErrors_](ui::JobReport& Report) {
        try {
            *errors = ValidateBatch(walk, Report);
        } catch (...) {
            // Not one more finding: the walk is rolled back whole, the user
            // learns what stopped it, and its cause goes to the diagnostics
            // log.
            const SaveResult failure = SaveResultOf(std::current_exception(), QStringLiteral("ValidateBatchDocuments"));
            // Rethrown as a runtime_error that carries the message, so the job ends uncommitted.
            throw std::runtime_error(failure.message.toStdString());
        }
    });
}

void TfrmRctbrow::validationEnded(const ui::JobResult& Result)
{
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    // Progress is cleared only after a failure; a committed walk leaves its last progress and
    // message on show.
    if (!Result.committed()) ui::ProgressView(staBar, 0, prgBar).clear();
    Settings[slot::SavedRecNo] = validationKeep_;
    RefreshDocumentList();
    // A failed walk counts no errors and shows no summary here; Then still runs, and gets false.
    const int errors = Result.committed() ? *validationErrors_ : 0;
    if (Result.committed()) {
        if (errors > 0) {
            ui::showError(ValidationSummary(errors));
        } else if (validationShowSuccess_) {
            ui::showInformation(ValidationSummary(errors));
        }
    }
    // std::exchange empties validationThen_ before the call, so a continuation that starts another
    // validation can set its own.
    if (auto then = std::exchange(validationThen_, nullptr)) then(Result.committed() && errors == 0);
}

bool TfrmRctbrow::validating() const
{
    return validator_->running();
}

void TfrmRctbrow::waitForValidation()
{
    validator_->wait();
}

void TfrmRctbrow::transfer()
{
    const int record = currentRecord();
    if (record <= 0) return;
    DocumentRow doc;
    if (!readStoredRow(record, TransferRefusal, doc)) return;
    if (!ui::checkAccess(kind_->transferCode)) return;
    // Only the current document's stored row and access are checked here; the target is chosen and
    // checked in transfer mode.
    SetTransferMode(true);
}

// Outside transfer mode, List stays hidden in items mode, as in the constructor. The grid takes no
// focus while a target is being picked.
void TfrmRctbrow::SetTransferMode(bool On)
{
    transferMode_ = On;
    for (QWidget* w : {static_cast<QWidget*>(lblBatchto), static_cast<QWidget*>(edtBatchto), static_cast<QWidget*>(cmdStart)})
        w->setVisible(On);
    lblBatch->setEnabled(!On);
    cmdList->setVisible(!On && !itemsMode_);
    cmdPrint->setVisible(!On && kind_->printCode != 0);
    cmdCancel->setText(On ? QStringLiteral("Cancel") : QStringLiteral("Close"));
    grdGrid->view()->setFocusPolicy(On ? Qt::NoFocus : Qt::StrongFocus);
    updateButtons();
    if (On) {
        edtBatchto->clear();
        checkTarget();
        edtBatchto->setFocus();
    } else {
        grdGrid->setFocus();
    }
}

// The typed target is checked against the module and the current batch ID. msg gives the reason,
// shown as a tooltip, and Start is enabled only when the target is valid.
bool TfrmRctbrow::checkTarget()
{
    QString msg;
    const bool valid = CheckTargetBatch(QString::fromLatin1(kind_->module), Settings[slot::BatchId].toString(),
                                        edtBatchto->text(), msg);
    ui::paintFieldMark(edtBatchto, !valid);
    edtBatchto->setToolTip(msg);
    cmdStart->setEnabled(valid);
    return valid;
}

void TfrmRctbrow::startTransfer()
{
    const int record = currentRecord();
    // Checks the target again, so a target typed since the last check is tested before anything
    // moves.
    if (!checkTarget() || record <= 0) return;
    const QString target = edtBatchto->text();
    // Items mode posts the whole batch rather than moving one document. Transfer mode ends at
    // once, while the posting itself goes on after validation.
    if (itemsMode_) {
        postItems(target);
        SetTransferMode(false);
        return;
    }
    if (ui::askYesNo(QStringLiteral("Are you sure you want to TRANSFER this transaction to batch ") + target + QStringLiteral("?"),
                     false, QStringLiteral("Confirm"))) {
        const DocumentRow doc = ReadDocumentRow(*kind_, record);
        // A document another workstation deleted meanwhile is said as gone.
        SaveResult outcome{SaveOutcome::Changed, QStringLiteral("That record has been deleted or its ID changed")};
        if (doc.record > 0 && TransferDocument(*kind_, doc, Settings[slot::BatchId].toString(), target, caption(), &outcome)) {
            RefreshDocumentList();
        } else {
            ShowSaveResult(outcome, QStringLiteral("This transaction could not be transferred at this time. Please try again later."));
        }
    }
    SetTransferMode(false);
}

void TfrmRctbrow::postItems(const QString& Target)
{
    if (!ui::askYesNo(QStringLiteral("WARNING! It is advisable to perform a BACKUP before you use this module.") +
                          QStringLiteral("\r\n") + QStringLiteral("Are you sure you want to ") +
                          QStringLiteral("POST these invoices") + QStringLiteral(" to batch ") + Target + QStringLiteral("?"),
                      false, QStringLiteral("Confirm")))
        return;
    // Posting waits for a walk with no success message and goes on only when the walk committed
    // with no errors.
    ValidateBatchDocuments(false, [this, Target](bool Valid) {
        if (Valid) postValidatedItems(Target);
    });
}

void TfrmRctbrow::postValidatedItems(const QString& Target)
{
    // The target is looked up among DI batches, whatever this window's module is.
    const BatchInfo target = FindBatch(QStringLiteral("DI"), Target);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    ui::ProgressView progress(staBar, 0, prgBar);
    SaveResult outcome;
    const ItemsPostingResult r = PostItemsToInvoice(CurrentBatchRecNo(), target.record, caption(), progress, &outcome);
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!r.posted) {
        progress.clear();
        ui::showWarning(SaveMessage(outcome, QStringLiteral("This transaction could not be posted at this time. Please try again later.")));
        return;
    }
    RefreshDocumentList();
    if (dtaQry3->qryItem2inv.active()) dtaQry3->qryItem2inv.refresh();
    ui::showInformation(ItemsPostedMessage(r.invoices));
    // A successful post closes the window as accepted.
    done(QDialog::Accepted);
}

// The signature file is checked only for Print with a row. The reprint rule applies to List and
// Print alike when the current row is printed: they go ahead only when preferences allow changes
// after printing or the user has the reprint right.
void TfrmRctbrow::listOrPrint(bool Print)
{
    const int record = currentRecord();
    if (Print && record > 0) {
        QString missing;
        FindMissingSignatureFile(missing);
        if (!missing.isEmpty()) {
            ui::showError(QStringLiteral("Signature file ") + missing + QStringLiteral(" could not be located"));
            return;
        }
    }
    if (record > 0 && list_->fieldByName(QStringLiteral("printed")).asBoolean()) {
        const bool changeAfterPrint = cdata::scalar(QStringLiteral("select chgafterprint from prefer")).toBool();
        if (!changeAfterPrint && !CheckModuleAccess(ReprintCode)) {
            ui::showWarning(QStringLiteral("Reprinting not allowed for ") + word(*kind_) +
                            QStringLiteral(" transactions after they have been printed"));
            return;
        }
    }
    const int code = Print ? kind_->printCode : kind_->listCode;
    if (ui::checkAccess(code)) openReports(code);
    grdGrid->setFocus();
}

void TfrmRctbrow::openEntryForm(const QString& FormClass, int Code)
{
    // The entry form works on this list, standing on the document.
    if (FormClass == QLatin1String("TfrmRctdet"))
        OpenHanded(FormClass, Code, [&] { return std::make_unique<TfrmRctdet>(Code, list_, this); });
    else
        OpenHanded(FormClass, Code, [&] { return std::make_unique<TfrmSalesdet>(Code, list_, this); });
}

// With no row, the report window opens on the shared query as it stands. With a row, the query is
// narrowed to that record only while OpenWindow runs inside the block, and it is put back before
// the list is refreshed.
void TfrmRctbrow::openReports(int Code)
{
    const int record = currentRecord();
    if (record <= 0) {
        ui::OpenWindow(QStringLiteral("TfrmReports"), Code);
        return;
    }
    {
        const SharedQueryOnRecord stood(*dtaQry3->FindQuery(sharedQuery_), CurrentBatchRecNo(), record);
        ui::OpenWindow(QStringLiteral("TfrmReports"), Code);
    }
    // Printing marks the document printed.
    Settings[slot::SavedRecNo] = record;
    RefreshDocumentList();
}

void TfrmRctbrow::search()
{
    // The search window is a window of its own with its own right.
    if (!ui::checkAccess(SearchCode)) return;
    TransactionSearchChoice choice;
    // The search window fills choice; an empty batch ID means nothing was chosen.
    ui::windowRegistry().open({QStringLiteral("TfrmSearch"), kind_->tag, QString(), &choice});
    const QString batch = choice.batchid;
    if (batch.isEmpty()) return;
    // A batch found by search but missing from the combo is added so it can be selected. When it
    // is already the shown batch no change signal fires, so batchChanged is called by hand.
    if (cboBatch->findText(batch) < 0) cboBatch->addItem(batch);
    if (cboBatch->currentText() == batch) {
        batchChanged(batch);
    } else {
        cboBatch->setCurrentText(batch);
    }
    locateRecord(choice.record);
}

bool TfrmRctbrow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the grid is always consumed here, even when Change is off, so it never reaches
        // the dialog.
        if (watched == grdGrid->view()) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (cmdChange->isEnabled() && cmdChange->isVisible()) addChangeDisplay(cmdChange);
                return true;
            }
            if (key->key() == Qt::Key_Delete && cmdDelete->isEnabled() && cmdDelete->isVisible()) {
                deleteDocument();
                return true;
            }
        }
        if (watched == edtBatchto) {
            if (key->key() == Qt::Key_F2) {
                // TypedBatchId holds the current batch ID while the lookup runs and is emptied
                // afterwards.
                Settings[slot::TypedBatchId] = Settings[slot::BatchId].toString();
                const ui::LookupChoice choice = ui::runLookup(BatchLookupCode, edtBatchto->text());
                Settings[slot::TypedBatchId] = QString();
                if (choice.chosen && !choice.code.isEmpty()) edtBatchto->setText(choice.code);
                checkTarget();
                return true;
            }
            // Escape in the target field ends transfer mode instead of closing the window.
            if (key->key() == Qt::Key_Escape) {
                SetTransferMode(false);
                return true;
            }
        }
    }
    return ui::BrowseForm::eventFilter(watched, event);
}

// done, closeEvent and reject all refuse while a validation runs, so the window cannot go away
// under a running walk.
void TfrmRctbrow::done(int Result)
{
    if (validating()) return;
    ui::BrowseForm::done(Result);
}

void TfrmRctbrow::closeEvent(QCloseEvent* event)
{
    if (validating()) {
        event->ignore();
        return;
    }
    ui::BrowseForm::closeEvent(event);
}

void TfrmRctbrow::reject()
{
    if (validating()) return;
    // In transfer mode, Cancel or Escape only leaves that mode; the button reads Cancel while the
    // mode lasts.
    if (transferMode_) {
        SetTransferMode(false);
        return;
    }
    ui::BrowseForm::reject();
}

void TfrmRctbrow::keyPressEvent(QKeyEvent* event)
{
    // F5 reads the list again where it stands: documents other workstations
    // saved, changed or removed since it was read show as they are now.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        if (list_ && list_->active()) {
            Settings[slot::SavedRecNo] = 0;
            RefreshDocumentList();
        }
        return;
    }
    // Delete deletes only from the grid (its key filter above): elsewhere
    // the key belongs to the field that has the focus.
    if (event->key() == Qt::Key_Delete) {
        // Goes past BrowseForm's own key handling straight to QDialog's.
        QDialog::keyPressEvent(event);
        return;
    }
    ui::BrowseForm::keyPressEvent(event);
}
