// Sales Order Entry: the window in which a skip-hire order is taken, looked up, changed, saved
// and printed. A child window of the main window, opened maximised, one at a time; it shows one
// order at a time on five tabs (Billing, Delivery, Skip, Payments, Repeat).
//
// Conventions of this form:
// - Every control is a public member under its control name, which is also its objectName.
//   Elements of a control array are arrays here (cmdB[0..7]) and named "<name>_<index>" as
//   objects ("cmdB_0", "cboPCd_3", "cboSW_2", "picEAN_1").
// - A control's help text (the BASIC Tag) is its dynamic property "tag"; the field handling
//   shows it in lblFieldHelp when the control gets the focus.
// - The order on screen travels as a sales::OrderScreen: ReadScreen() copies the controls into
//   one, ShowScreen() shows one, both through the order's column declaration (OrderColumns),
//   which names each field's control. Handlers read the screen, call a routine and show the
//   screen again.
// - The form is shared by its developers: each adds handlers only inside its own block below,
//   defines them in its own .cpp files and connects its signals in its Connect<Owner>(), which
//   the constructor calls after Form_Load (so filling the lists at load runs no handler).
#pragma once

#include "core/recordonscreen.h"
#include "sales/orderscreen.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace core {
template <class Rec>
class RecordForm;
}

namespace sales {

class frmBilling : public QWidget {
    Q_OBJECT
public:
    explicit frmBilling(QWidget* parent = nullptr);
    ~frmBilling() override;

    // ---- Tab control -----------------------------------------------------------------------
    QTabWidget* sstBilling = nullptr; // tabs 0 Billing, 1 Delivery, 2 Skip, 3 Payments, 4 Repeat

    // ---- Tab 0, Billing --------------------------------------------------------------------
    QLineEdit* txtBTicket = nullptr;
    QLineEdit* txtLastSo = nullptr;
    QPushButton* cmdBDupLastOrd = nullptr;
    QPushButton* cmdBPrevOrd = nullptr;
    QPushButton* cmdBFind = nullptr;
    QPushButton* cmdBFTi = nullptr;
    QLabel* lblBTicket = nullptr;
    QLabel* lblBCustRef = nullptr;
    QLineEdit* txtBCustRef = nullptr;
    QLabel* lblBContactName = nullptr;
    QLineEdit* txtBContactName = nullptr;
    QLabel* lblBCompany = nullptr;
    QLineEdit* txtBCompany = nullptr;
    QLabel* lblBPostCode = nullptr;
    QLineEdit* txtBPostCode = nullptr;
    QLabel* lblBPostCodeDisp = nullptr;
    QPushButton* cmdBMap = nullptr;
    QCheckBox* chkBIsDelAdr = nullptr;
    QLabel* lblBAddress = nullptr;
    QLineEdit* txtBAddress1 = nullptr;
    QComboBox* cboBAddress2 = nullptr;
    QComboBox* cboBAddress3 = nullptr;
    QLabel* lblBTelephone = nullptr;
    QLineEdit* txtBTelephone = nullptr;
    QLabel* lblBMobile = nullptr;
    QLineEdit* txtBMobile = nullptr;
    QLabel* lblBFax = nullptr;
    QLineEdit* txtBFax = nullptr;
    QLabel* lblBAtoZ = nullptr;
    QPlainTextEdit* txtBAtoZ = nullptr;
    QLabel* lblBEmail = nullptr;
    QLineEdit* txtBEmail = nullptr;
    QLabel* lblPrBand = nullptr;
    QComboBox* cboPrBand = nullptr;
    QLabel* lblCustom = nullptr;
    QLineEdit* txtCustom = nullptr;
    QGroupBox* fraBExch = nullptr; // the untitled exchange frame
    QPushButton* cmdBExchange = nullptr;
    QPushButton* cmdBNear = nullptr;
    QPushButton* cmdCopyDelAdr = nullptr;
    QLineEdit* txtBExchSO = nullptr;
    QLineEdit* txtBSkip = nullptr;
    QLabel* lblCNotes = nullptr;
    QPlainTextEdit* txtCNotes = nullptr;
    QPushButton* cmdNoteCopy = nullptr;
    QPushButton* cmdNotesPaste = nullptr;
    QLabel* lblBSlDist = nullptr;
    QLabel* lblGDest = nullptr;
    QLabel* lblDaysOut = nullptr;
    QLabel* lblBNotice2 = nullptr;
    QLineEdit* txtBUpd = nullptr; // hidden
    QLabel* lblBNotes = nullptr; // caption above the ticket notes on this tab
    QLabel* lblBNotesMax = nullptr; // "max. 225 characters"
    QTimer* tmrNotice = nullptr;

