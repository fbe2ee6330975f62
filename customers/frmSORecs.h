// The order list window in its two modes: a customer's order history (from the customer form's
// History button) and the skips overview (the delivered skips not yet collected, from Modules >
// Overview and the toolbar). Beside the list, the details of one order; the office keeps the
// order's notes there and prints its collection note, and in the overview marks the skip
// collected. A child window of the main window, one instance. Notes typed go only at a Yes:
// whatever would show an order over them asks first, and closing asks to save them.
#pragma once

#include "core/recordonscreen.h"
#include "core/subsystems.h"

#include <QWidget>
#include <cstdint>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace customers {

// "<mode>;<caption>", set by whoever opens the window just before: "SOv;Skips Overview" for the
// overview, "CH;<reference>:- History" for a customer's history. Read once, when it loads.
extern QString gHistoryMode;

// Prints the collection note ("C") of a ticket in the station's print mode; set by the printing
// subsystem. Without it Print Collection prints nothing.
inline constexpr core::Hook<void(int32_t ticket, const QString& document)> kPrintTicket{"PrintTicket"};

class frmSORecs : public QWidget {
    Q_OBJECT
public:
    explicit frmSORecs(QWidget* parent = nullptr);

    bool IsOverview() const { return m_overview; }

    // Fills the list with the customer's orders and shows the newest; notes typed for the order
    // shown go only at a Yes (at No the window stays as it was).
    void ListCustomerOrders(const QString& cuRef);
    // Fills the details panel; an unknown ticket leaves it as it was.
    void ShowOrderDetails(const QString& ticket);

    void cboSType_Click();
    void lvw_ItemClick(QTreeWidgetItem* item);
    void lvw_ColumnClick(int column);
    void cmdCol_Click();
    void cmdSColDtL_Click();
    void cmdPrnCol_Click();
    void cmdUpdNotes_Click();

    QTreeWidget* lvw;
    QLabel* lblListItems;
    QLabel* lblSONO;
    QLabel* lblAcRef;
    QLabel* lblType;
    QLineEdit* txtCuBal;
    QLabel* lblCompany;
    QLabel* lblBAdr;
    QLabel* lblBTel;
    QLabel* lblBMob;
    QLabel* lblDAdr;
    QLabel* lblTel;
    QLabel* lblMob;
    QLabel* lblSkipType;
    QLabel* lblSkip;
    QLineEdit* txtDDate;
    QLineEdit* txtDTime;
    QLineEdit* txtDLorry;
    QLineEdit* txtCDate;
    QLineEdit* txtCTime;
    QLineEdit* txtCLorry;
    QLabel* lblDaysOut;
    QLabel* lblStatus;
    QLabel* lblExchange;
    QLineEdit* txtTCost;
    QLineEdit* txtAmtPaid;
    QLineEdit* txtDPaid;
    QLabel* lblInvNo;
    QLabel* lblInvDate;
    QPlainTextEdit* txtBNotes;
    QLabel* lblSType;
    QComboBox* cboSType;
    QLineEdit* txtSColDt;
    QPushButton* cmdSColDtL;
    QPushButton* cmdCol;
    QPushButton* cmdPrnCol;
    QPushButton* cmdUpdNotes;
    QPushButton* cmdClose;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fillList(const std::vector<struct OrderLine>& lines);
    void showLineDetails(QTreeWidgetItem* item);
    int32_t shownTicket() const;
    // The list's line of the order shown made current again (none when it is not listed).
    void selectShownLine();
    // Update Notes: true when nothing is left unsaved in the box.
    bool saveNotes();

    bool m_overview = false;
    // The office notes' stamp as stored when the panel showed them.
    QString m_notesStamp;
    // The notes as the panel showed them, the only typing of the window.
    std::unique_ptr<core::RecordOnScreen> m_shown;
    int m_listedType = -1; // the cboSType entry whose skips are listed
    int m_sortColumn = -1; // -1: unsorted
    bool m_descending = false;
};

// Opens the window (or refills the open one) with the customer's history; nothing for a
// customer number below 1.
void ShowCustomerHistory(int32_t customersNo, const QString& cuRef);
// Opens the window as the skips overview.
void ShowSkipsOverview();
// The open window, or nullptr.
frmSORecs* OpenSORecs();

} // namespace customers
