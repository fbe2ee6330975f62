/*
 * The free-text sales order form: a three-page tab widget (billing, details, skip), notes, a row
 * of action buttons with three status pictures, and one open instance kept in s_openForm. Controls
 * are read into a FreeTextScreen value through binding(), topped up from m_kept for fields no
 * control shows, and handed with a copy of FreeTextState to free functions that find, load, save,
 * clear or duplicate; what they return is shown back through ShowScreen. m_shown (a
 * RecordOnScreen) tracks the typing against the order last remembered, asks before anything
 * replaces it, and loads a ticket typed in the box through LookUpTicket. eventFilter gives each
 * control carrying a role property its Enter, capitals, select-on-entry, help and order-key
 * handling, and m_busy keeps the buttons and Find from re-entering each other.
 */
#include "freetext/frmBFreeTxt.h"

#include "core/dbhelpers.h"
#include "core/files.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/globals.h"
#include "core/recordform.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/orderrow.h"
#include "core/ticketbox.h"
#include "customers/custdata.h"
#include "db/db.h"
#include "freetext/ftlookups.h"
#include "printing/dispatch.h"
#include "refdata/orderkind.h"
#include "sales/addresses.h"
#include "sales/fieldsettings.h"
#include "sales/formevents.h"
#include "sales/frmSO.h"
#include "sales/orderscreen.h"
#include "shell/frmMain.h"
#include "shell/security.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

#include <variant>

using namespace core;

namespace freetext {

namespace {

// The instance ShowFreeTextForm brings forward. As a QPointer it reads null once the form is
// deleted. The constructor sets it, and both the destructor and an accepted close clear it when it
// still names this form.
QPointer<frmBFreeTxt> s_openForm;

// The field handling of a control: Enter moves on (with capitals, or marking the Enter flag),
// its text selected on entry, its key release going to the order keys, numbers only.
enum Role : int {
    // Each value is a distinct bit, so roles combine with |. For example, EnterMoves | Select |
    // Help | Keys is 1+8+16+32 = 57, and eventFilter tests each flag with &.
    EnterMoves = 1,
    Capitals = 2,
    MarksEnter = 4,
    Select = 8,
    // Focus shows the control's "tag" property in lblFieldHelp.
    Help = 16,
    // Key releases are turned into order actions through sales::OrderKeyWord.
    Keys = 32,
    // A single printable character that NumericKeyFilter answers with 0 is swallowed.
    NumbersOnly = 64,
};
// The dynamic property holding a control's role. The constructor installs the event filter only on
// controls where it is valid, and eventFilter ignores the others.
const char* const kRole = "freeTextRole";
constexpr int kAddressLength = 255; // BAdr and DAdr

// Stored as an int property; eventFilter reads it back with toInt.
void setRole(QWidget* w, int role)
{
    w->setProperty(kRole, role);
}

// A sunken square label, 330 twips a side, for one status picture. Auto-fill lets the Window
// colour set by showPicture show when no image file loads.
QLabel* picture(QWidget* parent, const char* name)
{
    QLabel* p = MakeLabel(parent, QString(), QLatin1String(name));
    p->setAutoFillBackground(true);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setFixedSize(ui::TwipsToPixels(330), ui::TwipsToPixels(330));
    return p;
}

// What a missing picture file is shown as: its colour.
QColor pictureColour(const QString& name)
{
    // "red", "grn" and "org" give red, green and orange; any other name gives grey (C0,C0,C0).
    if (name == QLatin1String("red"))
        return QColor(0xFF, 0, 0);
    if (name == QLatin1String("grn"))
        return QColor(0, 0xFF, 0);
    if (name == QLatin1String("org"))
        return QColor(0xFF, 0x80, 0);
    return QColor(0xC0, 0xC0, 0xC0);
}

// Writes panel 3 of the main window; does nothing when there is no main window.
void setStatusPanel(const QString& text)
{
    if (shell::frmMain* main = shell::MainWindow())
        main->setPanel(3, text);
}

} // namespace

// ---- Layout ------------------------------------------------------------------------------------

frmBFreeTxt::frmBFreeTxt(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBFreeTxt"));
    // Closing deletes the form, which is why the destructor and closeEvent clear s_openForm.
    setAttribute(Qt::WA_DeleteOnClose);
    // From here on ShowFreeTextForm brings this form forward instead of making another.
    s_openForm = this;

    sstBilling = new QTabWidget(this);
    sstBilling->setObjectName(QStringLiteral("sstBilling"));
    QWidget* pages[3];
    const char* captions[] = {"&Billing", "&Details", "&Skip"};
    // The pages are named sstBillingTab0 to sstBillingTab2. The & in each caption gives the tab an
    // Alt shortcut.
    for (int i = 0; i < 3; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QStringLiteral("sstBillingTab%1").arg(i));
        sstBilling->addTab(pages[i], QString::fromLatin1(captions[i]));
    }
    // Both pages must be built before the timers below and before binding(), since those use the
    // controls the pages create (lblBNotice2 comes from buildBilling).
    buildBilling(pages[0]);
    buildDetails(pages[1]);
    // The Skip page holds only the status list and its info label. Form_Load hides this tab.
    cboStatus = MakeListBox(pages[2], QStringLiteral("cboStatus"));
    lblSSkipInfo = MakeLabel(pages[2], QString(), QStringLiteral("lblSSkipInfo"));
    auto* skip = new QVBoxLayout(pages[2]);
    skip->addWidget(cboStatus);
    skip->addWidget(lblSSkipInfo);
    skip->addStretch();

    txtBNotes = sales::MakeMemo(this, QStringLiteral("txtBNotes"), 225);
    lblFieldHelp = MakeLabel(this, QString(), QStringLiteral("lblFieldHelp"));
    // lblBNotice is bold and magenta. Form_Load later sets its size to 10 points.
    lblBNotice = MakeLabel(this, QString(), QStringLiteral("lblBNotice"));
    {
        QFont f = lblBNotice->font();
        f.setBold(true);
        lblBNotice->setFont(f);
        QPalette p = lblBNotice->palette();
        p.setColor(QPalette::WindowText, Qt::magenta);
        lblBNotice->setPalette(p);
    }
    // Clicks on this box are copied straight into state.updCust by connectHandlers.
    chkUpdCust = MakeCheckBox(this, QStringLiteral("chkUpdCust"), QStringLiteral("Upd Cust:"),
                              QStringLiteral(" On Save, Update Customer Contact Details From Above "));
    // Design captions, indexed by button number. Form_Load replaces them with the captions of
    // buttonDefs. Buttons 0 and 5 are also the ones OK and CANCEL keys press.
    const char* bCaptions[] = {"Sa&ve", "Del&ivery", "Collec&tion", "Ex&change", "Ali&gn", "C&ancel", "C&lose"};
    for (int i = 0; i < kActionButtons; ++i)
        cmdB[size_t(i)] = MakeButton(this, QStringLiteral("cmdB_%1").arg(i), QString::fromLatin1(bCaptions[i]));
    picDelStatus = picture(this, "picDelStatus");
    picColStatus = picture(this, "picColStatus");
    picPaidStatus = picture(this, "picPaidStatus");
    // The notice timers with their design intervals; each empties its line when it fires.
    const std::tuple<QTimer**, QLabel*, const char*, int> timers[] = {{&tmrNotice, lblBNotice, "tmrNotice", 10000},
                                                                    {&tmrNotice2, lblBNotice2, "tmrNotice2", 1000}};
    // lblBNotice2 already exists here because buildBilling ran above.
    for (const auto& [timer, line, name, ms] : timers) {
        QTimer* t = *timer = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(ms);
        // An init-capture is used for line because a structured binding cannot be captured by name
        // before C++20. The timer stops itself, so each notice is emptied once.
        ui::Connect(t, &QTimer::timeout, line, [t, line = line] {
            line->clear();
            t->stop();
        });
    }

