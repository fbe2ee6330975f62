/*
 * Runs the Collections form for one sales order. A ticket typed in the Ticket box, or found by
 * Find from the search boxes, is read by LoadCollectionOrder and shown by showOrder. Save writes
 * screenValues() back through SaveCollectionOrder against the order held in m_loaded. The
 * RecordOnScreen member keeps the values last shown, so loading another ticket or Cancel asks
 * before typed values are lost, and each showOrder or ClearForm calls Remember to make the new
 * screen the baseline. The Paid tick, the amount box and the order value keep the payment status,
 * amount and squares in step.
 */
#include "despatch/frmCollect.h"

#include "core/dates.h"
#include "core/dbhelpers.h"
#include "core/dialogs.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/globals.h"
#include "core/orderrow.h"
#include "core/ticketbox.h"
#include "db/db.h"
#include "despatch/frmSOLUp.h"
#include "sales/formevents.h"
#include "sales/nearby.h"
#include "sales/orderscreen.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

using namespace core;

namespace despatch {

namespace {

// The one open form; QPointer turns null once the form is deleted on close, so ShowCollections
// then makes a new one.
QPointer<frmCollect> s_form;

// The day format written into the payment date when the Paid tick fills it in.
const QString kDateMask = QStringLiteral("dd/MM/yyyy");

// The code of a status list's entry (position x 5 + 5), 0 when none is chosen.
int ListCode(const QComboBox* list)
{
    // Text typed into the list that matches no entry gives no index, so it counts as no choice,
    // the same as an empty list.
    const int i = list->findText(list->currentText());
    return list->currentText().isEmpty() || i < 0 ? 0 : StatusIndexConv(i, false);
}

// Selects the entry of a stored code, or leaves the list blank when the code is 0 or less or
// converts to no entry of the list.
void ChooseCode(QComboBox* list, int code)
{
    // A code of 0 or less never reaches StatusIndexConv and goes straight to the blank branch.
    const int i = code > 0 ? StatusIndexConv(code, true) : -1;
    if (i >= 0 && i < list->count()) {
        list->setCurrentIndex(i);
    } else {
        // Clearing the edit text as well stops an editable list from keeping the text of the entry
        // chosen before.
        list->setCurrentIndex(-1);
        list->setEditText(QString());
    }
}

void PaintSquare(QLabel* square, const StatusSquare& s)
{
    // The square takes its colour and tooltip from the StatusSquare it is given; a grey border
    // keeps a pale colour visible.
    square->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(s.colour.name()));
    square->setToolTip(s.tip);
}

} // namespace

