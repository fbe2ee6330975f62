/*
 * Runs the tipping screen, an MDI child that lists stored weighbridge tickets above an entry panel
 * for one ticket. build creates and lays out the controls, m_form binds the entry boxes to
 * TicketEntry, wire connects the handlers, and open applies the station's and company's settings.
 * Handlers read the screen with Entry, pass it with the shared state to the ticket routines
 * (CalcNettWeight, ApplyTippingCharge, ApplyPartner, RepriceTicketVAT, SaveTicket) and show the
 * result. m_shown compares snapshots to guard unsaved typing; showStoredTicket and ClearEntry
 * reset state and that baseline. s_open lets ShowTippingForm keep a single instance.
 */
#include "weighbridge/frmTipping.h"

#include "core/dialogs.h"
#include "core/files.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/globals.h"
#include "core/recordform.h"
#include "core/settings.h"
#include "db/db.h"
#include "printing/printcfg.h"
#include "refdata/lookups.h"
#include "report/report.h"
#include "shell/cfgkeys.h"
#include "shell/frmMain.h"
#include "sys/system.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"
#include "weighbridge/frmHazLookUp.h"
#include "weighbridge/tariff.h"
#include "weighbridge/ticketlist.h"
#include "weighbridge/ticketprint.h"
#include "weighbridge/waste.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace core;