    // The bottom row holds the action buttons, then the three pictures, a stretch, and the
    // update-customer box on the right.
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : cmdB)
        buttons->addWidget(b);
    for (QLabel* p : {picDelStatus, picColStatus, picPaidStatus})
        buttons->addWidget(p);
    buttons->addStretch();
    buttons->addWidget(chkUpdCust);
    auto* layout = new QVBoxLayout(this);
    // Stretch 1 gives the tab widget all the spare height; the notes and labels below keep their
    // own.
    layout->addWidget(sstBilling, 1);
    layout->addWidget(MakeLabel(this, QStringLiteral("Notes:"), QStringLiteral("lblBNotes")));
    layout->addWidget(txtBNotes);
    layout->addWidget(lblFieldHelp);
    layout->addWidget(lblBNotice);
    layout->addLayout(buttons);

    const auto roles = [](std::initializer_list<QWidget*> fields, int role) {
        for (QWidget* w : fields)
            setRole(w, role);
    };
    // Plain fields: Enter moves on, the text is selected on entry, help is shown, and order keys
    // act.
    roles({txtBTicket, txtBContactName, txtBCompany, txtBAddress1, txtBTelephone, txtBMobile, cboBAddress2, cboBAddress3,
           cboPType, txtBExchSO},
          EnterMoves | Select | Help | Keys);
    // The customer reference and post code also retype letters as capitals.
    roles({txtBCustRef, txtBPostCode}, EnterMoves | Capitals | Select | Help | Keys);
    // Enter in the fax or A to Z box also sets m_enterPressed, which leaving either box clears
    // again.
    roles({txtBFax, txtBAtoZ}, EnterMoves | MarksEnter | Select | Help | Keys);
    // There is no EnterMoves here, so Enter still reaches the memos.
    roles({txtBNotes, txtCNotes}, Select | Help | Keys);
    roles({chkPPaid, txtPPaidDt}, EnterMoves | Help | Keys);
    // NumbersOnly only. The VAT and total boxes are read-only anyway and are filled by totals().
    roles({txtPNTot, txtPVTot, txtGTotal}, NumbersOnly);
    // For the buttons, only focus help.
    roles({cmdBFind, cmdBClear, cmdBDupLastOrd, cmdBExchange, cmdBPrevOrd}, Help);
    // Every child that has a role gets the filter. An editable combo's own line box takes the
    // focus and the keys, so it is filtered too, and eventFilter maps it back to the combo.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!w->property(kRole).isValid())
            continue;
        w->installEventFilter(this);
        if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit())
            c->lineEdit()->installEventFilter(this);
    }

    // Form_Load runs before connectHandlers, so the defaults it sets (such as the customer
    // reference) fire no handlers. That is why it calls EnableCustomerButtons and
    // ShowFreeTextStatusPictures itself.
    Form_Load();
    connectHandlers();
    // What counts as typing is what a save stores: every bound field but the ticket box (the
    // key) and the read-only ones.
    m_shown = std::make_unique<RecordOnScreen>(
        this, RecordWords{QStringLiteral("the order on screen"), QStringLiteral("Sales Orders (Free Text)"), QStringLiteral("Ticket"), QStringLiteral("order")},
        [this] { return binding().Values({txtBTicket}); });
    // An empty box is a new order; a retired ticket holds none (a save makes a new one there).
    m_shown->SetKeyBox(txtBTicket, TicketKeyRule(
                                       txtBTicket, [](int32_t ticket) { return core::TicketHoldsOrder(*gDB, ticket); }, true),
                       [this](const QString& key) { LookUpTicket(key.toInt()); });
    // The save m_shown runs when it needs one: saveTarget's checks first, then saveShown without
    // clearing. It returns false when a check refuses or nothing was saved.
    m_shown->SetSave([this] {
        const std::optional<RecordOnScreen::SaveAs> as = saveTarget();
        return as && saveShown(*as, false);
    });
    // Each reference box of the binding is watched under its caption.
    for (const CheckedBox& b : binding().References())
        m_shown->WatchReference(b.control, b.caption);
    // Called last, once the lists, defaults and key box are in place.
    m_shown->Remember();
}

// Tells the user and returns nullopt when the ticket box is not a whole number, when the exchange
// box names no whole ticket (focus moves there so it can be corrected), when the reference check
// fails, or when m_shown's target is Nothing. Otherwise it returns that target. cmdB_Click calls
// it before doing anything else.
std::optional<RecordOnScreen::SaveAs> frmBFreeTxt::saveTarget()
{
    // Before ReadScreen, which would read "9\0" as 9.
    if (!TicketBoxHoldsAWholeNumber())
        return std::nullopt;
    if (!sales::ExchangeTicketOf(txtBExchSO->text())) {
        ui::MsgBox(sales::NotAWholeExchangeTicket(), ui::vbExclamation, QStringLiteral("Free-Text Orders"));
        txtBExchSO->setFocus();
        return std::nullopt;
    }
    if (!binding().CheckReferences(QStringLiteral("Sales Orders (Free Text)")))
        return std::nullopt;
    const RecordOnScreen::SaveAs as = m_shown->Target();
    if (as == RecordOnScreen::SaveAs::Nothing)
        return std::nullopt;
    return as;
}