frmCollect::frmCollect()
{
    setObjectName(QStringLiteral("frmCollect"));
    // Deleted on close, which nulls s_form.
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Collections")));

    txtBTicket = MakeNumberBox(this, QStringLiteral("txtBTicket"));
    txtBCustRef = MakeTextBox(this, QStringLiteral("txtBCustRef"), 10);
    txtBContactName = MakeTextBox(this, QStringLiteral("txtBContactName"), 50);
    txtBCompany = MakeTextBox(this, QStringLiteral("txtBCompany"), 50);
    txtBPostCode = MakeTextBox(this, QStringLiteral("txtBPostCode"), 10, QStringLiteral(" Post Code (Outer Code, Space, Inner Code) "));
    // A first line may be as long as the stored address: a shorter box would cut it on load.
    txtBAddress1 = MakeTextBox(this, QStringLiteral("txtBAddress1"), 255);
    cboBAddress2 = MakeComboBox(this, QStringLiteral("cboBAddress2"));
    cboBAddress3 = MakeComboBox(this, QStringLiteral("cboBAddress3"));
    txtBTelephone = MakeTextBox(this, QStringLiteral("txtBTelephone"), 20);
    txtBMobile = MakeTextBox(this, QStringLiteral("txtBMobile"));
    txtSDelDt = MakeTextBox(this, QStringLiteral("txtSDelDt"), 0, QStringLiteral(" Delivery Date "));
    txtSDelTm = MakeTextBox(this, QStringLiteral("txtSDelTm"), 15, QStringLiteral(" Delivery Time "));
    cboSDelLorry = MakeComboBox(this, QStringLiteral("cboSDelLorry"), QStringLiteral(" Delivery Lorry "));
    cboStatus = MakeComboBox(this, QStringLiteral("cboStatus"));
    txtSColDt = MakeTextBox(this, QStringLiteral("txtSColDt"), 0, QStringLiteral(" Collection Date "));
    txtSColTm = MakeTextBox(this, QStringLiteral("txtSColTm"), 15, QStringLiteral(" Collection Time "));
    cboSColLorry = MakeComboBox(this, QStringLiteral("cboSColLorry"), QStringLiteral(" Collection Lorry "));
    txtReq = MakeTextBox(this, QStringLiteral("txtReq"), 15,
                         QStringLiteral(" Number of Times Customer Has Requested the Skip tobe Collected "));
    txtReq->setAlignment(Qt::AlignCenter);
    txtPPaidAmt = MakeTextBox(this, QStringLiteral("txtPPaidAmt"));
    chkPPaid = MakeCheckBox(this, QStringLiteral("chkPPaid"));
    txtPPaidDt = MakeTextBox(this, QStringLiteral("txtPPaidDt"));
    cboPmtStatus = MakeComboBox(this, QStringLiteral("cboPmtStatus"));
    cboPType = MakeComboBox(this, QStringLiteral("cboPType"));

    lblOrdValue = MakeLabel(this, QStringLiteral("£"), QStringLiteral("lblOrdValue"));
    lblOrdValue->setStyleSheet(QStringLiteral("color: magenta; font-weight: bold;"));
    lblOrdValue->setToolTip(QStringLiteral(" Order Value "));
    picOrderStatus = MakeLabel(this, QString(), QStringLiteral("picOrderStatus"));
    picPmtStatus = MakeLabel(this, QString(), QStringLiteral("picPmtStatus"));
    // Both squares have the same fixed size of 240 twips a side, converted to pixels.
    for (QLabel* square : {picOrderStatus, picPmtStatus})
        square->setFixedSize(ui::TwipsToPixels(240), ui::TwipsToPixels(240));
    lblUpdCre = MakeLabel(this, QString(), QStringLiteral("lblUpdCre"));
    lblUpdCre->setStyleSheet(QStringLiteral("color: blue;"));
    lblBNotice = MakeLabel(this, QString(), QStringLiteral("lblBNotice"));
    lblBNotice->setStyleSheet(QStringLiteral("color: magenta; font-weight: bold;"));
    // Room is kept for the longest notice, so the buttons beside it do not move when a notice is
    // set or cleared.
    ReserveLabelSpace(lblBNotice, {QStringLiteral("Saved!"), QStringLiteral("Details NOT Saved !")});

    cmdFind = MakeButton(this, QStringLiteral("cmdFind"), QStringLiteral("&Find"));
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdCancel = MakeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));
    cmdDelDtL = MakeButton(this, QStringLiteral("cmdDelDtL"), QStringLiteral("&D"), QStringLiteral(" Delivery Date Calendar "));
    cmdSColDtL = MakeButton(this, QStringLiteral("cmdSColDtL"), QStringLiteral("&C"), QStringLiteral(" Collection Date Calendar "));
    cmdPU = MakeButton(this, QStringLiteral("cmdPU"), QStringLiteral("&Pickup"),
                       QStringLiteral(" Click if Customer Has Phoned to have the Skip Collected "));

    // The delivery fields one under the other, then the delivery and collection rows, then the
    // payment frame and the buttons.
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Each field puts its caption in column 0 and its box across columns 1 to 5, then moves to the
    // next row.
    auto field = [&](const char* caption, QWidget* w) {
        grid->addWidget(MakeLabel(this, QLatin1String(caption)), row, 0);
        grid->addWidget(w, row++, 1, 1, 5);
    };
    field("Ticket:", txtBTicket);
    field("Cust Ref:", txtBCustRef);
    field("Contact Name:", txtBContactName);
    field("Company:", txtBCompany);
    field("Post Code:", txtBPostCode);
    field("Address:", txtBAddress1);
    // The two further address lines sit under the first line's box with no caption of their own.
    grid->addWidget(cboBAddress2, row++, 1, 1, 5);
    grid->addWidget(cboBAddress3, row++, 1, 1, 5);
    field("Telephone:", txtBTelephone);
    field("Mobile/Pager:", txtBMobile);

    // Row 0 of this frame is the delivery end (date, calendar, time, lorry, order status and its
    // square), row 1 the collection end with Pickup and the request count.
    auto* dates = new QGroupBox(this);
    auto* dg = new QGridLayout(dates);
    dg->addWidget(MakeLabel(dates, QStringLiteral("Del:")), 0, 0);
    dg->addWidget(txtSDelDt, 0, 1);
    dg->addWidget(cmdDelDtL, 0, 2);
    dg->addWidget(txtSDelTm, 0, 3);
    dg->addWidget(cboSDelLorry, 0, 4);
    dg->addWidget(cboStatus, 0, 5);
    dg->addWidget(picOrderStatus, 0, 6);
    dg->addWidget(MakeLabel(dates, QStringLiteral("Col:")), 1, 0);
    dg->addWidget(txtSColDt, 1, 1);
    dg->addWidget(cmdSColDtL, 1, 2);
    dg->addWidget(txtSColTm, 1, 3);
    dg->addWidget(cboSColLorry, 1, 4);
    dg->addWidget(cmdPU, 1, 5);
    dg->addWidget(MakeLabel(dates, QStringLiteral("Req:")), 1, 6);
    dg->addWidget(txtReq, 1, 7);
    grid->addWidget(dates, row++, 0, 1, 6);

    auto* pay = new QGroupBox(QStringLiteral(" Payment "), this);
    auto* pg = new QGridLayout(pay);
    pg->addWidget(MakeLabel(pay, QStringLiteral("Amount:")), 0, 0);
    pg->addWidget(txtPPaidAmt, 0, 1);
    pg->addWidget(chkPPaid, 0, 2);
    pg->addWidget(MakeLabel(pay, QStringLiteral("Date:")), 0, 3);
    pg->addWidget(txtPPaidDt, 0, 4);
    pg->addWidget(lblOrdValue, 0, 5);
    pg->addWidget(MakeLabel(pay, QStringLiteral("Status:")), 1, 0);
    pg->addWidget(cboPmtStatus, 1, 1, 1, 2);
    pg->addWidget(picPmtStatus, 1, 3);
    pg->addWidget(MakeLabel(pay, QStringLiteral("Type:")), 1, 4);
    pg->addWidget(cboPType, 1, 5);
    grid->addWidget(pay, row++, 0, 1, 6);
    grid->addWidget(lblUpdCre, row++, 0, 1, 6);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblBNotice);
    buttons->addStretch();
    for (QPushButton* b : {cmdFind, cmdSave, cmdCancel, cmdClose})
        buttons->addWidget(b);
    grid->addLayout(buttons, row++, 0, 1, 6);

    // The lists.
    FillCombo(cboStatus, gOrderStatusList);
    FillCombo(cboPmtStatus, gPaymentStatusList);
    {
        // Both lorry lists are filled from the same recordset of lorries that are not off the
        // road, in Reg order, keyed by LorriesNo.
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Lorries WHERE NOT OffRoad ORDER BY Reg"));
        FillComboFromRecordset(cboSDelLorry, rs.get(), QStringLiteral("Reg"), QString(), QStringLiteral("LorriesNo"), true);
        FillComboFromRecordset(cboSColLorry, rs.get(), QStringLiteral("Reg"), QString(), QStringLiteral("LorriesNo"), true);
    }
    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM PmtTypes ORDER BY PmtTypesNo"));
        FillComboFromRecordset(cboPType, rs.get(), QStringLiteral("Desc"), QString(), QStringLiteral("PmtTypesNo"), true);
    }
    // A fresh form shows no choice in any list, so the squares painted next show the code 0
    // colours.
    for (QComboBox* list : {cboStatus, cboPmtStatus, cboSDelLorry, cboSColLorry, cboPType, cboBAddress2, cboBAddress3}) {
        list->setCurrentIndex(-1);
        list->setEditText(QString());
    }
    showOrderStatus();
    showPaymentStatus();

    // Events.
    ui::Connect(cmdFind, &QPushButton::clicked, this, [this] { FindCollectionOrder(); });
    ui::Connect(cmdSave, &QPushButton::clicked, this, [this] { SaveCollection(); });
    ui::Connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelCollection(); });
    // Inside the main window the form sits in an MDI sub-window, which is closed so the frame goes
    // with it; otherwise the form closes itself.
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    ui::Connect(cmdPU, &QPushButton::clicked, this, [this] {
        // Pickup works on copies of the request count and the collection date, and the boxes then
        // take whatever values it leaves in them.
        QString req = txtReq->text(), date = txtSColDt->text();
        Pickup(req, date, QDate::currentDate());
        txtReq->setText(req);
        txtSColDt->setText(date);
    });
    // The delivery calendar moves focus on after a date is picked; the collection calendar leaves
    // it in the date box.
    ui::Connect(cmdDelDtL, &QPushButton::clicked, this, [this] {
        pickDate(txtSDelDt);
        focusNextChild();
    });
    ui::Connect(cmdSColDtL, &QPushButton::clicked, this, [this] { pickDate(txtSColDt); });
    ui::Connect(cboStatus, &QComboBox::currentIndexChanged, this, [this] { showOrderStatus(); });
    ui::Connect(cboPmtStatus, &QComboBox::currentIndexChanged, this, [this] { showPaymentStatus(); });
    ui::Connect(chkPPaid, &QCheckBox::clicked, this, [this] { paidTicked(); });
    // Leaving the status list repaints the square as well, for text typed into it that raised no
    // index change.
    sales::OnFieldLeave(cboStatus, [this] { showOrderStatus(); });
    sales::OnFieldLeave(txtPPaidAmt, [this] { amountLeft(); });
    // What counts as typing is what a save stores.
    shown = std::make_unique<RecordOnScreen>(
        this, RecordWords{QStringLiteral("the collection"), QStringLiteral("Collections"), QStringLiteral("Ticket"), QStringLiteral("order")},
        [this] { return CollectionStoredValues(screenValues()); });
    // The key rule checks a typed ticket against the stored collection orders, and a ticket that
    // passes is loaded through loadTicket.
    shown->SetKeyBox(txtBTicket, TicketKeyRule(
                                     txtBTicket, [](int32_t ticket) { return CollectionOrderStored(*gDB, ticket); }, false),
                     [this](const QString& key) { loadTicket(key.toInt()); });
    // The record's own save goes through SaveCollection, so it keeps the same refusals.
    shown->SetSave([this] { return SaveCollection(); });

    // findChildren also finds the line edit inside each editable combo, so those get the filter
    // too; eventFilter treats them as their combo.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || w == chkPPaid)
            w->installEventFilter(this);
    }
}

