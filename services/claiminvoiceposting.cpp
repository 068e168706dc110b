#include "services/claiminvoiceposting.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "services/arap_posting.h"
#include "services/companydata.h"
#include "services/gl_posting.h"
#include "services/stockposting.h"

void PostClaimInvoice(int Record)
{
    const db::Result h = cdata::select(S("select * from wcbill where record=:nRecord"), {{S("nRecord"), Record}});
    const db::Result lines =
        cdata::select(S("select * from wcbill2 where salerecno=:nRecord order by record"), {{S("nRecord"), Record}});
    if (h.rows.isEmpty() || lines.rows.isEmpty()) return;
    const int debtor = h.value(0, S("arprecno")).toInt();
    const QDate date = h.value(0, S("date")).toDate();
    const QString invno = h.value(0, S("invno")).toString();
    const QString othrref = h.value(0, S("othrref")).toString();
    const double cdisc = RoundScaled(2, h.value(0, S("cdiscamt")).toDouble());
    const double owed = RoundScaled(2, h.value(0, S("netamt")).toDouble() - cdisc);
    const QString arpname =
        cdata::scalar(S("select arpname from ardata where record=:nRecord"), {{S("nRecord"), debtor}}).toString();

    ArApLedgerEntry party;
    party.arprecno = debtor;
    party.trandate = date;
    party.invref = invno;
    party.ref = othrref;
    // What the control account is debited with, so that the debtors' ledger
    // agrees with it.
    party.debit = owed;
    party.trantype = S("WCINV");
    party.tranrecno = Record;
    party.tranrecno2 = Record;
    party.batchrecno = -1;
    party.ledger = S("ar");
    PostArApLedgerEntry(party);

    GLEntry gl;
    gl.trandate = date;
    gl.tranno = invno;
    gl.addref = othrref;
    gl.sdesc = arpname;
    gl.trantype = S("WCINV");
    gl.tranrecno = Record;
    gl.batchrecno = 0;
    gl.userrecno = CurrentUserRecNo;
    for (int l = 0; l < lines.rows.size(); ++l) {
        const int line = lines.value(l, S("record")).toInt();
        StockMovement m;
        m.stkrecno = lines.value(l, S("stkrecno")).toInt();
        m.arprecno = debtor;
        m.trandate = date;
        m.ref = invno;
        m.desc = arpname;
        m.qtyin = lines.value(l, S("qty")).toDouble();  // the movement type lowers the quantity on hand
        m.trantype = S("WCINV");
        m.tranrecno = Record;
        m.tranrecno2 = line;
        PostStockMovement(m);
        GLEntry row = gl;
        row.glrecno = lines.value(l, S("glrecno")).toInt();
        row.credit = RoundScaled(2, lines.value(l, S("total")).toDouble());
        row.tranrecno2 = line;
        PostGLEntry(row);
    }
    GLEntry ctrl = gl;
    ctrl.glrecno = h.value(0, S("ctrlrecno")).toInt();
    ctrl.debit = owed;
    ctrl.tranrecno2 = Record;
    PostGLEntry(ctrl);
    if (cdisc > 0) {
        GLEntry disc = ctrl;
        disc.glrecno = cdata::scalar(S("select defdiscallowed from prefer")).toInt();
        disc.debit = cdisc;
        PostGLEntry(disc);
    }
}

void RemoveClaimInvoicePostings(int Record)
{
    ReverseStockMovements(S("WCINV"), Record, true);
    ReverseGLEntries(S("WCINV"), Record, true);
    ReverseArApLedgerEntries({S("WCINV"), Record, Record, true});
}
