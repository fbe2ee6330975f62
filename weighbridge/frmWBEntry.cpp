/*
 * Runs the weighbridge entry screen, a child window where one ticket is typed: customer, price
 * band, type, delivery date, vehicle, operator, waste (found from a text search list), tare and
 * laden weights, paid, and the tipping and document charges with their totals. The constructor
 * builds and lays out the boxes, wires them, reads the station's Charges and Auto ticks and fills
 * the lists. Most work runs from the event filter when a box loses focus: weights give the waste
 * weight, which may give the charge, its VAT and the totals. Saving passes the look-alike check,
 * ValidateWBEntry, the whole-number check and m_shown's choice of target, then stores the entry
 * and shows it again as stored. m_shown keeps the ticket on screen and is asked before Clear
 * replaces it; Print saves first.
 */
#include "weighbridge/frmWBEntry.h"

#include "core/dates.h"
#include "core/dbhelpers.h"
#include "core/dialogs.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/ticketbox.h"
#include "core/orderrow.h"
#include "printing/dispatch.h"
#include "db/db.h"
#include "refdata/customercache.h"
#include "refdata/lookups.h"
#include "refdata/vat.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"
#include "weighbridge/waste.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

using namespace core;

namespace weighbridge {

namespace {

// A QPointer, so it turns null by itself once the open screen is deleted; the constructor sets it,
// and Instance reads it.
QPointer<frmWBEntry> s_open;

// Returns field number field of gWasteItems[0], split on ';', or an empty string when that item
// has fewer fields: for "a;b;c", field 1 gives "b" and field 5 gives "".
QString wasteField(int field)
{
    const QStringList parts = gWasteItems[0].split(QLatin1Char(';'));
    return field < parts.size() ? parts[field] : QString();
}

// setMoney and money write and read a box through MoneyText and ValMoney, so every charge box uses
// the same money format.
void setMoney(QLineEdit* box, double amount)
{
    box->setText(MoneyText(amount));
}

double money(const QLineEdit* box)
{
    return ValMoney(box->text());
}

// The account status mark: its colour name ("gry", "org", "red") and tooltip.
void paintStatus(QLabel* pic, const QString& colour, const QString& tip)
{
    // Any colour name but these three makes css.at throw std::out_of_range; ShowCustomer passes
    // only these three.
    static const std::map<QString, QString> css{{QStringLiteral("gry"), QStringLiteral("#c0c0c0")},
                                                {QStringLiteral("org"), QStringLiteral("#ff8000")},
                                                {QStringLiteral("red"), QStringLiteral("#ff0000")}};
    // The colour name is also kept as the "picture" property, beside the style sheet that paints
    // it.
    pic->setProperty("picture", colour);
    pic->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(css.at(colour)));
    pic->setToolTip(tip);
}

} // namespace

// Null when no screen is open.
frmWBEntry* frmWBEntry::Instance()
{
    return s_open.data();
}