bool frmCollect::eventFilter(QObject* watched, QEvent* event)
{
    return ui::HandleEvent(this, event, [&] {
        auto* w = qobject_cast<QWidget*>(watched);
        // An editable combo's line edit reports as itself; the key belongs to the combo.
        if (w && qobject_cast<QComboBox*>(w->parentWidget()))
            w = w->parentWidget();
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter moves to the next box in every watched box except the payment status list.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && w != cboPmtStatus) {
                focusNextChild();
                return true;
            }
            // RetypeAsCapital decides whether the key was handled in its own way in the customer
            // reference box; when it says so, the key is eaten.
            if (w == txtBCustRef && sales::RetypeAsCapital(txtBCustRef, key))
                return true;
        } else if (event->type() == QEvent::KeyRelease) {
            // Function keys act only in the two date boxes, the Ticket box, the customer reference
            // and the first address line.
            const bool dateBox = w == txtSDelDt || w == txtSColDt;
            if (dateBox || w == txtBTicket || w == txtBCustRef || w == txtBAddress1) {
                // The date flag lets FunctionKeyAction offer actions that only a date box uses;
                // any such non-empty action other than find, ok or cancel is written into that box
                // as its text.
                const QString action = FunctionKeyAction(ui::VbKeyCode(static_cast<QKeyEvent*>(event)), 0, dateBox);
                if (action == QLatin1String("find"))
                    FindCollectionOrder();
                else if (action == QLatin1String("ok"))
                    SaveCollection();
                else if (action == QLatin1String("cancel"))
                    CancelCollection();
                else if (dateBox && !action.isEmpty())
                    static_cast<QLineEdit*>(w)->setText(action);
            }
        }
        // Every other event goes on to the normal handling.
        return QWidget::eventFilter(watched, event);
    });
}