    // ---- Tab 1, Delivery -------------------------------------------------------------------
    QLineEdit* txtDContactName = nullptr;
    QLineEdit* txtDCompany = nullptr;
    QPushButton* cmdDPrevAdr = nullptr;
    QCheckBox* chkDDefault = nullptr;
    QLineEdit* txtDPostCode = nullptr;
    QPushButton* cmdDMap = nullptr;
    QLabel* lblDPostCodeDisp = nullptr;
    QLineEdit* txtDAddress1 = nullptr;
    QLineEdit* txtDAddress2 = nullptr;
    QLineEdit* txtDAddress3 = nullptr;
    QLineEdit* txtDTelephone = nullptr;
    QLineEdit* txtDMobile = nullptr;
    QLineEdit* txtDFax = nullptr;
    QPlainTextEdit* txtDAtoZ = nullptr;
    QLineEdit* txtDEmail = nullptr;
    QLabel* lblDSlDist = nullptr;
    QLabel* lblDGDest = nullptr;
    QLabel* lblDNotes = nullptr;

    // ---- Tab 2, Skip -----------------------------------------------------------------------
    QComboBox* cboSType = nullptr;
    QLabel* lblSSkipInfo = nullptr;
    QLabel* lblSSize = nullptr;
    QLineEdit* txtSSrNo = nullptr;
    QCheckBox* chkSOnRoad = nullptr;
    QLabel* lblSOnRdPermit = nullptr;
    QLineEdit* txtSOnRdPermit = nullptr;
    QCheckBox* chkSDelSmlLorry = nullptr;
    QComboBox* cboSDispSite = nullptr;
    QLabel* lblLicenseNo = nullptr;
    QGroupBox* fraDtTm = nullptr;
    QLineEdit* txtSDelDt = nullptr;
    QPushButton* cmdDelDtL = nullptr;
    QLineEdit* txtSDelTm = nullptr;
    QComboBox* cboSDelLorry = nullptr;
    QComboBox* cboStatus = nullptr;
    QLineEdit* txtSColDt = nullptr;
    QPushButton* cmdSColDtL = nullptr;
    QLineEdit* txtSColTm = nullptr;
    QComboBox* cboSColLorry = nullptr;
    QLineEdit* txtReq = nullptr;
    QPushButton* cmdPU = nullptr;
    QLineEdit* txtSWFind = nullptr;
    QTreeWidget* lvwFind = nullptr; // hidden waste search list
    QLineEdit* txtSLaidenWeight = nullptr;
    QComboBox* cboTareW = nullptr;
    QLineEdit* txtSTWDesc = nullptr;
    QLineEdit* txtSTareWeight = nullptr;
    std::array<QComboBox*, kWasteLines> cboSW{};
    std::array<QLabel*, kWasteLines> picEAN{}; // the waste note pictures, hidden
    QLineEdit* txtWDesc = nullptr;
    QLineEdit* txtSWasteWt = nullptr;
    QLineEdit* txtSW2Per = nullptr;
    QLineEdit* txtSW3Per = nullptr;
    QLineEdit* txtSW2Kg = nullptr;
    QLineEdit* txtSW3Kg = nullptr;
    QLabel* lblHazWaste = nullptr;
    QLineEdit* txtSWTot = nullptr;
    QLineEdit* txtSFreeText = nullptr;
    QPushButton* cmdSUpdate = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QTreeWidget* lvwSSkip = nullptr;
    QTreeWidget* lvwSNear = nullptr;
    QLabel* lblSNotes = nullptr;