frmWBEntry::frmWBEntry(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmWBEntry"));
    // Closing deletes the screen, which also empties s_open.
    setAttribute(Qt::WA_DeleteOnClose);
    // The screen built last is the one Instance returns.
    s_open = this;

    txtBTicket = MakeNumberBox(this, QStringLiteral("txtBTicket"));
    txtLastTicket = MakeShowBox(this, QStringLiteral("txtLastTicket"), QStringLiteral(" Last Saved Ticket Number "));
    cboCuRef = MakeComboBox(this, QStringLiteral("cboCuRef"), QString(), 10);
    cboPrBand = MakeListBox(this, QStringLiteral("cboPrBand"));
    cboSType = MakeComboBox(this, QStringLiteral("cboSType"));
    txtSDelDt = MakeTextBox(this, QStringLiteral("txtSDelDt"), 10, QStringLiteral(" Delivery Date "));
    cmdDelDtL = MakeButton(this, QStringLiteral("cmdDelDtL"), QStringLiteral("&D"));
    txtVReg = MakeTextBox(this, QStringLiteral("txtVReg"), 20);
    txtOp = MakeTextBox(this, QStringLiteral("txtOp"), 50);
    txtSWFind = MakeTextBox(this, QStringLiteral("txtSWFind"));
    lblFound = MakeLabel(this, QString(), QStringLiteral("lblFound"));
    lvwFind = new QTreeWidget(this);
    lvwFind->setObjectName(QStringLiteral("lvwFind"));
    lvwFind->setHeaderLabels({QStringLiteral("No"), QStringLiteral("EEC Codes"), QStringLiteral("Description")});
    lvwFind->setRootIsDecorated(false);
    // The search list stays hidden until SearchWaste finds rows.
    lvwFind->hide();
    cboSW_0 = MakeComboBox(this, QStringLiteral("cboSW_0"), QString(), 10);
    picHaz = MakeLabel(this, QStringLiteral("  "), QStringLiteral("picHaz"));
    picHaz->setToolTip(QStringLiteral(" Hazardous Waste "));
    picHaz->setStyleSheet(QStringLiteral("background-color: #ff0000;"));
    picHaz->setFixedSize(16, 16);
    // The hazard mark shows only for a hazardous waste (LoadWaste, showEntry).
    picHaz->hide();
    txtDesc = new QPlainTextEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setReadOnly(true);
    txtDesc->setMaximumHeight(48);
    txtSTareWeight = MakeNumberBox(this, QStringLiteral("txtSTareWeight"));
    txtSLadenWeight = MakeNumberBox(this, QStringLiteral("txtSLadenWeight"));
    txtSWasteWt = MakeShowBox(this, QStringLiteral("txtSWasteWt"));
    chkPaid = MakeCheckBox(this, QStringLiteral("chkPaid"), QStringLiteral("Paid:"));
    txtSFreeText = MakeTextBox(this, QStringLiteral("txtSFreeText"), 225);
    txtCuDetails = new QPlainTextEdit(this);
    txtCuDetails->setObjectName(QStringLiteral("txtCuDetails"));
    txtCuDetails->setReadOnly(true);
    txtACBal = MakeShowBox(this, QStringLiteral("txtACBal"));
    txtCLimit = MakeShowBox(this, QStringLiteral("txtCLimit"));
    picPaidStatus = MakeLabel(this, QStringLiteral("  "), QStringLiteral("picPaidStatus"));
    picPaidStatus->setFixedSize(16, 16);
    // The status mark shows only while a customer reference is typed (ShowCustomer).
    picPaidStatus->hide();
    txtCNotes = new QPlainTextEdit(this);
    txtCNotes->setObjectName(QStringLiteral("txtCNotes"));
    // Notes are enabled only while a customer reference is typed.
    txtCNotes->setEnabled(false);
    lblErr = MakeLabel(this, QString(), QStringLiteral("lblErr"));
    lblErr->setStyleSheet(QStringLiteral("color: red;"));
    cmdClear = MakeButton(this, QStringLiteral("cmdClear"), QStringLiteral("&Clear"));
    cmdPrint = MakeButton(this, QStringLiteral("cmdPrint"), QStringLiteral("&Print"), QStringLiteral(" Save & Print "));
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    chkCharges = MakeCheckBox(this, QStringLiteral("chkCharges"), QStringLiteral("Charges"), QStringLiteral(" Enter Tipping Charges "));
    chkAuto = MakeCheckBox(this, QStringLiteral("chkAuto"), QStringLiteral("Auto:"), QStringLiteral(" Automatically Calculate Waste Charges "));
    lblVATCd = MakeLabel(this, QStringLiteral("VAT Cd:"), QStringLiteral("lblVATCd"));
    lblNet = MakeLabel(this, QStringLiteral("Net:"), QStringLiteral("lblNet"));
    lblVAT = MakeLabel(this, QStringLiteral("VAT:"), QStringLiteral("lblVAT"));
    cboVATCd = MakeComboBox(this, QStringLiteral("cboVATCd"));
    txtNet = MakeNumberBox(this, QStringLiteral("txtNet"));
    txtVAT = MakeNumberBox(this, QStringLiteral("txtVAT"));
    txtTot = MakeShowBox(this, QStringLiteral("txtTot"));
    chkDocChrg = MakeCheckBox(this, QStringLiteral("chkDocChrg"), QStringLiteral(":Doc Chrg"), QStringLiteral(" Add Document Charge "));
    cboDCVatCd = MakeComboBox(this, QStringLiteral("cboDCVatCd"));
    txtDCNet = MakeNumberBox(this, QStringLiteral("txtDCNet"));
    txtDCVAT = MakeNumberBox(this, QStringLiteral("txtDCVAT"));
    txtDCTot = MakeShowBox(this, QStringLiteral("txtDCTot"));
    txtTNet = MakeShowBox(this, QStringLiteral("txtTNet"));
    txtTVat = MakeShowBox(this, QStringLiteral("txtTVat"));
    txtGT = MakeShowBox(this, QStringLiteral("txtGT"));

    // Layout: the entry on the left, the customer on the right, the charges below.
    auto* entryBox = new QGridLayout;
    int r = 0;
    // Puts the label in column 0 and a in column 1, a spanning columns 1 and 2 when there is no b,
    // else b in column 2; then moves to the next row. For example, the Date row puts txtSDelDt in
    // column 1 and cmdDelDtL in column 2.
    auto row = [&](const QString& label, QWidget* a, QWidget* b = nullptr) {
        entryBox->addWidget(MakeLabel(this, label), r, 0);
        entryBox->addWidget(a, r, 1, 1, b ? 1 : 2);
        if (b)
            entryBox->addWidget(b, r, 2);
        ++r;
    };
    row(QStringLiteral("Ticket:"), txtBTicket);
    row(QStringLiteral("Last Ticket:"), txtLastTicket);
    row(QStringLiteral("Cust Ref:"), cboCuRef);
    row(QStringLiteral("Price Band:"), cboPrBand);
    row(QStringLiteral("Type:"), cboSType);
    row(QStringLiteral("Date:"), txtSDelDt, cmdDelDtL);
    row(QStringLiteral("V Reg:"), txtVReg);
    row(QStringLiteral("Operator:"), txtOp);
    row(QStringLiteral("EEC:"), txtSWFind, lblFound);
    // The search list takes a row of its own, across all three columns, under the EEC search box.
    entryBox->addWidget(lvwFind, r++, 0, 1, 3);
    row(QStringLiteral("Waste:"), cboSW_0, picHaz);
    entryBox->addWidget(txtDesc, r++, 1, 1, 2);
    row(QStringLiteral("Tare:"), txtSTareWeight);
    row(QStringLiteral("Laden:"), txtSLadenWeight, txtSWasteWt);
    row(QStringLiteral("Paid:"), chkPaid);
    entryBox->addWidget(txtSFreeText, r++, 0, 1, 3);

    auto* custBox = new QGridLayout;
    custBox->addWidget(txtCuDetails, 0, 0, 1, 3);
    custBox->addWidget(MakeLabel(this, QStringLiteral("Balance:")), 1, 0);
    custBox->addWidget(txtACBal, 1, 1);
    custBox->addWidget(picPaidStatus, 1, 2);
    custBox->addWidget(MakeLabel(this, QStringLiteral("Limit:")), 2, 0);
    custBox->addWidget(txtCLimit, 2, 1);
    custBox->addWidget(MakeLabel(this, QStringLiteral("Notes:")), 3, 0);
    custBox->addWidget(txtCNotes, 4, 0, 1, 3);

    auto* charges = new QGroupBox(this);
    charges->setObjectName(QStringLiteral("fraCharges"));
    auto* cg = new QGridLayout(charges);
    cg->addWidget(chkCharges, 0, 0);
    cg->addWidget(chkAuto, 0, 1);
    cg->addWidget(lblVATCd, 1, 0);
    cg->addWidget(lblNet, 1, 1);
    cg->addWidget(lblVAT, 1, 2);
    cg->addWidget(cboVATCd, 2, 0);
    cg->addWidget(txtNet, 2, 1);
    cg->addWidget(txtVAT, 2, 2);
    cg->addWidget(txtTot, 2, 3);
    cg->addWidget(chkDocChrg, 3, 0);
    cg->addWidget(cboDCVatCd, 4, 0);
    cg->addWidget(txtDCNet, 4, 1);
    cg->addWidget(txtDCVAT, 4, 2);
    cg->addWidget(txtDCTot, 4, 3);
    cg->addWidget(MakeLabel(this, QStringLiteral("Total:")), 5, 0);
    cg->addWidget(txtTNet, 5, 1);
    cg->addWidget(txtTVat, 5, 2);
    cg->addWidget(txtGT, 5, 3);

    auto* top = new QHBoxLayout;
    top->addLayout(entryBox, 3);
    auto* right = new QVBoxLayout;
    right->addLayout(custBox);
    right->addWidget(charges);
    top->addLayout(right, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblErr, 1);
    for (QPushButton* b : {cmdClear, cmdPrint, cmdSave, cmdClose})
        buttons->addWidget(b);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);

    // Focus in, focus out and key release on these boxes reach eventFilter, which does the
    // calculations and formatting.
    for (QWidget* w : std::initializer_list<QWidget*>{cboCuRef, txtBTicket, cboSType, cboSW_0, txtVReg, txtOp, txtSTareWeight,
                                                      txtSLadenWeight, txtNet, txtDCNet, txtSWFind, txtVAT, txtDCVAT, cboVATCd,
                                                      cboDCVatCd, txtSDelDt})
        w->installEventFilter(this);

    // activated comes only from a user's choice in the list, not from setEditText; focus-out on
    // the same boxes calls ShowCustomer and LoadWaste as well.
    ui::Connect(cboCuRef, qOverload<int>(&QComboBox::activated), this, [this] { ShowCustomer(); });
    ui::Connect(cboSW_0, qOverload<int>(&QComboBox::activated), this, [this] { LoadWaste(); });
    // Typing in the date box hides the waste search list.
    ui::Connect(txtSDelDt, &QLineEdit::textChanged, this, [this] { HideWasteList(); });
    ui::Connect(lvwFind, &QTreeWidget::itemClicked, this, [this] { takeMatch(); });
    ui::Connect(cmdDelDtL, &QPushButton::clicked, this, [this] { pickDate(); });
    // A VAT code changed by any means, typed or set by the waste chosen, works its VAT out again
    // at once: a net typed before the code must not keep the VAT of no code.
    ui::Connect(cboVATCd, &QComboBox::currentTextChanged, this, [this] {
        CalcTipVAT();
        ShowTotals();
    });
    ui::Connect(cboDCVatCd, &QComboBox::currentTextChanged, this, [this] {
        CalcDocCharge();
        ShowTotals();
    });
    // clicked comes only from the user, so ticks set in code (showEntry, LoadWaste) do not run
    // these handlers.
    ui::Connect(chkCharges, &QCheckBox::clicked, this, [this] { ChargesState(); });
    ui::Connect(chkDocChrg, &QCheckBox::clicked, this, [this] { SetDocChargeState(); });
    ui::Connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    ui::Connect(cmdSave, &QPushButton::clicked, this, [this] { SaveWBEntry(); });
    ui::Connect(cmdPrint, &QPushButton::clicked, this, [this] { PrintWBEntry(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { CloseForm(this); });

    // Form_Load
    ui::WaitCursor wait;
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Weigh Bridge Entries")));
    // A station option counts as ticked when its value, read as a number and rounded, is not 0:
    // "1" is ticked, "0.4" rounds to 0 and is not.
    auto stationTick = [](const char* key) {
        return std::nearbyint(vb::Val(GetOpt(gStationID, QString::fromLatin1(key)))) != 0;
    };
    chkCharges->setChecked(stationTick("WBE_Charges"));
    chkAuto->setChecked(stationTick("WBE_AutoCalc"));
    // The ticks at opening are kept so closeEvent writes only the ones changed.
    m_chargesOpened = chkCharges->isChecked();
    m_autoOpened = chkAuto->isChecked();
    refdata::ListCustomerRefs(*gDB, this, cboCuRef);
    cboPrBand->addItem(QStringLiteral("A"));
    // Bands B and C are offered only when the global PriceBands option is not 0; otherwise band A
    // alone, and the box cannot be changed.
    if (std::nearbyint(vb::Val(GetOpt(QStringLiteral("#Global"), QStringLiteral("PriceBands")))) != 0)
        cboPrBand->addItems({QStringLiteral("B"), QStringLiteral("C")});
    else
        cboPrBand->setEnabled(false);
    cboPrBand->setCurrentIndex(0);
    auto types = gDB->OpenRecordset(QStringLiteral("SELECT TypesNo, [Desc] FROM Types"));
    FillComboFromRecordset(cboSType, types.get(), QStringLiteral("Desc"), QString(), QStringLiteral("TypesNo"), true);
    auto waste = gDB->OpenRecordset(QStringLiteral("SELECT ID, WRef FROM WasteList ORDER BY ID"));
    FillComboFromRecordset(cboSW_0, waste.get(), QStringLiteral("WRef"), QString(), QStringLiteral("ID"), true);
    for (QComboBox* c : {cboVATCd, cboDCVatCd})
        refdata::FillVATCombo(*gDB, c, QStringLiteral("VATCode"));
    // These three boxes start with no item chosen and no text.
    for (QComboBox* c : {cboCuRef, cboSType, cboSW_0}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    // Sets the charge boxes' enabled state to match the station's Charges tick read above.
    ChargesState();
    // m_shown gets the words it uses for this screen and a function giving the values a save would
    // store, read from the boxes through entry().
    m_shown = std::make_unique<RecordOnScreen>(
        this, RecordWords{QStringLiteral("the order on screen"), QStringLiteral("Weigh Bridge Entries"), QStringLiteral("Ticket"), QStringLiteral("order")},
        [this] { return EntryStoredValues(entry()); });
    // The ticket box names the entry a save writes; leaving it loads nothing.
    m_shown->SetKeyBox(txtBTicket, core::TicketKeyRule(txtBTicket, [](int32_t ticket) { return TicketHoldsOrder(*gDB, ticket); }, true), {});
    // A save requested through m_shown runs this screen's SaveWBEntry, with all its checks.
    m_shown->SetSave([this] { return SaveWBEntry(); });
    // Each reference box WBEntryReferenceBoxes names is watched under its caption; a name with no
    // child of that object name is skipped.
    for (const auto& [name, caption] : WBEntryReferenceBoxes())
        if (QWidget* box = findChild<QWidget*>(QString::fromLatin1(name)))
            m_shown->WatchReference(box, QString::fromLatin1(caption));
    // The screen starts as a new, empty entry.
    m_shown->RememberNew();
}

frmWBEntry::~frmWBEntry()
{
    // Released in the body, ahead of the other members and of the child widgets the QWidget base
    // deletes afterwards.
    m_shown.reset();
}

// F5 to F8 give today plus gF5Val to gF8Val days as dd/MM/yyyy; any other key, or dateKeys false,
// gives an empty string, which callers take as no date. For example, F6 gives today plus gF6Val
// days.
QString frmWBEntry::HotKey(int keyCode, int shift, bool dateKeys)
{
    Q_UNUSED(shift);
    if (!dateKeys)
        return {};
    int16_t days = 0;
    switch (keyCode) {
    case Qt::Key_F5: days = gF5Val; break;
    case Qt::Key_F6: days = gF6Val; break;
    case Qt::Key_F7: days = gF7Val; break;
    case Qt::Key_F8: days = gF8Val; break;
    default: return {};
    }
    return QDate::currentDate().addDays(days).toString(QStringLiteral("dd/MM/yyyy"));
}

// Reads every box into a WBEntry; the stored stamp and ticket of the row last loaded or saved are
// not shown on screen but travel with the entry into the save.
WBEntry frmWBEntry::entry() const
{
    WBEntry e;
    e.txtBTicket = txtBTicket->text();
    e.cboCuRef = cboCuRef->currentText();
    e.cboPrBand = cboPrBand->currentText();
    e.cboSType = cboSType->currentText();
    e.txtSDelDt = txtSDelDt->text();
    e.txtVReg = txtVReg->text();
    e.txtOp = txtOp->text();
    e.cboSW = cboSW_0->currentText();
    e.txtDesc = ControlText(txtDesc);
    e.txtSTareWeight = txtSTareWeight->text();
    e.txtSLadenWeight = txtSLadenWeight->text();
    e.txtSWasteWt = txtSWasteWt->text();
    e.chkPaid = chkPaid->isChecked();
    e.txtSFreeText = txtSFreeText->text();
    e.chkCharges = chkCharges->isChecked();
    e.chkDocChrg = chkDocChrg->isChecked();
    e.cboVATCd = cboVATCd->currentText();
    e.txtNet = txtNet->text();
    e.txtVAT = txtVAT->text();
    e.cboDCVatCd = cboDCVatCd->currentText();
    e.txtDCNet = txtDCNet->text();
    e.txtDCVAT = txtDCVAT->text();
    e.txtGT = txtGT->text();
    e.storedStamp = m_storedStamp;
    e.storedTicket = m_storedTicket;
    return e;
}

// Fills the boxes from an entry, for a stored ticket after a save or a changed-elsewhere reload.
void frmWBEntry::showEntry(const WBEntry& e)
{
    txtBTicket->setText(e.txtBTicket);
    // The customer panel shows the entry's customer, or nothing when it is not on file: never
    // the customer shown before.
    for (QPlainTextEdit* box : {txtCuDetails, txtCNotes})
        box->clear();
    txtACBal->clear();
    txtCLimit->clear();
    picPaidStatus->hide();
    // The reference goes in before ShowCustomer, which reads it from the box.
    cboCuRef->setEditText(e.cboCuRef);
    ShowCustomer();
    // A band not in the list falls back to A, at index 0.
    cboPrBand->setCurrentIndex(std::max(0, cboPrBand->findText(e.cboPrBand)));
    cboSType->setEditText(e.cboSType);
    txtSDelDt->setText(e.txtSDelDt);
    txtVReg->setText(e.txtVReg);
    txtOp->setText(e.txtOp);
    // Any LoadWaste reached while the text is set returns at once, so the stored description and
    // VAT codes are not replaced by the waste list's.
    m_loadingWaste = true;
    cboSW_0->setEditText(e.cboSW);
    m_loadingWaste = false;
    // The hazard mark is the entry's waste's, not that of a waste chosen before.
    picHaz->setVisible(!e.cboSW.trimmed().isEmpty() && refdata::GetWasteDesc(*gDB, e.cboSW.trimmed()).startsWith(QLatin1Char('Y')));
    txtDesc->setPlainText(e.txtDesc);
    txtSTareWeight->setText(e.txtSTareWeight);
    txtSLadenWeight->setText(e.txtSLadenWeight);
    txtSWasteWt->setText(e.txtSWasteWt);
    chkPaid->setChecked(e.chkPaid);
    txtSFreeText->setText(e.txtSFreeText);
    chkCharges->setChecked(e.chkCharges);
    chkDocChrg->setChecked(e.chkDocChrg);
    cboVATCd->setEditText(e.cboVATCd);
    cboDCVatCd->setEditText(e.cboDCVatCd);
    // Enabled states are set here straight from the entry's ticks: ChargesState would also run
    // CalcDocCharge over the document charge boxes.
    for (QWidget* w : std::initializer_list<QWidget*>{lblVATCd, lblNet, lblVAT, chkAuto, cboVATCd, chkDocChrg, txtNet, txtVAT, txtTot})
        w->setEnabled(e.chkCharges);
    for (QWidget* w : std::initializer_list<QWidget*>{cboDCVatCd, txtDCNet, txtDCVAT, txtDCTot})
        w->setEnabled(e.chkCharges && e.chkDocChrg);
    // The amounts go in after the ticks and VAT codes, whose text change already worked VAT out
    // from the old nets; the stored amounts written here win.
    txtNet->setText(e.txtNet);
    txtVAT->setText(e.txtVAT);
    txtDCNet->setText(e.txtDCNet);
    txtDCVAT->setText(e.txtDCVAT);
    // Works the totals out from the amounts just set, and clears every money box when the entry
    // has Charges unticked.
    ShowTotals();
    // Set last, so the row a later save rewrites is the one shown.
    m_storedStamp = e.storedStamp;
    m_storedTicket = e.storedTicket;
}

// Red text for an error, green for anything else, in the same label.
void frmWBEntry::showMessage(const QString& text, bool error)
{
    lblErr->setStyleSheet(error ? QStringLiteral("color: red;") : QStringLiteral("color: green;"));
    lblErr->setText(text);
}

bool frmWBEntry::eventFilter(QObject* watched, QEvent* event)
{
    return ui::HandleEvent(this, event, [&] {
        const QEvent::Type t = event->type();
        if (t == QEvent::FocusIn) {
            // Focus on any of these boxes hides the waste search list.
            if (watched == cboCuRef || watched == txtBTicket || watched == cboSType || watched == cboSW_0 || watched == txtVReg)
                HideWasteList();
            // Selection waits for the event loop (singleShot 0) so it comes after Qt's own focus
            // handling, which would otherwise put the cursor back and drop the selection.
            if (auto* box = qobject_cast<QLineEdit*>(watched);
                box && (box == txtOp || box == txtSTareWeight || box == txtSLadenWeight || box == txtNet || box == txtDCNet || box == txtSWFind))
                QTimer::singleShot(0, box, [box] { box->selectAll(); });
        } else if (t == QEvent::FocusOut) {
            if (watched == cboCuRef) {
                ShowCustomer();
            } else if (watched == cboSW_0) {
                LoadWaste();
            } else if (watched == txtSTareWeight) {
                // Tare is rewritten through WeightText as it is left; leaving it works the waste
                // weight out but never the charge.
                txtSTareWeight->setText(WeightText(ValMoney(txtSTareWeight->text())));
                CalcWasteWeight();
                ShowTotals();
            } else if (watched == txtSLadenWeight) {
                CalcWasteWeight();
                // Leaving the laden weight works the charge out only with both Charges and Auto
                // ticked; otherwise a typed net stays.
                if (chkCharges->isChecked() && chkAuto->isChecked())
                    CalcWasteCharge();
                ShowTotals();
            } else if (watched == txtVReg) {
                txtVReg->setText(txtVReg->text().toUpper());
            } else if (watched == txtNet || watched == cboVATCd) {
                CalcTipVAT();
                ShowTotals();
            } else if (watched == txtVAT || watched == txtDCVAT) {
                ShowTotals();
            } else if (watched == txtDCNet) {
                CalcDocVAT();
                ShowTotals();
            } else if (watched == cboDCVatCd) {
                CalcDocCharge();
                ShowTotals();
            }
        } else if (t == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Space in the search box searches the whole text typed so far; Escape empties the box
            // and hides the list.
            if (watched == txtSWFind && key == Qt::Key_Space) {
                SearchWaste(txtSWFind->text());
            } else if (watched == txtSWFind && key == Qt::Key_Escape) {
                txtSWFind->clear();
                HideWasteList();
            } else if (watched == txtSDelDt) {
                // Only F5 to F8 give a date; other keys return empty and leave the box as typed.
                const QString date = HotKey(key, 0, true);
                if (!date.isEmpty())
                    txtSDelDt->setText(date);
            }
        }
        // The event always goes on to the base filter; nothing is consumed here.
        return QWidget::eventFilter(watched, event);
    });
}

void frmWBEntry::keyPressEvent(QKeyEvent* event)
{
    ui::HandleEvent(this, event, [&] {
        // Escape on the screen closes it through CloseForm, as the Close button does.
        if (event->key() == Qt::Key_Escape) {
            CloseForm(this);
            return;
        }
        QWidget::keyPressEvent(event);
    });
}

void frmWBEntry::closeEvent(QCloseEvent* event)
{
    ui::HandleEvent(this, event, [&] {
        // Only a box changed here is written: its "#" row, every new station's start, otherwise
        // went back to this station's value over the one another station closed with since.
        if (chkCharges->isChecked() != m_chargesOpened)
            SetOpt(gStationID, QStringLiteral("WBE_Charges"), chkCharges->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), true);
        // Written as "1" or "0", the values stationTick reads back at the next opening.
        if (chkAuto->isChecked() != m_autoOpened)
            SetOpt(gStationID, QStringLiteral("WBE_AutoCalc"), chkAuto->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), true);
        QWidget::closeEvent(event);
    });
}