void frmCollect::FindCollectionOrder()
{
    const CollectionSearchBoxes boxes{txtBCustRef->text(), txtBContactName->text(), txtBCompany->text(), txtBPostCode->text(),
                                      txtBAddress1->text(), txtBTelephone->text(), txtBMobile->text()};
    // The search is built from the seven search boxes as they stand.
    const OrderQuery query = CollectionSearch(boxes);
    // Whether one order matches or several: the picker lists them all as they are read.
    const std::vector<int32_t> tickets = QueryTickets(*gDB, query, 2);
    int32_t chosen = 0;
    // No match loads nothing.
    if (tickets.size() == 1)
        chosen = tickets.front();
    else if (tickets.size() > 1)
        chosen = PickCollectionOrder(query);
    // A pick of 0 or less loads nothing.
    if (chosen > 0)
        loadTicket(chosen);
}

void frmCollect::LookUpTicket()
{
    // The record runs its key rule on the Ticket box and loads the ticket through loadTicket when
    // it passes.
    shown->KeyEntered();
}

void frmCollect::loadTicket(int32_t ticket)
{
    // What was typed stays unless the user agrees to lose it; the order is read again after the
    // question, which another station's save may outlast. A ticket no order holds loads nothing.
    if (!CollectionOrderStored(*gDB, ticket) || !shown->MayReplace(QStringLiteral("load ticket %1").arg(ticket)))
        return;
    // A ticket that no longer loads leaves the form as it was.
    if (auto order = LoadCollectionOrder(*gDB, ticket))
        showOrder(*order);
}