namespace weighbridge {

namespace {

// QPointer empties itself when the form is destroyed, and WA_DeleteOnClose destroys it on close,
// so Instance gives null once the screen has closed and ShowTippingForm makes a new one.
QPointer<frmTipping> s_open;

// kWeightPattern formats a weight box when it is left; kMoneyPattern is used only to compare a
// typed total with the calculated one at two decimals.
const QString kWeightPattern = QStringLiteral("0,00");
const QString kMoneyPattern = QStringLiteral("0.00");
// Controls ClearEntry leaves as they are: the list's From date, the ticket date, the hazard
// banner, the partner type, the tariff and the printer.
const QString kKeepOnClear = QStringLiteral("txtFrom,txtDate,txtHaz,txtPartner,cboTippChrg,cboPrinter");
// Put back on every clear, since cmdHazSelect_Click and a loaded ticket replace the hazard box's
// tooltip.
const QString kHazardTip = QStringLiteral(" Hazard Code (H1 - H14) ");

QLineEdit* numberBox(QWidget* parent, const QString& name, const QString& tip)
{
    // Right-aligned for figures, with no width argument.
    QLineEdit* b = MakeTextBox(parent, name, 0, tip);
    b->setAlignment(Qt::AlignRight);
    return b;
}

QPlainTextEdit* lockedMemo(QWidget* parent, const QString& name, const QString& tip, int lines = 2)
{
    // A read-only memo that Tab leaves and Enter does not move on from; its height fits the given
    // number of lines plus a margin, so with a 16-pixel line spacing the default two lines give 44
    // pixels.
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setToolTip(tip);
    m->setReadOnly(true);
    m->setTabChangesFocus(true);
    m->setProperty("enterMovesOn", false);
    m->setFixedHeight(m->fontMetrics().lineSpacing() * lines + 12);
    return m;
}

void setMemo(QPlainTextEdit* m, const QString& text)
{
    // The text is set only on a difference, so an unchanged text keeps its cursor and scroll and
    // raises no textChanged.
    if (m->toPlainText() != text)
        m->setPlainText(text);
}

void setBackground(QWidget* w, const QColor& c)
{
    // Base, Window and Button are all set so the colour shows whichever role the widget paints
    // with; auto-fill makes a plain container such as picEntry paint its background at all.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The BASIC shift state of a key event: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState(const QKeyEvent* k)
{
    // FocusFieldByAltKey acts only when this is exactly 4, so Alt with Shift (5) or with Ctrl (6)
    // jumps nowhere.
    int s = 0;
    if (k->modifiers() & Qt::ShiftModifier)
        s |= 1;
    if (k->modifiers() & Qt::ControlModifier)
        s |= 2;
    if (k->modifiers() & Qt::AltModifier)
        s |= 4;
    return s;
}

bool isDateAnswer(const QString& action)
{
    // What FunctionKeyAction returns is treated as a date for the box unless it is empty or one of
    // the three words.
    return !action.isEmpty() && action != QLatin1String("find") && action != QLatin1String("ok") &&
           action != QLatin1String("cancel");
}

QDate dateOf(const QString& text)
{
    // vb::ParseDate gives a day count from 30 December 1899, so 2 becomes 1 January 1900; empty or
    // unreadable text gives today as the calendar's starting date.
    if (const auto d = vb::ParseDate(text.trimmed()); d && !text.trimmed().isEmpty())
        return QDate(1899, 12, 30).addDays(qint64(*d));
    return QDate::currentDate();
}

// Day, month and year, the order the date boxes hold.
QString today() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }

// Commas are removed before reading, so a number written with thousands commas reads whole; text
// with no leading digits, such as the label's "New", reads as 0, which the callers treat as no
// ticket.
int32_t ticketNumberOf(const QString& text) { return int32_t(vb::Val(QString(text).remove(QLatin1Char(',')))); }

} // namespace

frmTipping* frmTipping::Instance() { return s_open.data(); }

frmTipping::frmTipping(QWidget* parent) : QWidget(parent)
{
    // build comes first so every box exists when m_form binds it; wire follows, because it puts
    // the filter on every named child, and open then applies the settings, whose checks and
    // selections already reach the wired handlers.
    setObjectName(QStringLiteral("frmTipping"));
    setAttribute(Qt::WA_DeleteOnClose);
    s_open = this;
    build();
    m_form = std::make_unique<RecordForm<TicketEntry>>(this, TicketColumns());
    m_form->LimitToColumns(*gDB, QStringLiteral("Tipping"));
    wire();
    open();
    // m_edits collects the controls TicketEditControls names, looked up by object name; a name
    // with no such child adds a null pointer.
    for (const QString& name : TicketEditControls())
        m_edits.push_back(findChild<QWidget*>(name));
    // What a save stores: the entry's bound boxes but those declared no edit of the ticket, and
    // the tariff list the screen fills itself.
    std::vector<const QWidget*> notEdits;
    for (const NotAnEdit& n : TicketControlsNotEdits())
        notEdits.push_back(findChild<QWidget*>(QLatin1String(n.control)));
    m_shown = std::make_unique<RecordOnScreen>(
        this, RecordWords{QStringLiteral("the ticket on screen"), QStringLiteral("Tipping"), QStringLiteral("Ticket"), QStringLiteral("ticket")},
        [this, notEdits] { return m_form->Values(notEdits) + RecordOnScreen::ValuesOf({cboTippChrg}); });
    m_shown->SetSave([this] { return saveShown() != 0; });
    for (const CheckedBox& b : m_form->References())
        m_shown->WatchReference(b.control, b.caption);
    // m_shown is made last, so handlers run by open see none, which ClearEntry allows for; the
    // opened screen becomes the baseline of a new, unchanged ticket.
    m_shown->RememberNew();
}

frmTipping::~frmTipping()
{
    // m_shown goes before the child widgets, so its handlers do not run while the children are
    // torn down.
    m_shown.reset();
}

// ---- Controls ------------------------------------------------------------------------------------

void frmTipping::build()
{
    QHBoxLayout* top = buildListBar();
    buildLists();
    picEntry = new QWidget(this);
    picEntry->setObjectName(QStringLiteral("picEntry"));
    buildEntryControls(picEntry);
    layOutEntry(new QGridLayout(picEntry));
    QHBoxLayout* buttons = buildButtonBar();

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    // The ticket list takes the spare height; the finder sits under it, hidden until needed.
    main->addWidget(lvw, 1);
    main->addWidget(lvwFind);
    main->addWidget(picEntry);
    main->addLayout(buttons);
}

// The bar over the list: the From date, the direction and partner it lists, the units, the reminder.
QHBoxLayout* frmTipping::buildListBar()
{
    auto* top = new QHBoxLayout;
    txtFrom = MakeTextBox(this, QStringLiteral("txtFrom"), 10, QStringLiteral(" Start Date for Items Listed Below "));
    txtFrom->setAlignment(Qt::AlignCenter);
    cmdDFrLUp = MakeButton(this, QStringLiteral("cmdDFrLUp"), QStringLiteral("..."));
    optIn = new QRadioButton(QStringLiteral("I&n"), this);
    optIn->setObjectName(QStringLiteral("optIn"));
    optIn->setToolTip(QStringLiteral(" List Only Wastes Coming In "));
    optOut = new QRadioButton(QStringLiteral("O&ut"), this);
    optOut->setObjectName(QStringLiteral("optOut"));
    optOut->setToolTip(QStringLiteral(" List only Waste Leaving the Yard "));
    optBoth = new QRadioButton(QStringLiteral("&Both"), this);
    optBoth->setObjectName(QStringLiteral("optBoth"));
    optBoth->setToolTip(QStringLiteral(" List all Waste Coming In / Leaving the Yard "));
    // The group makes In, Out and Both exclusive; the unit options are exclusive by sharing
    // fraUnits.
    auto* grpList = new QButtonGroup(this);
    for (QRadioButton* o : {optIn, optOut, optBoth})
        grpList->addButton(o);
    cboPRef = MakeComboBox(this, QStringLiteral("cboPRef"),
                           QStringLiteral(" List Waste for Selected Customer / Destination Account Reference "), 10);
    auto* fraUnits = new QGroupBox(this);
    fraUnits->setObjectName(QStringLiteral("fraUnits"));
    optKg = new QRadioButton(QStringLiteral("Kg"), fraUnits);
    optKg->setObjectName(QStringLiteral("optKg"));
    optCuYd = new QRadioButton(QStringLiteral("CuYd"), fraUnits);
    optCuYd->setObjectName(QStringLiteral("optCuYd"));
    for (QRadioButton* o : {optKg, optCuYd})
        o->setToolTip(QStringLiteral(" Tipping Units / Method - By Weight (Kg) or Cubic Yards "));
    // Kilograms until open reads the station's units.
    optKg->setChecked(true);
    auto* unitsRow = new QHBoxLayout(fraUnits);
    unitsRow->setContentsMargins(4, 0, 4, 0);
    unitsRow->addWidget(optKg);
    unitsRow->addWidget(optCuYd);
    // Read-only line for reminders and for save and delete messages.
    txtMsg = MakeTextBox(this, QStringLiteral("txtMsg"), 0, QStringLiteral(" Reminder Message "));
    txtMsg->setReadOnly(true);
    txtMsg->setFrame(false);
    txtMsg->setAlignment(Qt::AlignRight);
    txtMsg->setStyleSheet(QStringLiteral("color: magenta; font-weight: bold; background: palette(button);"));
    top->addWidget(MakeLabel(this, QStringLiteral("From:")));
    top->addWidget(txtFrom);
    top->addWidget(cmdDFrLUp);
    top->addWidget(optIn);
    top->addWidget(optOut);
    top->addWidget(optBoth);
    top->addWidget(cboPRef);
    top->addWidget(fraUnits);
    top->addWidget(txtMsg, 1);
    return top;
}

void frmTipping::buildLists()
{
    lvw = new QTreeWidget(this);
    lvw->setObjectName(QStringLiteral("lvw"));
    lvw->setRootIsDecorated(false);
    lvw->setAllColumnsShowFocus(true);
    lvw->setHeaderLabels({QStringLiteral("No"), QStringLiteral("Date"), QStringLiteral("I / O"), QStringLiteral("Comp."),
                          QStringLiteral("Reg No."), QStringLiteral("Disposal Site"), QStringLiteral("EWC Codes"),
                          QStringLiteral("Description"), QStringLiteral("1st Wt."), QStringLiteral("2nd Wt."),
                          QStringLiteral("Nett"), QStringLiteral("Cost"), QStringLiteral("Company")});
    // Columns 8 to 11 hold the weights and the cost; the header is right-aligned here, and
    // ListTickets and addOrUpdateListRow align each row's cells to match.
    for (int c : {8, 9, 10, 11})
        lvw->headerItem()->setTextAlignment(c, Qt::AlignRight);

    lvwFind = new QTreeWidget(this);
    lvwFind->setObjectName(QStringLiteral("lvwFind"));
    lvwFind->setRootIsDecorated(false);
    // lvwFind_Pick reads column 1 as the code, column 2 as the hazard flag and column 3 as the
    // description.
    lvwFind->setHeaderLabels({QStringLiteral("No"), QStringLiteral("EWC Codes"), QStringLiteral("Haz"),
                              QStringLiteral("Description"), QStringLiteral("NoteID")});
    lvwFind->hide();
}

// The entry panel's controls, in the order Tab visits them.
void frmTipping::buildEntryControls(QWidget* p)
{
    // The build order sets the Tab order: ticket, partner, waste, then charges.
    buildTicketControls(p);
    buildPartnerControls(p);
    buildWasteControls(p);
    buildChargeControls(p);
}

// The ticket's direction, date, number, invoice, balance and site; its weights and load.
void frmTipping::buildTicketControls(QWidget* p)
{
    // The leading character of each caption is its Alt key in FocusFieldByAltKey: Alt+0 comes
    // here, Alt+3 to the partner, and so on. RightToLeft puts the box after its caption.
    chkGoodsOut = MakeCheckBox(p, QStringLiteral("chkGoodsOut"), QStringLiteral("0 Goods Out?"),
                               QStringLiteral(" Tick the Box to Enter Details for Goods Leaving the Yard "));
    chkGoodsOut->setLayoutDirection(Qt::RightToLeft);
    txtDate = MakeTextBox(p, QStringLiteral("txtDate"), 10, QStringLiteral(" Tipping Date "));
    txtDate->setAlignment(Qt::AlignCenter);
    cmdDateLUp = MakeButton(p, QStringLiteral("cmdDateLUp"), QStringLiteral("..."), QStringLiteral(" Calander Popup "));
    // The label shows "New" until a ticket is saved or loaded; showsSavedTicket and saveShown
    // compare it with that word, and ticketNumberOf reads the number from it.
    lblTicketNo = MakeLabel(p, QStringLiteral("New"), QStringLiteral("lblTicketNo"));
    lblTicketNo->setToolTip(QStringLiteral(" Ticket Number "));
    lblTicketNo->setAlignment(Qt::AlignCenter);
    lblTicketNo->setFrameShape(QFrame::Panel);
    lblTicketNo->setFrameShadow(QFrame::Sunken);
    txtInvNo = MakeShowBox(p, QStringLiteral("txtInvNo"), QStringLiteral(" Invoice Number "));
    txtInvNo->setAlignment(Qt::AlignCenter);
    txtBal = MakeShowBox(p, QStringLiteral("txtBal"), QStringLiteral(" Current Balance "));
    txtBal->setAlignment(Qt::AlignRight);
    cboDisposalSite = MakeComboBox(p, QStringLiteral("cboDisposalSite"));

    Label5 = MakeLabel(p, QStringLiteral("1st Wt:"), QStringLiteral("Label5"));
    Label12 = MakeLabel(p, QStringLiteral("2nd Wt:"), QStringLiteral("Label12"));
    txt1stWeight = numberBox(p, QStringLiteral("txt1stWeight"), QStringLiteral(" First Lorry Weight (Tare / Laden) "));
    txt2ndWeight = numberBox(p, QStringLiteral("txt2ndWeight"), QStringLiteral(" Second Lorry Weight (Tare / Laden) "));
    optSingle = new QRadioButton(QStringLiteral("Single"), p);
    optSingle->setObjectName(QStringLiteral("optSingle"));
    optMultiple = new QRadioButton(QStringLiteral("Multiple"), p);
    optMultiple->setObjectName(QStringLiteral("optMultiple"));
    auto* grpLoad = new QButtonGroup(this);
    grpLoad->addButton(optSingle);
    grpLoad->addButton(optMultiple);
    optSingle->setChecked(true);
    txtTWAuID = MakeTextBox(p, QStringLiteral("txtTWAuID"));
    txtTWAudit = MakeTextBox(p, QStringLiteral("txtTWAudit"));
    txtProdPC = MakeTextBox(p, QStringLiteral("txtProdPC"));
    // Three boxes that are built and kept hidden; no code here shows them.
    for (QWidget* w : {static_cast<QWidget*>(txtTWAuID), static_cast<QWidget*>(txtTWAudit), static_cast<QWidget*>(txtProdPC)})
        w->hide();
}

// The partner, producer, lorry, carrier and consignment.
void frmTipping::buildPartnerControls(QWidget* p)
{
    lblCustRef = MakeLabel(p, QStringLiteral("3 Cust:"), QStringLiteral("lblCustRef"));
    cboPartRef = MakeComboBox(p, QStringLiteral("cboPartRef"), QStringLiteral(" Customer / Destination Account Reference "), 10);
    // One letter, C for customer or S for supplier, set only through SetPartnerType and kept
    // across clears.
    txtPartner = MakeTextBox(p, QStringLiteral("txtPartner"), 1);
    txtPartner->setReadOnly(true);
    txtPartner->setFocusPolicy(Qt::NoFocus);
    txtPartner->setAlignment(Qt::AlignCenter);
    txtPartner->setMaximumWidth(txtPartner->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
    QFont bold = txtPartner->font();
    bold.setBold(true);
    txtPartner->setFont(bold);
    txtPartner->setText(QStringLiteral("C"));
    txtProducer = MakeTextBox(p, QStringLiteral("txtProducer"), 20, QStringLiteral(" Customer / Producer Registration Number "));
    // Toggles the producer between EXEMPT and what was typed; see cmdExempt_Click.
    cmdExempt = MakeButton(p, QStringLiteral("cmdExempt"), QStringLiteral("e"), QStringLiteral(" Mark as Exempt "));
    cmdExempt->setFont(bold);
    cmdExempt->setMaximumWidth(cmdExempt->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
    txtPartDtls = lockedMemo(p, QStringLiteral("txtPartDtls"), QStringLiteral(" Customer / Supplier Details "));
    txtPartDtls->setPlaceholderText(QStringLiteral("Customer / Supplier Details"));
    cboRegNo = MakeComboBox(p, QStringLiteral("cboRegNo"), QStringLiteral(" Lorry Registration Number "), 20);
    cboRegNo->lineEdit()->setPlaceholderText(QStringLiteral("Veh. Reg. No"));
    txtCarrier = MakeTextBox(p, QStringLiteral("txtCarrier"), 30,
                             QStringLiteral("Haulier Reference / Carrier Registration Number"));
    txtCarrier->setPlaceholderText(QStringLiteral("Haulier Ref"));
    txtCarrierDtls = MakeTextBox(p, QStringLiteral("txtCarrierDtls"), 255,
                                 QStringLiteral("Haulier Reference / Carrier Registration Number"));
    txtCarrierDtls->setPlaceholderText(QStringLiteral("Hauilier / Carrier Details "));
    txtConsignment = MakeTextBox(p, QStringLiteral("txtConsignment"), 30, QStringLiteral(" Consignment Note Number "));
}

// The waste: its code with the finder, description, hazards, form, disposal and origin.
void frmTipping::buildWasteControls(QWidget* p)
{
    txtSWFind = MakeTextBox(p, QStringLiteral("txtSWFind"), 0,
                            QStringLiteral(" Enter List of Words Separated by a Space to Find EWC Waste Codes "));
    txtSWFind->setProperty("enterMovesOn", false);
    cboMatCode = MakeComboBox(p, QStringLiteral("cboMatCode"), QStringLiteral(" European Waste Code "), 10);
    cmdFind = MakeButton(p, QStringLiteral("cmdFind"), QStringLiteral("..."));
    txtMatDesc = lockedMemo(p, QStringLiteral("txtMatDesc"), QStringLiteral(" Waste Description "));
    txtMatDesc->setPlaceholderText(QStringLiteral("Waste Description"));
    txtHaz = MakeTextBox(p, QStringLiteral("txtHaz"));
    txtHaz->setText(QStringLiteral("Hazardous"));
    txtHaz->setReadOnly(true);
    txtHaz->setFocusPolicy(Qt::NoFocus);
    txtHaz->setAlignment(Qt::AlignCenter);
    txtHaz->setStyleSheet(QStringLiteral("color: red; background-color: yellow;"));
    txtHaz->hide();
    txtHazard = MakeTextBox(p, QStringLiteral("txtHazard"), 100, kHazardTip);
    cmdHazSelect = MakeButton(p, QStringLiteral("cmdHazSelect"), QStringLiteral("..."), QStringLiteral(" Hazard Code List "));
    cboPhysForm = MakeComboBox(p, QStringLiteral("cboPhysForm"), QStringLiteral(" Physical Form "), 100);
    cboDisposal = MakeComboBox(p, QStringLiteral("cboDisposal"), QStringLiteral(" Mode of Disposal "), 20);
    cboLocation = MakeComboBox(p, QStringLiteral("cboLocation"), QStringLiteral(" Location where the waste originated from "), 100);
}

// The nett weight, the tariff and the charges; the comments printed on the ticket.
void frmTipping::buildChargeControls(QWidget* p)
{
    lblINett = MakeLabel(p, QStringLiteral("Nett Weight:"), QStringLiteral("lblINett"));
    txtNettWeight = numberBox(p, QStringLiteral("txtNettWeight"), QStringLiteral(" Nett Weight of Waste "));
    // Its items carry each tariff's number as data, filled by open and read by tariffId.
    cboTippChrg = MakeComboBox(p, QStringLiteral("cboTippChrg"), QStringLiteral(" Tipping Charge Tarrif "), 20);
    txtTipChrgDesc = lockedMemo(p, QStringLiteral("txtTipChrgDesc"), QString());
    txtTipChrgDesc->setPlaceholderText(QStringLiteral("Tipping Charge Description"));
    txtDocDesc = lockedMemo(p, QStringLiteral("txtDocDesc"), QString());
    txtDocDesc->setPlaceholderText(QStringLiteral("Documentation Charge Description"));
    txtTNett = numberBox(p, QStringLiteral("txtTNett"), QStringLiteral(" Tipping Charges "));
    txtDNett = numberBox(p, QStringLiteral("txtDNett"), QStringLiteral(" Documentation Charges "));
    txtVAT = numberBox(p, QStringLiteral("txtVAT"), QStringLiteral(" VAT Charged "));
    txtVAT->setReadOnly(true);
    txtGTotal = numberBox(p, QStringLiteral("txtGTotal"), QStringLiteral(" Total Amount Payable "));
    txtComments = MakeTextBox(p, QStringLiteral("txtComments"), 255, QStringLiteral(" Comments/Remarks - Printed on Tickets "));
}

void frmTipping::layOutEntry(QGridLayout* g)
{
    // Ten grid columns: the ticket, partner and waste fill columns 0 to 6, and the weights and
    // charges fill columns 7 to 9; the leading letter or digit of each caption is its Alt key.
    QWidget* p = picEntry;
    auto lbl = [p](const char* text) { return MakeLabel(p, QString::fromUtf8(text)); };
    int r = 0;
    g->addWidget(chkGoodsOut, r, 0, 1, 2);
    g->addWidget(lbl("Date:"), r, 2);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(txtDate);
    dateRow->addWidget(cmdDateLUp);
    g->addLayout(dateRow, r, 3);
    g->addWidget(lblTicketNo, r, 4);
    g->addWidget(txtInvNo, r, 5);
    g->addWidget(txtBal, r, 6);
    g->addWidget(lbl("Disposal Site:"), r, 7);
    g->addWidget(cboDisposalSite, r, 8, 1, 2);
    ++r;
    g->addWidget(Label5, r, 0);
    g->addWidget(txt1stWeight, r, 1);
    g->addWidget(Label12, r, 2);
    g->addWidget(txt2ndWeight, r, 3);
    g->addWidget(optSingle, r, 4);
    g->addWidget(optMultiple, r, 5);
    g->addWidget(lblINett, r, 7);
    g->addWidget(txtNettWeight, r, 8);
    ++r;
    g->addWidget(lblCustRef, r, 0);
    auto* partRow = new QHBoxLayout;
    partRow->addWidget(cboPartRef, 1);
    partRow->addWidget(txtPartner);
    g->addLayout(partRow, r, 1);
    g->addWidget(lbl("4 Lic:"), r, 2);
    auto* prodRow = new QHBoxLayout;
    prodRow->addWidget(txtProducer, 1);
    prodRow->addWidget(cmdExempt);
    g->addLayout(prodRow, r, 3);
    // The partner details memo spans two rows and three columns, beside the producer and the
    // lorry.
    g->addWidget(txtPartDtls, r, 4, 2, 3);
    g->addWidget(lbl("O Tip Chrg:"), r, 7);
    g->addWidget(cboTippChrg, r, 8);
    g->addWidget(txtTipChrgDesc, r, 9, 2, 1);
    ++r;
    g->addWidget(lbl("5 L. Reg:"), r, 0);
    g->addWidget(cboRegNo, r, 1);
    g->addWidget(lbl("6 C. Reg:"), r, 2);
    g->addWidget(txtCarrier, r, 3);
    g->addWidget(lbl("Q Tipping:"), r, 7);
    g->addWidget(txtTNett, r, 8);
    ++r;
    g->addWidget(lbl("7 Con:"), r, 0);
    g->addWidget(txtConsignment, r, 1);
    g->addWidget(txtCarrierDtls, r, 2, 1, 5);
    g->addWidget(lbl("V Document:"), r, 7);
    g->addWidget(txtDNett, r, 8);
    g->addWidget(txtDocDesc, r, 9, 2, 1);
    ++r;
    g->addWidget(lbl("8 EWC:"), r, 0);
    g->addWidget(txtSWFind, r, 1);
    g->addWidget(lbl("9 EWC:"), r, 2);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(cboMatCode, 1);
    codeRow->addWidget(cmdFind);
    g->addLayout(codeRow, r, 3);
    g->addWidget(txtMatDesc, r, 4, 2, 2);
    g->addWidget(txtHaz, r, 6);
    g->addWidget(lbl("VAT:"), r, 7);
    g->addWidget(txtVAT, r, 8);
    ++r;
    g->addWidget(lbl("G Haz:"), r, 0);
    auto* hazRow = new QHBoxLayout;
    hazRow->addWidget(txtHazard, 1);
    hazRow->addWidget(cmdHazSelect);
    g->addLayout(hazRow, r, 1);
    g->addWidget(lbl("J Phy Form:"), r, 2);
    g->addWidget(cboPhysForm, r, 3);
    g->addWidget(lbl("TOTAL:"), r, 7);
    g->addWidget(txtGTotal, r, 8);
    ++r;
    g->addWidget(lbl("K Disposal:"), r, 0);
    g->addWidget(cboDisposal, r, 1);
    g->addWidget(lbl("M Location:"), r, 2);
    g->addWidget(cboLocation, r, 3);
    g->addWidget(lbl("Comments / Remarks:"), r, 4);
    g->addWidget(txtComments, r, 5, 1, 5);
}

// The buttons and the printing choices under the entry panel.
QHBoxLayout* frmTipping::buildButtonBar()
{
    cmdSaveNew = MakeButton(this, QStringLiteral("cmdSaveNew"), QStringLiteral("&Save"),
                            QStringLiteral(" Save details and create another new entry "));
    cmdEdit = MakeButton(this, QStringLiteral("cmdEdit"), QStringLiteral("&Edit"), QStringLiteral(" Edit item highlighted list item "));
    cmdCalc = MakeButton(this, QStringLiteral("cmdCalc"), QStringLiteral("C&alculator"), QStringLiteral(" Use a Calculator "));
    cmdDelete = MakeButton(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"),
                           QStringLiteral(" Delete highlighted list entry "));
    cmdPrint = MakeButton(this, QStringLiteral("cmdPrint"), QStringLiteral("&Print"), QStringLiteral(" Print highlighted list entry "));
    cmdClear = MakeButton(this, QStringLiteral("cmdClear"), QStringLiteral("&Clear"), QStringLiteral(" Clear all fields "));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"), QStringLiteral(" Close this screen "));
    cboPrinter = MakeComboBox(this, QStringLiteral("cboPrinter"),
                              QStringLiteral(" Printer used for printing Tipping / Weigh Bridge Tickets "));
    // Holds the copy count of the current direction; SavePrintSettings reads it back.
    txtPrintCopies = MakeTextBox(this, QStringLiteral("txtPrintCopies"), 5, QStringLiteral(" Number of Copies to Print "));
    txtPrintCopies->setAlignment(Qt::AlignCenter);
    txtPrintCopies->setMaximumWidth(txtPrintCopies->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    // Shows only the template's file name; its folder is kept in the box's "tag" property by
    // showTemplate.
    txtTemplate = MakeTextBox(this, QStringLiteral("txtTemplate"), 0,
                              QStringLiteral(" Template File to Use for Printing Waste Coming into / going out of the Yard "));
    cmdTTmpIn = MakeButton(this, QStringLiteral("cmdTTmpIn"), QStringLiteral("..."));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdSaveNew, cmdEdit, cmdCalc, cmdDelete, cmdPrint, cmdClear, cmdClose})
        buttons->addWidget(b);
    buttons->addSpacing(12);
    buttons->addWidget(MakeLabel(this, QStringLiteral("Prn:")));
    buttons->addWidget(cboPrinter, 2);
    buttons->addWidget(txtPrintCopies);
    buttons->addWidget(MakeLabel(this, QStringLiteral("Template:")));
    buttons->addWidget(txtTemplate, 1);
    buttons->addWidget(cmdTTmpIn);
    return buttons;
}

// ---- Events ----------------------------------------------------------------------------------------

void frmTipping::wire()
{
    // The filter goes on every named child so eventFilter sees their focus, mouse and key events;
    // the partner caption is installed again explicitly.
    ui::InstallFormBehaviour(this);
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->objectName().isEmpty())
            w->installEventFilter(this);
    lblCustRef->installEventFilter(this);

    ui::Connect(chkGoodsOut, &QCheckBox::toggled, this, [this] { chkGoodsOut_Click(); });
    // toggled fires for the option switched off as well, so only the one switched on acts: 0 for
    // In, 1 for Out, 2 for Both.
    ui::Connect(optIn, &QRadioButton::toggled, this, [this](bool on) { if (on) optDirection_Click(0); });
    ui::Connect(optOut, &QRadioButton::toggled, this, [this](bool on) { if (on) optDirection_Click(1); });
    ui::Connect(optBoth, &QRadioButton::toggled, this, [this](bool on) { if (on) optDirection_Click(2); });
    // clicked, unlike toggled, comes only from the user, so units set by open, ShowEntry or
    // ClearEntry are not stored as the station's choice.
    ui::Connect(optCuYd, &QRadioButton::clicked, this, [this] { unitChosen(); });
    ui::Connect(optKg, &QRadioButton::clicked, this, [this] { unitChosen(); });

    // activated fires only on the user's pick; leaving either box reaches applyCharge or
    // selectPartner through eventFilter too.
    ui::Connect(cboTippChrg, &QComboBox::activated, this, [this] { applyCharge(); });
    ui::Connect(cboPartRef, &QComboBox::activated, this, [this] { selectPartner(); });
    ui::Connect(cboRegNo, &QComboBox::activated, this, [this] {
        // A picked lorry fills the entry from its earlier ticket through RecallByLorry, which
        // shares state with the other ticket routines.
        TicketEntry e = Entry();
        RecallByLorry(*gDB, e, state);
        // Get Tare: a lorry weighed before brings its tare, so it is weighed only once, laden.
        if (mGetTare)
            RecallTare(*gDB, e, state);
        ShowEntry(e);
    });
    ui::Connect(cboMatCode, &QComboBox::activated, this, [this] { cboMatCode_Left(); });
    ui::Connect(cboDisposalSite, &QComboBox::activated, this, [this] { cboDisposalSite_Click(); });
    ui::Connect(cboPrinter, &QComboBox::activated, this, [this] { SavePrintSettings(); });
    // The finder button searches with the code box's text, not the words in the finder box.
    ui::Connect(cmdFind, &QPushButton::clicked, this, [this] { FindWaste(*gDB, this, cboMatCode->currentText()); });
    ui::Connect(lvwFind, &QTreeWidget::itemClicked, this, [this] { lvwFind_Pick(); });
    ui::Connect(cmdExempt, &QPushButton::clicked, this, [this] { cmdExempt_Click(); });
    ui::Connect(cmdHazSelect, &QPushButton::clicked, this, [this] { cmdHazSelect_Click(); });
    // Each calculator in turn until one starts; when none starts, nothing is reported.
    ui::Connect(cmdCalc, &QPushButton::clicked, this, [] {
        // The desktop's calculator, whichever is there; none is no fault.
        for (const char* program : {"gnome-calculator", "kcalc", "galculator", "xcalc"})
            if (sys::StartProgram(QString::fromLatin1(program)))
                return;
    });
    ui::Connect(cmdSaveNew, &QPushButton::clicked, this, [this] { cmdSaveNew_Click(); });
    // Edit and a click on a row both load the current row.
    ui::Connect(cmdEdit, &QPushButton::clicked, this, [this] { LoadTicket(); });
    ui::Connect(lvw, &QTreeWidget::itemClicked, this, [this] { LoadTicket(); });
    ui::Connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    ui::Connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    ui::Connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    ui::Connect(cmdTTmpIn, &QPushButton::clicked, this, [this] { cmdTTmpIn_Click(); });
    // The ticket date's calendar leaves the list alone; the From date's relists afterwards.
    ui::Connect(cmdDateLUp, &QPushButton::clicked, this, [this] { pickDate(txtDate, false); });
    ui::Connect(cmdDFrLUp, &QPushButton::clicked, this, [this] { pickDate(txtFrom, true); });
}

bool frmTipping::eventFilter(QObject* obj, QEvent* e)
{
    return ui::HandleEvent(this, e, [&] {
        auto* w = qobject_cast<QWidget*>(obj);
        // Only widget events are handled here; anything else passes straight to QWidget.
        if (!w)
            return QWidget::eventFilter(obj, e);
        switch (e->type()) {
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            // Focus lost to a popup, such as a combo's own list, or to another window is not
            // leaving the box, so nothing is recalculated.
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
                break;
            if (w == txt1stWeight)
                weightLeft(true);
            else if (w == txt2ndWeight)
                weightLeft(false);
            else if (w == txtNettWeight) {
                // A nett typed differently from the last calculated one is marked as typed, after
                // which weightLeft no longer recalculates it; the charge follows the nett either
                // way.
                if (WeightValue(txtNettWeight->text()) != state.mNettWeight)
                    state.mNettEdited = true;
                applyCharge();
            } else if (w == txtTNett || w == txtDNett) {
                // A charge typed over takes its VAT with it (the total too, unless typed).
                TicketEntry entry = Entry();
                // The third argument lets the total be recalculated only while it has not been
                // typed over; when it is recalculated, state.mTotal takes it as the new calculated
                // value.
                if (RepriceTicketVAT(*gDB, entry, !state.mTotalEdited)) {
                    txtVAT->setText(entry.txtVAT);
                    txtGTotal->setText(entry.txtGTotal);
                    if (!state.mTotalEdited)
                        state.mTotal = ChargeValue(entry.txtGTotal);
                }
            } else if (w == txtGTotal) {
                // Both sides are formatted to two decimals, so "10.5" against a calculated 10.5
                // (both "10.50") is no edit; any other value marks the total as typed, which stops
                // applyCharge from repricing.
                if (vb::Format(ChargeValue(txtGTotal->text()), kMoneyPattern) != vb::Format(state.mTotal, kMoneyPattern))
                    state.mTotalEdited = true;
            } else if (w == cboTippChrg)
                applyCharge();
            else if (w == cboPartRef)
                selectPartner();
            else if (w == txtProducer) {
                // Only an empty consignment is prefilled: producer "ab12" gives "AB12/", and for
                // EXEMPT the first six letters of the carrier are used, so "haulage1" gives
                // "HAULAG/".
                if (txtConsignment->text().isEmpty()) {
                    const QString producer = txtProducer->text();
                    if (!producer.isEmpty() && producer.toUpper() != QLatin1String("EXEMPT"))
                        txtConsignment->setText(producer.toUpper() + QLatin1Char('/'));
                    else if (producer.toUpper() == QLatin1String("EXEMPT") && !txtCarrier->text().isEmpty())
                        txtConsignment->setText(txtCarrier->text().left(6).toUpper() + QLatin1Char('/'));
                }
            } else if (w == cboMatCode)
                cboMatCode_Left();
            else if (w == txtFrom || w == cboPRef)
                ListTickets();
            else if (w == txtTemplate)
                SavePrintSettings();
            else if (w == lvwFind)
                lvwFind->hide();
            break;
        }
        case QEvent::FocusIn:
            // Entering the lorry or code combos or the finder selects their text so typing
            // replaces it; the consignment puts the cursor at the end, after any prefix.
            if (w == cboRegNo || w == cboMatCode)
                static_cast<QComboBox*>(w)->lineEdit()->selectAll();
            else if (w == txtSWFind)
                txtSWFind->selectAll();
            else if (w == txtConsignment)
                txtConsignment->setCursorPosition(int(txtConsignment->text().size()));
            break;
        case QEvent::MouseButtonRelease:
            if (w == txtSWFind)
                txtSWFind->selectAll();
            else if (w == lblCustRef)
                cboPartRef->setFocus();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (w == lblCustRef)
                cboPartRef->setFocus();
            break;
        case QEvent::KeyPress:
            // Space on the list loads the current ticket and is consumed, so the list does not act
            // on it as well.
            if (w == lvw && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
                LoadTicket();
                return true;
            }
            break;
        case QEvent::KeyRelease:
            // Key releases go to keyReleased, which therefore runs after the key has already acted
            // in the box.
            keyReleased(w, static_cast<QKeyEvent*>(e));
            break;
        default:
            break;
        }
        return QWidget::eventFilter(obj, e);
    });
}

