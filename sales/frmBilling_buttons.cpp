// The action buttons' print steps: the delivery note of the ticket on screen, the collection
// note of this ticket or of the exchanged one (collected on the exchange day), each order marked
// delivered or collected first when the company's options say so. Marking an order whose skip is already there moves nothing,
// so printing a note again leaves the stock alone.
#include "sales/frmBilling.h"

#include "core/globals.h"
#include "core/dates.h"
#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/orderrow.h"
#include "db/db.h"
#include "printing/dispatch.h"
#include "refdata/lookups.h"
#include "refdata/stock.h"
#include "sales/exchange.h"
#include "sales/indicators.h"
#include "vb/vb.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace core;

namespace sales {

void frmBilling::cmdB_PrintNotes(bool delivery, bool collection, bool exchange)
{
    db::Database& d = *gDB; // the company the form works on
    const printing::PrintPlace print = printing::ProgramPrintPlace();
    const int32_t ticket = TicketNumberOf(txtBTicket->text());
    // A box that names no ticket marks and prints no exchanged order (the button refused it).
    const int32_t exchanged = ExchangeTicketOf(txtBExchSO->text()).value_or(0);
    // The exchanged order's status as it was before this click marks anything.
    const bool exchangedCollected = exchanged > 0 && refdata::GetOrderStatusName(d, gOrderStatusList, exchanged).toUpper() == QLatin1String("COLLECTED");
    const QString kind = exchange ? QStringLiteral("Exchange ") : QString();
    bool markedThis = false;
    bool markedExchanged = false;
    // The form still shows the order as stored: after the marks it shows it as marked. An order
    // another station changed stays refused on its next save.
    const bool shownAsStored = !state.mbNewOrder && ticket > 0 && state.msLoadedStamp == core::OrderStamp(d, ticket);
    // The old skip goes when the new one comes: its collection note and the drivers' sheet show
    // the exchange day, not the collection planned before.
    if (exchange && ticket > 0 && exchanged > 0 && !exchangedCollected)
        CollectOnExchangeDay(d, ticket, exchanged);

    if (delivery || exchange) {
        TraceOrder(m_settings, QStringLiteral("Printing Delivery Note"));
        lblFieldHelp->setText(QStringLiteral("Printing ") + kind + QStringLiteral("Delivery Ticket ..."));
        if (ticket > 0) {
            if (gSetDelOnPrint) {
                refdata::SkipOut(d, ticket, QString());
                markedThis = true;
            }
            printing::PrintTicket(print, ticket, QStringLiteral("D"));
        }
        if (exchanged > 0 && !exchangedCollected && gSetColOnPrint) {
            refdata::SkipIn(d, exchanged, QString(), QString());
            markedExchanged = true;
        }
    }
    if (collection || exchange) {
        TraceOrder(m_settings, QStringLiteral("printing collection note"));
        lblFieldHelp->setText(QStringLiteral("Printing ") + kind + QStringLiteral("Collection Note ..."));
        if (exchange && exchanged > 0) {
            if (gSetColOnPrint && !exchangedCollected && !markedExchanged)
                refdata::SkipIn(d, exchanged, QString(), QString());
            printing::PrintTicket(print, exchanged, QStringLiteral("C"));
        } else if (ticket > 0) {
            if (gSetColOnPrint) {
                refdata::SkipIn(d, ticket, QString(), QString());
                markedThis = true;
            }
            printing::PrintTicket(print, ticket, QStringLiteral("C"));
        }
    }
    if (markedThis) {
        // The order as stored now: its status on the form and as the one a save starts from.
        const auto row = d.Row(QStringLiteral("SELECT Status FROM SO WHERE SoNo = ?"), {vb::Variant(ticket)});
        if (row) {
            const int status = int((*row)[QStringLiteral("Status")].toLong());
            state.mLoadedStatus = int16_t(status);
            if (shownAsStored)
                state.msLoadedStamp = core::OrderStamp(d, ticket);
            const int position = StatusIndexConv(status, true);
            const bool unchanged = state.shownOrder && state.shownOrder->cboStatus == cboStatus->currentIndex();
            cboStatus->setCurrentIndex(position);
            if (unchanged)
                state.shownOrder->cboStatus = position;
            // The status shows as stored; any other typing stays typing.
            RememberStoredBy({cboStatus});
            ShowOrderStatus();
        }
    }
}

} // namespace sales
