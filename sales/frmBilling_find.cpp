// The top of the Sales Order Entry form: a ticket typed in, tickets and customers found from the
// first filled billing field, the customer's previous orders, the last order duplicated, the
// exchanged ticket and a previous delivery address chosen, and the action buttons' definitions
// run (their print steps are in frmBilling_buttons.cpp). While one of these loads or saves, a
// second click or key is dropped.
#include "sales/frmBilling.h"

#include "core/formhelpers.h"
#include "core/dates.h"
#include "core/formkit.h"
#include "core/recordform.h"
#include "core/recordonscreen.h"
#include "core/globals.h"
#include "core/orderrow.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/ticketbox.h"
#include "customers/custdata.h"
#include "customers/frmFind.h"
#include "customers/mapref.h"
#include "db/db.h"
#include "refdata/lookups.h"
#include "sales/buttondefs.h"
#include "sales/custonform.h"
#include "sales/fieldsettings.h"
#include "sales/formevents.h"
#include "sales/frmFindSO.h"
#include "sales/frmPrevAdr.h"
#include "sales/frmSO.h"
#include "sales/indicators.h"
#include "sales/loadorder.h"
#include "sales/saveso.h"
#include "shell/frmMain.h"
#include "shell/security.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>

#include <array>

using namespace core;

