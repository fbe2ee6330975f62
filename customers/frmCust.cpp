/*
 * Edits one customer record: a reference box, billing and delivery address frames, account
 * settings, and buttons to find, save, clear, delete and show history. RecordForm moves the bound
 * fields between the screen and a CustomerDetails. RecordOnScreen keeps the reference box's rule,
 * remembers the state last shown so it can ask before that state is replaced, and decides what a
 * save targets. Every path that puts another customer on screen passes mayReplace. The loaded
 * customer's number and stamp are kept for the next save, and the payment type is kept by its
 * number outside the bound fields.
 */
#include "customers/frmCust.h"

#include "core/dates.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/recordform.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/text.h"
#include "customers/frmFind.h"
#include "customers/formsave.h"
#include "customers/frmSORecs.h"
#include "db/db.h"
#include "refdata/customercache.h"
#include "refdata/lookups.h"
#include "refdata/vat.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

using namespace core;
using namespace refdata;

namespace customers {

namespace {

// A time stamp as the form shows it ("dd/MM/yyyy hh:mm"); a text that is no time stamp as it is.
QString stamp(const QString& stored)
{
    // The formats are tried longest first, so seconds are dropped and a stamp holding only a date
    // shows 00:00 as its time.
    for (const char* f : {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy"}) {
        const QDateTime t = QDateTime::fromString(stored, QLatin1String(f));
        if (t.isValid())
            return t.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    }
    return stored;
}

void setComboText(QComboBox* c, const QString& text)
{
    if (c->isEditable()) {
        // An editable box selects the matching item, or none at -1, and then shows the text
        // itself, so a value not in the list still appears.
        c->setCurrentIndex(c->findText(text, Qt::MatchFixedString));
        c->setEditText(text);
    } else {
        // MatchFixedString compares without regard to case; an empty or unlisted text leaves a
        // list box with nothing selected.
        c->setCurrentIndex(text.isEmpty() ? -1 : c->findText(text, Qt::MatchFixedString));
    }
}

// The boxes of an address frame, in the order they stand.
struct AddressBoxes {
    QLineEdit *contact, *company, *adr1, *adr2, *adr3, *pc;
    QPushButton* map;
    QLineEdit *tel, *fax, *mob, *email;
};

// An address frame's grid: a caption and box a row, the three address lines under one caption,
// the map button beside the post code. searched captions the fields Find searches as it does.
QGridLayout* layOutAddress(QGroupBox* frame, const AddressBoxes& b, bool searched)
{
    auto* grid = new QGridLayout(frame);
    // r is the next free grid row. line and the two caption-less address lines move it on, while
    // the post code row moves it by hand after placing the map button.
    int r = 0;
    auto caption = [&](const char* text, bool isSearched) {
        grid->addWidget(isSearched ? MakeSearchedLabel(frame, QString::fromLatin1(text), true)
                                   : MakeLabel(frame, QString::fromLatin1(text)),
                        r, 0);
    };
    auto line = [&](const char* text, bool isSearched, QWidget* box) {
        caption(text, isSearched);
        // Each box spans the three columns to the right of its caption.
        grid->addWidget(box, r++, 1, 1, 3);
    };
    line("Contact:", searched, b.contact);
    line("Company:", searched, b.company);
    line("Address:", searched, b.adr1);
    grid->addWidget(b.adr2, r++, 1, 1, 3);
    grid->addWidget(b.adr3, r++, 1, 1, 3);
    caption("Post Code:", searched);
    grid->addWidget(b.pc, r, 1);
    grid->addWidget(b.map, r++, 2);
    line("Telephone:", searched, b.tel);
    // Fax is never captioned as searched, in either frame.
    line("Fax:", false, b.fax);
    line("Mobile:", searched, b.mob);
    line("Email:", searched, b.email);
    return grid;
}

} // namespace

frmCust::frmCust(QWidget* parent) : QWidget(parent)
{
    ui::WaitCursor hourglass;
    setObjectName(QStringLiteral("frmCust"));
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Customers")));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);

    // The controls must exist before RecordForm binds to them and before the layout places them.
    makeControls();
    m_fields = std::make_unique<RecordForm<CustomerDetails>>(this, CustomerDetailsColumns());
    m_fields->LimitToColumns(*gDB, QStringLiteral("Customers"));
    layOut();
    // open runs before m_shown exists, so it must not call ClearCustomerFields, which uses
    // m_shown.
    open();
    // What a save stores: the bound fields (the reference and the number name the customer) and
    // the payment type, which is kept by its number.
    m_shown = std::make_unique<RecordOnScreen>(
        this, RecordWords{QStringLiteral("the customer on screen"), QString(), QStringLiteral("Reference"), QStringLiteral("customer")},
        [this] { return m_fields->Values({txtCustNo}) + RecordOnScreen::ValuesOf({cboPType}); });
    // The rule's stored test is a full load of the customer by reference.
    const KeyRule rule = ReferenceRule([](const QString& ref) { return LoadCustomer(*gDB, ref).has_value(); });
    // A reference left in the box, or picked from it, goes to lookUp, which decides between
    // loading, keeping and starting a customer.
    m_shown->SetKeyBox(cboCustRef, rule, [this](const QString& ref) { lookUp(ref); });
    m_shown->SetSave([this] { return SaveCustomer(); });
    wire();
}

void frmCust::makeControls()
{
    // Each box takes what the customer's declaration lets a save accept.
    const auto width = [](const char* control) { return CustomerFieldWidth(QLatin1String(control)); };
    const auto textBox = [&](QWidget* parent, const char* control) {
        return MakeTextBox(parent, QLatin1String(control), width(control));
    };

    cboCustRef = MakeComboBox(this, QStringLiteral("cboCustRef"), QString(), width("cboCustRef"));
    cboCustRef->setMinimumWidth(ui::TwipsToPixels(1800));
    txtCustNo = MakeShowBox(this, QStringLiteral("txtCustNo"));
    // The number is only shown; NoFocus keeps Tab from stopping on it.
    txtCustNo->setFocusPolicy(Qt::NoFocus);
    txtCustNo->setMaximumWidth(ui::TwipsToPixels(1200));

    fraBilling = new QGroupBox(QStringLiteral(" Billing "), this);
    fraBilling->setObjectName(QStringLiteral("fraBilling"));
    txtBContact = textBox(fraBilling, "txtBContact");
    txtBCompany = textBox(fraBilling, "txtBCompany");
    txtBAdr1 = textBox(fraBilling, "txtBAdr1");
    txtBAdr2 = textBox(fraBilling, "txtBAdr2");
    txtBAdr3 = textBox(fraBilling, "txtBAdr3");
    txtBPc = textBox(fraBilling, "txtBPc");
    txtBTel = textBox(fraBilling, "txtBTel");
    txtBFax = textBox(fraBilling, "txtBFax");
    txtBMob = textBox(fraBilling, "txtBMob");
    txtBEmail = textBox(fraBilling, "txtBEmail");
    const QString mapTip = QStringLiteral(" Click to View Post Code / Address on Map in a Browser  ");
    cmdBMap = MakeButton(fraBilling, QStringLiteral("cmdBMap"), QStringLiteral("&M"), mapTip);

    fraDelivery = new QGroupBox(QStringLiteral(" Delivery "), this);
    fraDelivery->setObjectName(QStringLiteral("fraDelivery"));
    txtDContact = textBox(fraDelivery, "txtDContact");
    txtDCompany = textBox(fraDelivery, "txtDCompany");
    txtDAdr1 = textBox(fraDelivery, "txtDAdr1");
    txtDAdr2 = textBox(fraDelivery, "txtDAdr2");
    txtDAdr3 = textBox(fraDelivery, "txtDAdr3");
    txtDPc = textBox(fraDelivery, "txtDPc");
    txtDTel = textBox(fraDelivery, "txtDTel");
    txtDFax = textBox(fraDelivery, "txtDFax");
    txtDMob = textBox(fraDelivery, "txtDMob");
    txtDEmail = textBox(fraDelivery, "txtDEmail");
    cmdDMap = MakeButton(fraDelivery, QStringLiteral("cmdDMap"), QStringLiteral("M"), mapTip);
    for (QPushButton* b : {cmdBMap, cmdDMap})
        b->setMaximumWidth(ui::TwipsToPixels(500));
    chkSmLorry = MakeCheckBox(fraDelivery, QStringLiteral("chkSmLorry"), QString(),
                              QStringLiteral("Tick to indicate that this site will require a Small Lorry"));
    chkDiffDel = MakeCheckBox(fraDelivery, QStringLiteral("chkDiffDel"), QString(),
                              QStringLiteral(" Check Box if Skip is Always Delivered to a Different Address "));

    txtSageAC = textBox(this, "txtSageAC");
    txtNomCd = textBox(this, "txtNomCd");
    txtCrdLmt = textBox(this, "txtCrdLmt");
    cboPType = MakeListBox(this, QStringLiteral("cboPType"));
    lblPrBand = MakeLabel(this, QStringLiteral("Price Band:"), QStringLiteral("lblPrBand"));
    cboPrBand = MakeListBox(this, QStringLiteral("cboPrBand"));
    chkAccount = MakeCheckBox(this, QStringLiteral("chkAccount"), QStringLiteral("Credit Account"));
    cboVATCode = MakeComboBox(this, QStringLiteral("cboVATCode"), QString(), width("cboVATCode"));
    lblCurBal = MakeLabel(this, QString(), QStringLiteral("lblCurBal"));
    txtPremiseLic = textBox(this, "txtPremiseLic");
    chkOnHold = MakeCheckBox(this, QStringLiteral("chkOnHold"), QStringLiteral("On Hold"));
    chkWB = MakeCheckBox(this, QStringLiteral("chkWB"), QString(), QStringLiteral("Does this customer use Weighbridge Service (Tipping) "));
    txtMsg = textBox(this, "txtMsg");
    txtMsg->setToolTip(QStringLiteral(" Message / Reminder "));
    lblUpdated = MakeLabel(this, QString(), QStringLiteral("lblUpdated"));
    lblBNotice = MakeLabel(this, QString(), QStringLiteral("lblBNotice"));
    {
        // The notice label's text is drawn in magenta through its palette.
        QPalette p = lblBNotice->palette();
        p.setColor(QPalette::WindowText, Qt::magenta);
        lblBNotice->setPalette(p);
    }

    cmdFind = MakeButton(this, QStringLiteral("cmdFind"), QStringLiteral("&Find"));
    fraButtons = new QGroupBox(this);
    fraButtons->setObjectName(QStringLiteral("fraButtons"));
    cmdHistory = MakeButton(fraButtons, QStringLiteral("cmdHistory"), QStringLiteral("H&istory"));
    cmdOkay = MakeButton(fraButtons, QStringLiteral("cmdOkay"), QStringLiteral("&Save"));
    cmdClear = MakeButton(fraButtons, QStringLiteral("cmdClear"), QStringLiteral("Cl&ear"));
    cmdCancel = MakeButton(fraButtons, QStringLiteral("cmdCancel"), QStringLiteral("C&lose"));
    cmdDel = MakeButton(fraButtons, QStringLiteral("cmdDel"), QStringLiteral("Del"), QStringLiteral(" Delete Current Customer Record "));
}

void frmCust::layOut()
{
    layOutAddress(fraBilling, {txtBContact, txtBCompany, txtBAdr1, txtBAdr2, txtBAdr3, txtBPc, cmdBMap, txtBTel, txtBFax,
                               txtBMob, txtBEmail},
                  true);
    QGridLayout* del = layOutAddress(fraDelivery, {txtDContact, txtDCompany, txtDAdr1, txtDAdr2, txtDAdr3, txtDPc, cmdDMap,
                                                   txtDTel, txtDFax, txtDMob, txtDEmail},
                                     false);
    int r = del->rowCount();
    // The delivery frame's row for the two tick boxes goes under its last address row, found from
    // the grid's row count.
    del->addWidget(MakeLabel(fraDelivery, QStringLiteral("Small Lorry:")), r, 0);
    del->addWidget(chkSmLorry, r, 1);
    del->addWidget(MakeLabel(fraDelivery, QStringLiteral("Different:")), r, 2);
    del->addWidget(chkDiffDel, r++, 3);

    auto* top = new QHBoxLayout;
    top->addWidget(MakeSearchedLabel(this, QStringLiteral("Ref:"), true));
    top->addWidget(cboCustRef);
    top->addWidget(txtCustNo);
    top->addWidget(cmdFind);
    top->addWidget(lblBNotice);
    top->addStretch();
    top->addWidget(lblCurBal);

    // A grid of six columns holding caption and box pairs; the message box spans the five columns
    // after its caption.
    auto* acc = new QGridLayout;
    r = 0;
    acc->addWidget(MakeLabel(this, QStringLiteral("Sage A/C:")), r, 0);
    acc->addWidget(txtSageAC, r, 1);
    acc->addWidget(MakeLabel(this, QStringLiteral("Nominal Code:")), r, 2);
    acc->addWidget(txtNomCd, r, 3);
    acc->addWidget(MakeLabel(this, QStringLiteral("Credit Limit:")), r, 4);
    acc->addWidget(txtCrdLmt, r++, 5);
    acc->addWidget(MakeLabel(this, QStringLiteral("Payment:")), r, 0);
    acc->addWidget(cboPType, r, 1);
    acc->addWidget(lblPrBand, r, 2);
    acc->addWidget(cboPrBand, r, 3);
    acc->addWidget(MakeLabel(this, QStringLiteral("VAT Code:")), r, 4);
    acc->addWidget(cboVATCode, r++, 5);
    acc->addWidget(chkAccount, r, 0);
    acc->addWidget(chkOnHold, r, 1);
    acc->addWidget(MakeLabel(this, QStringLiteral("WBridge:")), r, 2);
    acc->addWidget(chkWB, r, 3);
    acc->addWidget(MakeLabel(this, QStringLiteral("Premise Lic:")), r, 4);
    acc->addWidget(txtPremiseLic, r++, 5);
    acc->addWidget(MakeLabel(this, QStringLiteral("Message:")), r, 0);
    acc->addWidget(txtMsg, r++, 1, 1, 5);

    auto* btns = new QHBoxLayout(fraButtons);
    for (QPushButton* b : {cmdHistory, cmdOkay, cmdClear, cmdCancel, cmdDel})
        btns->addWidget(b);

    auto* frames = new QHBoxLayout;
    frames->addWidget(fraBilling);
    frames->addWidget(fraDelivery);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblUpdated);
    bottom->addStretch();
    bottom->addWidget(fraButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(frames);
    layout->addLayout(acc);
    layout->addLayout(bottom);
    layout->addStretch();
}

// The lists filled and the form empty, ready for a reference.
void frmCust::open()
{
    cboPrBand->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    cboPrBand->setCurrentIndex(0);
    // A PriceBands setting whose number is 0 greys out the band list, which still holds A to C
    // with A chosen.
    if (vb::Val(GetOpt(QStringLiteral("#Global"), QStringLiteral("PriceBands"))) == 0) {
        lblPrBand->setEnabled(false);
        cboPrBand->setEnabled(false);
        MakeGrey(cboPrBand);
    }
    refillRefs();
    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM PmtTypes ORDER BY PmtTypesNo"));
        for (; !rs->Eof(); rs->MoveNext())
            cboPType->addItem((*rs)["Desc"].toString(), int((*rs)["PmtTypesNo"].toLong()));
        cboPType->setCurrentIndex(-1);
    }
    FillVATCombo(*gDB, cboVATCode, QStringLiteral("VATCode"));
    // An empty text leaves the VAT box with no choice.
    setComboText(cboVATCode, QString());
    cboCustRef->setEditText(QString());
}

void frmCust::wire()
{
    ui::InstallFormBehaviour(this);
    // Fields without Enter of their own keep it.
    for (QWidget* w : std::initializer_list<QWidget*>{txtDEmail, txtPremiseLic, txtMsg, cboPType, cboPrBand, cboVATCode})
        w->setProperty("enterMovesOn", false);
    // These fields go through this form's eventFilter. Both post code boxes upper-case their text
    // on losing focus, and every box here but the delivery post code answers F3 and Esc.
    for (QWidget* w : std::initializer_list<QWidget*>{txtBContact, txtBCompany, txtBAdr1, txtBPc, txtBTel, txtBMob,
                                                      txtBEmail, txtDPc})
        w->installEventFilter(this);

    ui::Connect(cmdFind, &QPushButton::clicked, this, [this] { FindCustomer(); });
    ui::Connect(cmdOkay, &QPushButton::clicked, this, [this] { SaveCustomer(); });
    ui::Connect(cmdClear, &QPushButton::clicked, this, [this] {
        // Clearing asks the same question as loading another customer.
        if (!mayReplace(QStringLiteral("clear the form")))
            return;
        ClearCustomerFields();
        cboCustRef->setFocus();
    });
    ui::Connect(cmdCancel, &QPushButton::clicked, this, [this] { CloseForm(this); });
    ui::Connect(cmdDel, &QPushButton::clicked, this, [this] { DeleteCustomer(); });
    ui::Connect(cmdHistory, &QPushButton::clicked, this,
                [this] { ShowCustomerHistory(int32_t(vb::Val(txtCustNo->text())), cboCustRef->currentText()); });
    ui::Connect(cmdBMap, &QPushButton::clicked, this, [this] { showMap(txtBPc, txtBAdr1, txtBAdr2, txtBAdr3); });
    ui::Connect(cmdDMap, &QPushButton::clicked, this, [this] { showMap(txtDPc, txtDAdr1, txtDAdr2, txtDAdr3); });
}

bool frmCust::eventFilter(QObject* watched, QEvent* event)
{
    return ui::HandleEvent(this, event, [&] {
        if (event->type() == QEvent::FocusOut) {
            if (watched == txtBPc || watched == txtDPc) {
                auto* box = static_cast<QLineEdit*>(watched);
                // Only the text of the post code boxes changes here; the event still goes on to
                // the default handling below.
                box->setText(box->text().toUpper());
            }
        } else if (event->type() == QEvent::KeyRelease && watched != txtDPc) {
            // The searchable billing fields: F3 finds, Esc closes the form.
            const int key = ui::VbKeyCode(static_cast<QKeyEvent*>(event));
            if (key == ui::vbKeyF3) {
                FindCustomer();
                // Returning true consumes the key release, so the box does not handle it as well.
                return true;
            }
            if (key == ui::vbKeyEscape) {
                CloseForm(this);
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    });
}

void frmCust::refillRefs()
{
    // The typed text survives the refill: with no item selected afterwards, the box shows what it
    // held before.
    const QString text = cboCustRef->currentText();
    ListCustomerRefs(*gDB, this, cboCustRef);
    cboCustRef->setCurrentIndex(-1);
    cboCustRef->setEditText(text);
}

// The reference box left (or picked) naming another customer than the one on screen.
void frmCust::lookUp(const QString& ref)
{
    cboCustRef->setEditText(ref);
    // The new customer on screen has that reference already.
    if (IsNewCustomer() && ref == m_newRef)
        return;
    // An existing reference is checked, then the question is asked, then the customer is loaded
    // again. If it has gone by the second load, the reference is handled below as a new one.
    if (LoadCustomer(*gDB, ref)) {
        if (!mayReplace(QStringLiteral("load customer %1").arg(ref)))
            return;
        // Read after the question, which another station's save may outlast.
        if (const auto c = LoadCustomer(*gDB, ref)) {
            ShowCustomer(*c);
            return;
        }
    }
    if (IsNewCustomer() && m_shown->Changed()) {
        // What was typed for a new customer is its own and stays: the reference is taken, and
        // the account code follows it while it is still the default.
        if (txtSageAC->text().isEmpty() || txtSageAC->text() == m_newRef)
            txtSageAC->setText(ref);
        m_newRef = ref;
        return;
    }
    // Otherwise a reference that no stored customer holds starts a new customer, once the question
    // allows what is shown to go.
    if (mayReplace(QStringLiteral("start the new customer %1").arg(ref)))
        startNewCustomer(ref);
}

// The gate of every path that replaces the customer on screen.
bool frmCust::mayReplace(const QString& load)
{
    // m_newRef is passed so that a No puts a new customer's reference back into an empty box.
    return MayReplace(*m_shown, cboCustRef, m_newRef, load);
}

void frmCust::startNewCustomer(const QString& ref)
{
    // Clearing resets m_newRef and the loaded number, so what follows marks a new record.
    ClearCustomerFields();
    cboCustRef->setEditText(ref);
    // A new customer's account code starts as its reference.
    txtSageAC->setText(ref);
    m_newRef = ref;
    // RememberNew is called again after the reference and account code are set, so the state it
    // records already holds them.
    m_shown->RememberNew();
}

void frmCust::ShowCustomer(const CustomerDetails& c)
{
    // The number and stamp are kept for SaveCustomer: the number picks the record to update, and
    // the stamp goes with the save.
    m_loadedNo = c.customersNo;
    m_loadedStamp = c.stamp;
    m_newRef.clear();
    m_fields->Show(c);
    // The payment type is stored as a number and shown by its description.
    setComboText(cboPType, GetPmtTypeDesc(*gDB, c.pymType));
    // A balance of 0 or less shows nothing.
    lblCurBal->setText(c.bal > 0 ? QStringLiteral("Current Bal: ") + vb::Format(c.bal, QStringLiteral("Currency"))
                                 : QString());
    lblUpdated->setText(CreatedUpdatedText(stamp(c.created), stamp(c.upd)));
    lblBNotice->clear();
    // Remember comes last, after every box is filled, so the state it records is the one that
    // counts as unchanged.
    m_shown->Remember();
}

void frmCust::FindCustomer()
{
    lblBNotice->clear();
    // When the box gives no key, the search is refused with the look-alike message.
    if (!m_shown->BoxKey()) {
        ui::MsgBox(LookAlikeRefusal(QStringLiteral("Reference")), ui::vbExclamation, gAppTitle);
        return;
    }
    // The order of these boxes must match the texts CustomerSearch reads, because search->field
    // indexes back into this list.
    const std::vector<QWidget*> fields = {cboCustRef, txtBContact, txtBCompany, txtBPc, txtBAdr1, txtBTel, txtBMob, txtBEmail};
    QStringList texts;
    for (QWidget* w : fields)
        texts << (w == cboCustRef ? cboCustRef->currentText() : static_cast<QLineEdit*>(w)->text());
    const auto search = CustomerSearch(texts);
    // When CustomerSearch gives no search, the form is left as it is.
    if (!search)
        return;
    auto rs = OpenSearch(*gDB, *search);
    const long hits = rs->RecordCount();
    if (hits == 0) {
        lblBNotice->setText(QStringLiteral("Not Found !"));
        return;
    }
    // More than one hit opens a pick list; a false answer from it leaves the form as it is.
    if (hits > 1 && !PickFindResult(*rs, search->header))
        return;
    const CustomerDetails found = ReadCustomer(*rs);
    // When only the searched box was typed in, the found customer replaces the form without the
    // question.
    if (OnlySearchTyped(*m_shown, fields[size_t(search->field)]) || mayReplace(QStringLiteral("load customer %1").arg(found.cuRef)))
        ShowCustomer(found);
}

bool frmCust::SaveCustomer()
{
    const RecordOnScreen::SaveAs as = m_shown->Target();
    // When RecordOnScreen finds nothing to save, the method ends here without a message of its
    // own.
    if (as == RecordOnScreen::SaveAs::Nothing)
        return false;
    ui::WaitCursor hourglass;
    CustomerDetails c = m_fields->Read();
    c.cuRef = m_shown->BoxKey().value_or(QString());
    // A loaded number of 0 also makes a new record, whatever the target.
    const bool isNew = as == RecordOnScreen::SaveAs::New || m_loadedNo == 0;
    c.customersNo = isNew ? 0 : m_loadedNo;
    c.stamp = m_loadedStamp;
    c.pymType = GetPmtTypeNo(*gDB, cboPType->currentText());
    const SaveResult r = customers::SaveCustomer(*gDB, gStationID, c, isNew);
    // The hourglass ends before SettleSave can open a message box.
    hourglass.restore();
    const auto asNew = [&] {
        // A save as new drops the loaded number, so the record goes with number 0 under the same
        // reference.
        c.customersNo = 0;
        return customers::SaveCustomer(*gDB, gStationID, c, true);
    };
    const auto reload = [&] {
        if (const auto stored = LoadCustomer(*gDB, c.cuRef))
            ShowCustomer(*stored);
    };
    if (!SettleSave(*m_shown, r, c.cuRef, gAppTitle, asNew, reload))
        return false;
    // The customer as stored now, and a sign that it was.
    refillRefs();
    // If the reload finds nothing, the form is cleared.
    if (const auto stored = LoadCustomer(*gDB, c.cuRef))
        ShowCustomer(*stored);
    else
        ClearCustomerFields();
    lblBNotice->setText(QStringLiteral("Saved!"));
    return true;
}

void frmCust::DeleteCustomer()
{
    const int32_t no = txtCustNo->text().toInt();
    // A number of 0 or less means no stored customer is shown, so there is nothing to delete.
    if (no <= 0)
        return;
    const QString refusal =
        QStringLiteral("Customer has ordered previously. Cannot delete customers who have orders on the system.");
    if (CustomerHasOrders(*gDB, no)) {
        ui::MsgBox(refusal, ui::vbInformation, gAppTitle);
        return;
    }
    if (!Confirm(QStringLiteral("Are you sure you want to delete this customer?"), QString(), true))
        return;
    // Checked again with the delete: an order may have been taken meanwhile.
    if (!customers::DeleteCustomer(*gDB, no) && CustomerHasOrders(*gDB, no)) {
        ui::MsgBox(refusal, ui::vbInformation, gAppTitle);
        return;
    }
    ClearCustomerFields();
    refillRefs();
    cboCustRef->setFocus();
}

void frmCust::ClearCustomerFields()
{
    // Line edits inside combo boxes are skipped here; the combo loop below clears them through
    // their box.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget()))
            e->clear();
    // Editable boxes lose their text and list boxes their choice, the reference box and the price
    // band included.
    for (QComboBox* c : findChildren<QComboBox*>()) {
        if (c->isEditable())
            c->setEditText(QString());
        else
            c->setCurrentIndex(-1);
    }
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setChecked(false);
    lblCurBal->clear();
    lblUpdated->clear();
    lblBNotice->clear();
    // Loaded number, stamp and new reference go back to none, and the empty form becomes the state
    // that RememberNew records.
    m_loadedNo = 0;
    m_loadedStamp.clear();
    m_newRef.clear();
    m_shown->RememberNew();
}

void frmCust::showMap(QLineEdit* postcode, QLineEdit* line1, QLineEdit* line2, QLineEdit* line3)
{
    // The map route is built from the post code and the three address lines of the same frame.
    ShowMapRoute(MapAddress(postcode->text(), {line1->text(), line2->text(), line3->text()}));
}

void ShowCustomerForm()
{
    // The form opens maximised and without a minimise button.
    ShowChildForm(new frmCust, {.maximized = true, .minimizeButton = false});
}

} // namespace customers