void frmTipping::keyReleased(QWidget* w, QKeyEvent* k)
{
    // Auto-repeated releases are ignored, so holding a key down runs a search or a jump once.
    if (k->isAutoRepeat())
        return;
    const int code = ui::VbKeyCode(k);
    const int shift = shiftState(k);
    if (w == txtSWFind) {
        // In the finder, Space searches with the words so far and Escape empties the box and hides
        // the list; any other key may be an Alt jump.
        if (code == ui::vbKeySpace)
            FindWaste(*gDB, this, txtSWFind->text());
        else if (code == ui::vbKeyEscape) {
            txtSWFind->clear();
            lvwFind->hide();
        } else
            FocusFieldByAltKey(code, shift);
    } else if (w == lvwFind) {
        // Any key released on the finder list hides it; Escape returns to an emptied finder box.
        lvwFind->hide();
        if (code == ui::vbKeyEscape) {
            txtSWFind->clear();
            txtSWFind->setFocus();
        } else
            FocusFieldByAltKey(code, shift);
    } else if (w == txtDate || w == txtFrom) {
        // A function key's answer is written into the date box, after which the ticket date moves
        // on and the From date relists; "find", "ok" and "cancel" do nothing here, and a key with
        // no answer may be an Alt jump.
        const QString action = FunctionKeyAction(code, shift, true);
        if (isDateAnswer(action)) {
            auto* box = static_cast<QLineEdit*>(w);
            box->setText(action);
            if (w == txtDate)
                focusNextChild();
            else
                ListTickets();
        } else if (action.isEmpty())
            FocusFieldByAltKey(code, shift);
    } else if (w == txtPrintCopies) {
        // The copy count is stored on every key release, so the direction's count follows the
        // typing.
        SavePrintSettings();
        FocusFieldByAltKey(code, shift);
    } else if (w == optKg || w == optCuYd) {
        FocusFieldByAltKey(code, shift);
        unitChosen();
    } else {
        // Only these controls pass their key releases on to the Alt jumps; named controls not
        // handled above and not in this list never jump.
        static const QList<const char*> jumpers = {
            "cboDisposal", "cboLocation", "cboPartRef", "cboPhysForm", "cboPRef", "cboPrinter", "cboRegNo",
            "cboTippChrg", "cboMatCode", "chkGoodsOut", "lvw", "txtCarrier", "txtCarrierDtls", "txtComments",
            "txtConsignment", "txtDNett", "txtGTotal", "txt1stWeight", "txt2ndWeight", "txtHazard", "txtNettWeight",
            "txtProducer", "txtTemplate", "txtTNett"};
        for (const char* name : jumpers)
            if (w->objectName() == QLatin1String(name)) {
                FocusFieldByAltKey(code, shift);
                break;
            }
    }
}