namespace sales {

namespace {

// Sets a busy flag for its lifetime; false from begin() when the form is busy already.
class BusyGuard {
public:
    BusyGuard(bool& flag, bool otherBusy) : m_flag(flag), m_took(!flag && !otherBusy)
    {
        if (m_took)
            m_flag = true;
    }
    ~BusyGuard()
    {
        if (m_took)
            m_flag = false;
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    bool took() const { return m_took; }

private:
    bool& m_flag;
    bool m_took;
};

const QString kNotFound = QStringLiteral("Not Found !");

// The first filled billing search field, in the finders' order (e-mail for customers only), as
// the search of the table: the text trimmed, a postcode without its blanks, a telephone number
// by its digits. field: its place in that order.
std::optional<customers::Search> formSearch(const OrderScreen& s, bool forCustomers, int* field = nullptr)
{
    const QStringList texts = {s.txtBCustRef, s.txtBContactName, s.txtBCompany, s.txtBPostCode, s.txtBAddress1,
                               s.txtBTelephone, s.txtBMobile, s.txtBEmail};
    const auto& fields = customers::CustomerSearchFields();
    const int last = forCustomers ? 8 : 7;
    for (int i = 0; i < last && i < int(fields.size()); ++i) {
        if (texts[i].isEmpty())
            continue;
        QString value;
        switch (fields[size_t(i)].rule) {
        case customers::SearchRule::AsTyped:
            value = texts[i].trimmed();
            break;
        case customers::SearchRule::Postcode:
            value = customers::PostcodeSearchCopy(texts[i]).trimmed();
            break;
        case customers::SearchRule::Digits:
            value = customers::PhoneSearchCopy(texts[i]);
            break;
        }
        const QString column = fields[size_t(i)].column;
        if (field)
            *field = i;
        return customers::Search{forCustomers ? QStringLiteral("Customers") : QStringLiteral("So"), column, column, value, column};
    }
    return std::nullopt;
}

// The rows of the search; the customer reference finds the customer of exactly that reference.
std::unique_ptr<db::Recordset> openFormSearch(const customers::Search& search)
{
    if (search.table == QLatin1String("Customers") && search.column == QLatin1String("CuRef"))
        return gDB->OpenRecordset(QStringLiteral("SELECT * FROM Customers WHERE CuRef = ? ORDER BY CuRef"), {vb::Variant(search.value)});
    return customers::OpenSearch(*gDB, search);
}

bool orderExists(int32_t ticket)
{
    return gDB->Row(QStringLiteral("SELECT SoNo FROM So WHERE SoNo = ?"), {vb::Variant(ticket)}).has_value();
}

// Whether Clear would retire the ticket: a saved order, neither retired already nor invoiced.
bool retirable(int32_t ticket)
{
    const auto row = gDB->Row(QStringLiteral("SELECT InvNo, Cleared, Active FROM So WHERE SoNo = ?"), {vb::Variant(ticket)});
    if (!row || (*row)[QStringLiteral("InvNo")].toLong() > 0)
        return false;
    return !(row->Text(QStringLiteral("Cleared")).trimmed() == QLatin1String("Y") && (*row)[QStringLiteral("Active")].toLong() == 0);
}

void setStatusPanel(const QString& text)
{
    if (shell::frmMain* main = shell::MainWindow())
        main->setPanel(3, text);
}

} // namespace

// Shows an order the form now holds; remembered as the order last shown when it is stored
// as shown (loaded or saved), so later edits count as unsaved.
static void showOrder(frmBilling& f, const OrderScreen& s, bool stored)
{
    f.ShowScreen(s);
    if (!s.txtPPaidDtTip.isEmpty())
        f.txtPPaidDt->setToolTip(s.txtPPaidDtTip);
    if (!s.txtPPaidAmountTip.isEmpty())
        f.txtPPaidAmount->setToolTip(s.txtPPaidAmountTip);
    f.ShowOrderStatus();
    f.ShowPaymentStatus();
    f.ShowAccountStatus();
    f.EnableOnRoadPermit();
    f.EnableCustomerButtons();
    if (stored) {
        f.RememberShown();
        // The order and its customer as the boxes now read them: what the next save compares.
        f.state.shownOrder = f.state.shownCustomer = f.ReadScreen();
    }
}

static void clearForm(frmBilling& f);

// Loads the ticket onto the form; what the load had to say is shown.
static bool loadTicket(frmBilling& f, int32_t ticket)
{
    OrderScreen s = f.ReadScreen();
    const LoadResult r = LoadOrder(*gDB, f.m_settings, s, f.state, ticket);
    if (r.found) {
        showOrder(f, s, true);
        f.ShowStoredMarks();
    }
    if (!r.refusal.empty()) {
        // Another form's kind of order: told, and the form emptied, nothing written.
        core::Tell(r.refusal);
        clearForm(f);
    }
    f.EnableOrderButtons();
    if (!r.message.isEmpty())
        ui::MsgBox(r.message, ui::vbExclamation, QStringLiteral("Sales Orders"));
    return r.found;
}

bool frmBilling::ReloadTicket(int32_t ticket)
{
    return loadTicket(*this, ticket);
}

// A save refused over another station's change wrote nothing: the form keeps what was typed unless
// the user takes the order as it is stored now.
static void takeStored(frmBilling& f, const core::ChangedSinceLoaded& refusal)
{
    if (f.onScreen->TakeStored(refusal.message()))
        loadTicket(f, core::WholeTicketNumber(f.txtBTicket->text()).value_or(0));
}

// The whole form back to a new order, ticket number included.
static void clearForm(frmBilling& f)
{
    f.ClearSection(QStringLiteral("ALL"), false);
    f.RememberShown();
}

void frmBilling::ConnectOrders()
{
    ui::Connect(cmdBFTi, &QPushButton::clicked, this, [this] { cmdBFTi_Click(); });
    ui::Connect(cmdBFind, &QPushButton::clicked, this, [this] { cmdBFind_Click(); });
    ui::Connect(cmdBPrevOrd, &QPushButton::clicked, this, [this] { cmdBPrevOrd_Click(); });
    ui::Connect(cmdBDupLastOrd, &QPushButton::clicked, this, [this] { cmdBDupLastOrd_Click(); });
    ui::Connect(cmdBExchange, &QPushButton::clicked, this, [this] { cmdBExchange_Click(); });
    ui::Connect(cmdDPrevAdr, &QPushButton::clicked, this, [this] { cmdDPrevAdr_Click(); });
    for (int i = 0; i < 8; ++i)
        ui::Connect(cmdB[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdB_Click(i); });
    // Leaving a box for another control of the form; a box that loses the focus to a message
    // box, a picker or another window has not been left.
    OnFieldLeave(txtBCustRef, [this] { txtBCustRef_LostFocus(); });
    onScreen = std::make_unique<RecordOnScreen>(
        this, RecordWords{QStringLiteral("the order on screen"), QStringLiteral("Sales Orders"), QStringLiteral("Ticket"), QStringLiteral("order")},
        [this] { return StoredValues(); });
    onScreen->SetKeyBox(txtBTicket,
                        core::TicketKeyRule(txtBTicket, [](int32_t ticket) { return core::TicketHoldsOrder(*gDB, ticket); }, true),
                        [this](const QString& key) { txtBTicket_LostFocus(key); });
    onScreen->SetSave([this] {
        try {
            return SaveShownOrder();
        } catch (const core::ChangedSinceLoaded& refusal) {
            takeStored(*this, refusal);
            return false;
        }
    });
    for (const CheckedBox& b : binding().References())
        onScreen->WatchReference(b.control, b.caption);
    RememberShown();
}

void frmBilling::RememberShown()
{
    if (onScreen)
        onScreen->Remember();
}

// The boxes of the finders' search fields, in formSearch's order.
static std::array<QWidget*, 8> searchBoxes(const frmBilling& f)
{
    return {f.txtBCustRef, f.txtBContactName, f.txtBCompany, f.txtBPostCode, f.txtBAddress1, f.txtBTelephone, f.txtBMobile, f.txtBEmail};
}

// Whether the order on screen holds nothing typed but the text a finder searched by: nothing
// changed since it was shown, or a new order changed only in that box.
static bool onlySearchTyped(frmBilling& f, QWidget* searched)
{
    if (!f.onScreen->Changed())
        return true;
    if (!searched || !f.onScreen->ShownKey().isEmpty() || !f.state.mbNewOrder)
        return false;
    const QString typed = ControlText(searched);
    {
        const QSignalBlocker quiet(searched);
        SetControlText(searched, QString());
    }
    const bool only = !f.onScreen->Changed();
    const QSignalBlocker quiet(searched);
    SetControlText(searched, typed);
    return only;
}

bool frmBilling::MayFind(QWidget* searched, const QString& load)
{
    return onlySearchTyped(*this, searched) || onScreen->MayReplace(load);
}

// A ticket a finder or picker chose: loaded unless it is the order on screen already or the
// user keeps the typing it would replace.
static void loadChosen(frmBilling& f, int32_t ticket, QWidget* searched)
{
    if (QString::number(ticket) == f.onScreen->ShownKey()) {
        f.onScreen->PutKeyBack();
        return;
    }
    if (!f.MayFind(searched, QStringLiteral("load ticket %1").arg(ticket)))
        return;
    f.txtBTicket->setText(QString::number(ticket));
    ui::WaitCursor wait;
    loadTicket(f, ticket);
}

bool frmBilling::TicketBoxHoldsAWholeNumber()
{
    if (core::WholeTicketNumber(txtBTicket->text()))
        return true;
    ui::MsgBox(core::NotAWholeTicketNumber(), ui::vbExclamation, QStringLiteral("Sales Orders"));
    txtBTicket->setFocus();
    return false;
}

bool frmBilling::ExchangeBoxHoldsAWholeNumber()
{
    if (ExchangeTicketOf(txtBExchSO->text()))
        return true;
    ui::MsgBox(NotAWholeExchangeTicket(), ui::vbExclamation, QStringLiteral("Sales Orders"));
    txtBExchSO->setFocus();
    return false;
}

bool frmBilling::SaveShownOrder(bool* notShown)
{
    if (!TicketBoxHoldsAWholeNumber() || !ExchangeBoxHoldsAWholeNumber() || !binding().CheckReferences(QStringLiteral("Sales Orders")))
        return false;
    OrderScreen s = ReadScreen();
    if (s.txtBAddress1.isEmpty() && s.cboBAddress2.isEmpty() && s.cboBAddress3.isEmpty() && s.txtBPostCode.isEmpty()) {
        ui::MsgBox(QStringLiteral("Billing Address is Blank !\r\nDetails NOT Saved !"), ui::vbExclamation, QStringLiteral("Sales Orders"));
        return false;
    }
    if (s.txtBCustRef.isEmpty()) {
        ui::MsgBox(QStringLiteral("No Customer Reference !\r\nDetails NOT Saved !"), ui::vbExclamation, QStringLiteral("Sales Orders"));
        txtBCustRef->setFocus();
        return false;
    }
    // Only the order on screen is saved: a box naming another stored order refuses the save, and
    // one naming none stores the order as a new one only when the user says so.
    const RecordOnScreen::SaveAs as = onScreen->Target();
    if (as == RecordOnScreen::SaveAs::Nothing) {
        if (notShown)
            *notShown = true;
        return false;
    }
    OrderState st = state;
    if (as == RecordOnScreen::SaveAs::New) {
        st.mbNewOrder = true;
        st.shownOrder.reset();
        st.msLoadedStamp.clear();
        st.loadedTicket = 0;
    }
    // The save itself refuses an address too long for its column, naming it.
    SaveOutcome out;
    if (!core::TellRefusal([&] { out = SaveSO(*gDB, m_settings, s, st); }))
        return false;
    state = st;
    // The form shows the order as stored: the balance, totals and stamps the save wrote.
    OrderScreen stored = s;
    if (LoadOrder(*gDB, m_settings, stored, state, s.txtBTicket).found)
        s = stored;
    showOrder(*this, s, true);
    setStatusPanel(out.statusPanel);
    ShowNotice(out.notice, 10);
    if (!out.told.isEmpty())
        ui::MsgBox(out.told, ui::vbInformation, QStringLiteral("Sales Orders"));
    return true;
}

void frmBilling::cmdBFTi_Click()
{
    BusyGuard busy(mbOrderBusy, mbButtonBusy);
    if (!busy.took())
        return;
    TraceOrder(m_settings, QStringLiteral("Finding a Ticket ...."));
    int field = -1;
    const auto search = formSearch(ReadScreen(), false, &field);
    if (!search)
        return;
    QWidget* searched = searchBoxes(*this)[size_t(field)];
    auto rs = openFormSearch(*search);
    if (rs->Eof()) {
        if (m_foundSeveral && MayFind(searched, QStringLiteral("start a new order"))) {
            clearForm(*this);
            m_foundSeveral = false;
        }
        ShowNotice(kNotFound, 10);
        return;
    }
    int32_t ticket = 0;
    if (rs->RecordCount() == 1) {
        ticket = int32_t((*rs)["SoNo"].toLong());
        m_foundSeveral = false;
    } else {
        m_foundSeveral = true;
        auto found = openFormSearch(*search);
        ticket = PickFoundOrder(*found, search->column);
    }
    if (ticket > 0)
        loadChosen(*this, ticket, searched);
    txtBCustRef->setEnabled(false);
}

void frmBilling::cmdBFind_Click()
{
    BusyGuard busy(mbOrderBusy, mbButtonBusy);
    if (!busy.took())
        return;
    TraceOrder(m_settings, QStringLiteral("Finding a customer ...."));
    int field = -1;
    if (const auto search = formSearch(ReadScreen(), true, &field)) {
        QWidget* searched = searchBoxes(*this)[size_t(field)];
        auto rs = openFormSearch(*search);
        if (rs->Eof()) {
            if (m_foundSeveral && MayFind(searched, QStringLiteral("start a new order"))) {
                clearForm(*this);
                m_foundSeveral = false;
            }
            ShowNotice(kNotFound, 10);
        } else {
            // A customer found for a new order nothing was typed into is the order as shown.
            const bool untouched = onlySearchTyped(*this, searched) && onScreen->ShownKey().isEmpty() && state.mbNewOrder;
            OrderScreen s = ReadScreen();
            QString notice;
            if (rs->RecordCount() == 1) {
                notice = LoadCustomer(*gDB, m_settings, s, *rs);
                m_foundSeveral = false;
            } else {
                m_foundSeveral = true;
                auto found = openFormSearch(*search);
                if (customers::PickFindResult(*found, search->column))
                    notice = LoadCustomer(*gDB, m_settings, s, *found);
            }
            // The billing map reference and distance worked out afresh from the postcode.
            if (!s.txtBPostCode.trimmed().isEmpty()) {
                s.txtBPostCode = s.txtBPostCode.toUpper();
                s.lblBPostCodeDisp = s.txtBPostCode;
                const customers::MapPlace place = customers::MapReference(m_settings.map, s.txtBPostCode);
                s.txtBAtoZ = place.reference;
                s.bDist = place.distance;
                s.lblBSlDist = DistanceText(s.bDist, m_settings.distance);
            }
            showOrder(*this, s, false);
            state.shownCustomer = ReadScreen();
            if (untouched)
                onScreen->RememberValues();
            if (!notice.isEmpty())
                ShowNotice(notice, 0);
            txtBCustRef->setEnabled(false);
        }
    }
    EnableOrderButtons();
}

void frmBilling::txtBTicket_LostFocus(const QString& key)
{
    if (mbOrderBusy || mbButtonBusy)
        return;
    const int32_t ticket = key.toInt();
    TraceOrder(m_settings, QStringLiteral("txtBTicket_LostFocus: loading existing ticket (%1)").arg(ticket));
    if (!orderExists(ticket)) {
        ShowNotice(QStringLiteral("Ticket %1 Not Found !").arg(ticket), 10);
        EnableOrderButtons();
        return;
    }
    if (!onScreen->MayReplace(QStringLiteral("load ticket %1").arg(ticket)))
        return;
    BusyGuard busy(mbOrderBusy, mbButtonBusy);
    ui::WaitCursor wait;
    ui::DoEvents();
    loadTicket(*this, ticket);
}

void frmBilling::txtBCustRef_LostFocus()
{
    if (!txtBCustRef->text().isEmpty() && !state.mbOrderLoaded)
        cmdBFind_Click();
    EnableOrderButtons();
    ShowAccountStatus();
}

void frmBilling::cmdBPrevOrd_Click()
{
    BusyGuard busy(mbOrderBusy, mbButtonBusy);
    if (!busy.took())
        return;
    TraceOrder(m_settings, QStringLiteral("Previous Orders"));
    const QString ref = txtBCustRef->text();
    if (ref.isEmpty() || !gDB->Row(QStringLiteral("SELECT CuRef FROM SO WHERE CuRef = ?"), {vb::Variant(ref)}))
        return;
    const int32_t ticket = PickPreviousOrder(ref, 0);
    if (ticket > 0)
        loadChosen(*this, ticket, txtBCustRef);
    txtBContactName->setFocus();
}

void frmBilling::cmdBDupLastOrd_Click()
{
    BusyGuard busy(mbOrderBusy, mbButtonBusy);
    if (!busy.took())
        return;
    TraceOrder(m_settings, QStringLiteral("Duplicate Last Order"));
    const auto customer = gDB->Row(QStringLiteral("SELECT LastSO FROM Customers WHERE CuRef = ?"), {vb::Variant(txtBCustRef->text())});
    const int32_t last = customer ? int32_t((*customer)["LastSO"].toLong()) : 0;
    if (last > 0 && orderExists(last)) {
        if (!MayFind(txtBCustRef, QStringLiteral("duplicate the last order of %1").arg(txtBCustRef->text())))
            return;
        OrderScreen s = ReadScreen();
        const LoadResult r = DuplicateOrder(*gDB, m_settings, s, state, last);
        if (!r.refusal.empty()) {
            core::Tell(r.refusal);
            EnableOrderButtons();
            return;
        }
        showOrder(*this, s, false);
        ShowStoredMarks();
        state.shownCustomer = ReadScreen();
        // A new order: the copy is stored under a ticket of its own.
        onScreen->RememberKey(QString());
        ShowNotice(QStringLiteral("Duplicated !"), 10);
        if (!r.message.isEmpty())
            ui::MsgBox(r.message, ui::vbExclamation, QStringLiteral("Sales Orders"));
    } else {
        ShowNotice(kNotFound, 10);
        if (txtBCustRef->isEnabled())
            txtBCustRef->setFocus();
    }
    EnableOrderButtons();
}

void frmBilling::cmdBExchange_Click()
{
    BusyGuard busy(mbOrderBusy, mbButtonBusy);
    if (!busy.took())
        return;
    const QString ref = txtBCustRef->text();
    if (ref.isEmpty())
        return;
    const int32_t onScreen = core::WholeTicketNumber(txtBTicket->text()).value_or(0);
    if (!gDB->Row(QStringLiteral("SELECT CuRef FROM SO WHERE CuRef = ? AND SoNo <> ?"), {vb::Variant(ref), vb::Variant(onScreen)})) {
        ShowNotice(kNotFound, 10);
        txtBCustRef->setFocus();
        return;
    }
    // The ticket on screen is never its own exchanged ticket, however the picker was closed.
    const int32_t picked = PickPreviousOrder(ref, onScreen);
    if (picked > 0 && picked != onScreen) {
        txtBExchSO->setText(QString::number(picked));
        txtBSkip->setText(gPickedSkipText);
    }
    txtBContactName->setFocus();
}

void frmBilling::cmdDPrevAdr_Click()
{
    OrderScreen s = ReadScreen();
    const QString picked = PickPreviousAddress(s.txtBCustRef);
    if (picked.isEmpty())
        return;
    FillDeliveryFromPicked(s, picked);
    showOrder(*this, s, false);
}

void frmBilling::cmdB_Click(int index)
{
    if (index < 0 || index > 7)
        return;
    BusyGuard busy(mbButtonBusy, mbOrderBusy);
    if (!busy.took())
        return;
    ui::WaitCursor wait;
    const QString help = lblFieldHelp->text();
    const QString def = msButtonDef[size_t(index)] + QStringLiteral(";;;;;;;;;;;");
    auto flag = [&def](int n) { return vb::Val(Field(def, n)) != 0; };

    // A password in the definition must be typed (letter case counting), into a masked box.
    const QString password = Field(def, 1);
    if (!password.trimmed().isEmpty()) {
        wait.restore();
        const QString typed = shell::frmPwd::GetPwd(nullptr);
        QString nowStored;
        if (!ButtonPasswordMatches(*gDB, index, password, typed, &nowStored))
            return;
        // An old clear-text password is a hash from now on, here too.
        if (nowStored != password) {
            QStringList fields = msButtonDef[size_t(index)].split(QLatin1Char(';'));
            fields[1] = nowStored;
            msButtonDef[size_t(index)] = fields.join(QLatin1Char(';'));
        }
    }
    const bool close = flag(2);
    bool clear = flag(3);
    bool save = flag(4);
    const bool printing = flag(5) || flag(6) || flag(7);
    bool clearTicket = flag(8);
    // Read loosely, the ticket box would have another ticket saved, printed or cleared ("-1" a
    // new one, "9 OR 1=1" ticket 9): only an empty box or a whole number goes on.
    if ((save || printing || clearTicket) && !core::WholeTicketNumber(txtBTicket->text())) {
        wait.restore();
        TicketBoxHoldsAWholeNumber();
        return;
    }
    // The exchanged ticket is saved, and its order marked and printed, only when the box names one.
    if ((save || printing) && !ExchangeBoxHoldsAWholeNumber()) {
        wait.restore();
        return;
    }
    // Closing or emptying the form without saving asks first about typing not saved, before
    // anything is lost (retiring the ticket asks its own question).
    if (!save && !clearTicket && (close || clear)) {
        wait.restore();
        if (close ? !onScreen->MayClose() : !onScreen->MayReplace(QStringLiteral("start a new order")))
            return;
    }

    if (save || flag(5) || clearTicket) {
        const QString invNo = lblPInvNo->text().remove(QLatin1Char(','));
        if (vb::Val(invNo) > 0 && vb::Val(GetOpt(QStringLiteral("#Global"), QStringLiteral("EditTicket"))) == 0) {
            ui::MsgBox(QStringLiteral("This ticket has already been invoiced (") + lblPInvNo->text() + QStringLiteral("), and can not be changed !"),
                       ui::vbExclamation, QStringLiteral("Save Ticket"));
            save = clearTicket = clear = false;
        }
    }
    if (save || printing)
        lblFieldHelp->setText(QStringLiteral("Saving Details ..."));
    bool refused = false; // the save was refused: the rest of the button's steps are skipped

    if (save) {
        bool saved = false;
        bool notShown = false;
        try {
            saved = SaveShownOrder(&notShown);
            // The ticket box named another ticket: nothing of this click acts on that one.
            if (notShown) {
                lblFieldHelp->setText(help);
                clearTicket = false;
                refused = true;
            }
        } catch (const core::ChangedSinceLoaded& refusal) {
            lblFieldHelp->setText(help);
            takeStored(*this, refusal);
            clearTicket = false;
            refused = true;
        } catch (...) {
            lblFieldHelp->setText(help);
            throw;
        }
        if (!saved)
            clear = false;
    }

    if (printing && !refused)
        cmdB_PrintNotes(flag(5), flag(6), flag(7));

    if (clearTicket) {
        // Retiring a saved order gives back its balance and its number: only when confirmed.
        const int32_t ticket = core::WholeTicketNumber(txtBTicket->text()).value_or(0);
        if (ticket > 0 && retirable(ticket)) {
            wait.restore();
            if (!Confirm(QStringLiteral("Clear (delete) ticket %1 ?").arg(ticket), QStringLiteral("Sales Orders"), true)) {
                lblFieldHelp->setText(help);
                return;
            }
        }
        OrderScreen s = ReadScreen();
        QString refusal;
        bool cleared = false;
        try {
            cleared = ClearTicket(*gDB, m_settings, s, state, &refusal);
        } catch (const core::ChangedSinceLoaded& changed) {
            if (onScreen->TakeStored(changed.message()))
                loadTicket(*this, s.txtBTicket);
            clear = false;
            refused = true;
        }
        if (cleared) {
            ShowScreen(s);
            ClearSection(QStringLiteral("ALL"), true);
            RememberShown();
        } else if (!refusal.isEmpty()) {
            ui::MsgBox(refusal, ui::vbExclamation, QStringLiteral("Sales Orders"));
            clear = false;
        }
    }
    if (clear) {
        TraceOrder(m_settings, QStringLiteral("Cancel Button pressed, clear current loaded sales order"));
        clearForm(*this);
    }
    lblFieldHelp->setText(help);

    if (close && !refused) {
        auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        if (sub)
            sub->close();
        else
            this->close();
        return;
    }
    txtLastSo->setText(refdata::GetLastOrderNo(*gDB));
    setStatusPanel(txtLastSo->text());
}

} // namespace sales