// Fills the customer panel for the typed reference: details, balance, limit, notes and the status
// mark.
void frmWBEntry::ShowCustomer()
{
    const QString ref = cboCuRef->currentText().trimmed();
    // An empty reference clears the details, hides the mark and disables the notes.
    if (ref.isEmpty()) {
        txtCuDetails->clear();
        picPaidStatus->hide();
        txtCNotes->setEnabled(false);
        return;
    }
    picPaidStatus->show();
    txtCNotes->setEnabled(true);
    // The mark starts grey with "OK"; an unknown customer keeps it so.
    QString colour = QStringLiteral("gry");
    QString tip = QStringLiteral(" Account Status: OK ");
    if (!refdata::LoadCustomerRecord(*gDB, ref)) {
        paintStatus(picPaidStatus, colour, tip);
        return;
    }
    auto f = [](const char* name) { return refdata::CustomerField(QString::fromLatin1(name)); };
    QString details;
    // The address lines, or the whole address where the lines were never filled in.
    const bool lines = !(f("BAdr1") + f("BAdr2") + f("BAdr3")).isEmpty();
    for (const char* name : {"BContact", "BName", "BAdr1", "BAdr2", "BAdr3", "BAdr", "BPC"}) {
        const bool address = QLatin1String(name).startsWith(QLatin1String("BAdr"));
        // Skips an address field whose kind does not match: with lines true, "BAdr1" gives false
        // == true and is kept, "BAdr" gives true == true and is skipped. Names not starting BAdr
        // are never skipped; an empty field adds nothing.
        if (address && (QLatin1String(name) == QLatin1String("BAdr")) == lines)
            continue;
        if (!f(name).isEmpty())
            details += f(name) + QStringLiteral("\r\n");
    }
    // Each phone number present goes on its own line, after a line break, behind its label.
    for (auto [name, label] : {std::pair{"BTel", "Tel: "}, {"BMob", "Mob: "}, {"BFax", "Fax: "}})
        if (!f(name).isEmpty())
            details += QStringLiteral("\r\n") + QLatin1String(label) + f(name);
    txtCuDetails->setPlainText(details);
    const double bal = vb::Val(f("Bal"));
    const double limit = vb::Val(f("CreditLimit"));
    // A zero balance or limit shows an empty box, not a zero amount.
    txtACBal->setText(bal != 0 ? vb::Format(bal, QStringLiteral("Currency")) : QString());
    txtCLimit->setText(limit != 0 ? vb::Format(limit, QStringLiteral("Currency")) : QString());
    txtCNotes->setPlainText(f("BNotes"));
    // A flag counts as set when it reads "True", "-1" or "1"; anything else counts as not set.
    auto yes = [](const QString& v) { return v == QLatin1String("True") || v == QLatin1String("-1") || v == QLatin1String("1"); };
    // On Hold wins over the limit. The limit applies only when above 0: a limit of 500 with a
    // balance of 620 paints orange, its tip quoting the limit as formatted in txtCLimit.
    if (yes(f("OnHold"))) {
        tip = QStringLiteral(" Account On Hold ");
        colour = QStringLiteral("red");
    } else if (limit > 0 && bal > limit) {
        tip = QStringLiteral(" Credit Limit (") + txtCLimit->text() + QStringLiteral(") Exceeded ");
        colour = QStringLiteral("org");
    }
    paintStatus(picPaidStatus, colour, tip);
}