void frmTipping::FocusFieldByAltKey(int keyCode, int shift)
{
    // Only Alt alone jumps; keyCode is a VB key code, where letters and digits equal their
    // uppercase ASCII codes, matching the captions' leading characters.
    if (shift != 4)
        return;
    QWidget* target = nullptr;
    switch (keyCode) {
    case '0': target = chkGoodsOut; break;
    // With cubic yards the weight boxes are hidden and the nett box holds the volume, captioned "1
    // Waste Volume", so Alt+1 goes there instead.
    case '1': target = optKg->isChecked() ? static_cast<QWidget*>(txt1stWeight) : txtNettWeight; break;
    case '2': target = txt2ndWeight; break;
    case '3': target = cboPartRef; break;
    case '4': target = txtProducer; break;
    case '5': target = cboRegNo; break;
    case '6': target = txtCarrier; break;
    case '7': target = txtConsignment; break;
    case '8': target = txtSWFind; break;
    case '9': target = cboMatCode; break;
    case 'G': target = txtHazard; break;
    case 'J': target = cboPhysForm; break;
    case 'K': target = cboDisposal; break;
    case 'M': target = cboLocation; break;
    case 'O': target = cboTippChrg; break;
    case 'Q': target = txtTNett; break;
    case 'V': target = txtDNett; break;
    default: break;
    }
    if (target)
        target->setFocus(Qt::ShortcutFocusReason);
}