bool frmBFreeTxt::saveShown(RecordOnScreen::SaveAs as, bool clearAfter)
{
    // Works on copies of the screen and the state, so a refused save leaves both as they were.
    // They are adopted only once something was saved or reloaded.
    FreeTextScreen s = ReadScreen();
    FreeTextState st = state;
    // A new order takes no ticket and no stored stamp, so the save numbers it afresh and leaves
    // the loaded order untouched.
    if (as == RecordOnScreen::SaveAs::New) {
        // Agreed to: a new order, numbered by its save, the one loaded left as stored.
        s.txtBTicket.clear();
        st.storedStamp.clear();
        st.newOrder = true;
    }
    const FreeTextSaveResult r = SaveFreeTextOrder(*gDB, LoadedFreeTextSettings(), s, st, clearAfter, core::Tell);
    core::Tell(r.refusal);
    // Nothing was written: the typing stays unless the user takes the order as stored now.
    const bool reloaded = !r.changedElsewhere.isEmpty() && m_shown->TakeStored(r.changedElsewhere) &&
                          ReloadFreeTextOrder(*gDB, LoadedFreeTextSettings(), s, st);
    if (r.saved || reloaded) {
        state = st;
        ShowScreen(s);
        // Known before anything moves the focus: the box now names the order shown.
        m_shown->Remember();
    }
    // Only after a real save: emptying when asked, the status panel, and a ten-second notice.
    if (r.saved) {
        if (clearAfter)
            showEmptied();
        setStatusPanel(r.statusPanel);
        ShowNotice(r.notice, 10);
    }
    return r.saved;
}

// Returns false when the user keeps the typing; cmdB_Click then keeps the form open. "ALL" empties
// every section of a copy, which is shown and then remembered as emptied.
bool frmBFreeTxt::clearForm()
{
    if (!m_shown->MayReplace(QStringLiteral("clear the form")))
        return false;
    FreeTextScreen s = ReadScreen();
    ClearFreeTextSection(LoadedFreeTextSettings(), s, state, QStringLiteral("ALL"), false);
    ShowScreen(s);
    showEmptied();
    return true;
}

// Clears the pointer at once, rather than waiting for QObject's own destructor to null the
// QPointer later in destruction.
frmBFreeTxt::~frmBFreeTxt()
{
    if (s_openForm == this)
        s_openForm = nullptr;
}

void frmBFreeTxt::closeEvent(QCloseEvent* event)
{
    // A close refused by the event being ignored keeps this form as the instance to bring forward.
    ui::HandleEvent(this, event, [&] {
        // Closed, it is no longer the one to bring forward, though it is deleted a moment later.
        QWidget::closeEvent(event);
        if (event->isAccepted() && s_openForm == this)
            s_openForm = nullptr;
    });
}

void frmBFreeTxt::buildBilling(QWidget* page)
{
    // A number after a box's name is its length, as with the address lines below.
    txtBTicket = MakeTextBox(page, QStringLiteral("txtBTicket"));
    txtBTicket->setAlignment(Qt::AlignRight);
    cmdBFind = MakeButton(page, QStringLiteral("cmdBFind"), QStringLiteral("&Find"),
                          QStringLiteral(" Find Existing Records with Data in Blue Labeled Fields "));
    cmdBClear = MakeButton(page, QStringLiteral("cmdBClear"), QStringLiteral("Cl&ear"), QStringLiteral(" Clear (Delete) Ticket "));
    cmdBDupLastOrd = MakeButton(page, QStringLiteral("cmdBDupLastOrd"), QStringLiteral("D. Last &Ordr"));
    cmdBPrevOrd = MakeButton(page, QStringLiteral("cmdBPrevOrd"), QStringLiteral("P&rev Order(s)"));
    txtBCustRef = MakeTextBox(page, QStringLiteral("txtBCustRef"), 10);
    txtBContactName = MakeTextBox(page, QStringLiteral("txtBContactName"), 50);
    txtBCompany = MakeTextBox(page, QStringLiteral("txtBCompany"), 50);
    txtBPostCode = MakeTextBox(page, QStringLiteral("txtBPostCode"), 10, QStringLiteral(" Post Code (Outer Code, Space, Inner Code) "));
    lblBPostCodeDisp = MakeLabel(page, QString(), QStringLiteral("lblBPostCodeDisp"));
    // A line may hold as much as the stored address (the last one what the boxes above leave):
    // shorter boxes would cut it on load.
    txtBAddress1 = MakeTextBox(page, QStringLiteral("txtBAddress1"), kAddressLength);
    cboBAddress2 = MakeComboBox(page, QStringLiteral("cboBAddress2"), QString(), kAddressLength);
    cboBAddress3 = MakeComboBox(page, QStringLiteral("cboBAddress3"), QString(), kAddressLength);
    txtBTelephone = MakeTextBox(page, QStringLiteral("txtBTelephone"), 20);
    txtBMobile = MakeTextBox(page, QStringLiteral("txtBMobile"), 20);
    txtBFax = MakeTextBox(page, QStringLiteral("txtBFax"), 20);
    txtBAtoZ = MakeTextBox(page, QStringLiteral("txtBAtoZ"), 50);
    lblBSlDist = MakeLabel(page, QString(), QStringLiteral("lblBSlDist"));
    lblPrBand = MakeLabel(page, QStringLiteral("Price Band:"), QStringLiteral("lblPrBand"));
    cboPrBand = MakeListBox(page, QStringLiteral("cboPrBand"));
    cmdBExchange = MakeButton(page, QStringLiteral("cmdBExchange"), QStringLiteral("E&xch"),
                              QStringLiteral(" Locate Ticket Number of Exchange Skip "));
    cmdBNear = MakeButton(page, QStringLiteral("cmdBNear"), QStringLiteral("&Nr"), QStringLiteral(" Exchange with Selected Nearby Skip "));
    txtBExchSO = MakeTextBox(page, QStringLiteral("txtBExchSO"));
    txtBExchSO->setAlignment(Qt::AlignCenter);
    txtBSkip = MakeTextBox(page, QStringLiteral("txtBSkip"));
    // Read-only and frameless. The exchange look-ups fill it with the skip of the exchange ticket.
    txtBSkip->setReadOnly(true);
    txtBSkip->setFrame(false);
    txtCNotes = sales::MakeMemo(page, QStringLiteral("txtCNotes"), 255);
    lblBNotice2 = MakeLabel(page, QString(), QStringLiteral("lblBNotice2"));
    {
        QFont f = lblBNotice2->font();
        f.setBold(true);
        f.setPointSizeF(12);
        lblBNotice2->setFont(f);
    }
    // Hidden, so it takes no room in the layout.
    txtBUpd = MakeTextBox(page, QStringLiteral("txtBUpd"));
    txtBUpd->hide();

    auto* g = new QGridLayout(page);
    int r = 0;
    // Each call fills one grid row: the label in column 0, or left empty for nullptr, then the
    // fields from column 1 on.
    auto line = [&](QWidget* label, std::initializer_list<QWidget*> fields) {
        if (label)
            g->addWidget(label, r, 0);
        int c = 1;
        for (QWidget* f : fields)
            g->addWidget(f, r, c++);
        ++r;
    };
    // This row's five fields fill columns 1 to 5, so the grid is six columns wide.
    line(MakeLabel(page, QStringLiteral("Ticket:")), {txtBTicket, cmdBFind, cmdBClear, cmdBDupLastOrd, cmdBPrevOrd});
    line(MakeSearchedLabel(page, QStringLiteral("Cust Ref:"), false), {txtBCustRef});
    line(MakeSearchedLabel(page, QStringLiteral("Contact Name:"), false), {txtBContactName});
    line(MakeSearchedLabel(page, QStringLiteral("Company:"), false), {txtBCompany});
    line(MakeSearchedLabel(page, QStringLiteral("Post Code:"), false), {txtBPostCode, lblBPostCodeDisp, lblBSlDist});
    line(MakeSearchedLabel(page, QStringLiteral("Address:"), false), {txtBAddress1});
    line(nullptr, {cboBAddress2});
    line(nullptr, {cboBAddress3});
    line(MakeSearchedLabel(page, QStringLiteral("Telephone:"), false), {txtBTelephone});
    line(MakeSearchedLabel(page, QStringLiteral("Mobile/Pager:"), false), {txtBMobile});
    line(MakeLabel(page, QStringLiteral("Fax:")), {txtBFax});
    line(MakeLabel(page, QStringLiteral("A to Z Ref:")), {txtBAtoZ});
    line(lblPrBand, {cboPrBand});
    line(nullptr, {cmdBExchange, cmdBNear, txtBExchSO, txtBSkip});
    line(MakeLabel(page, QStringLiteral("Notes:")), {txtCNotes});
    // The second notice spans all six columns in the row after the last field row.
    g->addWidget(lblBNotice2, r++, 0, 1, 6);
    // The empty row below takes the spare height, keeping the fields at the top.
    g->setRowStretch(r, 1);
}