void frmCollect::showOrder(const LoadedCollection& order)
{
    const CollectionOrder& o = order.values;
    // m_loaded is set before the boxes, so the order Save writes is the one now shown.
    m_loaded = order.loaded;
    // A ticket of 0 or less shows an empty Ticket box.
    txtBTicket->setText(o.ticket > 0 ? QString::number(o.ticket) : QString());
    txtBCustRef->setText(o.custRef);
    txtBContactName->setText(o.contact);
    txtBCompany->setText(o.company);
    txtBPostCode->setText(o.postCode);
    txtBAddress1->setText(o.address1);
    cboBAddress2->setEditText(o.address2);
    cboBAddress3->setEditText(o.address3);
    txtBTelephone->setText(o.telephone);
    txtBMobile->setText(o.mobile);
    txtSDelDt->setText(o.delDate);
    txtSDelTm->setText(o.delTime);
    cboSDelLorry->setEditText(o.delLorry);
    // Both status lists are set through ChooseCode, so an unknown code shows a blank list.
    ChooseCode(cboStatus, o.status);
    txtSColDt->setText(o.colDate);
    txtSColTm->setText(o.colTime);
    cboSColLorry->setEditText(o.colLorry);
    txtReq->setText(o.colReq);
    txtPPaidDt->setText(o.paidDate);
    txtPPaidAmt->setText(o.paidAmt);
    cboPType->setEditText(o.pmtType);
    ChooseCode(cboPmtStatus, o.pmtStatus);
    chkPPaid->setChecked(o.paid);

    // The tooltip carries the stored date after its caption, for example " Payment Date (date) ",
    // and only the caption when no date is stored.
    txtPPaidDt->setToolTip(QStringLiteral(" Payment Date ") +
                           (o.paidDate.isEmpty() ? QString() : QStringLiteral("(") + o.paidDate + QStringLiteral(") ")));
    // An amount whose Val is 0 gives the caption alone; otherwise the amount is added after "(£ ".
    txtPPaidAmt->setToolTip(QStringLiteral(" Amount Paid ") +
                            (vb::Val(o.paidAmt) == 0 ? QString() : QStringLiteral("(£ ") + o.paidAmt + QStringLiteral(") ")));
    lblOrdValue->setText(OrderValueText(m_loaded.orderValue));
    lblUpdCre->setText(o.createdUpdated);
    lblBNotice->clear();
    // Both squares are repainted here because setting the lists' text does not always raise an
    // index change.
    showOrderStatus();
    showPaymentStatus();
    // What is now shown becomes the baseline that later typing is measured against.
    shown->Remember();
}