// ---- Opening ---------------------------------------------------------------------------------------

void frmTipping::open()
{
    SetHelpTopic(QStringLiteral("frmTipping"));
    setWindowTitle(MakeCaption(QStringLiteral("Tipping")));
    // The wait cursor lasts until open returns.
    ui::WaitCursor wait;

    // Goods out starts ticked only when the company setting is exactly 1.
    chkGoodsOut->setChecked(SettingNumber(GetOpt(QStringLiteral("#Global"), QStringLiteral("Tipping_GoodsOut"))) == 1);
    state.mNettEdited = false;

    const QColor window = shell::ColourOfValue(shell::kColourWindowBackground);
    const QColor face = shell::ColourOfValue(shell::kColourButtonFace);
    const char* boxKeys[] = {"Tipping_1WBG", "Tipping_2WBG", "Tipping_NWBG", "Tipping_TABG"};
    QLineEdit* boxes[] = {txt1stWeight, txt2ndWeight, txtNettWeight, txtGTotal};
    // A colour setting of 0 means none, so the box takes the window background; mBoxColours keeps
    // the colour actually applied.
    for (int i = 0; i < 4; ++i) {
        const int32_t v = shell::ColourValueOfSetting(GetOpt(QStringLiteral("#Global"), QString::fromLatin1(boxKeys[i])), 0);
        mBoxColours[i] = v == 0 ? window : shell::ColourOfValue(v);
        setBackground(boxes[i], mBoxColours[i]);
    }
    const int32_t in = shell::ColourValueOfSetting(GetOpt(QStringLiteral("#Global"), QStringLiteral("Tipping_GIC")), 0);
    const int32_t out = shell::ColourValueOfSetting(GetOpt(QStringLiteral("#Global"), QStringLiteral("Tipping_GOC")), 0);
    // With no direction colour set, the panel takes the button face colour.
    mInColour = in == 0 ? face : shell::ColourOfValue(in);
    mOutColour = out == 0 ? face : shell::ColourOfValue(out);
    showDirectionColours();

    txtHazard->setToolTip(kHazardTip);
    // Each option is on only when its setting is exactly 1; mGetTare makes a picked lorry bring
    // its tare as well.
    mGetTare = SettingNumber(GetOpt(QStringLiteral("#Global"), QStringLiteral("GetTare"))) == 1;
    mGetRef = SettingNumber(GetOpt(QStringLiteral("#Global"), QStringLiteral("GetRef"))) == 1;
    mGetLoc = SettingNumber(GetOpt(QStringLiteral("#Global"), QStringLiteral("GetLoc"))) == 1;

    cboPrinter->clear();
    // The no-printer entry comes first, ahead of the printer names with their ports.
    cboPrinter->addItem(QString::fromLatin1(kNoPrinterEntry));
    cboPrinter->addItems(report::PrinterNamesWithPorts());

    const QString st = gStationID;
    // The unit this station last worked in, else the company's: kilograms unless cubic yards.
    QString units = GetOpt(st, QStringLiteral("TippingUnits"));
    if (units.trimmed().isEmpty())
        units = GetOpt(QStringLiteral("#Global"), QStringLiteral("TippingUnits"));
    // Any value but CuYd, in any letter case, means kilograms, so an empty setting at both levels
    // gives kilograms.
    mDefaultKg = units.trimmed().compare(QLatin1String("CuYd"), Qt::CaseInsensitive) != 0;
    optKg->setChecked(mDefaultKg);
    optCuYd->setChecked(!mDefaultKg);
    SetUnitCaptions();

    // The station's last print settings of each direction; where it has none yet, those of its
    // weighbridge ticket in Printing Options, then its ticket printer and count.
    const printing::TipPrintValues cfg = printing::ReadPrintOptions(*gDB, st).tip;
    // The configured printer, joined with its port when it has one.
    const QString cfgPrinter = cfg.port.trimmed().isEmpty() ? cfg.printer : cfg.printer + QStringLiteral(" on ") + cfg.port;
    const char* copiesKeys[] = {"TipInPrCopies", "TipOutPrCopies"};
    const char* tmplKeys[] = {"TipInTmpl", "TipOutTmpl"};
    const char* prnKeys[] = {"TipInPrn", "TipOutPrn"};
    const QString cfgTemplates[] = {cfg.templateIn, cfg.templateOut};
    // For direction 0 (in) and 1 (out) separately, each setting falls back in turn: copies to the
    // configured count, then gTipNo, then 1; the template to the configured one, lowercased; the
    // printer to the configured one, then gTipPrn. No station count, a configured count of 0 and a
    // gTipNo of 2 give 2 copies.
    for (size_t d = 0; d < 2; ++d) {
        mPrCopies[d] = SettingInt16(GetOpt(st, QString::fromLatin1(copiesKeys[d])));
        if (mPrCopies[d] <= 0)
            mPrCopies[d] = SettingInt16(cfg.copies);
        if (mPrCopies[d] <= 0)
            mPrCopies[d] = gTipNo > 0 ? gTipNo : int16_t(1);
        mTmpl[d] = GetOpt(st, QString::fromLatin1(tmplKeys[d])).toLower();
        if (mTmpl[d].trimmed().isEmpty())
            mTmpl[d] = cfgTemplates[d].trimmed().toLower();
        mPrn[d] = GetOpt(st, QString::fromLatin1(prnKeys[d]));
        if (mPrn[d].trimmed().isEmpty())
            mPrn[d] = cfgPrinter.trimmed().isEmpty() ? gTipPrn : cfgPrinter;
    }

    // Each tariff's number rides as item data, which tariffId reads.
    cboTippChrg->clear();
    for (const TariffRef& t : TariffRefs(*gDB))
        cboTippChrg->addItem(t.ref, int(t.id));
    cboPhysForm->clear();
    cboPhysForm->addItems(PhysicalForms(*gDB));
    cboDisposal->clear();
    cboDisposal->addItems(DisposalModes(*gDB));
    cboDisposalSite->clear();
    cboDisposalSite->addItems(DisposalSiteNames(*gDB));
    cboTippChrg->setCurrentIndex(-1);
    cboDisposalSite->setCurrentIndex(-1);

    // ListType 1, 2 and 3 choose In, Out and Both, and checking one runs optDirection_Click, which
    // lists the tickets; any other value leaves the options as built.
    const int16_t listType = SettingInt16(GetOpt(st, QStringLiteral("ListType")));
    if (listType == 1)
        optIn->setChecked(true);
    else if (listType == 2)
        optOut->setChecked(true);
    else if (listType == 3)
        optBoth->setChecked(true);

    // Only "C" means a customer; any other saved value, empty included, shows S for supplier.
    txtPartner->setText(GetOpt(st, QStringLiteral("TipPartner")));
    SetPartnerType(txtPartner->text() == QLatin1String("C"));

    cboRegNo->clear();
    cboRegNo->addItems(TipHistoryValues(*gDB, QStringLiteral("LorryReg")));
    cboLocation->clear();
    cboLocation->addItems(TipHistoryValues(*gDB, QStringLiteral("Location")));
    cboMatCode->clear();
    cboMatCode->addItems(TipHistoryValues(*gDB, QStringLiteral("EWCCode")));
    // The lorry, location and code boxes open with history entries listed but none chosen.
    for (QComboBox* c : {cboRegNo, cboLocation, cboMatCode})
        c->setCurrentIndex(-1);

    FillPartnerLists();

    state.mTipInChrg = GetOpt(st, QStringLiteral("TipInChrg"));
    state.mTipOutChrg = GetOpt(st, QStringLiteral("TipOutChrg"));
    // The tariff is kept per direction as a list position in state.mTipInChrg and
    // state.mTipOutChrg; a position of 0 chooses nothing.
    const int pos = int(SettingNumber(chkGoodsOut->isChecked() ? state.mTipOutChrg : state.mTipInChrg));
    // A position past the end of the list chooses nothing.
    cboTippChrg->setCurrentIndex(pos != 0 && pos < cboTippChrg->count() ? pos : -1);

    ApplyPrintDefaults();
    InitListDates();
    ListTickets();
    // SaveTippingSettings compares the goods-out box against this at closing.
    m_goodsOutOpened = chkGoodsOut->isChecked();
}

void frmTipping::unitChosen()
{
    // The captions and visible boxes follow the unit first.
    SetUnitCaptions();
    // The unit chosen is this station's from now on: the next ticket and the next opening keep it.
    mDefaultKg = optKg->isChecked();
    SetOpt(gStationID, QStringLiteral("TippingUnits"), mDefaultKg ? QStringLiteral("Kg") : QStringLiteral("CuYd"));
}

void frmTipping::showDirectionColours()
{
    // The entry panel and the goods-out box take the out colour while goods out is ticked, and the
    // in colour otherwise.
    const QColor c = chkGoodsOut->isChecked() ? mOutColour : mInColour;
    setBackground(picEntry, c);
    setBackground(chkGoodsOut, c);
}

void frmTipping::showTemplate(const QString& path)
{
    // The box shows only the file name; the folder, with a trailing separator from AddBackslash,
    // goes into the "tag" property, and SavePrintSettings and cmdPrint_Click join the two back.
    txtTemplate->setText(FileNamePart(path));
    txtTemplate->setProperty("tag", AddBackslash(PathPart(path)));
}

