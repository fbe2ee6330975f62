// Sales Orders (Free Text): the window in which an order for goods or services other than skip
// hire is taken, found, printed and cleared. A child window of the main window, one at a time.
//
// Every control is a public member under its control name, which is also its objectName; the
// seven action buttons are cmdB[0..6], objects "cmdB_0".."cmdB_6". A control's help text is its
// dynamic property "tag". The order travels as a FreeTextScreen: ReadScreen() copies the
// controls into one and ShowScreen() shows one, through its column declaration (FreeTextColumns);
// handlers read the screen, call a routine of ftorder.h or ftlookups.h and show it again.
#pragma once

#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "freetext/ftorder.h"
#include "sales/buttondefs.h"

#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace core {
template <class Rec>
class RecordForm;
}

namespace freetext {

inline constexpr int kActionButtons = 7;

class frmBFreeTxt : public QWidget {
    Q_OBJECT
public:
    explicit frmBFreeTxt(QWidget* parent = nullptr);
    ~frmBFreeTxt() override;

    QTabWidget* sstBilling = nullptr; // 0 "&Billing", 1 "&Details", 2 "&Skip" (hidden)

    // Billing tab.
    QLineEdit* txtBTicket = nullptr;
    QPushButton* cmdBFind = nullptr;
    QPushButton* cmdBClear = nullptr;
    QPushButton* cmdBDupLastOrd = nullptr;
    QPushButton* cmdBPrevOrd = nullptr;
    QLineEdit* txtBCustRef = nullptr;
    QLineEdit* txtBContactName = nullptr;
    QLineEdit* txtBCompany = nullptr;
    QLineEdit* txtBPostCode = nullptr;
    QLabel* lblBPostCodeDisp = nullptr;
    QLineEdit* txtBAddress1 = nullptr;
    QComboBox* cboBAddress2 = nullptr;
    QComboBox* cboBAddress3 = nullptr;
    QLineEdit* txtBTelephone = nullptr;
    QLineEdit* txtBMobile = nullptr;
    QLineEdit* txtBFax = nullptr;
    QLineEdit* txtBAtoZ = nullptr;
    QLabel* lblBSlDist = nullptr;
    QLabel* lblPrBand = nullptr;
    QComboBox* cboPrBand = nullptr;
    QPushButton* cmdBExchange = nullptr;
    QPushButton* cmdBNear = nullptr;
    QLineEdit* txtBExchSO = nullptr;
    QLineEdit* txtBSkip = nullptr;
    QPlainTextEdit* txtCNotes = nullptr;
    QLabel* lblBNotice2 = nullptr;
    QLineEdit* txtBUpd = nullptr; // hidden

    // Details tab.
    QComboBox* cboPCd = nullptr;
    QComboBox* cboPType = nullptr;
    QPlainTextEdit* txtPDesc = nullptr;
    QLabel* lblChrCount = nullptr;
    QLineEdit* txtPNTot = nullptr;
    QComboBox* cboVATCd = nullptr;
    QLineEdit* txtPVTot = nullptr;
    QLineEdit* txtGTotal = nullptr;
    QCheckBox* chkPPaid = nullptr;
    QLineEdit* txtPPaidDt = nullptr;
    QPushButton* cmdPPaidDtL = nullptr;
    QLabel* lblPPaidAmount = nullptr;
    QGroupBox* fraPPayment = nullptr;
    QLabel* lblACType = nullptr;
    QLabel* lblOnHold = nullptr;
    QLabel* lblPCredLimit = nullptr;
    QLabel* lblPBalance = nullptr;
    QLabel* lblPNomCode = nullptr;
    QLabel* lblPInvNo = nullptr;
    QLabel* lblPInvDate = nullptr;

    // Skip tab (hidden).
    QComboBox* cboStatus = nullptr;
    QLabel* lblSSkipInfo = nullptr;

    // Outside the tabs.
    QPlainTextEdit* txtBNotes = nullptr;
    QLabel* lblFieldHelp = nullptr;
    QLabel* lblBNotice = nullptr;
    QCheckBox* chkUpdCust = nullptr;
    std::array<QPushButton*, kActionButtons> cmdB{};
    QLabel* picDelStatus = nullptr; // pictures; the dynamic property "picture" names the one shown
    QLabel* picColStatus = nullptr;
    QLabel* picPaidStatus = nullptr;
    QTimer* tmrNotice = nullptr;
    QTimer* tmrNotice2 = nullptr;

    FreeTextScreen ReadScreen() const;
    void ShowScreen(const FreeTextScreen& s);
    FreeTextState state;
    std::vector<sales::ButtonDef> buttonDefs; // read when the form opens

    void Form_Load();
    void cmdB_Click(int index);
    void cmdBClear_Click();
    void cmdBFind_Click();
    void cmdBDupLastOrd_Click();
    void cmdBPrevOrd_Click();
    void cmdBExchange_Click();
    void cmdBNear_Click();
    void chkPPaid_Click();
    void sstBilling_Click();
    // The ticket box named another ticket than the order on screen's (left, or a previous order
    // picked): that order is loaded.
    void LookUpTicket(int32_t ticket);
    void txtBCustRef_LostFocus();
    void txtBExchSO_LostFocus();
    void txtBPostCode_LostFocus();
    void EnableCustomerButtons();
    // Whether the ticket box is empty or holds a whole number above 0; if not, says so in a box
    // (read loosely, "9 OR 1=1" would load, save, print or retire ticket 9). It reads the box
    // itself: ReadScreen's copy has control characters dropped, "9\0" reading as 9.
    bool TicketBoxHoldsAWholeNumber();
    void ShowFreeTextStatusPictures();
    void ShowNotice(const QString& text, int seconds);
    void ShowNotice2(const QString& text, int seconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildBilling(QWidget* page);
    void buildDetails(QWidget* page);
    void connectHandlers();
    void showPicture(QLabel* picture, const StatusPicture& p);
    void totals();
    // After the form was emptied: the first tab, the reference box open and in focus.
    void showEmptied();
    void printNote(const QString& progress, bool markDelivered, bool markCollected, int32_t ticket, const QString& document);

    // Which order a Save writes: the ticket box must name a whole number, and no order other
    // than the one on screen (core::RecordOnScreen::Target). nullopt: refused, and told.
    std::optional<core::RecordOnScreen::SaveAs> saveTarget();
    // The order on screen saved as it stands, as that target; clearAfter empties the form once
    // saved. The refusals are told; false when nothing was saved.
    bool saveShown(core::RecordOnScreen::SaveAs as, bool clearAfter);
    // The form emptied for a new order (Cancel, a miss after several hits), once the user agrees
    // to lose what is typed; false when kept.
    bool clearForm();

    // The controls of FreeTextColumns, found once.
    const core::RecordForm<FreeTextScreen>& binding() const;
    mutable std::unique_ptr<core::RecordForm<FreeTextScreen>> m_binding;
    FreeTextScreen m_kept; // the order last shown: what no control shows of it comes from here
    std::unique_ptr<core::RecordOnScreen> m_shown; // the order on screen and its ticket box
    bool m_busy = false; // a button or look-up is running: a second one is dropped
    bool m_enterPressed = false; // Enter in the Fax or A to Z box
};

// Shows the one free-text order form as a child window of the main window.
void ShowFreeTextForm();

} // namespace freetext