void frmBFreeTxt::buildDetails(QWidget* page)
{
    cboPCd = MakeComboBox(page, QStringLiteral("cboPCd"), QStringLiteral(" General Products 1-9, A, Doc chrg, On rd fee, Skip hire "));
    cboPType = MakeListBox(page, QStringLiteral("cboPType"));
    txtPDesc = sales::MakeMemo(page, QStringLiteral("txtPDesc"), kDescriptionLength);
    lblChrCount = MakeLabel(page, QString(), QStringLiteral("lblChrCount"));
    txtPNTot = MakeNumberBox(page, QStringLiteral("txtPNTot"));
    cboVATCd = MakeListBox(page, QStringLiteral("cboVATCd"));
    txtPVTot = MakeNumberBox(page, QStringLiteral("txtPVTot"));
    // VAT and total are read-only; totals() computes them from the nett amount and the VAT code.
    txtPVTot->setReadOnly(true);
    txtGTotal = MakeNumberBox(page, QStringLiteral("txtGTotal"));
    txtGTotal->setReadOnly(true);
    chkPPaid = MakeCheckBox(page, QStringLiteral("chkPPaid"), QStringLiteral("Paid:"));
    txtPPaidDt = MakeTextBox(page, QStringLiteral("txtPPaidDt"), 10);
    cmdPPaidDtL = MakeButton(page, QStringLiteral("cmdPPaidDtL"), QStringLiteral("...."));
    lblPPaidAmount = MakeLabel(page, QString(), QStringLiteral("lblPPaidAmount"));
    fraPPayment = new QGroupBox(QStringLiteral(" Account Information "), page);
    fraPPayment->setObjectName(QStringLiteral("fraPPayment"));
    lblACType = MakeLabel(fraPPayment, QStringLiteral("CASH ACCOUNT"), QStringLiteral("lblACType"));
    // Auto-fill lets the colour set in ShowFreeTextStatusPictures show: orange when over the
    // limit, otherwise the button colour.
    lblACType->setAutoFillBackground(true);
    lblOnHold = MakeLabel(fraPPayment, QStringLiteral("ON HOLD"), QStringLiteral("lblOnHold"));
    {
        lblOnHold->setAutoFillBackground(true);
        QPalette p = lblOnHold->palette();
        p.setColor(QPalette::Window, Qt::red);
        p.setColor(QPalette::WindowText, Qt::white);
        lblOnHold->setPalette(p);
        // Starts hidden.
        lblOnHold->hide();
    }
    lblPCredLimit = MakeLabel(fraPPayment, QString(), QStringLiteral("lblPCredLimit"));
    lblPBalance = MakeLabel(fraPPayment, QString(), QStringLiteral("lblPBalance"));
    lblPNomCode = MakeLabel(fraPPayment, QString(), QStringLiteral("lblPNomCode"));
    lblPInvNo = MakeLabel(fraPPayment, QString(), QStringLiteral("lblPInvNo"));
    lblPInvDate = MakeLabel(fraPPayment, QString(), QStringLiteral("lblPInvDate"));
    auto* acc = new QGridLayout(fraPPayment);
    acc->addWidget(lblACType, 0, 0);
    acc->addWidget(lblOnHold, 0, 1);
    const std::pair<const char*, QLabel*> figures[] = {{"Credit Limit:", lblPCredLimit}, {"A/C Balance:", lblPBalance},
                                                       {"Nominal Code:", lblPNomCode},   {"Inv No:", lblPInvNo},
                                                       {"Inv Date:", lblPInvDate}};
    // The five figures take rows 1 to 5, each caption in column 0 and its value in column 1, under
    // the type and on-hold row.
    int r = 1;
    for (const auto& [caption, label] : figures) {
        acc->addWidget(MakeLabel(fraPPayment, QString::fromLatin1(caption)), r, 0);
        acc->addWidget(label, r++, 1);
    }

    auto* g = new QGridLayout(page);
    g->addWidget(cboPCd, 0, 0);
    g->addWidget(MakeLabel(page, QStringLiteral("Payment Type")), 0, 1);
    g->addWidget(cboPType, 0, 2);
    g->addWidget(txtPDesc, 1, 0, 1, 3);
    g->addWidget(MakeLabel(page, QStringLiteral("Characters Left:")), 2, 0);
    g->addWidget(lblChrCount, 2, 1);
    g->addWidget(MakeLabel(page, QStringLiteral("Nett")), 3, 0);
    g->addWidget(txtPNTot, 3, 1);
    g->addWidget(cboVATCd, 3, 2);
    g->addWidget(MakeLabel(page, QStringLiteral("VAT")), 4, 0);
    g->addWidget(txtPVTot, 4, 1);
    g->addWidget(MakeLabel(page, QStringLiteral("Total")), 5, 0);
    g->addWidget(txtGTotal, 5, 1);
    g->addWidget(chkPPaid, 6, 0);
    g->addWidget(txtPPaidDt, 6, 1);
    g->addWidget(cmdPPaidDtL, 6, 2);
    g->addWidget(MakeLabel(page, QStringLiteral("Paid Amount:")), 7, 0);
    g->addWidget(lblPPaidAmount, 7, 1);
    // The account frame spans rows 0 to 7 in column 3. Row 8 below stretches.
    g->addWidget(fraPPayment, 0, 3, 8, 1);
    g->setRowStretch(8, 1);
}

// ---- The order on screen -----------------------------------------------------------------------