// ---- The screen's routines ---------------------------------------------------------------------------

int frmTipping::direction() const { return chkGoodsOut->isChecked() ? 1 : 0; }

void frmTipping::ListTickets()
{
    QString filter = cboPRef->currentText();
    // Entries starting with "==" in the partner filter are separators: picking one lists every
    // partner and empties the box.
    if (filter.startsWith(QLatin1String("=="))) {
        filter.clear();
        cboPRef->setCurrentIndex(-1);
        cboPRef->setEditText(QString());
    }
    // "I" or "O" limits the list to one direction; Both passes an empty string.
    const QString inOut = optIn->isChecked() ? QStringLiteral("I") : optOut->isChecked() ? QStringLiteral("O") : QString();
    const auto rows = ListTicketRows(*gDB, txtFrom->text(), inOut, filter);
    lvw->clear();
    const int32_t onScreen = ticketNumberOf(lblTicketNo->text());
    QTreeWidgetItem* selected = nullptr;
    for (const QStringList& row : rows) {
        auto* item = new QTreeWidgetItem(lvw, row);
        // The row's number with an "R" appended is its key; LoadTicket and cmdDelete_Click read
        // the number back from it with vb::Val.
        item->setData(0, Qt::UserRole, row.value(0) + QLatin1Char('R'));
        for (int c : {8, 9, 10, 11})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // The ticket on screen is selected again in the new list when it is still listed there.
        if (onScreen > 0 && ticketNumberOf(row.value(0)) == onScreen)
            selected = item;
    }
    if (selected)
        lvw->setCurrentItem(selected);
    FitColumns(lvw);
}

void frmTipping::InitListDates()
{
    const QString inOut = optIn->isChecked() ? QStringLiteral("I") : optOut->isChecked() ? QStringLiteral("O") : QString();
    const QString latest = LatestTicketDate(*gDB, inOut);
    // From starts at the direction's latest ticket date, or today when there is none; the ticket
    // date always starts at today.
    txtFrom->setText(latest.isEmpty() ? today() : latest);
    txtDate->setText(today());
}

void frmTipping::FillPartnerLists()
{
    const PartnerLists lists = ReadPartnerLists(*gDB);
    // Both partner combos get the same references, with each partner's number as item data;
    // mSupplierStart goes with the picked index to ApplyPartner.
    for (QComboBox* c : {cboPRef, cboPartRef}) {
        c->clear();
        for (int i = 0; i < lists.refs.size(); ++i)
            c->addItem(lists.refs[i], lists.numbers[i]);
        c->setCurrentIndex(-1);
    }
    mSupplierStart = lists.supplierStart;
}

void frmTipping::SetPartnerType(bool isCustomer)
{
    txtPartner->setText(isCustomer ? QStringLiteral("C") : QStringLiteral("S"));
    // A customer shows on light cyan, a supplier on light orange, with tooltips to match.
    setBackground(txtPartner, isCustomer ? QColor(192, 255, 255) : QColor(255, 224, 192));
    txtPartner->setToolTip(isCustomer ? QStringLiteral(" Customer ") : QStringLiteral(" Supplier "));
    txtPartDtls->setToolTip(isCustomer ? QStringLiteral(" Customer Details ") : QStringLiteral(" Supplier Details "));
}

void frmTipping::SetUnitCaptions()
{
    const bool kg = optKg->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Label5), static_cast<QWidget*>(txt1stWeight), static_cast<QWidget*>(Label12),
                       static_cast<QWidget*>(txt2ndWeight)}) {
        // With cubic yards the two weight boxes and their captions are hidden and disabled,
        // leaving only the nett box, which then holds the volume.
        w->setVisible(kg);
        w->setEnabled(kg);
    }
    lblINett->setText(kg ? QStringLiteral("Nett Weight") : QStringLiteral("1 Waste Volume"));
    txtNettWeight->setToolTip(kg ? QStringLiteral(" Nett Weight of Waste ") : QStringLiteral(" Volume of Waste in Cubic Yards "));
}

void frmTipping::ClearEntry()
{
    // m_clearing stops a nested ClearEntry, and makes chkGoodsOut_Click return at once while
    // ClearControls resets the boxes.
    if (m_clearing)
        return;
    m_clearing = true;
    const bool wasOut = chkGoodsOut->isChecked();
    ClearControls(this, kKeepOnClear);
    cboDisposalSite->setProperty("tag", QString());
    cboDisposalSite->setToolTip(QString());
    txtHaz->hide();
    cmdSaveNew->setEnabled(true);
    cmdDelete->setEnabled(true);
    lblTicketNo->setText(QStringLiteral("New"));
    m_clearing = false;
    // Clearing always returns to goods in, with the box's usual reaction.
    if (wasOut)
        chkGoodsOut_Click();

    // With cubic yards as the default neither option shows chosen.
    optKg->setAutoExclusive(false);
    optCuYd->setAutoExclusive(false);
    optKg->setChecked(mDefaultKg);
    if (mDefaultKg)
        optCuYd->setChecked(false);
    optKg->setAutoExclusive(true);
    optCuYd->setAutoExclusive(true);
    SetUnitCaptions();
    txtHazard->setToolTip(kHazardTip);
    // The direction's tariff position and print settings are put back as at opening.
    const int pos = int(SettingNumber(chkGoodsOut->isChecked() ? state.mTipOutChrg : state.mTipInChrg));
    cboTippChrg->setCurrentIndex(pos != 0 && pos < cboTippChrg->count() ? pos : -1);
    ApplyPrintDefaults();
    // The calculated nett and total and their typed flags reset, so weights and tariff drive the
    // new ticket again; dropping the stored stamp makes the next save add a ticket.
    state.mNettWeight = 0;
    state.mTotal = 0;
    state.mNettEdited = false;
    state.mTotalEdited = false;
    state.mStoredStamp.clear();
    mSavedProducer.clear();
    // m_shown is still null while the constructor runs open.
    if (m_shown)
        m_shown->RememberNew();
}

void frmTipping::cmdClear_Click()
{
    if (m_shown->MayReplace(QStringLiteral("start a new ticket")))
        ClearEntry();
}

void frmTipping::ApplyPrintDefaults()
{
    // Direction 0 takes the in settings and 1 the out settings.
    const size_t d = size_t(direction());
    showTemplate(mTmpl[d]);
    txtPrintCopies->setText(QString::number(mPrCopies[d]));
    ShowComboEntry(cboPrinter, mPrn[d]);
}

void frmTipping::SavePrintSettings()
{
    // The current direction's three values are taken from the boxes, then both directions' values
    // are stored for this station, so switching direction never loses the other's.
    const size_t d = size_t(direction());
    mPrCopies[d] = SettingInt16(txtPrintCopies->text());
    mTmpl[d] = txtTemplate->property("tag").toString() + txtTemplate->text();
    mPrn[d] = cboPrinter->currentText();
    const QString st = gStationID;
    SetOpt(st, QStringLiteral("TipInPrCopies"), QString::number(mPrCopies[0]));
    SetOpt(st, QStringLiteral("TipOutPrCopies"), QString::number(mPrCopies[1]));
    SetOpt(st, QStringLiteral("TipInTmpl"), mTmpl[0]);
    SetOpt(st, QStringLiteral("TipOutTmpl"), mTmpl[1]);
    SetOpt(st, QStringLiteral("TipInPrn"), mPrn[0]);
    SetOpt(st, QStringLiteral("TipOutPrn"), mPrn[1]);
}

