/*
 * Builds the sales order entry window: a five-page tab widget (billing, delivery, skip, payments,
 * repeat), the notice lines and action buttons below it, and a notes box that floats over
 * whichever page is current. The constructor creates and lays out every control, sets one tab
 * order across all pages, runs Form_Load to fill lists and apply options, and only then connects
 * handlers. s_openForm tracks the one open instance, so ShowBillingForm brings it forward rather
 * than opening another. The order on screen is read and shown through a RecordForm binding built
 * on first use, with m_kept holding the fields no control shows.
 */
#include "sales/frmBilling.h"

#include "core/dbhelpers.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/recordform.h"
#include "core/recordonscreen.h"
#include "core/settings.h"
#include "core/text.h"
#include "db/db.h"
#include "refdata/lookups.h"
#include "refdata/products.h"
#include "refdata/vat.h"
#include "sales/formevents.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <variant>

using namespace core;

namespace sales {

namespace {

// The QPointer empties itself when the form is destroyed. The constructor sets it, and closeEvent
// and the destructor clear it only while it still points at that form.
QPointer<frmBilling> s_openForm; // the one open instance

// Palette colours: dark blue for the field help line, purple for the last-ticket box and pale
// yellow behind the hazardous-waste label.
const QColor kDarkBlue(0, 0, 0x80);
const QColor kPurple(0x80, 0, 0x80);
const QColor kPaleYellow(0xFF, 0xFF, 0xC0);

// The name of one member of a control array: indexed("cmdB", 3) gives "cmdB_3".
QString indexed(const char* name, int i)
{
    return QLatin1String(name) + QLatin1Char('_') + QString::number(i);
}

// Sets both WindowText and Text, so labels and edit boxes alike take the colour. A background is
// applied only when a valid one is given, and autoFillBackground is turned on so a label actually
// paints it.
void setTextColour(QWidget* w, const QColor& fore, const QColor& back = QColor())
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, fore);
    p.setColor(QPalette::Text, fore);
    if (back.isValid()) {
        p.setColor(QPalette::Window, back);
        p.setColor(QPalette::Base, back);
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

// The font always becomes bold; its point size changes only when points is positive.
void setBold(QWidget* w, double points = 0)
{
    QFont f = w->font();
    f.setBold(true);
    if (points > 0)
        f.setPointSizeF(points);
    w->setFont(f);
}

// A text box of several lines that keeps at most maxLength characters.
QLineEdit* makeLocked(QWidget* parent, const QString& name, const QString& tip = QString())
{
    QLineEdit* e = MakeTextBox(parent, name, 0, tip);
    // Read-only rather than disabled, so the text can still be selected and copied.
    e->setReadOnly(true);
    return e;
}

QLabel* blueLabel(QWidget* parent, const QString& text, const QString& name = QString())
{
    QLabel* l = MakeSearchedLabel(parent, text, true);
    // The object name is set only when one is given, so field settings can then find the label by
    // name.
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// An address line may hold the whole stored address (BAdr, DAdr), so no box cuts one short.
constexpr int kAddressLength = 255;

// A flat list (no root decoration) that highlights every column of the focused row.
QTreeWidget* makeList(QWidget* parent, const QString& name, const QStringList& headings)
{
    auto* l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setRootIsDecorated(false);
    l->setHeaderLabels(headings);
    l->setAllColumnsShowFocus(true);
    return l;
}

QWidget* row(std::initializer_list<QWidget*> widgets, bool stretch = false)
{
    // The container has no parent; adding it to a layout reparents it. The layout has no margins,
    // and with stretch the widgets keep to the left.
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* x : widgets)
        h->addWidget(x);
    if (stretch)
        h->addStretch();
    return w;
}

// The repeat page's controls: options, short number boxes, lists that start with nothing chosen,
// captions.
QRadioButton* repeatOption(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QRadioButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* repeatNumber(QWidget* parent, const char* name, const char* initial = "")
{
    // Width capped at 600 twips; initial is the text the box shows before any schedule is loaded.
    QLineEdit* e = MakeTextBox(parent, QString::fromLatin1(name));
    e->setText(QString::fromLatin1(initial));
    e->setMaximumWidth(ui::TwipsToPixels(600));
    return e;
}

QComboBox* repeatList(QWidget* parent, const char* name, const QStringList& items)
{
    QComboBox* c = MakeComboBox(parent, QString::fromLatin1(name));
    c->addItems(items);
    // Starts with no item chosen and no edit text, so nothing is picked until the user or a loaded
    // schedule picks it.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    return c;
}

QLabel* repeatLabel(QWidget* parent, const char* caption)
{
    return MakeLabel(parent, QString::fromLatin1(caption));
}

QStringList ordinalNames()
{
    // Five choices, the fifth being Last rather than Fifth.
    return {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third"), QStringLiteral("Fourth"),
            QStringLiteral("Last")};
}

QStringList dayNames()
{
    QStringList days;
    // English names in Qt's order, Monday first (dayName(1) is Monday), whatever the system locale
    // is.
    for (int d = 1; d <= 7; ++d)
        days << QLocale(QLocale::English, QLocale::UnitedKingdom).dayName(d);
    return days;
}

QStringList monthNames()
{
    QStringList months;
    // January to December in English, whatever the system locale is.
    for (int m = 1; m <= 12; ++m)
        months << QLocale(QLocale::English, QLocale::UnitedKingdom).monthName(m);
    return months;
}

} // namespace

// ---- Building ------------------------------------------------------------------------------------

frmBilling::frmBilling(QWidget* parent) : QWidget(parent)
{
    // SetHelpTopic in Form_Load reads this object name.
    setObjectName(QStringLiteral("frmBilling"));
    // Closing the window deletes the form, which runs the destructor below.
    setAttribute(Qt::WA_DeleteOnClose);
    s_openForm = this;

    sstBilling = new QTabWidget(this);
    sstBilling->setObjectName(QStringLiteral("sstBilling"));
    // The ampersands give each page an Alt shortcut; the pages are named sstBillingTab0 to
    // sstBillingTab4.
    const char* captions[] = {"&Billing", "&Delivery", "&Skip", "&Payments", "&Repeat"};
    std::array<QWidget*, 5> pages{};
    for (int i = 0; i < 5; ++i) {
        pages[size_t(i)] = new QWidget;
        pages[size_t(i)]->setObjectName(QStringLiteral("sstBillingTab%1").arg(i));
        sstBilling->addTab(pages[size_t(i)], QString::fromLatin1(captions[i]));
    }

    // Outside the tabs.
    txtBNotes = MakeMemo(this, QStringLiteral("txtBNotes"), 225, QStringLiteral(" Notes for Printing on Driver Tickets "));
    lblFieldHelp = MakeLabel(this, QString(), QStringLiteral("lblFieldHelp"));
    setTextColour(lblFieldHelp, kDarkBlue);
    {
        QFont f = lblFieldHelp->font();
        f.setPointSizeF(9.75);
        lblFieldHelp->setFont(f);
    }
    lblBNotice = MakeLabel(this, QString(), QStringLiteral("lblBNotice"));
    setTextColour(lblBNotice, Qt::magenta);
    setBold(lblBNotice);
    // The captions and tips of cmdB_0 to cmdB_7; Form_Load may replace each caption, or hide the
    // button, from its configured option.
    const char* bCaptions[] = {"Sa&ve", "Del&ivery", "Collec&tion", "Ex&change", "Ali&gn", "C&ancel", "C&lose", "Cl&ear"};
    const char* bTips[] = {" B1: Save Details ",
                           "B2: Save & Print Delivery Ticket ",
                           " B3: Save & Print Collection Note ",
                           " B4: Save & Print Delivery Ticket & Collection Note for Exchange Skip ",
                           " B5: Align Stationary ",
                           " B6: Cancel Ticket / Abandon Changes ",
                           " B7: Exit Sales Order Entry FOrm ",
                           " B8: Clear (Delete) Ticket "};
    for (int i = 0; i < 8; ++i) {
        // Button 7 (Clear) is made on the billing page, where buildBilling puts it in the ticket
        // row; the other seven are made on the form.
        cmdB[size_t(i)] = MakeButton(i == 7 ? pages[0] : this, indexed("cmdB", i), QString::fromLatin1(bCaptions[i]),
                                     QString::fromLatin1(bTips[i]));
        // Buttons 0 to 4 start disabled and 5 to 7 (Cancel, Close, Clear) enabled; Form_Load may
        // change this again from the user's rights.
        cmdB[size_t(i)]->setEnabled(i >= 5);
    }
    chkUpdCust = MakeCheckBox(this, QStringLiteral("chkUpdCust"), QStringLiteral("Upd Cust:"),
                              QStringLiteral(" On Save, Update Customer Contact Details From Above "));
    chkUpdCust->hide();
    picOrderStatus = MakeLabel(this, QString(), QStringLiteral("picOrderStatus"));
    picPmtStatus = MakeLabel(this, QString(), QStringLiteral("picPmtStatus"));
    for (QLabel* pic : {picOrderStatus, picPmtStatus}) {
        pic->setAutoFillBackground(true);
        pic->setFrameShape(QFrame::Panel);
        pic->setFrameShadow(QFrame::Sunken);
        // Both status panels are fixed at 600 by 330 twips, with a sunken frame and a filled
        // background.
        pic->setFixedSize(ui::TwipsToPixels(600), ui::TwipsToPixels(330));
    }
    lblUpdCre = MakeLabel(this, QString(), QStringLiteral("lblUpdCre"));
    tmrNotice = new QTimer(this);
    tmrNotice->setObjectName(QStringLiteral("tmrNotice"));
    // The two timers start at 10 s and 1 s; ShowTimedNotice sets the interval anew for each
    // notice.
    tmrNotice->setInterval(10000);
    tmrNotice2 = new QTimer(this);
    tmrNotice2->setObjectName(QStringLiteral("tmrNotice2"));
    tmrNotice2->setInterval(1000);

    // Each build call makes its page's controls and its notes placeholder in m_notesPlace, which
    // the event filters below and setTabOrder need.
    buildBilling(pages[0]);
    buildDelivery(pages[1]);
    buildSkip(pages[2]);
    buildPayments(pages[3]);
    buildRepeat(pages[4]);

    // Buttons 0 to 4, the two status panels and the Upd Cust label on the left; the hidden Upd
    // Cust tick, Cancel and Close after the stretch. Button 7 is not in this row.
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 5; ++i)
        buttons->addWidget(cmdB[size_t(i)]);
    buttons->addWidget(picOrderStatus);
    buttons->addWidget(picPmtStatus);
    buttons->addWidget(lblUpdCre);
    buttons->addStretch();
    buttons->addWidget(chkUpdCust);
    buttons->addWidget(cmdB[5]);
    buttons->addWidget(cmdB[6]);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sstBilling, 1);
    layout->addWidget(lblFieldHelp);
    layout->addWidget(lblBNotice);
    layout->addLayout(buttons);