void frmWBEntry::LoadWaste()
{
    if (m_loadingWaste)
        return;
    // The list item's ID is used only when the box text still equals that item's text and the item
    // has data; text typed over it is looked up by the text alone.
    const int index = cboSW_0->currentIndex();
    std::optional<int32_t> id;
    if (index >= 0 && cboSW_0->itemText(index) == cboSW_0->currentText() && cboSW_0->itemData(index).isValid())
        id = cboSW_0->itemData(index).toInt();
    // On a find, the waste item's fields fill the boxes; setting a VAT code fires its text-change
    // handler, which works VAT out again.
    if (StoreWasteItem(*gDB, ProgramWasteDefaults(), 0, id, cboSW_0->currentText().trimmed())) {
        m_loadingWaste = true;
        cboSW_0->setEditText(wasteField(kWiWRef));
        m_loadingWaste = false;
        txtDesc->setPlainText(wasteField(kWiDesc));
        cboVATCd->setEditText(wasteField(kWiWasteVATCd));
        cboDCVatCd->setEditText(wasteField(kWiDocVATCd));
        const bool hazardous = wasteField(kWiHaz) == QLatin1String("Y");
        picHaz->setVisible(hazardous);
        // The document charge tick follows the hazard flag, and its boxes are reset only when the
        // tick actually changes.
        if (chkDocChrg->isChecked() != hazardous) {
            chkDocChrg->setChecked(hazardous);
            SetDocChargeState();
        }
    } else {
        // A waste not found clears only the description; codes, hazard mark and tick stay.
        txtDesc->clear();
    }
    // Runs whether or not a waste was found, so the document charge follows the current ticks and
    // item.
    CalcDocCharge();
}