const core::RecordForm<FreeTextScreen>& frmBFreeTxt::binding() const
{
    // Built on first use; m_binding is filled from a const method. In the constructor the first
    // use comes only after both pages are built, and every control it binds must exist by then.
    if (!m_binding) {
        m_binding = std::make_unique<core::RecordForm<FreeTextScreen>>(this, FreeTextColumns());
        // What is typed always fits the order's columns.
        if (gDB)
            m_binding->LimitToColumns(*gDB, QStringLiteral("So"));
    }
    return *m_binding;
}

FreeTextScreen frmBFreeTxt::ReadScreen() const
{
    // What no control shows stays as last shown.
    FreeTextScreen s = m_kept;
    // Read overwrites only the bound fields, so the others keep m_kept's values.
    binding().Read(s);
    return s;
}

void frmBFreeTxt::ShowScreen(const FreeTextScreen& s)
{
    // Kept first, so the next ReadScreen starts from what was just shown. The character count,
    // pictures and customer buttons are not bound, so they are refreshed by hand.
    m_kept = s;
    binding().Show(s);
    lblChrCount->setText(QString::number(CharactersLeft(s.txtPDesc)));
    ShowFreeTextStatusPictures();
    EnableCustomerButtons();
}

// ---- Set-up ------------------------------------------------------------------------------------

void frmBFreeTxt::Form_Load()
{
    ui::WaitCursor hourglass;
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Sales Orders (Free Text)")));

    // The option is read as a number. For example, "0" turns bands off and greys the list, while
    // "2" turns them on.
    const bool bands = int16_t(vb::Val(GetOpt(QStringLiteral("#Global"), QStringLiteral("PriceBands")))) != 0;
    lblPrBand->setEnabled(bands);
    cboPrBand->setEnabled(bands);
    if (!bands)
        MakeGrey(cboPrBand);

    buttonDefs = sales::ReadButtonDefs(*gDB, kActionButtons);
    for (int i = 0; i < kActionButtons; ++i)
        cmdB[size_t(i)]->setText(buttonDefs[size_t(i)].caption);

    cboPrBand->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    cboPrBand->setCurrentIndex(0);
    cboPCd->setEditText(QStringLiteral("Free Text"));

    sales::ApplyFieldSettings(*gDB, this, objectName(), sstBilling);
    // Clear is enabled only for users holding right 18.
    cmdBClear->setEnabled(shell::UserHasRight(18));

    // The lists: payment types, VAT codes and the address history of lines 2 and 3.
    const std::tuple<QComboBox*, const char*, const char*, const char*> lists[] = {
        {cboPType, "SELECT * FROM PmtTypes ORDER BY PmtTypesNo", "Desc", "PmtTypesNo"},
        {cboVATCd, "SELECT * FROM VAT ORDER BY VATCode", "VATCode", "VATRate"},
        {cboBAddress2, "SELECT Ln, [Text] FROM AddrHist WHERE Ln=2 ORDER BY [Text]", "Text", ""},
        {cboBAddress3, "SELECT Ln, [Text] FROM AddrHist WHERE Ln=3 ORDER BY [Text]", "Text", ""},
    };
    for (const auto& [combo, sql, textColumn, itemColumn] : lists) {
        auto rows = gDB->OpenRecordset(QLatin1String(sql));
        FillComboFromRecordset(combo, rows.get(), QLatin1String(textColumn), QString(), QLatin1String(itemColumn), true);
    }
    // The second VAT code when there are at least two, otherwise the last. One code gives index 0;
    // none gives -1, so nothing is selected.
    cboVATCd->setCurrentIndex(cboVATCd->count() > 1 ? 1 : cboVATCd->count() - 1);
    for (QComboBox* c : {cboBAddress2, cboBAddress3})
        c->setEditText(QString());

    // The Skip tab is hidden, though its controls still exist and are bound.
    sstBilling->setTabVisible(2, false);
    QFont notice = lblBNotice->font();
    notice.setPointSizeF(10);
    lblBNotice->setFont(notice);
    state = FreeTextState{};
    // No payment type is chosen until the user picks one.
    cboPType->setCurrentIndex(-1);
    txtBCustRef->setText(gDefNonAcCuRef);
    lblChrCount->setText(QString::number(CharactersLeft(txtPDesc->toPlainText())));
    EnableCustomerButtons();
    ShowFreeTextStatusPictures();
}

void frmBFreeTxt::connectHandlers()
{
    for (int i = 0; i < kActionButtons; ++i)
        ui::Connect(cmdB[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdB_Click(i); });
    ui::Connect(cmdBClear, &QPushButton::clicked, this, [this] { cmdBClear_Click(); });
    ui::Connect(cmdBFind, &QPushButton::clicked, this, [this] { cmdBFind_Click(); });
    ui::Connect(cmdBDupLastOrd, &QPushButton::clicked, this, [this] { cmdBDupLastOrd_Click(); });
    ui::Connect(cmdBPrevOrd, &QPushButton::clicked, this, [this] { cmdBPrevOrd_Click(); });
    ui::Connect(cmdBExchange, &QPushButton::clicked, this, [this] { cmdBExchange_Click(); });
    ui::Connect(cmdBNear, &QPushButton::clicked, this, [this] { cmdBNear_Click(); });
    ui::Connect(chkPPaid, &QCheckBox::clicked, this, [this] { chkPPaid_Click(); });
    // Unlike the bound fields, this flag goes straight into state and not through ReadScreen.
    ui::Connect(chkUpdCust, &QCheckBox::clicked, this, [this](bool on) { state.updCust = on; });
    ui::Connect(sstBilling, &QTabWidget::currentChanged, this, [this] { sstBilling_Click(); });
    ui::Connect(txtBCustRef, &QLineEdit::textChanged, this, [this] { EnableCustomerButtons(); });
    ui::Connect(txtPDesc, &QPlainTextEdit::textChanged, this,
                [this] { lblChrCount->setText(QString::number(CharactersLeft(txtPDesc->toPlainText()))); });
    // Picking a VAT code, or leaving the VAT or nett box, recomputes VAT and total.
    ui::Connect(cboVATCd, &QComboBox::activated, this, [this] { totals(); });
    sales::OnFieldLeave(cboVATCd, [this] { totals(); });
    sales::OnFieldLeave(txtPNTot, [this] { totals(); });
    sales::OnFieldLeave(txtBCustRef, [this] { txtBCustRef_LostFocus(); });
    sales::OnFieldLeave(txtBExchSO, [this] { txtBExchSO_LostFocus(); });
    sales::OnFieldLeave(txtBPostCode, [this] { txtBPostCode_LostFocus(); });
    // Leaving the fax or A to Z box clears the flag that Enter in those boxes sets.
    for (QLineEdit* box : {txtBFax, txtBAtoZ})
        sales::OnFieldLeave(box, [this] { m_enterPressed = false; });
}

// ---- Notices, pictures, small handlers ---------------------------------------------------------

void frmBFreeTxt::ShowNotice(const QString& text, int seconds)
{
    sales::ShowTimedNotice(lblBNotice, tmrNotice, text, seconds);
}