CollectionOrder frmCollect::screenValues() const
{
    CollectionOrder v;
    // A Ticket box that is not a whole ticket number gives ticket 0.
    v.ticket = WholeTicketNumber(txtBTicket->text()).value_or(0);
    v.custRef = txtBCustRef->text();
    v.contact = txtBContactName->text();
    v.company = txtBCompany->text();
    v.postCode = txtBPostCode->text();
    v.address1 = txtBAddress1->text();
    v.address2 = cboBAddress2->currentText();
    v.address3 = cboBAddress3->currentText();
    v.telephone = txtBTelephone->text();
    v.mobile = txtBMobile->text();
    v.delDate = txtSDelDt->text();
    v.delTime = txtSDelTm->text();
    v.delLorry = cboSDelLorry->currentText();
    v.colDate = txtSColDt->text();
    v.colTime = txtSColTm->text();
    v.colLorry = cboSColLorry->currentText();
    v.colReq = txtReq->text();
    // Each status is stored as the list's code, 0 for no choice or for text that matches no entry.
    v.status = ListCode(cboStatus);
    v.paidAmt = txtPPaidAmt->text();
    v.paidDate = txtPPaidDt->text();
    v.paid = chkPPaid->isChecked();
    v.pmtStatus = ListCode(cboPmtStatus);
    v.pmtType = cboPType->currentText();
    return v;
}

bool frmCollect::SaveCollection()
{
    lblBNotice->clear();
    // Only the order on screen is written, and a collection makes no order: a Ticket box naming
    // another ticket, an order's or none, is refused.
    const std::optional<QString> key = shown->BoxKey();
    // An empty Ticket box, or one naming the ticket already shown, passes on to the save.
    if (key && !key->isEmpty() && *key != shown->ShownKey()) {
        // A ticket that holds a collection order gets the record's message naming the other order;
        // any other ticket gets the holds-no-order message.
        ui::MsgBox(CollectionOrderStored(*gDB, key->toInt()) ? shown->HoldsAnother(*key)
                                                             : QStringLiteral("Ticket %1 holds no order, so the collection was not saved.").arg(*key),
                   ui::vbExclamation, AppTitle() + QStringLiteral(": Collections"));
        lblBNotice->setText(QStringLiteral("Details NOT Saved !"));
        return false;
    }
    // The record says what a save would write; Nothing means there is nothing to save, so the
    // notice shows it as not saved.
    if (shown->Target() == RecordOnScreen::SaveAs::Nothing) {
        lblBNotice->setText(QStringLiteral("Details NOT Saved !"));
        return false;
    }
    try {
        // A false result from SaveCollectionOrder writes nothing, and the form keeps what was
        // typed.
        if (!SaveCollectionOrder(*gDB, gStationID, screenValues(), m_loaded)) {
            lblBNotice->setText(QStringLiteral("Details NOT Saved !"));
            return false;
        }
    } catch (const core::ChangedSinceLoaded& refusal) {
        // Nothing was written; the form keeps what was typed unless the user takes the order
        // as it is stored now.
        lblBNotice->setText(QStringLiteral("Details NOT Saved !"));
        // When the user takes the stored order, it is read again by the order number held in
        // m_loaded and shown over what was typed.
        if (shown->TakeStored(refusal.message()))
            if (auto order = LoadCollectionOrder(*gDB, m_loaded.soNo))
                showOrder(*order);
        // Refused either way: the form is left as typed unless the stored order was taken.
        return false;
    }
    // The order as stored now: the save defaults dates and may have been changed meanwhile.
    if (auto order = LoadCollectionOrder(*gDB, m_loaded.soNo))
        showOrder(*order);
    else
        ClearForm();
    // The notice is set after showOrder, which clears it.
    lblBNotice->setText(QStringLiteral("Saved!"));
    return true;
}