    // The ticket notes float over the tabs, at the same place on each.
    txtBNotes->raise();
    // Each page's placeholder and the tab widget report resizes, moves and shows to eventFilter,
    // which then puts txtBNotes back over the current page.
    for (QWidget* place : m_notesPlace)
        place->installEventFilter(this);
    sstBilling->installEventFilter(this);

    setTabOrder();
    installFieldHandling();

    // Form_Load runs before the Connect calls, so its filling of lists and boxes raises none of
    // the handlers those calls connect.
    Form_Load();
    ConnectForm();
    ConnectRules();
    ConnectOrders();
    ConnectDistance();
}

frmBilling::~frmBilling()
{
    // The controls outlive this part of the form, and deleting the one with the focus raises its
    // leave: no handler of the form may run from here on.
    onScreen.reset();
    // The hooks go first; after that, every descendant stops reporting to this form, both through
    // its event filter and through any connection made to this object.
    RemoveFormEvents(this);
    for (QObject* o : findChildren<QObject*>()) {
        o->removeEventFilter(this);
        disconnect(o, nullptr, this, nullptr);
    }
    // Cleared only if no other form has taken the pointer meanwhile.
    if (s_openForm == this)
        s_openForm = nullptr;
}

// The billing page: customer and address fields in a grid on the left, and on the right the
// ticket-notes placeholder, the exchange frame, the office notes and the second notice line.
void frmBilling::buildBilling(QWidget* page)
{
    txtBTicket = MakeTextBox(page, QStringLiteral("txtBTicket"), 0, QStringLiteral(" Sales Order / Ticket Number "));
    txtBTicket->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblBTicket = MakeLabel(page, QStringLiteral("Ticket:"), QStringLiteral("lblBTicket"));
    txtLastSo = MakeTextBox(page, QStringLiteral("txtLastSo"), 0, QStringLiteral(" Last Sales Order Number "));
    // Frameless, greyed and purple, with its base given the button colour so it reads as a caption
    // rather than a box.
    txtLastSo->setFrame(false);
    MakeGrey(txtLastSo);
    setTextColour(txtLastSo, kPurple);
    {
        QPalette p = txtLastSo->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        txtLastSo->setPalette(p);
    }
    cmdBDupLastOrd = MakeButton(page, QStringLiteral("cmdBDupLastOrd"), QStringLiteral("&Dup L"),
                                QStringLiteral(" Duplicate Selected Customer's Last Order "));
    cmdBPrevOrd = MakeButton(page, QStringLiteral("cmdBPrevOrd"), QStringLiteral("&Prev O"),
                             QStringLiteral(" List Selected Customer's Previous Orders "));
    cmdBFind = MakeButton(page, QStringLiteral("cmdBFind"), QStringLiteral("&F Cust"),
                          QStringLiteral(" Find Existing Customers with Data in Blue Labeled Fields "));
    cmdBFTi = MakeButton(page, QStringLiteral("cmdBFTi"), QStringLiteral("F &Ticket"),
                         QStringLiteral(" Find Existing Sales Order Tickets with Data in Blue Labeled Fields "));
    lblBCustRef = blueLabel(page, QStringLiteral("Cust Ref:"), QStringLiteral("lblBCustRef"));
    txtBCustRef = MakeTextBox(page, QStringLiteral("txtBCustRef"), 10, QStringLiteral(" Customer Account Reference "));
    lblBContactName = blueLabel(page, QStringLiteral("Contact:"), QStringLiteral("lblBContactName"));
    txtBContactName = MakeTextBox(page, QStringLiteral("txtBContactName"), 50, QStringLiteral(" Name of Contact Person "));
    lblBCompany = blueLabel(page, QStringLiteral("Company:"), QStringLiteral("lblBCompany"));
    txtBCompany = MakeTextBox(page, QStringLiteral("txtBCompany"), 50, QStringLiteral(" Company Name, if Any "));
    lblBPostCode = blueLabel(page, QStringLiteral("Post Code:"), QStringLiteral("lblBPostCode"));
    txtBPostCode = MakeTextBox(page, QStringLiteral("txtBPostCode"), 10,
                               QStringLiteral(" Post Code: Outer Code, Space, Inner Code (e.g. SW1A 1AA) "));
    lblBPostCodeDisp = MakeLabel(page, QString(), QStringLiteral("lblBPostCodeDisp"));
    cmdBMap = MakeButton(page, QStringLiteral("cmdBMap"), QStringLiteral("&M"),
                         QStringLiteral(" Click to View Post Code / Address on Map in a Browser  "));
    chkBIsDelAdr = MakeCheckBox(page, QStringLiteral("chkBIsDelAdr"), QStringLiteral("Diff Del Ad&r"));
    lblBAddress = blueLabel(page, QStringLiteral("Address:"), QStringLiteral("lblBAddress"));
    txtBAddress1 = MakeTextBox(page, QStringLiteral("txtBAddress1"), kAddressLength, QStringLiteral(" First Line of Address "));
    cboBAddress2 = MakeComboBox(page, QStringLiteral("cboBAddress2"), QStringLiteral(" Second Line of Address "));
    cboBAddress3 = MakeComboBox(page, QStringLiteral("cboBAddress3"), QStringLiteral(" Town / City "));
    lblBTelephone = blueLabel(page, QStringLiteral("Tel:"), QStringLiteral("lblBTelephone"));
    txtBTelephone = MakeTextBox(page, QStringLiteral("txtBTelephone"), 20, QStringLiteral(" Main Contact Telephone Number "));
    lblBMobile = blueLabel(page, QStringLiteral("Mobile/Pager:"), QStringLiteral("lblBMobile"));
    txtBMobile = MakeTextBox(page, QStringLiteral("txtBMobile"), 20, QStringLiteral(" Mobile Phone Number "));
    lblBFax = MakeLabel(page, QStringLiteral("Fax:"), QStringLiteral("lblBFax"));
    txtBFax = MakeTextBox(page, QStringLiteral("txtBFax"), 20, QStringLiteral(" Fax Number "));
    lblBAtoZ = MakeLabel(page, QStringLiteral("A to Z Ref:"), QStringLiteral("lblBAtoZ"));
    // A several-line box limited to 50 characters and at most 600 twips high.
    txtBAtoZ = MakeMemo(page, QStringLiteral("txtBAtoZ"), 50, QStringLiteral(" Map Page Reference - Determined from Post Code "));
    txtBAtoZ->setMaximumHeight(ui::TwipsToPixels(600));
    lblBEmail = blueLabel(page, QStringLiteral("Email:"), QStringLiteral("lblBEmail"));
    txtBEmail = MakeTextBox(page, QStringLiteral("txtBEmail"), 60);
    lblPrBand = MakeLabel(page, QStringLiteral("Price Band:"), QStringLiteral("lblPrBand"));
    cboPrBand = MakeListBox(page, QStringLiteral("cboPrBand"), QStringLiteral(" Price Band "));
    lblCustom = MakeLabel(page, QStringLiteral("Custom Field:"), QStringLiteral("lblCustom"));
    txtCustom = MakeTextBox(page, QStringLiteral("txtCustom"), 15);

    fraBExch = new QGroupBox(page);
    fraBExch->setObjectName(QStringLiteral("fraBExch"));
    // The exchange frame groups finding the exchange skip's ticket, picking a nearby skip and
    // copying the delivery address.
    cmdBExchange = MakeButton(fraBExch, QStringLiteral("cmdBExchange"), QStringLiteral("E&xch"),
                              QStringLiteral(" Locate Ticket Number of Exchange Skip "));
    cmdBNear = MakeButton(fraBExch, QStringLiteral("cmdBNear"), QStringLiteral("&Nr"),
                          QStringLiteral(" Exchange with Selected Nearby Skip "));
    cmdCopyDelAdr = MakeButton(fraBExch, QStringLiteral("cmdCopyDelAdr"), QStringLiteral("Copy Adr"));
    txtBExchSO = MakeTextBox(fraBExch, QStringLiteral("txtBExchSO"), 0, QStringLiteral(" Exchange Skip Ticket Number "));
    txtBExchSO->setAlignment(Qt::AlignCenter);
    // Shows the exchange skip read-only and without a frame.
    txtBSkip = makeLocked(fraBExch, QStringLiteral("txtBSkip"));
    txtBSkip->setFrame(false);
    {
        auto* g = new QGridLayout(fraBExch);
        g->addWidget(cmdBExchange, 0, 0);
        g->addWidget(txtBExchSO, 0, 1);
        g->addWidget(cmdBNear, 1, 0);
        g->addWidget(txtBSkip, 1, 1);
        g->addWidget(cmdCopyDelAdr, 2, 0, 1, 2);
    }

    lblCNotes = MakeLabel(page, QStringLiteral("Notes: (Max. 255 Characters)"), QStringLiteral("lblCNotes"));
    txtCNotes = MakeMemo(page, QStringLiteral("txtCNotes"), 255,
                         QStringLiteral(" Private Notes for Office Use Only - Not Printed on Tickets "));
    cmdNoteCopy = MakeButton(page, QStringLiteral("cmdNoteCopy"), QStringLiteral("Copy"), QStringLiteral("Copy Notes"));
    cmdNotesPaste = MakeButton(page, QStringLiteral("cmdNotesPaste"), QStringLiteral("Paste"), QStringLiteral("Paste Notes"));
    lblBSlDist = MakeLabel(page, QString(), QStringLiteral("lblBSlDist"));
    lblBSlDist->setToolTip(QStringLiteral("Distane / Travel Time to entered Address."));
    lblGDest = MakeLabel(page, QString(), QStringLiteral("lblGDest"));
    lblDaysOut = MakeLabel(page, QString(), QStringLiteral("lblDaysOut"));
    lblBNotice2 = MakeLabel(page, QString(), QStringLiteral("lblBNotice2"));
    lblBNotice2->setAlignment(Qt::AlignCenter);
    lblBNotice2->setWordWrap(true);
    // The second notice line: translucent, centred, word-wrapped, in 12-point bold magenta, and
    // cleared when tmrNotice2 fires.
    lblBNotice2->setAttribute(Qt::WA_TranslucentBackground);
    setTextColour(lblBNotice2, Qt::magenta);
    setBold(lblBNotice2, 12);
    txtBUpd = MakeTextBox(page, QStringLiteral("txtBUpd"));
    // Hidden, yet still a member of the tab order.
    txtBUpd->hide();
    lblBNotes = MakeLabel(page, QStringLiteral("Notes: (Max. 255 Characters)"), QStringLiteral("lblBNotes"));
    lblBNotesMax = MakeLabel(page, QStringLiteral("max. 225 characters"), QStringLiteral("lblBNotesMax"));

    auto* g = new QGridLayout;
    int r = 0;
    g->addWidget(lblBTicket, r, 0);
    // cmdB[7], made in the constructor, is reparented into this row beside the ticket box.
    g->addWidget(row({txtBTicket, txtLastSo, cmdBDupLastOrd, cmdBPrevOrd, cmdB[7], cmdBFind, cmdBFTi}), r++, 1, 1, 3);
    g->addWidget(lblBCustRef, r, 0);
    g->addWidget(row({txtBCustRef, lblDaysOut}, true), r++, 1, 1, 3);
    g->addWidget(lblBContactName, r, 0);
    g->addWidget(txtBContactName, r++, 1, 1, 3);
    g->addWidget(lblBCompany, r, 0);
    g->addWidget(txtBCompany, r++, 1, 1, 3);
    g->addWidget(lblBPostCode, r, 0);
    g->addWidget(row({txtBPostCode, cmdBMap, chkBIsDelAdr, lblBSlDist}, true), r++, 1, 1, 3);
    g->addWidget(lblBAddress, r, 0);
    g->addWidget(txtBAddress1, r, 1, 1, 2);
    // The postcode display spans the three rows of the address lines, in the last column.
    g->addWidget(lblBPostCodeDisp, r++, 3, 3, 1);
    g->addWidget(cboBAddress2, r++, 1, 1, 2);
    g->addWidget(cboBAddress3, r++, 1, 1, 2);
    g->addWidget(lblGDest, r++, 1, 1, 3);
    g->addWidget(lblBTelephone, r, 0);
    g->addWidget(row({txtBTelephone, lblBFax, txtBFax}), r++, 1, 1, 3);
    g->addWidget(lblBMobile, r, 0);
    g->addWidget(row({txtBMobile, lblPrBand, cboPrBand}), r++, 1, 1, 3);
    g->addWidget(lblBAtoZ, r, 0);
    g->addWidget(txtBAtoZ, r++, 1, 1, 3);
    g->addWidget(lblBEmail, r, 0);
    g->addWidget(txtBEmail, r++, 1, 1, 3);
    g->addWidget(lblCustom, r, 0);
    g->addWidget(txtCustom, r++, 1);
    // The empty row below the last field takes the spare height, so the fields stay at the top.
    g->setRowStretch(r, 1);
    g->setColumnStretch(2, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(lblBNotes);
    right->addWidget(lblBNotesMax);
    // An empty placeholder where the floating notes box is laid over this page; placeTicketNotes
    // copies its position and size.
    m_notesPlace[0] = new QWidget(page);
    right->addWidget(m_notesPlace[0]);
    right->addWidget(fraBExch);
    right->addWidget(lblCNotes);
    right->addWidget(txtCNotes);
    right->addWidget(row({cmdNoteCopy, cmdNotesPaste}, true));
    right->addWidget(lblBNotice2, 1);
    right->addWidget(txtBUpd);

    auto* h = new QHBoxLayout(page);
    // The field grid takes three parts of the width and the right column two; the other pages keep
    // the same split.
    h->addLayout(g, 3);
    h->addLayout(right, 2);
}

void frmBilling::buildDelivery(QWidget* page)
{
    // The delivery page mirrors the billing page's address fields for the delivery address, with
    // its own placeholder m_notesPlace[1].
    txtDContactName = MakeTextBox(page, QStringLiteral("txtDContactName"), 50);
    txtDCompany = MakeTextBox(page, QStringLiteral("txtDCompany"), 50);
    cmdDPrevAdr = MakeButton(page, QStringLiteral("cmdDPrevAdr"), QStringLiteral("Previous"),
                             QStringLiteral(" List of Previous Delivery Addresses "));
    chkDDefault = MakeCheckBox(page, QStringLiteral("chkDDefault"), QStringLiteral("Default"));
    txtDPostCode = MakeTextBox(page, QStringLiteral("txtDPostCode"), 10, QStringLiteral(" Post Code (Outer Code, Space, Inner Code) "));
    cmdDMap = MakeButton(page, QStringLiteral("cmdDMap"), QStringLiteral("&M"));
    lblDPostCodeDisp = MakeLabel(page, QString(), QStringLiteral("lblDPostCodeDisp"));
    txtDAddress1 = MakeTextBox(page, QStringLiteral("txtDAddress1"), kAddressLength);
    txtDAddress2 = MakeTextBox(page, QStringLiteral("txtDAddress2"), kAddressLength);
    txtDAddress3 = MakeTextBox(page, QStringLiteral("txtDAddress3"), kAddressLength);
    txtDTelephone = MakeTextBox(page, QStringLiteral("txtDTelephone"), 20);
    txtDMobile = MakeTextBox(page, QStringLiteral("txtDMobile"), 20);
    txtDFax = MakeTextBox(page, QStringLiteral("txtDFax"), 20);
    txtDAtoZ = MakeMemo(page, QStringLiteral("txtDAtoZ"), 50);
    txtDAtoZ->setMaximumHeight(ui::TwipsToPixels(600));
    txtDEmail = MakeTextBox(page, QStringLiteral("txtDEmail"), 60);
    lblDSlDist = MakeLabel(page, QString(), QStringLiteral("lblDSlDist"));
    lblDGDest = MakeLabel(page, QString(), QStringLiteral("lblDGDest"));
    lblDNotes = MakeLabel(page, QStringLiteral("Notes: (Max. 255 Characters)"), QStringLiteral("lblDNotes"));

    auto* g = new QGridLayout;
    int r = 0;
    // The captions of this page are unnamed labels, so field settings cannot reach them by name.
    const auto label = [&](const char* text) { return MakeLabel(page, QString::fromLatin1(text)); };
    g->addWidget(label("Contact Name:"), r, 0);
    g->addWidget(txtDContactName, r++, 1, 1, 2);
    g->addWidget(label("Company:"), r, 0);
    g->addWidget(txtDCompany, r, 1, 1, 2);
    g->addWidget(row({cmdDPrevAdr, chkDDefault}), r++, 3);
    g->addWidget(label("Post Code:"), r, 0);
    g->addWidget(row({txtDPostCode, cmdDMap, lblDSlDist}, true), r++, 1, 1, 3);
    g->addWidget(label("Address:"), r, 0);
    g->addWidget(txtDAddress1, r, 1, 1, 2);
    // As on the billing page, the postcode display spans the three address rows.
    g->addWidget(lblDPostCodeDisp, r++, 3, 3, 1);
    g->addWidget(txtDAddress2, r++, 1, 1, 2);
    g->addWidget(txtDAddress3, r++, 1, 1, 2);
    g->addWidget(lblDGDest, r++, 1, 1, 3);
    g->addWidget(label("Telephone:"), r, 0);
    g->addWidget(txtDTelephone, r++, 1, 1, 2);
    g->addWidget(label("Mobile/Pager:"), r, 0);
    g->addWidget(txtDMobile, r++, 1, 1, 2);
    g->addWidget(label("Fax:"), r, 0);
    g->addWidget(txtDFax, r++, 1, 1, 2);
    g->addWidget(label("A to Z Ref:"), r, 0);
    g->addWidget(txtDAtoZ, r++, 1, 1, 2);
    g->addWidget(label("Email:"), r, 0);
    g->addWidget(txtDEmail, r++, 1, 1, 2);
    g->setRowStretch(r, 1);
    g->setColumnStretch(2, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(lblDNotes);
    m_notesPlace[1] = new QWidget(page);
    right->addWidget(m_notesPlace[1]);
    right->addStretch();
    auto* h = new QHBoxLayout(page);
    h->addLayout(g, 3);
    h->addLayout(right, 2);
}

void frmBilling::buildSkip(QWidget* page)
{
    // The skip page: type and serial number, disposal site, the delivery and collection frame, the
    // waste search and the three waste lines, with a skip list and a nearby list on the right.
    cboSType = MakeComboBox(page, QStringLiteral("cboSType"), QStringLiteral(" Skip / Container Type "));
    lblSSkipInfo = MakeLabel(page, QString(), QStringLiteral("lblSSkipInfo"));
    setBold(lblSSkipInfo);
    lblSSize = MakeLabel(page, QStringLiteral("SrNo:"), QStringLiteral("lblSSize"));
    txtSSrNo = MakeTextBox(page, QStringLiteral("txtSSrNo"), 0, QStringLiteral(" Skip Serial Number "));
    txtSSrNo->setAlignment(Qt::AlignCenter);
    chkSOnRoad = MakeCheckBox(page, QStringLiteral("chkSOnRoad"), QStringLiteral("On Rd"));
    lblSOnRdPermit = MakeLabel(page, QStringLiteral("Permit:"), QStringLiteral("lblSOnRdPermit"));
    txtSOnRdPermit = MakeTextBox(page, QStringLiteral("txtSOnRdPermit"), 15, QStringLiteral(" Council On Road Permit Reference Number "));
    // The permit label and box start disabled.
    lblSOnRdPermit->setEnabled(false);
    txtSOnRdPermit->setEnabled(false);
    chkSDelSmlLorry = MakeCheckBox(page, QStringLiteral("chkSDelSmlLorry"), QStringLiteral("Small Lorry"));
    cboSDispSite = MakeComboBox(page, QStringLiteral("cboSDispSite"), QStringLiteral("Disposal Site where the waste will be disposed of"));
    lblLicenseNo = MakeLabel(page, QString(), QStringLiteral("lblLicenseNo"));

    // "&&" shows a single ampersand in the frame title instead of making a shortcut.
    fraDtTm = new QGroupBox(QStringLiteral(" Date && Time of "), page);
    fraDtTm->setObjectName(QStringLiteral("fraDtTm"));
    txtSDelDt = MakeTextBox(fraDtTm, QStringLiteral("txtSDelDt"), 10, QStringLiteral(" Delivery Date "));
    cmdDelDtL = MakeButton(fraDtTm, QStringLiteral("cmdDelDtL"), QStringLiteral("&D"), QStringLiteral(" Delivery Date Calendar "));
    txtSDelTm = MakeTextBox(fraDtTm, QStringLiteral("txtSDelTm"), 15, QStringLiteral(" Delivery Time "));
    cboSDelLorry = MakeComboBox(fraDtTm, QStringLiteral("cboSDelLorry"), QStringLiteral(" Delivery Lorry "));
    cboStatus = MakeListBox(fraDtTm, QStringLiteral("cboStatus"));
    txtSColDt = MakeTextBox(fraDtTm, QStringLiteral("txtSColDt"), 10, QStringLiteral(" Collection Date "));
    cmdSColDtL = MakeButton(fraDtTm, QStringLiteral("cmdSColDtL"), QStringLiteral("&C"), QStringLiteral(" Collection Date Calendar "));
    txtSColTm = MakeTextBox(fraDtTm, QStringLiteral("txtSColTm"), 15, QStringLiteral(" Collection Time "));
    cboSColLorry = MakeComboBox(fraDtTm, QStringLiteral("cboSColLorry"), QStringLiteral(" Collection Lorry "));
    txtReq = MakeTextBox(fraDtTm, QStringLiteral("txtReq"), 15,
                         QStringLiteral(" Number of Times Customer Has Requested the Skip tobe Collected "));
    txtReq->setAlignment(Qt::AlignCenter);
    cmdPU = MakeButton(fraDtTm, QStringLiteral("cmdPU"), QStringLiteral("&Pickup"),
                       QStringLiteral(" Find Existing Records with Data in Blue Labeled Fields "));
    // The two calendar buttons are kept narrow, at most 450 twips.
    for (QPushButton* b : {cmdDelDtL, cmdSColDtL})
        b->setMaximumWidth(ui::TwipsToPixels(450));
    {
        auto* g = new QGridLayout(fraDtTm);
        g->addWidget(MakeLabel(fraDtTm, QStringLiteral("Del:")), 0, 0);
        g->addWidget(txtSDelDt, 0, 1);
        g->addWidget(cmdDelDtL, 0, 2);
        g->addWidget(txtSDelTm, 0, 3);
        g->addWidget(cboSDelLorry, 0, 4);
        g->addWidget(cboStatus, 0, 5, 1, 2);
        g->addWidget(MakeLabel(fraDtTm, QStringLiteral("Col:")), 1, 0);
        g->addWidget(txtSColDt, 1, 1);
        g->addWidget(cmdSColDtL, 1, 2);
        g->addWidget(txtSColTm, 1, 3);
        g->addWidget(cboSColLorry, 1, 4);
        g->addWidget(row({MakeLabel(fraDtTm, QStringLiteral("Req:")), txtReq, cmdPU}), 1, 5, 1, 2);
    }

    txtSWFind = MakeTextBox(page, QStringLiteral("txtSWFind"), 0,
                            QStringLiteral(" Enter List of Words Separated by a Space to Find EEC Waste Codes "));
    lvwFind = makeList(page, QStringLiteral("lvwFind"),
                       {QStringLiteral("No"), QStringLiteral("EEC Codes"), QStringLiteral("Haz"), QStringLiteral("Description"),
                        QStringLiteral("NoteID")});
    // The waste search results start hidden; sstBilling_Click hides them again on every page
    // change.
    lvwFind->hide();
    // A long description wraps within its column rather than being cut.
    lvwFind->setWordWrap(true);
    lvwFind->setTextElideMode(Qt::ElideNone);
    lvwFind->header()->setStretchLastSection(false);
    // Column 3 (Description) takes the spare width, and the last column (NoteID) is no longer
    // stretched.
    lvwFind->header()->setSectionResizeMode(3, QHeaderView::Stretch);
    txtSLaidenWeight = MakeTextBox(page, QStringLiteral("txtSLaidenWeight"), 0, QStringLiteral(" Laden Weight in Kg "));
    cboTareW = MakeComboBox(page, QStringLiteral("cboTareW"), QStringLiteral(" Tare Weight Reference "));
    txtSTWDesc = makeLocked(page, QStringLiteral("txtSTWDesc"), QStringLiteral(" Tare Weight Description "));
    txtSTareWeight = MakeTextBox(page, QStringLiteral("txtSTareWeight"), 0, QStringLiteral(" Tare Weight in Kg "));
    // Each waste line has a combo and a small fixed-size picture label that starts hidden.
    for (int i = 0; i < kWasteLines; ++i) {
        cboSW[size_t(i)] = MakeComboBox(page, indexed("cboSW", i));
        picEAN[size_t(i)] = MakeLabel(page, QString(), indexed("picEAN", i));
        picEAN[size_t(i)]->setFixedSize(ui::TwipsToPixels(300), ui::TwipsToPixels(300));
        picEAN[size_t(i)]->hide();
    }
    txtWDesc = makeLocked(page, QStringLiteral("txtWDesc"), QStringLiteral(" Waste Type Description "));
    txtSWasteWt = makeLocked(page, QStringLiteral("txtSWasteWt"), QStringLiteral(" Weight of Main Waste in Skip "));
    const QString perTip = QStringLiteral(" This Waste as a Percentage of Total Waste (1-99) ");
    txtSW2Per = MakeTextBox(page, QStringLiteral("txtSW2Per"), 0, perTip);
    txtSW3Per = MakeTextBox(page, QStringLiteral("txtSW3Per"), 0, perTip);
    txtSW2Per->setAlignment(Qt::AlignCenter);
    txtSW3Per->setAlignment(Qt::AlignCenter);
    txtSW2Kg = makeLocked(page, QStringLiteral("txtSW2Kg"), QStringLiteral(" Waste Type 2 in Kgs "));
    txtSW3Kg = makeLocked(page, QStringLiteral("txtSW3Kg"), QStringLiteral(" Waste Type 3 in Kgs "));
    lblHazWaste = MakeLabel(page, QStringLiteral("Hazardous Waste"), QStringLiteral("lblHazWaste"));
    setTextColour(lblHazWaste, Qt::red, kPaleYellow);
    lblHazWaste->hide();
    txtSWTot = makeLocked(page, QStringLiteral("txtSWTot"), QStringLiteral(" Total Amount of Waste in Skip "));
    txtSFreeText = MakeTextBox(page, QStringLiteral("txtSFreeText"), 0, QStringLiteral(" General Comments / Waste Details "));
    cmdSUpdate = MakeButton(page, QStringLiteral("cmdSUpdate"), QStringLiteral("&Update"));

    SSTab1 = new QTabWidget(page);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Made without a parent; addTab below reparents both lists into SSTab1.
    lvwSSkip = makeList(nullptr, QStringLiteral("lvwSSkip"),
                        {QStringLiteral("Skip"), QStringLiteral("In Yard"), QStringLiteral("On Road"), QStringLiteral("Off Road")});
    lvwSNear = makeList(nullptr, QStringLiteral("lvwSNear"),
                        {QStringLiteral("Skip"), QStringLiteral("Dist"), QStringLiteral("Delivered"), QStringLiteral("Adr"),
                         QStringLiteral("Details")});
    SSTab1->addTab(lvwSSkip, QStringLiteral("Sk&ips"));
    SSTab1->addTab(lvwSNear, QStringLiteral("&Near By"));
    lblSNotes = MakeLabel(page, QStringLiteral("Notes: (Max. 255 Characters)"), QStringLiteral("lblSNotes"));

    auto* g = new QGridLayout;
    int r = 0;
    g->addWidget(MakeLabel(page, QStringLiteral("Type:")), r, 0);
    g->addWidget(row({cboSType, lblSSize, txtSSrNo, chkSOnRoad, lblSOnRdPermit, txtSOnRdPermit, chkSDelSmlLorry}, true), r++, 1, 1, 4);
    g->addWidget(lblSSkipInfo, r++, 1, 1, 4);
    g->addWidget(MakeLabel(page, QStringLiteral("Disposal Site:")), r, 0);
    g->addWidget(row({cboSDispSite, lblLicenseNo}, true), r++, 1, 1, 4);
    g->addWidget(fraDtTm, r++, 0, 1, 5);
    g->addWidget(MakeLabel(page, QStringLiteral("Waste:")), r, 0);
    g->addWidget(txtSWFind, r++, 1, 1, 4);
    g->addWidget(lvwFind, r++, 1, 1, 4);
    g->addWidget(MakeLabel(page, QStringLiteral("Laiden Weight:")), r, 0);
    g->addWidget(row({txtSLaidenWeight, cboTareW, txtSTWDesc, txtSTareWeight}), r++, 1, 1, 4);
    g->addWidget(row({cboSW[0], picEAN[0], txtWDesc, txtSWasteWt, lblHazWaste}), r++, 1, 1, 4);
    g->addWidget(row({cboSW[1], picEAN[1], txtSW2Per, txtSW2Kg}, true), r++, 1, 1, 4);
    g->addWidget(row({cboSW[2], picEAN[2], txtSW3Per, txtSW3Kg}, true), r++, 1, 1, 4);
    g->addWidget(MakeLabel(page, QStringLiteral("Total Weight:")), r, 0);
    g->addWidget(row({txtSWTot}, true), r++, 1, 1, 4);
    g->addWidget(row({txtSFreeText, cmdSUpdate}), r++, 0, 1, 5);
    g->setRowStretch(r, 1);
    g->setColumnStretch(4, 1);
    // Lists wide enough for their entries.
    for (QComboBox* c : {cboSType, cboSDispSite, cboSDelLorry, cboSColLorry, cboTareW, cboSW[0], cboSW[1], cboSW[2]})
        c->setMinimumWidth(ui::TwipsToPixels(1500));
    cboStatus->setMinimumWidth(ui::TwipsToPixels(2200));

    auto* right = new QVBoxLayout;
    right->addWidget(lblSNotes);
    m_notesPlace[2] = new QWidget(page);
    right->addWidget(m_notesPlace[2]);
    right->addWidget(SSTab1, 1);
    auto* h = new QHBoxLayout(page);
    h->addLayout(g, 3);
    h->addLayout(right, 2);
}

void frmBilling::buildPayments(QWidget* page)
{
    // The payments page: an account frame, a payment frame and the price lines with their totals
    // row.
    fraPPayment = new QGroupBox(QStringLiteral(" Account Information "), page);
    fraPPayment->setObjectName(QStringLiteral("fraPPayment"));
    lblACType = MakeLabel(fraPPayment, QStringLiteral("CASH ACCOUNT"), QStringLiteral("lblACType"));
    setBold(lblACType);
    lblOnHold = MakeLabel(fraPPayment, QStringLiteral("ON HOLD"), QStringLiteral("lblOnHold"));
    setTextColour(lblOnHold, Qt::white, Qt::red);
    setBold(lblOnHold);
    lblOnHold->hide();
    lblPCredLimit = MakeLabel(fraPPayment, QString(), QStringLiteral("lblPCredLimit"));
    lblPBalance = MakeLabel(fraPPayment, QString(), QStringLiteral("lblPBalance"));
    lblPNomCode = MakeLabel(fraPPayment, QString(), QStringLiteral("lblPNomCode"));
    lblPInvNo = MakeLabel(fraPPayment, QString(), QStringLiteral("lblPInvNo"));
    lblPInvDate = MakeLabel(fraPPayment, QString(), QStringLiteral("lblPInvDate"));
    {
        auto* g = new QGridLayout(fraPPayment);
        g->addWidget(lblACType, 0, 0);
        g->addWidget(lblOnHold, 0, 1);
        const char* captions[] = {"Credit Limit:", "A/C Balance:", "Nominal Code:", "Inv No:", "Inv Date:"};
        // Captions and value labels are parallel arrays; entry i goes on grid row i + 1, under the
        // account type and hold labels on row 0.
        QLabel* values[] = {lblPCredLimit, lblPBalance, lblPNomCode, lblPInvNo, lblPInvDate};
        for (int i = 0; i < 5; ++i) {
            g->addWidget(MakeLabel(fraPPayment, QString::fromLatin1(captions[i])), i + 1, 0);
            g->addWidget(values[i], i + 1, 1);
        }
    }

    fraPPmt = new QGroupBox(QStringLiteral(" Payment "), page);
    fraPPmt->setObjectName(QStringLiteral("fraPPmt"));
    chkPPaid = MakeCheckBox(fraPPmt, QStringLiteral("chkPPaid"), QStringLiteral("Paid:"));
    // Right-to-left puts the tick after the "Paid:" caption.
    chkPPaid->setLayoutDirection(Qt::RightToLeft);
    txtPPaidDt = MakeTextBox(fraPPmt, QStringLiteral("txtPPaidDt"), 10);
    cmdPPaidDtL = MakeButton(fraPPmt, QStringLiteral("cmdPPaidDtL"), QStringLiteral("...."));
    txtPPaidAmount = MakeTextBox(fraPPmt, QStringLiteral("txtPPaidAmount"));
    txtPPaidAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cboPmtStatus = MakeListBox(fraPPmt, QStringLiteral("cboPmtStatus"));
    cmdUpdPymt = MakeButton(fraPPmt, QStringLiteral("cmdUpdPymt"), QStringLiteral("&Update"),
                            QStringLiteral(" Update / Save Payment Details "));
    // The payment Update button starts disabled.
    cmdUpdPymt->setEnabled(false);
    {
        auto* g = new QGridLayout(fraPPmt);
        g->addWidget(chkPPaid, 0, 0);
        g->addWidget(row({txtPPaidDt, cmdPPaidDtL}), 0, 1);
        g->addWidget(MakeLabel(fraPPmt, QStringLiteral("Paid Amount:")), 1, 0);
        g->addWidget(txtPPaidAmount, 1, 1);
        g->addWidget(MakeLabel(fraPPmt, QStringLiteral("Status:")), 2, 0);
        g->addWidget(cboPmtStatus, 2, 1);
        g->addWidget(cmdUpdPymt, 3, 1);
    }

    cboPType = MakeListBox(page, QStringLiteral("cboPType"));
    // One tooltip per price line, read as lineTips[i] for every line below kPriceLines, so the
    // array needs at least kPriceLines entries.
    const char* lineTips[] = {" General Products 1-9, A, Doc chrg, On rd fee, Skip hire ", " Tipping Charge ",
                              " Miscellaneous Items ", " On the Road Licence "};
    for (int i = 0; i < kPriceLines; ++i) {
        const auto u = size_t(i);
        const QString tip = QString::fromLatin1(lineTips[i]);
        cboPCd[u] = MakeComboBox(page, indexed("cboPCd", i), tip);
        // Every line's code list gets its tip; only lines after the first put it on their
        // description and amount boxes as well.
        txtPDesc[u] = MakeTextBox(page, indexed("txtPDesc", i), 0, i > 0 ? tip : QString());
        txtPNet[u] = MakeNumberBox(page, indexed("txtPNet", i), i > 0 ? tip : QString());
        txtPVAT[u] = MakeNumberBox(page, indexed("txtPVAT", i), i > 0 ? tip : QString());
        txtPTot[u] = MakeNumberBox(page, indexed("txtPTot", i), i > 0 ? tip : QString());
        cboPCd[u]->setMaximumWidth(ui::TwipsToPixels(900));
    }
    txtPNTot = makeLocked(page, QStringLiteral("txtPNTot"));
    txtPVTot = makeLocked(page, QStringLiteral("txtPVTot"));
    txtGTotal = makeLocked(page, QStringLiteral("txtGTotal"));
    for (QLineEdit* e : {txtPNTot, txtPVTot, txtGTotal})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblPNotes = MakeLabel(page, QStringLiteral("Notes: (Max. 255 Characters)"), QStringLiteral("lblPNotes"));

    // Grid rows: 0 is the payment type, 1 the Nett and VAT headings, 2 onward one per price line,
    // then the totals at row kPriceLines + 2.
    auto* lines = new QGridLayout;
    lines->addWidget(MakeLabel(page, QStringLiteral("Payment Type")), 0, 0);
    lines->addWidget(cboPType, 0, 1, 1, 2);
    lines->addWidget(MakeLabel(page, QStringLiteral("Nett")), 1, 3);
    lines->addWidget(MakeLabel(page, QStringLiteral("VAT")), 1, 4);
    for (int i = 0; i < kPriceLines; ++i) {
        const auto u = size_t(i);
        lines->addWidget(cboPCd[u], i + 2, 0);
        lines->addWidget(txtPDesc[u], i + 2, 1, 1, 2);
        lines->addWidget(txtPNet[u], i + 2, 3);
        lines->addWidget(txtPVAT[u], i + 2, 4);
        lines->addWidget(txtPTot[u], i + 2, 5);
    }
    lines->addWidget(MakeLabel(page, QStringLiteral("Totals:")), kPriceLines + 2, 2, Qt::AlignRight);
    lines->addWidget(txtPNTot, kPriceLines + 2, 3);
    lines->addWidget(txtPVTot, kPriceLines + 2, 4);
    lines->addWidget(txtGTotal, kPriceLines + 2, 5);
    lines->setColumnStretch(2, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(row({fraPPayment, fraPPmt}));
    left->addLayout(lines);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(lblPNotes);
    m_notesPlace[3] = new QWidget(page);
    right->addWidget(m_notesPlace[3]);
    right->addStretch();
    auto* h = new QHBoxLayout(page);
    h->addLayout(left, 3);
    h->addLayout(right, 2);
}

// The repeat page: the pattern and the range of a repeat schedule, its switches and its notes.
void frmBilling::buildRepeat(QWidget* page)
{
    buildRepeatPattern(page);
    buildRepeatRange(page);

    chkRActive = MakeCheckBox(page, QStringLiteral("chkRActive"), QStringLiteral("Active"));
    // Its text goes in the "tag" property rather than the tooltip.
    chkRActive->setProperty("tag", QStringLiteral(" Is this Repeat Schedule Active ? "));
    chkRExchange = MakeCheckBox(page, QStringLiteral("chkRExchange"), QStringLiteral("Exchange"),
                                QStringLiteral(" Collect Previous Skip at the Same Time ? "));
    txtRDiaryDays = repeatNumber(page, "txtRDiaryDays");
    txtRDiaryDays->setToolTip(QStringLiteral(" List this in the Diary Schedule Number of Days Before Delivery Date "));
    cmdRUpdate = MakeButton(page, QStringLiteral("cmdRUpdate"), QStringLiteral("&Update"),
                            QStringLiteral(" Update / Save Repeat Schedule Details "));
    txtRRecurID = MakeTextBox(page, QStringLiteral("txtRRecurID"));
    // The schedule's id is kept in a hidden box that still takes part in the tab order.
    txtRRecurID->hide();
    lblRNotes = MakeLabel(page, QStringLiteral("Notes: (Max. 255 Characters)"), QStringLiteral("lblRNotes"));
    lblLTcktDt = MakeLabel(page, QString(), QStringLiteral("lblLTcktDt"));

    auto* left = new QVBoxLayout;
    left->addWidget(fraRPattern);
    left->addWidget(fraRRange);
    left->addWidget(row({chkRActive, chkRExchange, txtRDiaryDays, cmdRUpdate, txtRRecurID, lblLTcktDt}, true));
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(lblRNotes);
    m_notesPlace[4] = new QWidget(page);
    right->addWidget(m_notesPlace[4]);
    right->addStretch();
    auto* h = new QHBoxLayout(page);
    h->addLayout(left, 3);
    h->addLayout(right, 2);
    // Called once the pattern panels exist; with optDaily checked, only the daily panel is shown
    // at first.
    ShowRepeatPanel();
}

// The kinds of repeat beside their four panels, which lie on top of one another (ShowRepeatPanel
// shows one).
void frmBilling::buildRepeatPattern(QWidget* page)
{
    fraRPattern = new QGroupBox(QStringLiteral(" Repeat Pattern "), page);
    fraRPattern->setObjectName(QStringLiteral("fraRPattern"));
    optDaily = repeatOption(fraRPattern, "optDaily", "Daily");
    optWeekly = repeatOption(fraRPattern, "optWeekly", "Weekly");
    optMonthly = repeatOption(fraRPattern, "optMonthly", "Monthly");
    optYearly = repeatOption(fraRPattern, "optYearly", "Yearly");
    // Checked before ConnectForm connects the toggled handlers, so this raises no handler.
    optDaily->setChecked(true);
    buildDailyPanel();
    buildWeeklyPanel();
    buildMonthlyPanel();
    buildYearlyPanel();

    auto* kinds = new QVBoxLayout;
    for (QRadioButton* b : {optDaily, optWeekly, optMonthly, optYearly})
        kinds->addWidget(b);
    kinds->addStretch();
    auto* panels = new QGridLayout;
    // All four panels share grid cell (0, 0) and lie on top of one another; only their visibility
    // decides which one is seen.
    for (QWidget* p : {picDaily, picWeekly, picMonthly, picYearly})
        panels->addWidget(p, 0, 0);
    auto* h = new QHBoxLayout(fraRPattern);
    h->addLayout(kinds);
    h->addLayout(panels, 1);
}

void frmBilling::buildDailyPanel()
{
    picDaily = new QWidget(fraRPattern);
    picDaily->setObjectName(QStringLiteral("picDaily"));
    optDlyEvryXDays = repeatOption(picDaily, "optDlyEvryXDays", "Every");
    txtDlyNoOfDays = repeatNumber(picDaily, "txtDlyNoOfDays");
    optDlyEveryWDay = repeatOption(picDaily, "optDlyEveryWDay", "Every weekday");
    // Every N days is the daily default.
    optDlyEvryXDays->setChecked(true);
    auto* g = new QGridLayout(picDaily);
    g->addWidget(optDlyEvryXDays, 0, 0);
    g->addWidget(txtDlyNoOfDays, 0, 1);
    g->addWidget(repeatLabel(picDaily, "day(s)"), 0, 2);
    g->addWidget(optDlyEveryWDay, 1, 0, 1, 3);
    g->setColumnStretch(3, 1);
    g->setRowStretch(2, 1);
}

void frmBilling::buildWeeklyPanel()
{
    picWeekly = new QWidget(fraRPattern);
    picWeekly->setObjectName(QStringLiteral("picWeekly"));
    txtWlyEveryXWeeks = repeatNumber(picWeekly, "txtWlyEveryXWeeks");
    auto check = [this](const char* name, const char* caption) {
        return MakeCheckBox(picWeekly, QString::fromLatin1(name), QString::fromLatin1(caption));
    };
    chkWlyMon = check("chkWlyMon", "Monday");
    chkWlyTue = check("chkWlyTue", "Tuesday");
    chkWlyWed = check("chkWlyWed", "Wednesday");
    chkWlyThu = check("chkWlyThu", "Thursday");
    chkWlyFri = check("chkWlyFri", "Friday");
    chkWlySat = check("chkWlySat", "Saturday");
    chkWlySun = check("chkWlySun", "Sunday");
    auto* g = new QGridLayout(picWeekly);
    g->addWidget(row({repeatLabel(picWeekly, "Recur every"), txtWlyEveryXWeeks, repeatLabel(picWeekly, "week(s) on:")}, true),
                 0, 0, 1, 4);
    QCheckBox* boxes[] = {chkWlyMon, chkWlyTue, chkWlyWed, chkWlyThu, chkWlyFri, chkWlySat, chkWlySun};
    // Four days to a row: Monday to Thursday on row 1 and Friday to Sunday on row 2; Saturday (i =
    // 5) lands on row 2, column 1.
    for (int i = 0; i < 7; ++i)
        g->addWidget(boxes[i], 1 + i / 4, i % 4);
    g->setRowStretch(3, 1);
}

void frmBilling::buildMonthlyPanel()
{
    picMonthly = new QWidget(fraRPattern);
    picMonthly->setObjectName(QStringLiteral("picMonthly"));
    optMlyDay = repeatOption(picMonthly, "optMlyDay", "Day");
    // The monthly boxes start as day 1 of every 2 months.
    txtMlyDayofMth = repeatNumber(picMonthly, "txtMlyDayofMth", "1");
    txtMlyNoOfMth = repeatNumber(picMonthly, "txtMlyNoOfMth", "2");
    optMlyThe = repeatOption(picMonthly, "optMlyThe", "The");
    cboMlyRegDayNo = repeatList(picMonthly, "cboMlyRegDayNo", ordinalNames());
    cboMlyDay = repeatList(picMonthly, "cboMlyDay", dayNames());
    txtMlyTheNoOfMth = repeatNumber(picMonthly, "txtMlyTheNoOfMth", "2");
    auto* g = new QVBoxLayout(picMonthly);
    g->addWidget(row({optMlyDay, txtMlyDayofMth, repeatLabel(picMonthly, "of every"), txtMlyNoOfMth,
                      repeatLabel(picMonthly, "month(s)")},
                     true));
    g->addWidget(row({optMlyThe, cboMlyRegDayNo, cboMlyDay, repeatLabel(picMonthly, "of every"), txtMlyTheNoOfMth,
                      repeatLabel(picMonthly, "month(s)")},
                     true));
    g->addStretch();
}

void frmBilling::buildYearlyPanel()
{
    picYearly = new QWidget(fraRPattern);
    picYearly->setObjectName(QStringLiteral("picYearly"));
    optYlyEvery = repeatOption(picYearly, "optYlyEvery", "Every");
    cboYlyEveryMth = repeatList(picYearly, "cboYlyEveryMth", monthNames());
    txtYlyMthDay = repeatNumber(picYearly, "txtYlyMthDay");
    optYlyThe = repeatOption(picYearly, "optYlyThe", "The");
    cboYlyTheDayNo = repeatList(picYearly, "cboYlyTheDayNo", ordinalNames());
    cboYlyDay = repeatList(picYearly, "cboYlyDay", dayNames());
    cboYlyTheMth = repeatList(picYearly, "cboYlyTheMth", monthNames());
    auto* g = new QVBoxLayout(picYearly);
    g->addWidget(row({optYlyEvery, cboYlyEveryMth, txtYlyMthDay}, true));
    g->addWidget(row({optYlyThe, cboYlyTheDayNo, cboYlyDay, repeatLabel(picYearly, "of"), cboYlyTheMth}, true));
    g->addStretch();
}

// The start of the schedule and how it ends.
void frmBilling::buildRepeatRange(QWidget* page)
{
    fraRRange = new QGroupBox(QStringLiteral(" Range of Repeat "), page);
    fraRRange->setObjectName(QStringLiteral("fraRRange"));
    auto picker = [this](const char* name) {
        // Each picker starts on the date the form was built and shows the weekday with the date.
        auto* d = new QDateEdit(QDate::currentDate(), fraRRange);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("ddd, dd/MM/yyyy"));
        d->setCalendarPopup(true);
        return d;
    };
    dtpStart = picker("dtpStart");
    optNoEndDt = repeatOption(fraRRange, "optNoEndDt", "No End Date");
    optRgeEndAfter = repeatOption(fraRRange, "optRgeEndAfter", "End after:");
    txtEndAfter = repeatNumber(fraRRange, "txtEndAfter");
    optEndBy = repeatOption(fraRRange, "optEndBy", "End by:");
    dtpEndBy = picker("dtpEndBy");
    auto* g = new QGridLayout(fraRRange);
    g->addWidget(repeatLabel(fraRRange, "Start:"), 0, 0);
    g->addWidget(dtpStart, 0, 1);
    g->addWidget(optNoEndDt, 0, 2);
    g->addWidget(optRgeEndAfter, 1, 2);
    g->addWidget(row({txtEndAfter, repeatLabel(fraRRange, "occurrence(s)")}, true), 1, 3);
    g->addWidget(optEndBy, 2, 2);
    g->addWidget(dtpEndBy, 2, 3);
    g->setColumnStretch(4, 1);
}

void frmBilling::setTabOrder()
{
    // A single chain across all the pages. Qt's own order is set pair by pair below, and
    // m_tabOrder drives NextField, so a control missing from this list is never reached by Tab
    // within the form.
    std::vector<QWidget*> o = {
        // Billing: the boxes as read, a button after the boxes it works on.
        txtBTicket, txtBCustRef, txtBContactName, txtBCompany, txtBPostCode, txtBAddress1, cboBAddress2, cboBAddress3,
        cmdBMap, chkBIsDelAdr, txtBTelephone, txtBFax, cboPrBand, txtBMobile, txtBAtoZ,
        // Delivery
        txtDContactName, txtDCompany, txtDPostCode, txtDAddress1, txtDAddress2, txtDAddress3, cmdDMap, cmdDPrevAdr,
        chkDDefault, txtDTelephone, txtDMobile, txtDFax, txtDAtoZ, txtDEmail,
        // Skip
        cboSType, txtSSrNo, chkSOnRoad, txtSOnRdPermit, chkSDelSmlLorry, txtSDelDt, cmdDelDtL, txtSDelTm, cboSDelLorry,
        txtSColDt, cmdSColDtL, txtSColTm, cboSColLorry, txtSWFind, txtSLaidenWeight, cboTareW, txtSTareWeight, cboSW[0],
        cboSW[1], txtSW2Per, cboSW[2], txtSW3Per, txtWDesc, txtSWasteWt, txtSTWDesc, txtSW2Kg, txtSW3Kg, txtSFreeText,
        // Notes, payments
        txtBNotes, cmdSUpdate, cboPType};
    // Only the first three price lines go here, as description, total, net, VAT; the fourth line
    // is near the end of the list.
    for (int i = 0; i < 3; ++i) {
        const auto u = size_t(i);
        o.insert(o.end(), {txtPDesc[u], txtPTot[u], txtPNet[u], txtPVAT[u]});
    }
    o.insert(o.end(), {txtPNTot, txtPVTot});
    // The repeat tab's pattern controls come first among the rest.
    o.insert(o.end(), {optDaily, optWeekly, optMonthly, optYearly, optDlyEvryXDays, txtDlyNoOfDays, optDlyEveryWDay,
                       txtWlyEveryXWeeks, chkWlyMon, chkWlyTue, chkWlyWed, chkWlyThu, chkWlyFri, chkWlySat, chkWlySun,
                       optMlyDay, txtMlyDayofMth, txtMlyNoOfMth, optMlyThe, cboMlyRegDayNo, cboMlyDay, txtMlyTheNoOfMth,
                       optYlyEvery, cboYlyEveryMth, txtYlyMthDay, optYlyThe, cboYlyTheDayNo, cboYlyDay, cboYlyTheMth});
    o.insert(o.end(), {chkUpdCust, cmdB[5], cmdB[6], cmdBDupLastOrd, cmdBPrevOrd, cmdB[7], cmdBFind, cmdBFTi, txtCNotes, txtBUpd, cmdBExchange, txtBExchSO, txtBSkip});
    o.insert(o.end(), {dtpStart, optNoEndDt, optRgeEndAfter, txtEndAfter, optEndBy, dtpEndBy, chkRActive, chkRExchange,
                       txtRDiaryDays, cmdRUpdate});
    // The remaining controls follow in no screen order, so Tab can still reach each of them.
    o.insert(o.end(), {txtLastSo, cmdUpdPymt, txtPPaidAmount, txtRRecurID, cmdPPaidDtL, cboPmtStatus, txtPPaidDt, chkPPaid,
                       cmdBNear, cboPCd[0], cboPCd[1], cboPCd[2], cmdB[0], cmdB[3], cmdB[2], cmdB[1], cmdB[4], cboPCd[3],
                       txtPVAT[3], txtPNet[3], txtPTot[3], txtPDesc[3], txtGTotal, txtSWTot, cboStatus, txtReq, cmdPU,
                       txtCustom, cboSDispSite, txtBEmail, cmdNoteCopy, cmdNotesPaste, cmdCopyDelAdr});
    m_tabOrder = std::move(o);
    // Chains consecutive pairs: first to second, second to third, and so on.
    for (size_t i = 1; i < m_tabOrder.size(); ++i)
        QWidget::setTabOrder(m_tabOrder[i - 1], m_tabOrder[i]);
}

// ---- The tab order across the tabs ----------------------------------------------------------

namespace {

// The tab page (index) that holds w, or -1 outside the tabs.
int tabOf(const QTabWidget* tabs, const QWidget* w)
{
    // Returns the first page that contains w, or -1 when w lies outside the tab widget.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(w))
            return i;
    return -1;
}

} // namespace

// Finds the next (or, backward, the previous) entry of m_tabOrder after from, wrapping round and
// passing over controls that are disabled, have no focus policy or are hidden. Returns nullptr
// when the list is empty or nothing qualifies.
QWidget* frmBilling::NextField(QWidget* from, bool forward) const
{
    const int n = int(m_tabOrder.size());
    if (n == 0)
        return nullptr;
    int at = -1;
    // The last match wins. from may be a widget inside a listed control (the line edit of a
    // combo), matched through isAncestorOf.
    for (int i = 0; i < n; ++i)
        if (m_tabOrder[size_t(i)] == from || (from && m_tabOrder[size_t(i)]->isAncestorOf(from)))
            at = i;
    for (int step = 1; step <= n; ++step) {
        // With no match the start is -1 forward, so step 1 gives index 0, or 0 backward, so step 1
        // gives n-1. With n = 10, at = 9, forward and step 1: (9 + 1 + 10) % 10 = 0, wrapping to
        // the first control.
        const int i = ((at < 0 ? (forward ? -1 : 0) : at) + (forward ? step : -step) % n + n) % n;
        QWidget* w = m_tabOrder[size_t(i)];
        if (w == from)
            continue;
        if (!w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
            continue;
        // Hidden on its own (or in a hidden frame), not merely on a tab not shown.
        const int tab = tabOf(sstBilling, w);
        // A control outside the tabs is checked against the form itself.
        const QWidget* top = tab >= 0 ? sstBilling->widget(tab) : static_cast<const QWidget*>(this);
        if (!w->isVisibleTo(top))
            continue;
        return w;
    }
    return nullptr;
}

// Brings the control's page forward before giving it the focus, so the focus lands on a control
// that is shown.
void frmBilling::FocusField(QWidget* w)
{
    if (!w)
        return;
    const int tab = tabOf(sstBilling, w);
    if (tab >= 0 && sstBilling->currentIndex() != tab)
        sstBilling->setCurrentIndex(tab);
    w->setFocus(Qt::TabFocusReason);
}

// Tab and Shift+Tab within this form follow m_tabOrder across pages. When the focus is outside the
// form, or no control qualifies, Qt's own chain is used.
bool frmBilling::focusNextPrevChild(bool next)
{
    QWidget* from = QApplication::focusWidget();
    if (!from || !isAncestorOf(from))
        return QWidget::focusNextPrevChild(next);
    if (!from->isVisible()) {
        // The focused control is being hidden (its tab left, say): the focus moves on within
        // what is shown and never brings another tab forward.
        QWidget* to = from;
        // At most one pass over the list. It stops when no candidate remains or the search comes
        // back to from; controls on other pages are passed over rather than focused. True is
        // returned even when nothing took the focus.
        for (size_t n = 0; n < m_tabOrder.size(); ++n) {
            to = NextField(to, next);
            if (!to || to == from)
                break;
            const int tab = tabOf(sstBilling, to);
            if (tab < 0 || tab == sstBilling->currentIndex()) {
                to->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        return true;
    }
    if (QWidget* to = NextField(from, next)) {
        FocusField(to);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

// ---- The ticket notes over the tabs --------------------------------------------------------------

void frmBilling::placeTicketNotes()
{
    const int tab = sstBilling->currentIndex();
    if (tab < 0 || tab >= int(m_notesPlace.size()))
        return;
    QWidget* place = m_notesPlace[size_t(tab)];
    // The placeholder gets a minimum height of 1400 twips so each page keeps room for the notes.
    place->setMinimumHeight(ui::TwipsToPixels(1400));
    // mapTo turns the placeholder's origin into form coordinates, because txtBNotes is a direct
    // child of the form.
    txtBNotes->setGeometry(QRect(place->mapTo(this, QPoint(0, 0)), place->size()));
    txtBNotes->raise();
}

bool frmBilling::eventFilter(QObject* watched, QEvent* event)
{
    return ui::HandleEvent(this, event, [&] {
        // fieldEvent gets the first look; an event it handles goes no further, and the notes are
        // not placed for it.
        if (fieldEvent(watched, event))
            return true;
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show ||
            event->type() == QEvent::LayoutRequest) {
            for (QWidget* place : m_notesPlace)
                if (watched == place || watched == sstBilling) {
                    placeTicketNotes();
                    break;
                }
        }
        return QWidget::eventFilter(watched, event);
    });
}

void frmBilling::closeEvent(QCloseEvent* event)
{
    ui::HandleEvent(this, event, [&] {
        QWidget::closeEvent(event);
        // The pointer is cleared only when the close is accepted; a refused close keeps this form
        // as the open instance.
        if (event->isAccepted() && s_openForm == this)
            s_openForm = nullptr;
    });
}

// ---- Set-up ------------------------------------------------------------------------------------

void frmBilling::Form_Load()
{
    // The wait cursor stays for the whole load and goes when this function returns.
    ui::WaitCursor hourglass;
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Sales Order Entry")));

    // Rights on the action buttons, B1..B8 at positions 69..76 of the rights string.
    if (gLoginRequired) {
        // With fewer than 76 characters in the rights string, mid returns fewer, and only that
        // many buttons are changed. A button is enabled when IsUpperFirst holds for its character.
        const QString rights = gUserRights.mid(68, 8);
        for (int k = 0; k < int(rights.size()); ++k)
            cmdB[size_t(k)]->setEnabled(IsUpperFirst(rights.mid(k, 1)));
    }

    const QString global = QStringLiteral("#Global");
    cboPrBand->clear();
    cboPrBand->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    cboPrBand->setCurrentIndex(0);
    // Price bands are offered only when the option reads as a non-zero number; otherwise the list
    // stays on A, disabled and grey.
    const bool bands = vb::Val(GetOpt(global, QStringLiteral("PriceBands"))) != 0;
    cboPrBand->setEnabled(bands);
    if (!bands)
        MakeGrey(cboPrBand);

    const bool serials = vb::Val(GetOpt(global, QStringLiteral("UseSkipSrNo"))) != 0;
    lblSSize->setEnabled(serials);
    txtSSrNo->setEnabled(serials);
    if (!serials)
        MakeGrey(txtSSrNo);

    for (int i = 0; i < 8; ++i) {
        // The appended semicolons make later fields read as empty when the option is short or
        // missing. Field 0 is the caption; an empty one hides the button even when the user's
        // rights enabled it.
        msButtonDef[size_t(i)] = GetOpt(global, QStringLiteral("B%1_Cfg").arg(i)) + QStringLiteral(";;;;;;;;;;;");
        const QString caption = Field(msButtonDef[size_t(i)], 0);
        if (caption.isEmpty())
            cmdB[size_t(i)]->hide();
        else
            cmdB[size_t(i)]->setText(caption);
    }

    cboStatus->clear();
    FillCombo(cboStatus, gOrderStatusList);
    // Order status starts on the first entry and payment status on none; ShowOrderStatus then
    // reflects them.
    cboStatus->setCurrentIndex(0);
    cboPmtStatus->clear();
    FillCombo(cboPmtStatus, gPaymentStatusList);
    cboPmtStatus->setCurrentIndex(-1);
    ShowOrderStatus();

    for (QComboBox* c : cboPCd) {
        c->clear();
        // Each price code list holds one item per character of refdata::kProductCodes and starts
        // blank.
        for (const QChar ch : QLatin1String(refdata::kProductCodes))
            c->addItem(QString(ch));
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    // Waste codes, products and VAT rates are loaded before the order settings and field settings
    // are taken.
    LoadTransferWasteCodes();
    refdata::LoadProducts(*gDB);
    refdata::LoadVATTable(*gDB);
    m_settings = LoadedOrderSettings();
    ApplyFieldSettings();

    // Fills a combo from a query, taking the text from textField and the item data from itemField,
    // then leaves it with nothing chosen; an editable combo also loses its edit text.
    const auto fill = [](QComboBox* combo, const QString& sql, const char* textField, const char* itemField) {
        auto rs = gDB->OpenRecordset(sql);
        FillComboFromRecordset(combo, rs.get(), QLatin1String(textField), QString(), QLatin1String(itemField), true);
        if (combo->isEditable()) {
            combo->setCurrentIndex(-1);
            combo->setEditText(QString());
        } else {
            combo->setCurrentIndex(-1);
        }
    };
    // In key order on either backend (a server keeps no order of its own).
    fill(cboSType, QStringLiteral("SELECT TypesNo, Desc FROM Types ORDER BY TypesNo"), "Desc", "TypesNo");
    fill(cboPType, QStringLiteral("SELECT * FROM PmtTypes ORDER BY PmtTypesNo"), "Desc", "PmtTypesNo");
    state.msDefPaymentType = GetOpt(global, QStringLiteral("DefPaymentType"));
    // The default payment type is matched without regard to case (MatchFixedString). An empty
    // option, or no match (findText gives -1), leaves nothing chosen.
    cboPType->setCurrentIndex(state.msDefPaymentType.isEmpty() ? -1
                                                                : cboPType->findText(state.msDefPaymentType, Qt::MatchFixedString));
    {
        // One recordset of the lorries that are not off the road fills both lorry lists; MoveFirst
        // rewinds it before each fill.
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Lorries WHERE NOT OffRoad ORDER BY Reg"));
        for (QComboBox* c : {cboSDelLorry, cboSColLorry}) {
            rs->MoveFirst();
            FillComboFromRecordset(c, rs.get(), QStringLiteral("Reg"), QString(), QStringLiteral("LorriesNo"), true);
            c->setCurrentIndex(-1);
            c->setEditText(QString());
        }
    }
    fill(cboBAddress2, QStringLiteral("SELECT DISTINCT Text FROM AddrHist WHERE Ln=2 ORDER BY Text"), "Text", "");
    fill(cboBAddress3, QStringLiteral("SELECT DISTINCT Text FROM AddrHist WHERE Ln=3 ORDER BY Text"), "Text", "");
    fill(cboTareW, QStringLiteral("SELECT * FROM TareWeights ORDER BY Id"), "Ref", "Id");
    fill(cboSDispSite, QStringLiteral("SELECT DisposalSite FROM DisposalSites"), "DisposalSite", "");

    // The delivery and repeat tabs start disabled.
    sstBilling->setTabEnabled(1, false);
    sstBilling->setTabEnabled(4, false);
    {
        QFont f = lblBNotice->font();
        f.setPointSizeF(10);
        lblBNotice->setFont(f);
    }
    state.mbNewOrder = true;
    mbUpdateCustomer = false;
    state.mbOrderLoaded = false;
    LoadSkipStock();
    // The delivery date becomes today as dd/MM/yyyy before DefaultCollectionDate runs.
    txtSDelDt->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    DefaultCollectionDate();
    EnableCustomerButtons();
    txtLastSo->setText(refdata::GetLastOrderNo(*gDB));
    const QString custom = GetOpt(global, QStringLiteral("CustomLabel"));
    lblCustom->setText(custom.isEmpty() ? QStringLiteral("Custom Field:") : custom);
    state.msSkipType.clear();
    // Paste is enabled only when the clipboard holds text at the time the form loads.
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    cmdNotesPaste->setEnabled(clip && clip->hasText());
    mbButtonBusy = false;

    // Both timers run from the opening with their design intervals.
    tmrNotice->start();
    tmrNotice2->start();
}

// Runs on every page change, after the notes have been repositioned. It hides the waste search and
// focuses the page's first field; the skip page also reloads the skip stock, and the payments page
// fills an empty nominal code with gAcNomCode.
void frmBilling::sstBilling_Click()
{
    HideWasteSearch();
    switch (sstBilling->currentIndex()) {
    case 0:
        (txtBCustRef->isEnabled() ? static_cast<QWidget*>(txtBCustRef) : txtBContactName)->setFocus();
        break;
    case 1:
        txtDContactName->setFocus();
        break;
    case 2:
        cboSType->setFocus();
        LoadSkipStock();
        break;
    case 3:
        if (lblPNomCode->text().isEmpty())
            lblPNomCode->setText(gAcNomCode);
        break;
    default:
        break;
    }
}

// ---- Notices -------------------------------------------------------------------------------------

void frmBilling::ShowNotice(const QString& text, int seconds)
{
    // Both notice lines work the same way, each with its own label and timer.
    ShowTimedNotice(lblBNotice, tmrNotice, text, seconds);
}

void frmBilling::ShowNotice2(const QString& text, int seconds)
{
    ShowTimedNotice(lblBNotice2, tmrNotice2, text, seconds);
}

void frmBilling::tmrNotice_Timer()
{
    // Each timer runs once per notice: its first timeout clears the line and stops it until the
    // next notice starts it again.
    lblBNotice->clear();
    tmrNotice->stop();
}

void frmBilling::tmrNotice2_Timer()
{
    lblBNotice2->clear();
    tmrNotice2->stop();
}

void frmBilling::chkUpdCust_Click()
{
    // The tick is copied into mbUpdateCustomer on every toggle, whether the user or code changed
    // it.
    mbUpdateCustomer = chkUpdCust->isChecked();
}

void frmBilling::ShowRepeatPanel()
{
    // Exactly one panel is shown: the first checked option among daily, weekly and monthly, or
    // yearly when none of those three is checked.
    QWidget* shown = optDaily->isChecked()     ? picDaily
                     : optWeekly->isChecked()  ? picWeekly
                     : optMonthly->isChecked() ? picMonthly
                                               : picYearly;
    for (QWidget* p : {picDaily, picWeekly, picMonthly, picYearly})
        p->setVisible(p == shown);
}

void frmBilling::ConnectForm()
{
    // The notes box is repositioned over the new page before the page's field takes the focus.
    ui::Connect(sstBilling, &QTabWidget::currentChanged, this, [this] {
        placeTicketNotes();
        sstBilling_Click();
    });
    ui::Connect(tmrNotice, &QTimer::timeout, this, [this] { tmrNotice_Timer(); });
    ui::Connect(tmrNotice2, &QTimer::timeout, this, [this] { tmrNotice2_Timer(); });
    ui::Connect(chkUpdCust, &QCheckBox::toggled, this, [this] { chkUpdCust_Click(); });
    for (QRadioButton* b : {optDaily, optWeekly, optMonthly, optYearly})
        ui::Connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ShowRepeatPanel();
        });
    ui::Connect(optDlyEvryXDays, &QRadioButton::clicked, this, [this] {
        // Choosing "every N days" puts 1 in the count whenever its value reads below 1.
        if (vb::Val(txtDlyNoOfDays->text()) < 1)
            txtDlyNoOfDays->setText(QStringLiteral("1"));
    });
}

// ---- The order on screen -------------------------------------------------------------------------

namespace {

// The description of waste 2 and 3 travels in the combo's property "wasteDesc"; its tooltip shows it.
const char* const kWasteDesc = "wasteDesc";

} // namespace

const core::RecordForm<OrderScreen>& frmBilling::binding() const
{
    // Built on the first call, even from a const method, and reused afterwards. With a database
    // open, every bound box is limited to the length of its column in the So table.
    if (!m_binding) {
        m_binding = std::make_unique<core::RecordForm<OrderScreen>>(this, OrderColumns());
        // What is typed always fits the order's columns.
        if (gDB)
            m_binding->LimitToColumns(*gDB, QStringLiteral("So"));
    }
    return *m_binding;
}

// Not stored by a save: the ticket box (the order's key), the last ticket number, what the labels
// show (worked out from the order), the hidden Upd Cust tick, the comments box and the waste
// total (the sum of the stored weights).
std::vector<const QWidget*> frmBilling::notStored() const
{
    // The fixed members of the list; every bound label is added after them.
    std::vector<const QWidget*> controls = {txtBTicket, txtLastSo, chkUpdCust, txtSFreeText, txtSWTot};
    for (QWidget* w : binding().Controls())
        if (qobject_cast<QLabel*>(w))
            controls.push_back(w);
    return controls;
}

QStringList frmBilling::StoredValues() const
{
    // The values of the bound controls, leaving out every control in notStored.
    return binding().Values(notStored());
}

void frmBilling::RememberStoredBy(const std::vector<const QWidget*>& controls)
{
    // Does nothing until onScreen exists; otherwise it records the current values at the places of
    // the given controls, the unstored ones excepted.
    if (onScreen)
        onScreen->RememberValuesAt(binding().Places(controls, notStored()));
}

OrderScreen frmBilling::ReadScreen() const
{
    // What no control shows stays as last shown.
    OrderScreen s = m_kept;
    binding().Read(s);
    // Waste lines from index 1 on carry their description in the combo's property rather than in
    // the binding; index 0 is not read here.
    for (size_t i = 1; i < size_t(kWasteLines); ++i)
        s.wasteDesc[i] = cboSW[i]->property(kWasteDesc).toString();
    return s;
}

void frmBilling::ShowScreen(const OrderScreen& screen)
{
    const OrderScreen s = screen;
    // The whole record is kept, so a later ReadScreen returns the fields without controls as they
    // were shown.
    m_kept = s;
    binding().Show(s);
    for (size_t i = 1; i < size_t(kWasteLines); ++i) {
        cboSW[i]->setProperty(kWasteDesc, s.wasteDesc[i]);
        // An empty description leaves the combo's previous tooltip in place.
        if (!s.wasteDesc[i].isEmpty())
            cboSW[i]->setToolTip(QLatin1Char(' ') + s.wasteDesc[i] + QLatin1Char(' '));
    }
}

// ---- Opening -----------------------------------------------------------------------------------

void ShowBillingForm()
{
    // When BringChildForward succeeds with the open instance, no second form is made; otherwise a
    // new one opens maximized and without a minimize button.
    if (BringChildForward(s_openForm, true))
        return;
    ShowChildForm(new frmBilling, {.maximized = true, .minimizeButton = false});
}

} // namespace sales