void frmBFreeTxt::ShowNotice2(const QString& text, int seconds)
{
    sales::ShowTimedNotice(lblBNotice2, tmrNotice2, text, seconds);
}

void frmBFreeTxt::showPicture(QLabel* pic, const StatusPicture& p)
{
    // Looks for <app path>i/<name>.gif. When the file does not load, the label is cleared and
    // painted with pictureColour; for example, "org" gives orange.
    const QPixmap image(AddBackslash(gAppPath) + QStringLiteral("i/") + p.name + QStringLiteral(".gif"));
    if (image.isNull()) {
        pic->clear();
        QPalette pal = pic->palette();
        pal.setColor(QPalette::Window, pictureColour(p.name));
        pic->setPalette(pal);
    } else {
        pic->setPixmap(image);
    }
    // The name is kept as a property and the tip as a tooltip, whether an image or a colour is
    // shown.
    pic->setProperty("picture", p.name);
    pic->setToolTip(p.tip);
}

void frmBFreeTxt::ShowFreeTextStatusPictures()
{
    showPicture(picDelStatus, DeliveryPicture());
    showPicture(picColStatus, CollectionPicture());
    // The account picture and over-limit flag come from what is on screen now, not from the stored
    // order.
    const AccountPicture account = ShowFreeTextAccountStatus(*gDB, ReadScreen());
    showPicture(picPaidStatus, account.picture);
    QPalette pal = lblACType->palette();
    pal.setColor(QPalette::Window, account.overLimit ? QColor(0xFF, 0x80, 0) : palette().color(QPalette::Button));
    lblACType->setPalette(pal);
}

void frmBFreeTxt::showEmptied()
{
    // The emptied form becomes the one remembered; the focus goes back to the customer reference,
    // which Find may have disabled.
    m_shown->Remember();
    sstBilling->setCurrentIndex(0);
    txtBCustRef->setEnabled(true);
    txtBCustRef->setFocus();
}

bool frmBFreeTxt::TicketBoxHoldsAWholeNumber()
{
    // Shows the message itself, so callers only return.
    if (core::WholeTicketNumber(txtBTicket->text()))
        return true;
    ui::MsgBox(core::NotAWholeTicketNumber(), ui::vbExclamation, QStringLiteral("Free-Text Orders"));
    return false;
}

void frmBFreeTxt::EnableCustomerButtons()
{
    // Duplicating and listing previous orders both need a customer reference. This runs on every
    // change to it.
    const bool on = !txtBCustRef->text().isEmpty();
    cmdBDupLastOrd->setEnabled(on);
    cmdBPrevOrd->setEnabled(on);
}

void frmBFreeTxt::totals()
{
    // Computes on a copy and shows only VAT and total, so nothing else typed is touched.
    FreeTextScreen s = ReadScreen();
    CalcFreeTextTotals(*gDB, s);
    txtPVTot->setText(s.txtPVTot);
    txtGTotal->setText(s.txtGTotal);
}

void frmBFreeTxt::chkPPaid_Click()
{
    FreeTextScreen s = ReadScreen();
    // The box's new state goes in, and the whole screen is shown back, since SetFreeTextPaid works
    // on the whole screen.
    SetFreeTextPaid(s, s.chkPPaid);
    ShowScreen(s);
}

void frmBFreeTxt::sstBilling_Click()
{
    // On the billing tab the focus goes to the customer reference, or to the contact name when a
    // found customer has locked it.
    if (sstBilling->currentIndex() == 0)
        (txtBCustRef->isEnabled() ? static_cast<QWidget*>(txtBCustRef) : txtBContactName)->setFocus();
}

// ---- Action buttons and Clear ------------------------------------------------------------------

void frmBFreeTxt::printNote(const QString& progress, bool markDelivered, bool markCollected, int32_t ticket, const QString& document)
{
    lblFieldHelp->setText(progress);
    // Said before the note is printed, as printing marks the order.
    if (markDelivered)
        ui::MsgBox(QStringLiteral("Marking Record as Being Delivered."), ui::vbOKOnly, QStringLiteral("MarkDelCol"));
    if (markCollected)
        ui::MsgBox(QStringLiteral("Marking Record as Being Collected."), ui::vbOKOnly, QStringLiteral("MarkDelCol"));
    // A ticket of 0 or below prints nothing, such as an exchange box that names no ticket.
    if (ticket > 0)
        printing::PrintTicket(printing::ProgramPrintPlace(), ticket, document);
}

void frmBFreeTxt::cmdB_Click(int index)
{
    // m_busy refuses a second press, for example an order key released while a save's message box
    // is open.
    if (index < 0 || index >= kActionButtons || m_busy)
        return;
    const sales::ButtonDef& def = buttonDefs[size_t(index)];
    if (def.hasPassword()) {
        const QString typed = shell::frmPwd::GetPwd(nullptr);
        // A button with a password does nothing unless the typed one matches.
        if (!sales::ButtonPasswordMatches(*gDB, index, def.password, typed))
            return;
    }
    // Saving and printing need a customer reference. Without one, only the clear and close parts
    // of the button act.
    const bool customer = !txtBCustRef->text().isEmpty();
    const bool printDelivery = customer && def.printDelivery;
    const bool printCollection = customer && def.printCollection;
    const bool printExchange = customer && def.printExchange;
    const bool printing = printDelivery || printCollection || printExchange;
    // Refused before anything else the button does (a box naming no ticket, or another order
    // than the one on screen): clearing or closing after it would lose the order on screen.
    std::optional<RecordOnScreen::SaveAs> as;
    // Checked before m_busy and the wait cursor, so a refusal leaves the form exactly as it was.
    if (customer && (def.save || printing)) {
        as = saveTarget();
        if (!as)
            return;
    }
    m_busy = true;
    ui::WaitCursor wait;
    // The help line is put back after the progress texts, on success and on an exception alike.
    const QString help = lblFieldHelp->text();
    bool printsGo = printing;
    bool closes = def.close;
    try {
        if (customer && (def.save || printing)) {
            lblFieldHelp->setText(QStringLiteral("Saving Details ..."));
            // A refused save prints nothing: the notes would be of the order as last stored.
            printsGo = saveShown(*as, def.save && !printing) && printsGo;
        }
        if (printsGo) {
            // Read after the save, which has numbered a new order in the box.
            const int32_t ticket = core::WholeTicketNumber(txtBTicket->text()).value_or(0);
            if (printDelivery)
                printNote(QStringLiteral("Printing Delivery Ticket ..."), gSetDelOnPrint, false, ticket, QStringLiteral("D"));
            if (printCollection)
                printNote(QStringLiteral("Printing Collection Note ..."), false, gSetColOnPrint, ticket, QStringLiteral("C"));
            // An exchange prints this order's delivery note, then the collection note of the
            // ticket in the exchange box.
            if (printExchange) {
                printNote(QStringLiteral("Printing Exchange Collection Note ..."), gSetDelOnPrint, false, ticket, QStringLiteral("D"));
                printNote(QStringLiteral("Printing Exchange Collection Note ..."), false, gSetColOnPrint,
                          sales::ExchangeTicketOf(txtBExchSO->text()).value_or(0), QStringLiteral("C"));
            }
        }
        // Typing kept at the question keeps the form open too.
        if (def.clearForm && !clearForm())
            closes = false;
    } catch (...) {
        lblFieldHelp->setText(help);
        m_busy = false;
        throw;
    }
    lblFieldHelp->setText(help);
    m_busy = false;
    // Closed only after m_busy is reset.
    if (closes)
        CloseForm(this);
}