void frmTipping::SaveTippingSettings()
{
    const QString st = gStationID;
    // The company's direction follows this screen only where it was changed here: a station that
    // closes as it opened leaves what another station closed with since.
    if (chkGoodsOut->isChecked() != m_goodsOutOpened)
        SetOpt(QStringLiteral("#Global"), QStringLiteral("Tipping_GoodsOut"), chkGoodsOut->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Out is stored as 2 and Both as 3; In, or no option chosen, is stored as 1.
    SetOpt(st, QStringLiteral("ListType"),
           optOut->isChecked() ? QStringLiteral("2") : optBoth->isChecked() ? QStringLiteral("3") : QStringLiteral("1"));
    SetOpt(st, QStringLiteral("TippRef"), cboPRef->currentText());
    SetOpt(st, QStringLiteral("TipInChrg"), state.mTipInChrg);
    SetOpt(st, QStringLiteral("TipOutChrg"), state.mTipOutChrg);
    SetOpt(st, QStringLiteral("TipInPrCopies"), QString::number(mPrCopies[0]));
    SetOpt(st, QStringLiteral("TipOutPrCopies"), QString::number(mPrCopies[1]));
    SetOpt(st, QStringLiteral("TipInTmpl"), mTmpl[0]);
    SetOpt(st, QStringLiteral("TipOutTmpl"), mTmpl[1]);
    SetOpt(st, QStringLiteral("TipInPrn"), mPrn[0]);
    SetOpt(st, QStringLiteral("TipOutPrn"), mPrn[1]);
    SetOpt(st, QStringLiteral("TipPartner"), txtPartner->text());
}

// ---- The entry as a value ------------------------------------------------------------------------------

TicketEntry frmTipping::Entry() const
{
    // m_form reads the bound boxes; the rest is filled by hand: the units, the tariff text, the
    // tariff's list position only when the selected entry shows that text (typed text gives -1),
    // and the disposal site's licence kept in its tag.
    TicketEntry e;
    m_form->Read(e);
    e.optKg = optKg->isChecked();
    e.cboTippChrg = cboTippChrg->currentText();
    const int i = cboTippChrg->currentIndex();
    e.cboTippChrgIndex = i >= 0 && cboTippChrg->itemText(i) == e.cboTippChrg ? i : -1;
    e.cboDisposalSiteTag = cboDisposalSite->property("tag").toString();
    return e;
}

void frmTipping::ShowEntry(const TicketEntry& e)
{
    m_form->Show(e);
    SetPartnerType(e.txtPartner == QLatin1String("C"));
    // The units are two options, the captions of the weights going with them.
    if (e.optKg != optKg->isChecked()) {
        (e.optKg ? optKg : optCuYd)->setChecked(true);
        SetUnitCaptions();
    }
    // The tariff is chosen by its place in the list, the text alone not saying which.
    if (cboTippChrg->currentText() != e.cboTippChrg || cboTippChrg->currentIndex() != e.cboTippChrgIndex)
        ShowComboEntry(cboTippChrg, e.cboTippChrg);
    cboDisposalSite->setProperty("tag", e.cboDisposalSiteTag);
}

// ---- Handlers -------------------------------------------------------------------------------------------

int16_t frmTipping::tariffId() const
{
    // The selected entry's number when it shows the box's text; otherwise the first entry equal to
    // the text ignoring case, so typed "gen" matches an entry "GEN"; otherwise 0 for no tariff.
    const QString text = cboTippChrg->currentText();
    const int i = cboTippChrg->currentIndex();
    if (i >= 0 && cboTippChrg->itemText(i) == text)
        return int16_t(cboTippChrg->itemData(i).toInt());
    if (!text.isEmpty())
        for (int j = 0; j < cboTippChrg->count(); ++j)
            if (cboTippChrg->itemText(j).compare(text, Qt::CaseInsensitive) == 0)
                return int16_t(cboTippChrg->itemData(j).toInt());
    return 0;
}

void frmTipping::applyCharge()
{
    // A total typed over is left alone: nothing is repriced while state.mTotalEdited holds.
    if (state.mTotalEdited)
        return;
    TicketEntry e = Entry();
    // The screen changes only when ApplyTippingCharge reports a result.
    if (ApplyTippingCharge(*gDB, refdata::LoadedVATRates(), e, state, tariffId()))
        m_form->Show(e);
}

void frmTipping::chkGoodsOut_Click()
{
    if (m_clearing)
        return;
    // The colours and the template follow the box at once, whatever happens next.
    showDirectionColours();
    showTemplate(mTmpl[size_t(direction())]);
    // When the list shows only the other direction it must switch to Both, which may clear a saved
    // ticket on screen: the user is asked once here, and m_clearAgreed keeps optDirection_Click
    // from asking again.
    if ((optIn->isChecked() && chkGoodsOut->isChecked()) || (optOut->isChecked() && !chkGoodsOut->isChecked())) {
        if (!directionMayClear()) {
            // No: the ticket keeps its direction.
            m_settingOptions = true;
            // Unticking back raises chkGoodsOut_Click again; m_settingOptions lets its
            // directionMayClear pass without asking, and the restored direction matches the list,
            // so nothing more follows.
            chkGoodsOut->setChecked(!chkGoodsOut->isChecked());
            m_settingOptions = false;
            return;
        }
        m_clearAgreed = true;
        optBoth->setChecked(true);
        m_clearAgreed = false;
    }
}

bool frmTipping::showsSavedTicket() const
{
    // Any label text other than "New", in any case, counts as a saved ticket.
    return lblTicketNo->text().compare(QLatin1String("New"), Qt::CaseInsensitive) != 0;
}

bool frmTipping::directionMayClear()
{
    // The user is asked only when a saved ticket is on screen and the change is the user's;
    // internal option changes and a change already agreed pass without asking.
    if (m_settingOptions || m_clearAgreed || !showsSavedTicket())
        return true;
    return m_shown->MayReplace(QStringLiteral("start a new ticket"));
}

void frmTipping::restoreDirection()
{
    // m_settingOptions stops the toggles raised here from asking or clearing; m_listChoice holds
    // the last option the user was allowed, 0 In, 1 Out, 2 Both, and a negative value unticks all
    // three with auto-exclusivity lifted.
    m_settingOptions = true;
    QRadioButton* options[] = {optIn, optOut, optBoth};
    if (m_listChoice >= 0) {
        options[m_listChoice]->setChecked(true);
    } else {
        for (QRadioButton* o : options) {
            o->setAutoExclusive(false);
            o->setChecked(false);
            o->setAutoExclusive(true);
        }
    }
    m_settingOptions = false;
}

void frmTipping::optDirection_Click(int which)
{
    if (!directionMayClear()) {
        // No: the ticket stays, with the direction and the list it was shown with.
        restoreDirection();
        return;
    }
    m_listChoice = which;
    // In and Out set the goods-out box to match, which runs chkGoodsOut_Click when the box
    // actually changes.
    if (which == 0)
        chkGoodsOut->setChecked(false);
    else if (which == 1)
        chkGoodsOut->setChecked(true);
    ListTickets();
    // A saved ticket is cleared off the screen unless the change came from loading or restoring,
    // which raise m_settingOptions.
    if (showsSavedTicket() && !m_settingOptions)
        ClearEntry();
    // Both keeps the print settings of whichever direction the ticket already has.
    if (which < 2) {
        const size_t d = size_t(which);
        ShowComboEntry(cboPrinter, mPrn[d]);
        txtPrintCopies->setText(QString::number(mPrCopies[d]));
        showTemplate(mTmpl[d]);
    }
}

void frmTipping::weightLeft(bool first)
{
    QLineEdit* box = first ? txt1stWeight : txt2ndWeight;
    // A typed weight is rewritten in the weight pattern; an empty box stays empty.
    if (!box->text().isEmpty())
        box->setText(vb::Format(WeightValue(box->text()), kWeightPattern));
    // The nett is recalculated from the weights unless it was typed; leaving the first weight does
    // so only in kilograms, leaving the second always. The charge is reapplied either way.
    if ((!first || optKg->isChecked()) && !state.mNettEdited) {
        TicketEntry e = Entry();
        CalcNettWeight(e, state);
        txt1stWeight->setText(e.txt1stWeight);
        txt2ndWeight->setText(e.txt2ndWeight);
        txtNettWeight->setText(e.txtNettWeight);
    }
    applyCharge();
}

void frmTipping::selectPartner()
{
    TicketEntry e = Entry();
    // The index counts only when the selected entry shows the text in the box; typed text passes
    // -1.
    int index = cboPartRef->currentIndex();
    if (index >= 0 && cboPartRef->itemText(index) != e.cboPartRef)
        index = -1;
    const bool separator = e.cboPartRef.startsWith(QLatin1String("=="));
    ApplyPartner(*gDB, refdata::LoadedVATRates(), e, state, index, mSupplierStart, tariffId());
    // For a separator entry ApplyPartner still runs, but the screen keeps its boxes and only the
    // message and the details memo are emptied.
    if (separator) {
        txtMsg->clear();
        setMemo(txtPartDtls, QString());
        return;
    }
    ShowEntry(e);
}

void frmTipping::setWasteCode(const QString& code, const QString& desc, bool haz, bool fromLookup)
{
    // From the finder, the code, description and banner are shown first.
    if (fromLookup) {
        ShowComboEntry(cboMatCode, code);
        setMemo(txtMatDesc, desc);
        txtHaz->setVisible(haz);
    }
    const QString now = cboMatCode->currentText();
    // A code different from the ticket's last one empties the hazards, physical form and disposal
    // mode, which belonged to the old code; the same code keeps them.
    if (now != state.mLastMatCode) {
        txtHazard->clear();
        cboPhysForm->setCurrentIndex(-1);
        cboPhysForm->setEditText(QString());
        cboDisposal->setCurrentIndex(-1);
        cboDisposal->setEditText(QString());
    }
    state.mLastMatCode = now;
}

void frmTipping::cboMatCode_Left()
{
    const QString code = cboMatCode->currentText();
    if (code.isEmpty()) {
        setMemo(txtMatDesc, QString());
        return;
    }
    // The first character of GetWasteDesc's answer flags a hazard ('Y') and the rest is the
    // description; a code it does not know is emptied from the box.
    const QString waste = refdata::GetWasteDesc(*gDB, code);
    if (!waste.isEmpty()) {
        txtHaz->setVisible(waste.startsWith(QLatin1Char('Y')));
        setMemo(txtMatDesc, waste.mid(1));
    } else {
        txtHaz->hide();
        cboMatCode->setCurrentIndex(-1);
        cboMatCode->setEditText(QString());
    }
    // Passing nothing from a lookup only runs the comparison of the resulting code with the last
    // one.
    setWasteCode(QString(), QString(), false, false);
}

void frmTipping::lvwFind_Pick()
{
    // With no current row the list is just hidden and the finder emptied.
    if (QTreeWidgetItem* row = lvwFind->currentItem())
        setWasteCode(row->text(1), row->text(3), row->text(2).toUpper() == QLatin1String("Y"), true);
    lvwFind->hide();
    txtSWFind->clear();
}

void frmTipping::cboDisposalSite_Click()
{
    // The tag is cleared first, so a site with no licence found leaves no old licence for Entry to
    // carry into the save.
    cboDisposalSite->setProperty("tag", QString());
    const QString site = cboDisposalSite->currentText();
    if (site.isEmpty())
        return;
    const auto found = DisposalSiteLicence(*gDB, site);
    if (!found)
        return;
    const QString licence = *found;
    cboDisposalSite->setProperty("tag", licence);
    cboDisposalSite->setToolTip(QStringLiteral("License No: ") + licence);
}

void frmTipping::cmdExempt_Click()
{
    // A typed producer is kept in mSavedProducer and replaced by EXEMPT, and a second press puts
    // it back: "AB1" becomes "EXEMPT", then "AB1" again. An empty producer becomes EXEMPT with
    // nothing to return to.
    const QString producer = txtProducer->text();
    if (producer.isEmpty()) {
        txtProducer->setText(QStringLiteral("EXEMPT"));
        mSavedProducer.clear();
    } else if (producer != QLatin1String("EXEMPT")) {
        mSavedProducer = producer;
        txtProducer->setText(QStringLiteral("EXEMPT"));
    } else {
        txtProducer->setText(mSavedProducer);
    }
    // With a carrier, the consignment is replaced by the carrier's first six letters in uppercase
    // and a slash.
    if (!txtCarrier->text().isEmpty())
        txtConsignment->setText(txtCarrier->text().left(6).toUpper() + QLatin1Char('/'));
}

void frmTipping::cmdHazSelect_Click()
{
    // The hazard codes chosen replace the box's text and are listed in its tooltip.
    const QString codes = frmHazLookUp::StartUp(txtHazard->text(), shell::MainWindow());
    txtHazard->setText(codes);
    txtHazard->setToolTip(QStringLiteral(" Hazards: ") + codes + QLatin1Char(' '));
}

void frmTipping::addOrUpdateListRow(const QStringList& columns, bool isNew)
{
    // A new ticket appends a row keyed the way ListTickets keys rows; an updated ticket rewrites
    // the current row, and with none selected nothing changes.
    QTreeWidgetItem* item = isNew ? nullptr : lvw->currentItem();
    if (!isNew && !item)
        return;
    if (!item) {
        item = new QTreeWidgetItem(lvw);
        item->setData(0, Qt::UserRole, columns.value(0) + QLatin1Char('R'));
    }
    for (int c = 0; c < columns.size(); ++c)
        item->setText(c, columns[c]);
    for (int c : {8, 9, 10, 11})
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

void frmTipping::LoadTicket()
{
    QTreeWidgetItem* row = lvw->currentItem();
    if (!row)
        return;
    // The key kept on the row, read back as a number.
    const int32_t number = int32_t(vb::Val(row->data(0, Qt::UserRole).toString()));
    // The ticket on screen already: typing on it stays, and nothing is asked; with nothing typed
    // it shows as stored now.
    if (QString::number(number) == m_shown->ShownKey()) {
        if (!m_shown->Changed())
            showStoredTicket(number);
        return;
    }
    if (!m_shown->MayReplace(QStringLiteral("load ticket %1").arg(number))) {
        // Refused: the row of the ticket still on screen is selected again.
        selectShownRow();
        return;
    }
    // The direction's reaction may switch the list to Both; the ticket being loaded stays.
    showStoredTicket(number);
}

void frmTipping::selectShownRow()
{
    QTreeWidgetItem* shown = nullptr;
    for (int i = 0; i < lvw->topLevelItemCount() && !shown; ++i)
        if (QString::number(ticketNumberOf(lvw->topLevelItem(i)->text(0))) == m_shown->ShownKey())
            shown = lvw->topLevelItem(i);
    // When the shown ticket is not listed, or a new ticket is on screen, nothing stays selected.
    lvw->setCurrentItem(shown);
    if (!shown)
        lvw->clearSelection();
}

bool frmTipping::refusedAsChanged(const SaveResult& r)
{
    // True only when SaveTicket refused because the ticket was changed elsewhere; the user may
    // then take the stored ticket, which replaces the screen, or keep the typing.
    if (!r.changedElsewhere)
        return false;
    if (m_shown->TakeStored(*r.changedElsewhere))
        showStoredTicket(ticketNumberOf(lblTicketNo->text()));
    return true;
}

void frmTipping::showStoredTicket(int32_t number)
{
    // The load works on a copy of state, so a ticket that is not found leaves both state and the
    // screen untouched.
    TicketState loaded = state;
    const auto t = weighbridge::LoadTicket(*gDB, number, loaded);
    if (!t)
        return;
    // m_settingOptions keeps the direction's reaction from asking or clearing while ShowEntry sets
    // the goods-out box.
    m_settingOptions = true;
    ShowEntry(t->entry);
    m_settingOptions = false;
    // The calculated nett, total and stamp come from the stored ticket, and the typed flags reset,
    // so the loaded nett and total count as calculated.
    state.mNettWeight = loaded.mNettWeight;
    state.mTotal = loaded.mTotal;
    state.mStoredStamp = loaded.mStoredStamp;
    state.mNettEdited = false;
    state.mTotalEdited = false;
    state.mLastTariff = t->entry.cboTippChrg.toUpper();
    // Nothing of the ticket shown before: its waste code (a code left as it is keeps the
    // ticket's hazards) and the producer it exempted.
    state.mLastMatCode = t->entry.cboMatCode;
    mSavedProducer.clear();
    txt1stWeight->setToolTip(t->txt1stWeightTip);
    txt2ndWeight->setToolTip(t->txt2ndWeightTip);
    txtBal->setText(t->txtBal);
    txtHazard->setToolTip(t->txtHazardTip);
    cboDisposalSite->setToolTip(t->cboDisposalSiteTip);
    for (int i = 0; i < lvw->topLevelItemCount(); ++i)
        if (ticketNumberOf(lvw->topLevelItem(i)->text(0)) == number)
            lvw->setCurrentItem(lvw->topLevelItem(i));
    // Remember takes the snapshot of the ticket now shown, and RememberKey its number, which
    // LoadTicket and selectShownRow compare rows with.
    m_shown->Remember();
    m_shown->RememberKey(QString::number(number));
}

int32_t frmTipping::saveShown()
{
    // A reference or code is stored as typed and looked up by it: no look-alike of another.
    if (!m_form->CheckReferences(QStringLiteral("Tipping")))
        return 0;
    const TicketEntry e = Entry();
    // Read before saving, because showStoredTicket replaces the label afterwards.
    const bool isNew = e.lblTicketNo.trimmed().compare(QLatin1String("New"), Qt::CaseInsensitive) == 0;
    const SaveResult r = SaveTicket(*gDB, gStationID, e, state);
    if (refusedAsChanged(r) || r.ticketNo == 0)
        return 0;
    // The row is added or updated before the reload, so showStoredTicket can select it.
    addOrUpdateListRow(r.listColumns, isNew);
    // The ticket stays on screen as stored, so the next save or print is of the same ticket.
    showStoredTicket(r.ticketNo);
    const QString saved = QStringLiteral("Ticket %1 Saved!").arg(r.ticketNo);
    txtMsg->setText(r.message && !r.message->isEmpty() ? saved + QLatin1Char(' ') + *r.message : saved);
    // Panel 3 of the main window shows the number of the ticket just saved.
    if (shell::frmMain* main = shell::MainWindow())
        main->setPanel(3, QStringLiteral("Ticket: ") + QString::number(r.ticketNo));
    return r.ticketNo;
}

void frmTipping::cmdSaveNew_Click()
{
    // After a successful save the lorry and location lists are refilled from the stored tickets,
    // keeping the text in each box.
    if (saveShown() == 0)
        return;
    const QString reg = cboRegNo->currentText();
    const QString location = cboLocation->currentText();
    cboRegNo->clear();
    cboRegNo->addItems(TicketRegistrations(*gDB));
    cboRegNo->setEditText(reg);
    cboLocation->clear();
    cboLocation->addItems(TicketLocations(*gDB));
    cboLocation->setEditText(location);
}

void frmTipping::cmdDelete_Click()
{
    QTreeWidgetItem* row = lvw->currentItem();
    if (!row)
        return;
    const int32_t number = int32_t(vb::Val(row->data(0, Qt::UserRole).toString()));
    // vbDefaultButton2 makes No the default answer, so a stray Enter deletes nothing.
    if (ui::MsgBox(QStringLiteral("Are you sure your want to delete this entry?"), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2,
                   QStringLiteral("Tipping Summary")) != ui::vbYes)
        return;
    const QString message = DeleteTicket(*gDB, gStationID, number);
    // Whether the ticket is still stored after the call decides between showing the refusal and
    // showing the message.
    if (TicketStored(*gDB, number)) {
        // Refused: the ticket is on an invoice.
        ui::MsgBox(message, ui::vbExclamation, QStringLiteral("Tipping Summary"));
        return;
    }
    if (!message.isEmpty())
        txtMsg->setText(message);
    ListTickets();
}

void frmTipping::cmdPrint_Click()
{
    // The ticket on screen is saved first and stays on screen as the saved ticket, so printing
    // again reprints it rather than saving it a second time.
    const TicketEntry e = Entry();
    // A ticket counts as typed when either weight, the partner or the lorry has text; it is then
    // saved first, and a failed save prints nothing.
    const bool hasEntry = !(e.txt1stWeight.trimmed().isEmpty() && e.txt2ndWeight.trimmed().isEmpty()
                            && e.cboPartRef.trimmed().isEmpty() && e.cboRegNo.trimmed().isEmpty());
    if (hasEntry && saveShown() == 0)
        return;
    // The print settings are stored as they stand, even when the print stops below.
    SavePrintSettings();

    const QString title = AppTitle();
    if (txtTemplate->text().isEmpty()) {
        ui::MsgBox(QStringLiteral("Please select a template before choosing to print."), ui::vbInformation, title);
        return;
    }
    QString folder = txtTemplate->property("tag").toString();
    // With no folder kept in the tag, the reports folder is used.
    if (folder.isEmpty())
        folder = AddBackslash(gReportsDir);
    const QString path = folder + txtTemplate->text();
    if (!FileExists(path)) {
        ui::MsgBox(QStringLiteral("Error: Selected template doesn't exist. Re-select a template and try again."),
                   ui::vbInformation, title);
        return;
    }
    const int32_t ticketNo = ticketNumberOf(lblTicketNo->text());
    // After the save the label holds the stored number; "New" reads as 0 and stops here.
    if (ticketNo <= 0) {
        ui::MsgBox(QStringLiteral("There is no ticket on screen to print."), ui::vbInformation, title);
        return;
    }
    TellRefusal([&] {
        // A path ending in RPT, in any letter case, prints as a report with the chosen printer and
        // the direction's copy count; anything else goes through the template printer with the
        // units.
        if (path.toUpper().endsWith(QLatin1String("RPT")))
            PrintTicketReport(ProgramReportPlace(), ticketNo, txtTemplate->text(), cboPrinter->currentText(), mPrCopies[size_t(direction())],
                              Tell);
        else
            PrintTicketTemplate(ProgramReportPlace(), ticketNo, path, optKg->isChecked(), Tell);
    });
}

void frmTipping::cmdTTmpIn_Click()
{
    const QString path = FileDialog(QStringLiteral("RPT;LYT"), QStringLiteral("Weighbridge Ticket Template"), true, gReportsDir);
    // Cancelling the dialog gives an empty path and changes nothing; a chosen file is shown and
    // stored at once.
    if (path.isEmpty())
        return;
    showTemplate(path);
    SavePrintSettings();
}

void frmTipping::cmdClose_Click()
{
    // The station's settings are stored before the form closes.
    SaveTippingSettings();
    CloseForm(this);
}

void frmTipping::pickDate(QLineEdit* box, bool listAfter)
{
    // The calendar starts at the box's date, or today; cancelling keeps the box, and the From date
    // relists even then.
    const QString picked = frmDtLu::GetDate(shell::MainWindow(), dateOf(box->text()));
    if (!picked.isEmpty())
        box->setText(picked);
    if (listAfter)
        ListTickets();
}

// ---- Opening the screen ------------------------------------------------------------------------------------

void ShowTippingForm()
{
    // An open tipping screen is brought forward; otherwise a new one opens maximized.
    if (BringChildForward(frmTipping::Instance(), true))
        return;
    ShowChildForm(new frmTipping, {.maximized = true});
}

} // namespace weighbridge