    // ---- Tab 3, Payments -------------------------------------------------------------------
    QGroupBox* fraPPayment = nullptr; // " Account Information "
    QLabel* lblACType = nullptr;
    QLabel* lblOnHold = nullptr;
    QLabel* lblPCredLimit = nullptr;
    QLabel* lblPBalance = nullptr;
    QLabel* lblPNomCode = nullptr;
    QLabel* lblPInvNo = nullptr;
    QLabel* lblPInvDate = nullptr;
    QGroupBox* fraPPmt = nullptr; // " Payment "
    QCheckBox* chkPPaid = nullptr;
    QLineEdit* txtPPaidDt = nullptr;
    QPushButton* cmdPPaidDtL = nullptr;
    QLineEdit* txtPPaidAmount = nullptr;
    QComboBox* cboPmtStatus = nullptr;
    QPushButton* cmdUpdPymt = nullptr;
    QComboBox* cboPType = nullptr;
    std::array<QComboBox*, kPriceLines> cboPCd{};
    std::array<QLineEdit*, kPriceLines> txtPDesc{};
    std::array<QLineEdit*, kPriceLines> txtPNet{};
    std::array<QLineEdit*, kPriceLines> txtPVAT{};
    std::array<QLineEdit*, kPriceLines> txtPTot{};
    QLineEdit* txtPNTot = nullptr;
    QLineEdit* txtPVTot = nullptr;
    QLineEdit* txtGTotal = nullptr;
    QLabel* lblPNotes = nullptr;

    // ---- Tab 4, Repeat (dormant: disabled for the life of the form) --------------------------
    QGroupBox* fraRPattern = nullptr; // " Repeat Pattern "
    QRadioButton* optDaily = nullptr;
    QRadioButton* optWeekly = nullptr;
    QRadioButton* optMonthly = nullptr;
    QRadioButton* optYearly = nullptr;
    QWidget* picDaily = nullptr;
    QRadioButton* optDlyEvryXDays = nullptr;
    QLineEdit* txtDlyNoOfDays = nullptr;
    QRadioButton* optDlyEveryWDay = nullptr;
    QWidget* picWeekly = nullptr;
    QLineEdit* txtWlyEveryXWeeks = nullptr;
    QCheckBox* chkWlyMon = nullptr;
    QCheckBox* chkWlyTue = nullptr;
    QCheckBox* chkWlyWed = nullptr;
    QCheckBox* chkWlyThu = nullptr;
    QCheckBox* chkWlyFri = nullptr;
    QCheckBox* chkWlySat = nullptr;
    QCheckBox* chkWlySun = nullptr;
    QWidget* picMonthly = nullptr;
    QRadioButton* optMlyDay = nullptr;
    QLineEdit* txtMlyDayofMth = nullptr;
    QLineEdit* txtMlyNoOfMth = nullptr;
    QRadioButton* optMlyThe = nullptr;
    QComboBox* cboMlyRegDayNo = nullptr;
    QComboBox* cboMlyDay = nullptr;
    QLineEdit* txtMlyTheNoOfMth = nullptr;
    QWidget* picYearly = nullptr;
    QRadioButton* optYlyEvery = nullptr;
    QComboBox* cboYlyEveryMth = nullptr;
    QLineEdit* txtYlyMthDay = nullptr;
    QRadioButton* optYlyThe = nullptr;
    QComboBox* cboYlyTheDayNo = nullptr;
    QComboBox* cboYlyDay = nullptr;
    QComboBox* cboYlyTheMth = nullptr;
    QGroupBox* fraRRange = nullptr; // " Range of Repeat "
    QDateEdit* dtpStart = nullptr;
    QRadioButton* optNoEndDt = nullptr;
    QRadioButton* optRgeEndAfter = nullptr;
    QLineEdit* txtEndAfter = nullptr;
    QRadioButton* optEndBy = nullptr;
    QDateEdit* dtpEndBy = nullptr;
    QCheckBox* chkRActive = nullptr;
    QCheckBox* chkRExchange = nullptr;
    QLineEdit* txtRDiaryDays = nullptr;
    QPushButton* cmdRUpdate = nullptr;
    QLineEdit* txtRRecurID = nullptr; // hidden
    QLabel* lblRNotes = nullptr;
    QLabel* lblLTcktDt = nullptr;

    // ---- Outside the tabs ------------------------------------------------------------------
    QPlainTextEdit* txtBNotes = nullptr; // ticket notes, at most 225 characters
    QLabel* lblFieldHelp = nullptr;
    QLabel* lblBNotice = nullptr;
    std::array<QPushButton*, 8> cmdB{}; // the action buttons; cmdB[7] sits on the Billing tab
    QCheckBox* chkUpdCust = nullptr; // hidden
    QLabel* picOrderStatus = nullptr;
    QLabel* picPmtStatus = nullptr;
    QLabel* lblUpdCre = nullptr;
    QTimer* tmrNotice2 = nullptr;

