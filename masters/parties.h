#pragma once
// Debtors (`ardata`) and creditors (`apdata`) with the debtors' shipping
// addresses (`arship`): the checks of their fields and the one-transaction
// save of the party, its user-log row and its addresses.

#include "services/saveoutcome.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

struct ShipAddress {
    int record = 0;
    QString shipcode, shipdesc, shipadd1, shipadd2, shipadd3, shipcp, shiptel;
};

// The fields the save writes, in order; debtors add their control flags.
QStringList PartySaveFields(bool Debtor);

// A new party as the form starts it: the table's declared defaults, then
// "NEW CODE", "New Name", terms and credit 0, statements and reminders on,
// currency "MYR"; a debtor takes the first location, business type and
// salesman by code (0 when a list is empty).
QVariantMap NewParty(bool Debtor);
// Every field of the stored party; empty when there is none.
QVariantMap ReadParty(bool Debtor, int RecordNo);
// The debtor's stored shipping addresses by code.
QVector<ShipAddress> ReadShipAddresses(int ArpRecNo);

// Field checks: the message, empty when the value passes. Record is the
// party being changed (0 while adding).
QString CheckPartyCode(bool Debtor, const QString& Code, int Record);
QString CheckPartyName(const QString& Name);
// Terms and credit limit as typed: blank counts as 0; below 0 is refused.
QString CheckNotNegativeInteger(const QString& Text);
QString CheckPostcode(const QString& Text);
QString CheckEmail(const QString& Text);

// The salesman's name as `arpsp` holds it: cut to its ten characters. The
// salesman itself is `arpsprecno`.
QString PartySalesmanText(const QString& Name);

// The party and its addresses as the window read them, to save a change
// against.
struct PartyAsRead {
    QVariantMap row;
    QVector<ShipAddress> addresses;
};

// Saves the party in one transaction on "MyData": its row (inserted when
// its "record" is 0 or less, else updated), the user-log row ("Add
// Debtors" / "Change Creditors", the code as remark) and, for a debtor, its
// shipping addresses (blank codes left out, a code repeated kept once).
// A change writes only what differs from AsRead, held against it: fields and
// addresses another workstation changed meanwhile survive unless this save
// changes them too, which refuses the save (Outcome Changed, 8708's text),
// as does a party deleted meanwhile. Without AsRead a change writes every
// field and replaces the stored addresses by the list. Returns the party's
// record, 0 after a failure, when none of it is kept; Outcome, when given,
// tells why.
int SaveParty(bool Debtor, const QVariantMap& Row, const QVector<ShipAddress>& Addresses,
              const PartyAsRead& AsRead = {}, SaveResult* Outcome = nullptr);

// Shipping addresses: the message for a code, empty when it passes. Codes
// are those of the list; Own is the index of the address being changed (-1
// while adding), whose own code is no duplicate.
QString CheckShipCode(const QVector<ShipAddress>& List, const QString& Code, int Own);