void frmBFreeTxt::cmdBClear_Click()
{
    if (!TicketBoxHoldsAWholeNumber())
        return;
    const int32_t ticket = core::WholeTicketNumber(txtBTicket->text()).value_or(0);
    // Ticket 0 clears nothing, and says nothing.
    if (ticket == 0)
        return;
    // Only the order on screen is retired: never one whose number was typed over it, or ahead.
    if (m_shown->BoxKey() != m_shown->ShownKey() || m_shown->ShownKey().isEmpty()) {
        ui::MsgBox(QStringLiteral("Ticket %1 is not the order on screen, so it was not cleared. Load it first to clear it.").arg(ticket),
                   ui::vbExclamation, QStringLiteral("Free-Text Orders"));
        return;
    }
    if (!m_shown->MayReplace(QStringLiteral("clear ticket %1").arg(ticket)))
        return;
    // An empty password is taken as a cancel, with no message.
    const QString typed = shell::frmPwd::GetPwd(nullptr);
    if (typed.isEmpty())
        return;
    if (!sales::ClearPasswordMatches(*gDB, typed)) {
        ui::MsgBox(QStringLiteral("Password Incorrect!"), ui::vbExclamation, QStringLiteral("Security"));
        return;
    }
    FreeTextScreen s = ReadScreen();
    const ClearOutcome outcome = ClearFreeTextOrder(*gDB, LoadedFreeTextSettings(), s, state);
    if (outcome == ClearOutcome::OtherKind) {
        core::Tell(refdata::OrderKindRefusal(*gDB, refdata::OrderForm::FreeText, ticket));
        return;
    }
    if (outcome == ClearOutcome::Invoiced) {
        ui::MsgBox(QStringLiteral("This ticket has already been invoiced (") + lblPInvNo->text() + QStringLiteral("), and can not be cleared !"),
                   ui::vbExclamation, AppTitle());
        return;
    }
    // Only a cleared order is shown emptied; any other outcome leaves the screen as it is.
    if (outcome == ClearOutcome::Cleared) {
        ShowScreen(s);
        showEmptied();
    }
}

// ---- Look-ups ----------------------------------------------------------------------------------

void frmBFreeTxt::cmdBFind_Click()
{
    if (m_busy)
        return;
    // Blocks the buttons and a second Find, such as one set off by the customer reference losing
    // focus during this one.
    m_busy = true;
    // A customer found for a new order on which nothing was typed is no typing of its own:
    // closing afterwards has nothing to ask about.
    const bool untouched = !m_shown->Changed() && m_shown->ShownKey().isEmpty();
    FreeTextScreen s = ReadScreen();
    FreeTextState st = state;
    // Works on copies, so a search that finds nothing or is refused changes nothing on screen.
    const FindResult r = FindFreeTextCustomer(*gDB, LoadedFreeTextSettings(), s, st);
    m_busy = false;
    if (!r.searched)
        return;
    // A miss after a search with several hits empties the form: only once the user agrees.
    if (r.formCleared && !m_shown->MayReplace(QStringLiteral("clear the form"))) {
        ShowNotice(r.notice, 10);
        return;
    }
    state = st;
    ShowScreen(s);
    if (r.formCleared)
        showEmptied();
    else if (untouched)
        m_shown->RememberValues();
    // A found customer locks the reference box, and its notice is shown with 0 seconds.
    if (r.found) {
        txtBCustRef->setEnabled(false);
        ShowNotice(r.notice, 0);
    } else {
        ShowNotice(r.notice, 10);
    }
}

void frmBFreeTxt::txtBCustRef_LostFocus()
{
    // Leaving a filled customer reference runs Find; an empty one does nothing.
    if (!txtBCustRef->text().isEmpty())
        cmdBFind_Click();
}

void frmBFreeTxt::cmdBDupLastOrd_Click()
{
    FreeTextScreen s = ReadScreen();
    FreeTextState st = state;
    int32_t copied = 0;
    // Works on copies of the screen and state. Gone changes nothing and says nothing.
    switch (DuplicateLastOrder(*gDB, LoadedFreeTextSettings(), s, st, &copied)) {
    case Duplicate::NotFound:
        ShowNotice(kNotFound, 10);
        if (txtBCustRef->isEnabled())
            txtBCustRef->setFocus();
        break;
    case Duplicate::Gone:
        break;
    case Duplicate::Duplicated: {
        // The copy takes the place of the order on screen.
        if (!m_shown->MayReplace(QStringLiteral("copy ticket %1").arg(copied)))
            return;
        // A new order, emptied, and then the copy typed into it: not saved until it is.
        FreeTextScreen blank = ReadScreen();
        ClearFreeTextSection(LoadedFreeTextSettings(), blank, state, QStringLiteral("ALL"), false);
        ShowScreen(blank);
        // Shown over a remembered empty new order, the copy differs from it, so m_shown treats the
        // copy as unsaved typing.
        m_shown->RememberNew();
        // The state from DuplicateLastOrder replaces what ClearFreeTextSection left in state.
        state = st;
        ShowScreen(s);
        ShowNotice(QStringLiteral("Duplicated !"), 10);
        break;
    }
    }
}

void frmBFreeTxt::cmdBPrevOrd_Click()
{
    const QString ref = txtBCustRef->text();
    if (ref.isEmpty())
        return;
    // Below 0 nothing was found, 0 nothing was picked, and above 0 the ticket picked. With 0 the
    // box keeps its text, but KeyEntered still runs.
    const int32_t picked = PickCustomerOrder(*gDB, ref);
    if (picked < 0) {
        ShowNotice(kNotFound, 10);
        txtBCustRef->setFocus();
        return;
    }
    if (picked > 0)
        txtBTicket->setText(QString::number(picked));
    // As if the ticket box were left: the order it now names is loaded.
    m_shown->KeyEntered();
    txtBContactName->setFocus();
}

void frmBFreeTxt::cmdBExchange_Click()
{
    const QString ref = txtBCustRef->text();
    if (ref.isEmpty())
        return;
    const int32_t picked = PickCustomerOrder(*gDB, ref);
    if (picked < 0) {
        ShowNotice(kNotFound, 10);
        txtBCustRef->setFocus();
        return;
    }
    // Only a pick fills the exchange box, along with the skip text the picker left in
    // sales::gPickedSkipText.
    if (picked > 0) {
        txtBExchSO->setText(QString::number(picked));
        txtBSkip->setText(sales::gPickedSkipText);
    }
    txtBContactName->setFocus();
}