    // ---- The order on screen ---------------------------------------------------------------
    OrderScreen ReadScreen() const;
    void ShowScreen(const OrderScreen& screen);
    // What a save stores of the order on screen, as compared for typing not saved: the bound
    // fields but the ticket box, the last ticket number and what only labels show.
    QStringList StoredValues() const;
    // A button stored what these controls show: they count as saved, any other typing stays.
    void RememberStoredBy(const std::vector<const QWidget*>& controls);
    OrderState state; // mbNewOrder, mbOrderLoaded, msSkipType, miHirePeriod, msDefPaymentType ...
    OrderSettings m_settings; // loaded with the product slots when the form loads
    bool m_foundSeveral = false; // the last search found several rows: a miss next clears the form

    // ---- form: set-up, notices, field handling (frmBilling.cpp, frmBilling_keys.cpp) ---------
    std::array<QString, 11> msButtonDef; // definition of cmdB(i), eleven ";" appended
    bool mbUpdateCustomer = false; // mirror of chkUpdCust
    bool mbButtonBusy = false; // re-entry guard of the action buttons
    int16_t miEnterKey = 0; // 13 after Enter in a box that ends a section

    void Form_Load();
    void sstBilling_Click();
    // Notice line and second notice panel: an empty text changes nothing; seconds of 1 or more
    // clear the text after that time (at most 32 s), 0 keeps it until the next notice.
    void ShowNotice(const QString& text, int seconds);
    void ShowNotice2(const QString& text, int seconds);
    void tmrNotice_Timer();
    void tmrNotice2_Timer();
    void chkUpdCust_Click();
    void ShowRepeatPanel();
    void ConnectForm();
    // The form's one tab order across the tabs, and the control after (or before) from in it:
    // disabled and hidden controls passed over, wrapping at the ends; null when none qualifies.
    QWidget* NextField(QWidget* from, bool forward = true) const;
    // Brings w's tab forward and gives w the focus.
    void FocusField(QWidget* w);

    // ---- rules: status, lines, schedule, field settings (frmBilling_status.cpp, ...) ---------
    void ConnectRules();
    void ApplyFieldSettings();
    void ShowOrderStatus();
    void ShowPaymentStatus();
    void ShowAccountStatus();
    void EnableOrderButtons(); // B1..B5 by the screen and the user's rights; the payment update
    void EnableCustomerButtons();
    void LoadTransferWasteCodes();
    void LoadSkipStock();
    void DefaultCollectionDate();
    void HideWasteSearch();
    // The form back to a new order ("ALL", "BIL", "DEL", "SKI", "PAY"), the ticket kept when asked.
    void ClearSection(const QString& section, bool keepTicket);
    void EnableScheduleFrame(bool enabled);
    void EnableOnRoadPermit();
    // Skip, waste and price lines (frmBilling_lines.cpp).
    void cboSType_Click();
    void chkSOnRoad_LostFocus();
    void cboSDispSite_Click();
    void cboTareW_Click();
    void cboSColLorry_Click();
    void SplitWasteWeights();
    void ShowWasteCode(int index);
    // What an order put on screen from its stored row shows beside its values, nothing of the
    // order before left: each waste code's note picture, each waste line's stored description as
    // its tooltip, no hazard mark from a search pick, the paid amount on its plain background.
    void ShowStoredMarks();
    void lvwFind_Click();
    void picEAN_Click(int index);
    void cboPCd_Change(int index);
    void txtPNet_LostFocus(int index);
    void CalcOrderTotals();
    // Schedule, status and payment (frmBilling_schedule.cpp).
    void cmdPU_Click();
    void chkPPaid_Click();
    void CheckPaidAmount();
    void cboPType_Click();
    void cmdUpdPymt_Click();
    // Loads the ticket again as stored (after a save refused because another station changed it).
    bool ReloadTicket(int32_t ticket);
    void cmdNoteCopy_Click();
    void cmdNotesPaste_Click();
    void ConnectRulesLines();
    void ConnectRulesSchedule();
    // Leaving a box whose text fails its check: the message, and the focus back in the box.
    bool RefuseInput(QWidget* box, const QString& problem);

