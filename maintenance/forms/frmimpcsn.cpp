#include "maintenance/forms/frmimpcsn.h"

#include "core/utils.h"
#include "platform/db/error.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/statusbar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kTypeColumn = 4;

QTableWidgetItem* fixedItem(const QString& Text, Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(Text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Align);
    return item;
}

}  // namespace

TfrmImpcsn::TfrmImpcsn(int, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImpcsn"));
    setWindowTitle(QStringLiteral("Import Consignments/Sales Data From Invoice Table"));
    grdGrid = new QTableWidget(0, 5, this);
    grdGrid->setObjectName(QStringLiteral("grdGrid"));
    grdGrid->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Invoice No."), QStringLiteral("Debtor's Name"),
                                        QStringLiteral("Amount"), QStringLiteral("Type")});
    grdGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grdGrid->verticalHeader()->hide();
    spnNextcsnsno = new QSpinBox(this);
    spnNextcsnsno->setObjectName(QStringLiteral("spnNextcsnsno"));
    spnNextcsnsno->setRange(1, 999999999);
    auto* lblNext = new QLabel(QStringLiteral("Starting Consignment Sales N&umber:"), this);
    lblNext->setBuddy(spnNextcsnsno);
    cmdImport = new QPushButton(QStringLiteral("&Import"), this);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdImport, cmdCancel}) b->setAutoDefault(false);
    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0, QStringLiteral("Ready"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(10);
    ProgressBar1->setRange(0, 100);
    auto* row = new QHBoxLayout;
    row->addWidget(lblNext);
    row->addWidget(spnNextcsnsno);
    row->addStretch();
    row->addWidget(cmdImport);
    row->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(grdGrid);
    outer->addLayout(row);
    outer->addWidget(StatusBar1);
    outer->addWidget(ProgressBar1);
    resize(720, 480);

    const QString before = StatusBar1->panelText(0);
    StatusBar1->setPanelText(0, QStringLiteral("Loading Data..."));
    spnNextcsnsno->setValue(NextConsignmentSaleNumber());
    rows_ = LoadConsignmentMarks();
    grdGrid->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        const CsnMark& m = rows_.at(i);
        grdGrid->setItem(i, 0, fixedItem(m.date.toString(QStringLiteral("dd/MM/yyyy"))));
        grdGrid->setItem(i, 1, fixedItem(m.invno));
        grdGrid->setItem(i, 2, fixedItem(m.arpname));
        grdGrid->setItem(i, 3, fixedItem(FormatFloat(QStringLiteral("#,0.00"), m.netamt), Qt::AlignRight | Qt::AlignVCenter));
        auto* type = new QTableWidgetItem(m.imptype);
        type->setTextAlignment(Qt::AlignCenter);
        grdGrid->setItem(i, kTypeColumn, type);
    }
    grdGrid->resizeColumnsToContents();
    connect(grdGrid, &QTableWidget::itemChanged, this, [](QTableWidgetItem* Item) {
        if (Item->column() != kTypeColumn) return;
        const QString mark = NormaliseConsignmentMark(Item->text());
        if (Item->text() != mark) Item->setText(mark);
    });
    connect(cmdImport, &QPushButton::clicked, this, &TfrmImpcsn::cmdImportClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    StatusBar1->setPanelText(0, before);
    grdGrid->setFocus();
}

QVector<CsnMark> TfrmImpcsn::marks() const
{
    QVector<CsnMark> out = rows_;
    for (int i = 0; i < out.size(); ++i) out[i].imptype = NormaliseConsignmentMark(grdGrid->item(i, kTypeColumn)->text());
    return out;
}

void TfrmImpcsn::cmdImportClick()
{
    const QString before = StatusBar1->panelText(0);
    // The steps on the status bar, the percentage on the gauge.
    struct Sink : ui::ProgressSink {
        TfrmImpcsn* form = nullptr;
        void step(const QString& Text) override
        {
            form->StatusBar1->setPanelText(0, Text);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        void position(int Percent, int Maximum) override
        {
            (void)Maximum;  // always 100
            form->ProgressBar1->setValue(Percent);
        }
        void logLine(const QString& Line) override { (void)Line; }
    } p;
    p.form = this;
    auto confirm = [this] {
        ui::Message m;
        m.kind = ui::MessageKind::Warning;
        m.caption = QStringLiteral("Confirm");
        m.text = QStringLiteral("WARNING! Existing consignments and consignment sales data will be removed first. Proceed?");
        m.buttons = ui::Button::Yes | ui::Button::No;
        m.defaultButton = ui::Button::No;
        if (ui::prompter().message(m) != ui::Button::Yes) return false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cmdImport->setEnabled(false);
        cmdCancel->setEnabled(false);
        return true;
    };
    const CsnImportOutcome o = ImportConsignments(marks(), spnNextcsnsno->value(), confirm, p);
    if (o.result == CsnImportOutcome::NoBatch) {
        ui::showWarning(QStringLiteral("You must create a batch number for consignments first"));
        return;
    }
    if (o.result == CsnImportOutcome::Declined) return;
    QApplication::restoreOverrideCursor();
    if (o.result == CsnImportOutcome::Done) {
        if (o.errors > 0) {
            ui::showError(ConsignmentImportMessage(o.added, o.errors));
        } else {
            ui::showInformation(ConsignmentImportMessage(o.added, 0));
        }
    } else {
        ui::showError(QStringLiteral("The import could not be carried out (") + o.error + QStringLiteral(")"));
    }
    spnNextcsnsno->setValue(NextConsignmentSaleNumber());
    StatusBar1->setPanelText(0, before);
    ProgressBar1->setValue(0);
    cmdImport->setEnabled(true);
    cmdCancel->setEnabled(true);
    accept();
}

void TfrmImpcsn::done(int Result)
{
    StatusBar1->setPanelText(0, QStringLiteral("Saving Changes..."));
    try {
        SaveConsignmentMarks(marks());
    } catch (const db::Error&) {
        // The marks are a convenience: the next opening starts without them.
    }
    QDialog::done(Result);
}
