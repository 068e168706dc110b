#include "masters/forms/frmshipdet.h"

#include "core/globals.h"
#include "platform/ui/widgets/edits.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QEvent>
#include <QVBoxLayout>

TfrmShipdet::TfrmShipdet(int Tag, QVector<ShipAddress>& List, int Current, const QString& DebtorName, QWidget* parent)
    : ui::DetailForm(parent), list_(List), current_(Current)
{
    setObjectName(QStringLiteral("frmShipdet"));
    const ui::FormMode mode = Tag == 1000630   ? ui::FormMode::Adding
                              : Tag == 1000635 ? ui::FormMode::Changing
                                               : ui::FormMode::Displaying;
    if (mode != ui::FormMode::Adding && (current_ < 0 || current_ >= list_.size())) current_ = -1;
    auto* form = new QFormLayout;
    auto add = [&](const char* field, const char* name, const char* label, int size) {
        QLineEdit* e = QLatin1String(field) == QLatin1String("shipcode") ? new ui::CodeEdit(this) : new QLineEdit(this);
        if (auto* c = qobject_cast<ui::CodeEdit*>(e)) c->setUpperCase(true);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(size);
        e->setMinimumWidth(size > 10 ? 320 : 110);
        form->addRow(QString::fromLatin1(label), e);
        edits_.insert(QString::fromLatin1(field), e);
        return e;
    };
    QLineEdit* code = add("shipcode", "edtShipcode", "C&ode:", 10);
    QLineEdit* desc = add("shipdesc", "edtShipdesc", "&Description:", 50);
    QLineEdit* a1 = add("shipadd1", "edtShipadd1", "&Address:", 50);
    QLineEdit* a2 = add("shipadd2", "edtShipadd2", "", 50);
    add("shipadd3", "edtShipadd3", "", 50);
    add("shipcp", "edtShipcp", "&Contact:", 50);
    add("shiptel", "edtShiptel", "&Telephone:", 20);
    const QString blank = QStringLiteral("Field cannot be blank");
    addField(code, [this, code, mode] {
        return CheckShipCode(list_, code->text(), mode == ui::FormMode::Changing ? current_ : -1);
    });
    for (QLineEdit* e : {desc, a1, a2}) addField(e, [e, blank] { return e->text().trimmed().isEmpty() ? blank : QString(); });
    for (const QString& f : {QStringLiteral("shipadd3"), QStringLiteral("shipcp"), QStringLiteral("shiptel")}) addField(edits_.value(f));
    // Entering these while adding selects their text, so typing replaces the placeholder.
    for (const char* f : {"shipcode", "shipdesc", "shipadd1", "shipadd2", "shipadd3"})
        edits_.value(QString::fromLatin1(f))->installEventFilter(this);

    const DetailButtons buttons =
        MakeDetailButtons(this, RecordNavigator::Style::ToolButtons, mode == ui::FormMode::Displaying);
    cmdOK_ = buttons.ok;
    // Displaying pages through the debtor's addresses.
    navigator_ = buttons.navigator;
    navigator_->setObjectName(QStringLiteral("navigator"));
    navigator_->setMoves([this](RecordNavigator::Move step) { navigate(step); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons.row);

    setTitle(QStringLiteral("Shipping Addresses For [") + DebtorName + QLatin1Char(']'));
    setMode(mode);
    setSaveHandler([this] { return saveAddress(); });
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] { startNew(); });
    if (mode == ui::FormMode::Adding) startNew();
    else if (current_ >= 0) showAddress(list_.at(current_));
    DetailFieldsChanged = false;
}

void TfrmShipdet::startNew()
{
    ShipAddress a;
    a.shipcode = QStringLiteral("*CHANGE ME");
    a.shipdesc = QStringLiteral("*SHIPPING DESC*");
    a.shipadd1 = QStringLiteral("*SHIPPING ADDRESS 1*");
    a.shipadd2 = QStringLiteral("*SHIPPING ADDRESS 2*");
    a.shipadd3 = QStringLiteral("*SHIPPING ADDRESS 3*");
    showAddress(a);
    edits_.value(QStringLiteral("shipcode"))->setFocus();
    edits_.value(QStringLiteral("shipcode"))->selectAll();
}

void TfrmShipdet::showAddress(const ShipAddress& a)
{
    edits_[QStringLiteral("shipcode")]->setText(a.shipcode);
    edits_[QStringLiteral("shipdesc")]->setText(a.shipdesc);
    edits_[QStringLiteral("shipadd1")]->setText(a.shipadd1);
    edits_[QStringLiteral("shipadd2")]->setText(a.shipadd2);
    edits_[QStringLiteral("shipadd3")]->setText(a.shipadd3);
    edits_[QStringLiteral("shipcp")]->setText(a.shipcp);
    edits_[QStringLiteral("shiptel")]->setText(a.shiptel);
    for (QWidget* f : fields()) markField(f, true);
}

bool TfrmShipdet::saveAddress()
{
    ShipAddress a = mode() == ui::FormMode::Changing && current_ >= 0 ? list_.at(current_) : ShipAddress();
    a.shipcode = edits_[QStringLiteral("shipcode")]->text();
    a.shipdesc = edits_[QStringLiteral("shipdesc")]->text();
    a.shipadd1 = edits_[QStringLiteral("shipadd1")]->text();
    a.shipadd2 = edits_[QStringLiteral("shipadd2")]->text();
    a.shipadd3 = edits_[QStringLiteral("shipadd3")]->text();
    a.shipcp = edits_[QStringLiteral("shipcp")]->text();
    a.shiptel = edits_[QStringLiteral("shiptel")]->text();
    if (mode() == ui::FormMode::Changing && current_ >= 0) {
        list_[current_] = a;
        saved_ = current_;
    } else {
        list_.append(a);
        saved_ = static_cast<int>(list_.size()) - 1;
    }
    FieldsChanged = true;
    DetailFieldsChanged = false;
    return true;
}

bool TfrmShipdet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && mode() == ui::FormMode::Adding) {
        static const QStringList selected{"shipcode", "shipdesc", "shipadd1", "shipadd2", "shipadd3"};
        for (const QString& f : selected) {
            if (watched == edits_.value(f)) edits_.value(f)->selectAll();
        }
    }
    return ui::DetailForm::eventFilter(watched, event);
}

void TfrmShipdet::navigate(RecordNavigator::Move step)
{
    if (list_.isEmpty()) return;
    const int last = static_cast<int>(list_.size()) - 1;
    switch (step) {
    case RecordNavigator::Move::First: current_ = 0; break;
    case RecordNavigator::Move::Prior: current_ = qBound(0, current_ - 1, last); break;
    case RecordNavigator::Move::Next: current_ = qBound(0, current_ + 1, last); break;
    case RecordNavigator::Move::Last: current_ = last; break;
    }
    showAddress(list_.at(current_));
}