void frmWBEntry::SearchWaste(const QString& text)
{
    // The screen's method calls the search routine of the weighbridge namespace of the same name,
    // then lists its rows.
    const std::vector<WasteRow> rows = weighbridge::SearchWaste(*gDB, text);
    lvwFind->clear();
    int n = 0;
    for (const WasteRow& r : rows) {
        auto* item = new QTreeWidgetItem(lvwFind, QStringList{r.id, r.wRef, r.desc});
        // Each row carries a key "s1", "s2" and so on in its user data, in the order found.
        item->setData(0, Qt::UserRole, QStringLiteral("s%1").arg(++n));
    }
    if (rows.empty())
        HideWasteList();
    else
        lvwFind->show();
    // Shows "Nil" for no rows, else the count formatted "#,#".
    lblFound->setText(rows.empty() ? QStringLiteral("Nil") : vb::Format(double(int16_t(rows.size())), QStringLiteral("#,#")));
}

// Takes the clicked row's code (column 1) into the waste box and loads it; the row's description
// (column 2) then replaces the one loaded.
void frmWBEntry::takeMatch()
{
    QTreeWidgetItem* item = lvwFind->currentItem();
    if (item) {
        cboSW_0->setEditText(item->text(1));
        LoadWaste();
        txtDesc->setPlainText(item->text(2));
    }
    HideWasteList();
    // The list is hidden and focus goes to the tare, whether or not a row was current.
    txtSTareWeight->setFocus();
}

