/*
 * Edits one entry of a debtor's in-memory list of shipping addresses. The list is held by
 * reference, so storing a line changes the caller's vector directly. Seven line edits are built by
 * one table-driven helper and kept in edits_ by field name, and showAddress and storeLine copy
 * values between them and a ShipAddress. LineDetailForm drives the cycle: startLine begins a new
 * entry, showLine shows the entry at editedLine, and storeLine either overwrites that entry or
 * appends one, recording its index in saved_.
 */
#include "masters/forms/frmshipdet.h"

#include "core/globals.h"
#include "core/modulecodes.h"
#include "platform/ui/widgets/edits.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QEvent>
#include <QVBoxLayout>

// List must outlive the dialog, because list_ refers to it.
TfrmShipdet::TfrmShipdet(int Tag, QVector<ShipAddress>& List, int Current, const QString& DebtorName, QWidget* parent)
    : ui::LineDetailForm(parent), list_(List)
{
    setObjectName(QStringLiteral("frmShipdet"));
    setRecordTables({QStringLiteral("arship")});
    const ui::FormMode mode = modeOfTag(Tag, mod::AddShippingAddresses, mod::ChangeShippingAddresses);
    auto* form = new QFormLayout;
    // Only shipcode becomes an upper-case CodeEdit. Fields longer than 10 characters get a
    // 320-pixel minimum width, for example the 50-character address lines, while the 10-character
    // code gets 110.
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
        // The code check sees the whole list plus the index of the line being changed, or -1 when
        // adding.
        return CheckShipCode(list_, code->text(), mode == ui::FormMode::Changing ? editedLine() : -1);
    });
    // Description and the first two address lines must not be blank; the third address line,
    // contact and telephone are registered without a check.
    for (QLineEdit* e : {desc, a1, a2}) addField(e, [e, blank] { return e->text().trimmed().isEmpty() ? blank : QString(); });
    for (const QString& f : {QStringLiteral("shipadd3"), QStringLiteral("shipcp"), QStringLiteral("shiptel")}) addField(edits_.value(f));
    // Entering these while adding selects their text, so typing replaces the placeholder.
    for (const char* f : {"shipcode", "shipdesc", "shipadd1", "shipadd2", "shipadd3"})
        edits_.value(QString::fromLatin1(f))->installEventFilter(this);

    const ui::DetailButtons buttons = ui::MakeDetailButtons(this, false);
    cmdOK_ = buttons.ok;
    buttons.navigator->setObjectName(QStringLiteral("navigator"));
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons.row);

    setTitle(QStringLiteral("Shipping Addresses For [") + DebtorName + QLatin1Char(']'));
    // Displaying pages through the debtor's addresses.
    setLineList([this] { return static_cast<int>(list_.size()); }, mode == ui::FormMode::Adding ? -1 : Current);
    setNavigator(buttons.navigator);
    // start runs only after the line list and navigator are in place.
    start(mode);
    setFieldsChanged(false);
}

void TfrmShipdet::startLine()
{
    ShipAddress a;
    // Contact and telephone start empty; the other fields get placeholder text.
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
    // Each registered field is passed to markField once the address is on screen.
    for (QWidget* f : fields()) markField(f, true);
}

// editedLine must be a valid index into list_.
void TfrmShipdet::showLine() { showAddress(list_.at(editedLine())); }

bool TfrmShipdet::storeLine()
{
    // Only a change with a current line overwrites an entry; anything else, including a change
    // with no current line, appends.
    const bool changing = mode() == ui::FormMode::Changing && editedLine() >= 0;
    // Starting from the stored entry keeps any ShipAddress members that the form does not show.
    ShipAddress a = changing ? list_.at(editedLine()) : ShipAddress();
    a.shipcode = edits_[QStringLiteral("shipcode")]->text();
    a.shipdesc = edits_[QStringLiteral("shipdesc")]->text();
    a.shipadd1 = edits_[QStringLiteral("shipadd1")]->text();
    a.shipadd2 = edits_[QStringLiteral("shipadd2")]->text();
    a.shipadd3 = edits_[QStringLiteral("shipadd3")]->text();
    a.shipcp = edits_[QStringLiteral("shipcp")]->text();
    a.shiptel = edits_[QStringLiteral("shiptel")]->text();
    if (changing) {
        list_[editedLine()] = a;
        saved_ = editedLine();
    } else {
        list_.append(a);
        saved_ = static_cast<int>(list_.size()) - 1;
    }
    return true;
}

bool TfrmShipdet::eventFilter(QObject* watched, QEvent* event)
{
    // Text is selected on every focus-in while adding, not only the first, so tabbing back to
    // Description selects it again.
    if (event->type() == QEvent::FocusIn && mode() == ui::FormMode::Adding) {
        static const QStringList selected{"shipcode", "shipdesc", "shipadd1", "shipadd2", "shipadd3"};
        for (const QString& f : selected) {
            if (watched == edits_.value(f)) edits_.value(f)->selectAll();
        }
    }
    return ui::DetailForm::eventFilter(watched, event);
}