void frmCollect::CancelCollection()
{
    // The form is emptied only when the record agrees that what is typed may be lost.
    if (shown->MayReplace(QStringLiteral("clear the form")))
        ClearForm();
}

void frmCollect::ClearForm()
{
    // Clearing the boxes leaves the lists blank, so the order square then shows the code 0 colour.
    ClearControls(this);
    // Nothing is loaded any more: a ticket typed next and saved at once must not write into
    // the order shown before. The order value stays for the Paid tick.
    m_loaded.soNo = 0;
    // The created and updated line belongs to the order and goes with it.
    lblUpdCre->clear();
    lblBNotice->clear();
    showOrderStatus();
    // The payment square is painted as for code 0, whatever the payment list held before.
    PaintSquare(picPmtStatus, PaymentStatusSquare(0, palette().color(QPalette::Button)));
    // The empty form becomes the baseline, so closing it or loading a ticket next asks nothing.
    shown->Remember();
    txtBCustRef->setFocus();
}

void frmCollect::showOrderStatus()
{
    PaintSquare(picOrderStatus, OrderStatusSquare(ListCode(cboStatus)));
}

void frmCollect::showPaymentStatus()
{
    PaintSquare(picPmtStatus, PaymentStatusSquare(ListCode(cboPmtStatus), palette().color(QPalette::Button)));
}

void frmCollect::paidTicked()
{
    if (chkPPaid->isChecked()) {
        // Ticked is paid in full: an amount short of the order value becomes the value.
        if (txtPPaidAmt->text().isEmpty() || vb::Val(QString(txtPPaidAmt->text()).remove(QStringLiteral("£"))) < m_loaded.orderValue)
            txtPPaidAmt->setText(vb::Format(m_loaded.orderValue, QStringLiteral("0.00")));
        // A date already in the box is kept; only an empty one takes today's date.
        if (txtPPaidDt->text().isEmpty())
            txtPPaidDt->setText(QDate::currentDate().toString(kDateMask));
    } else {
        // Unticking clears the amount, the date and the payment status, so the status derived
        // below starts from no payment.
        txtPPaidAmt->clear();
        txtPPaidDt->clear();
        ChooseCode(cboPmtStatus, 0);
    }
    showOrderStatus();
    // The order value is read from its label, with the pound sign and the thousands commas removed
    // so Val reads the whole figure: "£1,250.00" gives 1250.00.
    QString value = lblOrdValue->text();
    value.remove(QStringLiteral("£")).remove(QLatin1Char(','));
    // The status derived from the amount and the value, together with the tick, gives the payment
    // state AgreedPayment settles on, which is then shown.
    showPayment(AgreedPayment(txtPPaidAmt->text(), vb::Val(value), DerivePaymentStatus(txtPPaidAmt->text(), vb::Val(value)),
                              chkPPaid->isChecked()));
}

void frmCollect::amountLeft()
{
    // On leaving the amount box, the status comes from the amount against the loaded order value,
    // not the label, and goes through AgreedPayment with the tick.
    showPayment(AgreedPayment(txtPPaidAmt->text(), m_loaded.orderValue,
                              PaymentStatusFromAmount(txtPPaidAmt->text(), m_loaded.orderValue), chkPPaid->isChecked()));
}

void frmCollect::showPayment(const refdata::PaidState& payment)
{
    // The payment state decides both the status list and the tick.
    ChooseCode(cboPmtStatus, payment.status);
    chkPPaid->setChecked(payment.paid);
    showPaymentStatus();
}

void frmCollect::pickDate(QLineEdit* box)
{
    // The calendar opens on the box's date when it reads as one, otherwise on today.
    const auto serial = vb::ParseDate(box->text());
    const QDate start = serial ? vb::SerialToDate(*serial) : QDate::currentDate();
    // The box takes whatever date the calendar returns.
    box->setText(frmDtLu::GetDate(shell::MainWindow(), start));
}

void ShowCollections()
{
    // An open form is brought to the front instead of making a second one.
    if (BringChildForward(s_form))
        return;
    auto* form = new frmCollect;
    s_form = form;
    ShowChildForm(form);
}

} // namespace despatch