void frmWBEntry::HideWasteList()
{
    lvwFind->hide();
}

void frmWBEntry::pickDate()
{
    const QString text = txtSDelDt->text().trimmed();
    const auto serial = text.isEmpty() ? std::nullopt : vb::ParseDate(text);
    // The picker opens at the box's date when it parses, else at today; an empty result, the
    // picker given up, leaves the box as it was.
    const QString picked = frmDtLu::GetDate(shell::MainWindow(), serial ? vb::SerialToDate(*serial) : QDate::currentDate());
    if (!picked.isEmpty())
        txtSDelDt->setText(picked);
}

void frmWBEntry::CalcWasteWeight()
{
    txtSWasteWt->setText(WasteWeightText(txtSTareWeight->text(), txtSLadenWeight->text()));
}

// Works the tipping net out from the waste weight, price band and loaded waste item; a weight of 0
// or less clears net and VAT instead.
void frmWBEntry::CalcWasteCharge()
{
    const double w = ValMoney(txtSWasteWt->text());
    if (w <= 0) {
        txtNet->clear();
        txtVAT->clear();
    } else {
        setMoney(txtNet, TippingCharge(w, cboPrBand->currentText(), gWasteItems[0]));
        CalcTipVAT();
    }
    // Auto that finds no charge says why, so a missing rate is not taken for a free load.
    const bool wasteFound = !cboSW_0->currentText().trimmed().isEmpty()
        && wasteField(kWiWRef).compare(cboSW_0->currentText().trimmed(), Qt::CaseInsensitive) == 0;
    const QString reason = NoChargeReason(w, cboPrBand->currentText(), gWasteItems[0], wasteFound);
    if (!reason.isEmpty())
        showMessage(reason, true);
    else if (lblErr->text().startsWith(QLatin1String("No charge:")))
        lblErr->clear();
    ShowTotals();
}

