// Tipping: the weighbridge ticket screen, a child window of the main window. The ticket list
// with its From date, direction and partner filters above; the entry area of one ticket below
// (weights, partner, lorry, carrier, consignment, waste with its hazards, disposal site, tariff
// and charges); the buttons and the print settings of the ticket's direction at the foot. The
// ticket record routines (ticket.h) do the work on a TicketEntry read from the controls.
#pragma once

#include "weighbridge/ticket.h"

#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace core {
class RecordOnScreen;
template <class Rec>
class RecordForm;
}

namespace weighbridge {

class frmTipping : public QWidget {
    Q_OBJECT
public:
    explicit frmTipping(QWidget* parent = nullptr);
    ~frmTipping() override;

    // The open screen, if any (the program keeps one).
    static frmTipping* Instance();

    // The entry area as a value, and back.
    TicketEntry Entry() const;
    // The controls whose change counts as typing not saved.
    const std::vector<QWidget*>& EditControls() const { return m_edits; }
    void ShowEntry(const TicketEntry& e);

    // The screen's routines.
    void ListTickets();
    void InitListDates();
    void FillPartnerLists();
    void ClearEntry();
    void ApplyPrintDefaults();
    void SavePrintSettings();
    void SaveTippingSettings();
    void SetUnitCaptions();
    void SetPartnerType(bool isCustomer);
    void LoadTicket();
    void FocusFieldByAltKey(int keyCode, int shift);

    // What the screen keeps beside its boxes.
    TicketState state;
    int mSupplierStart = 0;
    bool mDefaultKg = true;
    QString mLastMatCode; // the EWC code last shown
    QString mSavedProducer; // the producer text "EXEMPT" replaced
    bool mGetTare = false; // a recalled lorry brings its tare (second weight)
    bool mGetRef = false, mGetLoc = false; // read at opening; nothing here uses them
    // Print settings of goods in [0] and goods out [1].
    std::array<int16_t, 2> mPrCopies{};
    std::array<QString, 2> mTmpl;
    std::array<QString, 2> mPrn;
    // Background colours: first, second, nett and total boxes; goods in and goods out.
    QColor mBoxColours[4];
    QColor mInColour, mOutColour;

    // Controls, under their names.
    QLineEdit* txtFrom;
    QPushButton* cmdDFrLUp;
    QRadioButton *optIn, *optOut, *optBoth;
    QComboBox* cboPRef;
    QRadioButton *optKg, *optCuYd;
    QLineEdit* txtMsg;
    QTreeWidget* lvw;
    QTreeWidget* lvwFind;
    QWidget* picEntry;
    QCheckBox* chkGoodsOut;
    QLineEdit* txtDate;
    QPushButton* cmdDateLUp;
    QLabel* lblTicketNo;
    QLineEdit *txtInvNo, *txtBal;
    QComboBox* cboDisposalSite;
    QLabel *Label5, *Label12;
    QLineEdit *txt1stWeight, *txt2ndWeight;
    QRadioButton *optSingle, *optMultiple;
    QLineEdit *txtTWAuID, *txtTWAudit, *txtProdPC;
    QComboBox* cboPartRef;
    QLabel* lblCustRef;
    QLineEdit* txtPartner;
    QLineEdit* txtProducer;
    QPushButton* cmdExempt;
    QPlainTextEdit* txtPartDtls;
    QComboBox* cboRegNo;
    QLineEdit *txtCarrier, *txtCarrierDtls, *txtConsignment, *txtSWFind;
    QComboBox* cboMatCode;
    QPushButton* cmdFind;
    QPlainTextEdit* txtMatDesc;
    QLineEdit* txtHaz;
    QLineEdit* txtHazard;
    QPushButton* cmdHazSelect;
    QComboBox *cboPhysForm, *cboDisposal, *cboLocation;
    QLineEdit* txtNettWeight;
    QLabel* lblINett;
    QComboBox* cboTippChrg;
    QPlainTextEdit *txtTipChrgDesc, *txtDocDesc;
    QLineEdit *txtTNett, *txtDNett, *txtVAT, *txtGTotal, *txtComments;
    QPushButton *cmdSaveNew, *cmdEdit, *cmdCalc, *cmdDelete, *cmdPrint, *cmdClear, *cmdClose;
    QComboBox* cboPrinter;
    QLineEdit *txtPrintCopies, *txtTemplate;
    QPushButton* cmdTTmpIn;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void build();
    QHBoxLayout* buildListBar();
    void buildLists();
    void buildEntryControls(QWidget* p);
    void buildTicketControls(QWidget* p);
    void buildPartnerControls(QWidget* p);
    void buildWasteControls(QWidget* p);
    void buildChargeControls(QWidget* p);
    void layOutEntry(QGridLayout* g);
    QHBoxLayout* buildButtonBar();
    void open();
    void wire();
    int direction() const; // 0 goods in, 1 goods out
    int16_t tariffId() const;
    void applyCharge(); // ApplyTippingCharge unless the total was typed over
    void showTemplate(const QString& path);
    void showDirectionColours();
    void setWasteCode(const QString& code, const QString& desc, bool haz, bool fromLookup);
    void chkGoodsOut_Click();
    void optDirection_Click(int which);
    void weightLeft(bool first);
    void selectPartner();
    void cboMatCode_Left();
    void lvwFind_Pick();
    void cboDisposalSite_Click();
    void cmdExempt_Click();
    void cmdHazSelect_Click();
    void cmdSaveNew_Click();
    int32_t saveShown(); // the ticket saved and shown as stored; 0 when nothing was saved
    bool refusedAsChanged(const SaveResult& r);
    void showStoredTicket(int32_t number);
    void unitChosen();
    // Clear: a new ticket, asked first when typing not saved would go.
    void cmdClear_Click();
    bool showsSavedTicket() const;
    // Whether a direction chosen may empty the saved ticket on screen (the choice clears it):
    // asked when typing would go.
    bool directionMayClear();
    // The direction option chosen before, chosen again (No to the question).
    void restoreDirection();
    void selectShownRow();
    void cmdDelete_Click();
    void cmdPrint_Click();
    void cmdTTmpIn_Click();
    void cmdClose_Click();
    void pickDate(QLineEdit* box, bool listAfter);
    void addOrUpdateListRow(const QStringList& columns, bool isNew);
    void keyReleased(QWidget* w, QKeyEvent* k);

    bool m_clearing = false;
    bool m_settingOptions = false;
    bool m_clearAgreed = false; // the question was answered Yes: the direction's clear asks no more
    int m_listChoice = -1; // the direction option chosen: 0 In, 1 Out, 2 Both, -1 none
    bool m_goodsOutOpened = false; // Goods Out as the screen opened: closing writes the company's only when it differs
    std::vector<QWidget*> m_edits; // TicketEditControls, found
    std::unique_ptr<core::RecordForm<TicketEntry>> m_form; // the entry's boxes, by its declaration
    // The ticket on screen: what its save stores as loaded, saved or emptied, its number, the
    // question before typing is replaced or the screen closes.
    std::unique_ptr<core::RecordOnScreen> m_shown;
};

// Opens the screen maximised in the main window, or brings the open one forward.
void ShowTippingForm();

} // namespace weighbridge