void frmBFreeTxt::cmdBNear_Click()
{
    // The ticket leading the notice text is taken, then checked as if the exchange box were left.
    txtBExchSO->setText(sales::LeadingTicket(lblBNotice->text()));
    txtBExchSO_LostFocus();
}

void frmBFreeTxt::txtBExchSO_LostFocus()
{
    // Read as every ticket box is: "1,2" or "7 OR 1=1" names no ticket, where it read as 12 or 7.
    if (!sales::ExchangeTicketOf(txtBExchSO->text())) {
        ui::MsgBox(sales::NotAWholeExchangeTicket(), ui::vbExclamation, QStringLiteral("Free-Text Orders"));
        return;
    }
    // Only the skip text is taken from the checked copy; the rest of the screen stays as typed.
    FreeTextScreen s = ReadScreen();
    const ExchangeResult r = CheckExchangeTicket(*gDB, s);
    if (!r.checked)
        return;
    if (!r.found) {
        ui::MsgBox(QStringLiteral("Sales Order NOT found!"), ui::vbInformation, AppTitle());
        return;
    }
    txtBSkip->setText(s.txtBSkip);
    ShowNotice2(r.notice2, 10);
}

void frmBFreeTxt::LookUpTicket(int32_t ticket)
{
    // Does nothing while a button or Find is running.
    if (m_busy)
        return;
    // Nothing typed and not saved is replaced without a Yes: an order of another kind is
    // refused and leaves the typed order as it is; a free-text order is loaded once the user
    // agrees to lose the typing. A number no order holds loads nothing.
    switch (TicketHolds(*gDB, ticket)) {
    case TicketEntry::Unchanged:
        return;
    // Without typing, this falls through to EnterTicket, which reports the other kind itself.
    case TicketEntry::OtherKind:
        if (m_shown->Changed()) {
            core::Tell(refdata::OrderKindRefusal(*gDB, refdata::OrderForm::FreeText, ticket));
            // Puts back the box's previous key, so the box still names the order on screen.
            m_shown->PutKeyBack();
            return;
        }
        break;
    case TicketEntry::Loaded:
        if (!m_shown->MayReplace(QStringLiteral("load ticket %1").arg(ticket)))
            return;
        break;
    }
    FreeTextScreen s = ReadScreen();
    s.txtBTicket = QString::number(ticket);
    // The second stage loads into s and state. An order of another kind shows the screen
    // EnterTicket left and remembers it as emptied.
    switch (EnterTicket(*gDB, LoadedFreeTextSettings(), s, state)) {
    case TicketEntry::Unchanged:
        return;
    case TicketEntry::OtherKind:
        core::Tell(refdata::OrderKindRefusal(*gDB, refdata::OrderForm::FreeText, ticket));
        ShowScreen(s);
        showEmptied();
        return;
    case TicketEntry::Loaded:
        ShowScreen(s);
        m_shown->Remember();
        // A loaded order with a customer reference locks that box, as Find does.
        if (!txtBCustRef->text().isEmpty())
            txtBCustRef->setEnabled(false);
        return;
    }
}

void frmBFreeTxt::txtBPostCode_LostFocus()
{
    FreeTextScreen s = ReadScreen();
    // A known post code shows the whole screen. Otherwise only the post code box is set back from
    // the copy.
    if (LookUpPostcode(s, LoadedFreeTextSettings()))
        ShowScreen(s);
    else {
        txtBPostCode->setText(s.txtBPostCode);
    }
}

// ---- Field handling ----------------------------------------------------------------------------

bool frmBFreeTxt::eventFilter(QObject* watched, QEvent* event)
{
    return ui::HandleEvent(this, event, [&] {
        auto* w = qobject_cast<QWidget*>(watched);
        // An editable combo's own line box stands for the combo.
        if (w && !w->property(kRole).isValid())
            if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()))
                w = combo;
        if (!w || !w->property(kRole).isValid())
            return QWidget::eventFilter(watched, event);
        const int role = w->property(kRole).toInt();

        switch (event->type()) {
        case QEvent::FocusIn: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus coming back with the window or after a popup closes neither rewrites the help
            // nor reselects the text.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                break;
            if (role & Help)
                lblFieldHelp->setText((w == txtCNotes ? txtBNotes : w)->property("tag").toString());
            if (role & Select) {
                QPointer<QWidget> guard(w);
                // Deferred until the focus event has been handled, so the control's own handling
                // (such as a click placing the cursor) runs first. The guard skips a control
                // deleted meanwhile.
                QTimer::singleShot(0, w, [guard] {
                    if (auto* e = qobject_cast<QLineEdit*>(guard.data()))
                        e->selectAll();
                    else if (auto* c = qobject_cast<QComboBox*>(guard.data()); c && c->lineEdit())
                        c->lineEdit()->selectAll();
                    else if (auto* m = qobject_cast<QPlainTextEdit*>(guard.data()))
                        m->selectAll();
                });
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((role & EnterMoves) && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                if (role & MarksEnter)
                    m_enterPressed = true;
                focusNextChild();
                // Returning true swallows the Enter, so the field never sees it.
                return true;
            }
            // Passed the watched object, which may be a combo's line box rather than the combo.
            if ((role & Capitals) && sales::RetypeAsCapital(qobject_cast<QWidget*>(watched), key))
                return true;
            if ((role & NumbersOnly) && key->text().size() == 1) {
                const QChar c = key->text().at(0);
                // Control characters pass untested; for example, backspace (8) is below 32.
                if (c.unicode() >= 32 && NumericKeyFilter(int16_t(c.unicode()), true) == 0)
                    return true;
            }
            break;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeats are skipped so a held key acts once. Releases seen on a combo's line
            // box are also skipped, so only those reaching the role-bearing control itself act.
            if (!(role & Keys) || key->isAutoRepeat() || watched != w)
                break;
            // F10 and Esc press buttons 0 and 5 whatever their definitions make them do.
            const QString action = sales::OrderKeyWord(key);
            if (action == QLatin1String("FIND"))
                cmdBFind_Click();
            else if (action == QLatin1String("OK"))
                cmdB_Click(0);
            else if (action == QLatin1String("CANCEL"))
                cmdB_Click(5);
            break;
        }
        default:
            break;
        }
        // Everything not swallowed above goes on to the control.
        return QWidget::eventFilter(watched, event);
    });
}

void ShowFreeTextForm()
{
    // An open instance is brought forward; otherwise a new one is made, and its constructor
    // records itself in s_openForm.
    if (BringChildForward(s_openForm))
        return;
    ShowChildForm(new frmBFreeTxt);
}

} // namespace freetext