void frmWBEntry::CalcTipVAT()
{
    // VAT is LineVAT of the net at the rate of the chosen code.
    setMoney(txtVAT, refdata::LineVAT(money(txtNet), refdata::VATRateOf(cboVATCd->currentText())));
}

void frmWBEntry::CalcDocVAT()
{
    setMoney(txtDCVAT, refdata::LineVAT(money(txtDCNet), refdata::VATRateOf(cboDCVatCd->currentText())));
}

// Off unless both Charges and Doc Chrg are ticked: then both document boxes are cleared.
void frmWBEntry::CalcDocCharge()
{
    if (!(chkCharges->isChecked() && chkDocChrg->isChecked())) {
        txtDCNet->clear();
        txtDCVAT->clear();
        return;
    }
    // A net typed in the box is kept; only an empty or zero one takes the waste item's document
    // net, and zero again clears both boxes.
    double net = money(txtDCNet);
    if (net == 0)
        net = vb::Val(wasteField(kWiDocNet));
    if (net == 0) {
        txtDCNet->clear();
        txtDCVAT->clear();
        return;
    }
    const double vat = refdata::LineVAT(net, refdata::VATRateOf(cboDCVatCd->currentText()));
    // Both are written as "#,#.00": 1234.5 shows as "1,234.50".
    txtDCNet->setText(vb::Format(net, QStringLiteral("#,#.00")));
    txtDCVAT->setText(vb::Format(vat, QStringLiteral("#,#.00")));
}

void frmWBEntry::SetDocChargeState()
{
    // The document charge boxes are usable only with both ticks on.
    const bool on = chkCharges->isChecked() && chkDocChrg->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{cboDCVatCd, txtDCNet, txtDCVAT, txtDCTot})
        w->setEnabled(on);
    CalcDocCharge();
    ShowTotals();
}

void frmWBEntry::ChargesState()
{
    // The document boxes first, as their state also depends on the Charges tick.
    SetDocChargeState();
    const bool on = chkCharges->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblVATCd, lblNet, lblVAT, chkAuto, cboVATCd, chkDocChrg, txtNet, txtVAT, txtTot})
        w->setEnabled(on);
    CalcDocCharge();
}

// With Charges unticked, every charge and total box named here is emptied and nothing is worked
// out.
void frmWBEntry::ShowTotals()
{
    if (!chkCharges->isChecked()) {
        for (QLineEdit* box : {txtNet, txtVAT, txtDCVAT, txtDCTot, txtTNet, txtTVat, txtTot, txtGT})
            box->clear();
        return;
    }
    // Document amounts count only with Doc Chrg ticked. Net 100, VAT 20, document net 10, VAT 2
    // give a tipping total of 120, a document total of 12, totals of 110 and 22, and a grand total
    // of 132.
    const double net = money(txtNet);
    const double vat = money(txtVAT);
    double dNet = 0, dVat = 0;
    if (chkDocChrg->isChecked()) {
        dNet = money(txtDCNet);
        dVat = money(txtDCVAT);
    }
    setMoney(txtNet, net);
    setMoney(txtVAT, vat);
    setMoney(txtTot, net + vat);
    setMoney(txtDCVAT, dVat);
    setMoney(txtDCTot, dNet + dVat);
    setMoney(txtTNet, net + dNet);
    setMoney(txtTVat, vat + dVat);
    setMoney(txtGT, net + vat + dNet + dVat);
}