    // ---- orders: finders, ticket box, save buttons (frmBilling_find.cpp, ...) -----------------
    void ConnectOrders();
    void cmdBFTi_Click();
    void cmdBFind_Click();
    // The ticket box left naming another ticket than the order on screen's (key: its number).
    void txtBTicket_LostFocus(const QString& key);
    void txtBCustRef_LostFocus();
    void cmdBPrevOrd_Click();
    void cmdBDupLastOrd_Click();
    void cmdBExchange_Click();
    void cmdDPrevAdr_Click();
    // Runs the definition of action button index (0..7): password, save, print the notes, clear
    // ticket, clear form and close, in that order. F10 and Esc run indexes 0 and 5.
    void cmdB_Click(int index);
    // The print steps of a definition (frmBilling_buttons.cpp). When the ticket on screen is
    // marked delivered or collected, the form takes the status stored, so a later save starts
    // from it.
    void cmdB_PrintNotes(bool delivery, bool collection, bool exchange);
    bool mbOrderBusy = false; // a find, load or save of this form is running
    // The order on screen: its ticket, what its save stores as last loaded, saved or emptied, the
    // ticket box's look-up, the question before typing is replaced or the form closes, and which
    // ticket a save writes.
    std::unique_ptr<core::RecordOnScreen> onScreen;
    // The order on screen is the one stored (after a load, save or clear).
    void RememberShown();
    // Whether a finder may replace the order on screen: asked when typing would go, the text it
    // searched by on a new order not counting as typing.
    bool MayFind(QWidget* searched, const QString& load);
    // The save of the action buttons: refused with a message when the billing address or the
    // customer reference is missing; true when the order was stored and is shown as stored.
    // notShown: set when the ticket box named another ticket and nothing was saved.
    bool SaveShownOrder(bool* notShown = nullptr);
    // Whether the ticket box is empty or holds a whole number above 0; if not, says so (a save,
    // print or clear would read another ticket from it) and puts the focus there.
    bool TicketBoxHoldsAWholeNumber();
    // The same of the exchange box: empty or a whole number above 0 (sales::ExchangeTicketOf).
    bool ExchangeBoxHoldsAWholeNumber();

    // ---- distance: addresses, maps, distances, section jumps (frmBilling_address.cpp, ...) ---
    void ConnectDistance();
    // Postcode exits: map reference and straight-line distance at once, then the road distance
    // from the distance service (when online) without holding up the form.
    void txtBPostCode_LostFocus();
    void txtDPostCode_LostFocus();
    void cmdCopyDelAdr_Click();
    void cmdBMap_Click();
    void cmdDMap_Click();
    void chkBIsDelAdr_Click();
    void SSTab1_Click();
    void lvwSNear_Click();
    void cmdBNear_Click();
    void txtBExchSO_LostFocus(); // also run by cmdBNear
    // Section jumps after Enter (miEnterKey 13) in the last field of a section.
    void txtBFax_LostFocus();
    void txtBAtoZ_LostFocus();
    void txtDAtoZ_LostFocus();
    void txtSFreeText_LostFocus();
    // Refills lvwSNear with the delivered skips nearest the postcode.
    void ListNearbyOrders(const QString& postcode);
    // The road distance of one side's postcode into its distance and service-address labels.
    void RoadDistance(bool delivery);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildBilling(QWidget* page);
    void buildDelivery(QWidget* page);
    void buildSkip(QWidget* page);
    void buildPayments(QWidget* page);
    void buildRepeat(QWidget* page);
    void buildRepeatPattern(QWidget* page);
    void buildDailyPanel();
    void buildWeeklyPanel();
    void buildMonthlyPanel();
    void buildYearlyPanel();
    void buildRepeatRange(QWidget* page);
    void setTabOrder();
    void installFieldHandling();
    bool fieldEvent(QObject* watched, QEvent* event); // frmBilling_keys.cpp
    void placeTicketNotes();

    // The controls of OrderColumns, found once.
    const core::RecordForm<OrderScreen>& binding() const;
    std::vector<const QWidget*> notStored() const; // the bound controls a save does not store
    mutable std::unique_ptr<core::RecordForm<OrderScreen>> m_binding;
    OrderScreen m_kept; // the order last shown: what no control shows of it (the distances) comes from here
    std::array<QWidget*, 5> m_notesPlace{}; // where txtBNotes sits on each tab
    std::vector<QWidget*> m_tabOrder;
};

// Opens the form as the main window's maximised child window; an open one is brought forward.
void ShowBillingForm();

} // namespace sales