// Empties the entry for a new ticket; the customer reference and the ticks of Charges and Auto
// stay.
void frmWBEntry::ClearWBEntry()
{
    for (QLineEdit* box : {txtBTicket, txtVReg, txtSWFind, txtLastTicket, txtSDelDt, txtOp, txtSTareWeight, txtSLadenWeight, txtSWasteWt})
        box->clear();
    for (QComboBox* c : {cboSType, cboSW_0}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    lblFound->clear();
    txtDesc->clear();
    // With Charges on, the document tick goes off and the charge boxes are emptied; with Charges
    // off they are left alone.
    if (chkCharges->isChecked()) {
        chkDocChrg->setChecked(false);
        SetDocChargeState();
        for (QLineEdit* box : {txtNet, txtVAT, txtTot, txtTNet, txtTVat, txtGT})
            box->clear();
    }
    (cboCuRef->currentText().isEmpty() ? static_cast<QWidget*>(cboCuRef) : cboSType)->setFocus();
    lblErr->clear();
    // With no stored stamp or ticket, the next save stores a new row.
    m_storedStamp.clear();
    m_storedTicket = 0;
    m_shown->RememberNew();
}

void frmWBEntry::cmdClear_Click()
{
    // MayReplace decides whether the entry on screen may go; only then is it cleared.
    if (m_shown->MayReplace(QStringLiteral("start a new entry")))
        ClearWBEntry();
}

bool frmWBEntry::SaveWBEntry()
{
    WBEntry e = entry();
    // A reference or code is stored as typed and looked up by it: no look-alike of another.
    if (const QString refusal = LookAlikeReferenceIn(e); !refusal.isEmpty()) {
        showMessage(refusal, true);
        return false;
    }
    QString message;
    // A code from 1 to 6 moves focus to the box it picks, at index code − 1: 4 picks the delivery
    // date, 6 the Paid tick.
    const int16_t code = ValidateWBEntry(*gDB, e, message);
    if (code != 0) {
        showMessage(message, true);
        QWidget* focus[] = {cboCuRef, cboSType, cboSW_0, txtSDelDt, txtSWasteWt, chkPaid};
        focus[code - 1]->setFocus();
        return false;
    }
    // Read loosely, the box would save a new entry ("-9") or over another ("9 OR 1=1").
    if (!core::WholeTicketNumber(e.txtBTicket)) {
        showMessage(core::NotAWholeTicketNumber(), true);
        txtBTicket->setFocus();
        return false;
    }

    // Only the entry on screen is saved: a box naming another stored order refuses the save, and
    // one naming none stores the entry as a new one only when the user says so.
    const RecordOnScreen::SaveAs as = m_shown->Target();
    // m_shown gave no target: nothing is saved, and m_shown gives any message itself.
    if (as == RecordOnScreen::SaveAs::Nothing)
        return false;
    // Stored as a new row: the stamp and ticket of the row loaded are dropped.
    if (as == RecordOnScreen::SaveAs::New) {
        e.storedStamp.clear();
        e.storedTicket = 0;
    }
    int32_t ticket = 0;
    try {
        ticket = weighbridge::SaveWBEntry(*gDB, LoadedWBEntrySettings(), e);
    } catch (const ChangedElsewhere& changed) {
        showMessage(QString(), true);
        if (m_shown->TakeStored(changed.message())) {
            if (const auto stored = LoadWBEntry(*gDB, core::TicketNumberOf(e.txtBTicket))) {
                showEntry(*stored);
                m_shown->Remember();
            }
        }
        return false;
    } catch (const TicketTaken& taken) {
        // Nothing of that order was loaded here, so there is nothing to load again: the entry
        // stays on screen for another ticket number or an empty box.
        showMessage(QString(), true);
        ui::MsgBox(taken.message(), ui::vbExclamation, AppTitle());
        txtBTicket->setFocus();
        return false;
    } catch (const RefusedTicket& refused) {
        showMessage(refused.message(), true);
        txtBTicket->setFocus();
        return false;
    }
    // The screen shows the entry as stored; its next save rewrites that row.
    if (const auto stored = LoadWBEntry(*gDB, ticket))
        showEntry(*stored);
    // Both ticket boxes show the number the save returned.
    txtBTicket->setText(QString::number(ticket));
    txtLastTicket->setText(QString::number(ticket));
    showMessage(QStringLiteral("Saved!"), false);
    if (shell::frmMain* main = shell::MainWindow())
        main->setPanel(3, QStringLiteral("WB: ") + QString::number(ticket));
    m_shown->Remember();
    return true;
}

void frmWBEntry::PrintWBEntry()
{
    // Prints only after a save that succeeded, the ticket number read from the box the save set.
    if (!SaveWBEntry())
        return;
    printing::PrintTicket(printing::ProgramPrintPlace(), core::TicketNumberOf(txtBTicket->text()), QStringLiteral("D"));
}

void ShowWBEntryForm()
{
    // An open screen is brought forward; only when none is open is a new one made.
    if (BringChildForward(frmWBEntry::Instance()))
        return;
    ShowChildForm(new frmWBEntry);
}

} // namespace weighbridge
