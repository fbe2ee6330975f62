// Invoice by Del. Addr.: the orders of credit-account customers in a period of order dates are
// listed; the ticked ones are invoiced, one invoice per customer and delivery postcode. Orders
// already invoiced carry an icon and are invoiced again only with Reinvoice ticked. The run's
// report is shown in place of the list and kept in no file.
#pragma once

#include "invoicing/runform.h"

#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace invoicing {

struct DeliveryListParams;

class frmGenInv4 : public RunForm, public core::PeriodBox {
    Q_OBJECT
public:
    explicit frmGenInv4(QWidget* owner = nullptr);

    QComboBox* cboRef;
    QCheckBox* chkExclPaid;
    QCheckBox* chkIgnZero;
    QPushButton* cmdLoadTkts;
    QLineEdit* txtInvDt;
    QPushButton* cmdInvDt;
    QCheckBox* chkDummyR;
    QPushButton* cmdHelp;
    QPushButton* cmdExit;
    QTreeWidget* lvwTickets;
    QPushButton* cmdSelAll;
    QPushButton* cmdSwap;
    QPushButton* cmdNone;
    QCheckBox* chkReInv;
    QPushButton* cmdHideLog;

    // The row of a ticket number, or null.
    QTreeWidgetItem* row(int32_t soNo) const;

private:
    // The list's choices as the boxes hold them.
    DeliveryListParams shownParams() const;
    // The choices as stored, shown (at opening, or when the stored ones are asked for).
    void showSettings();
    void cmdLoadTkts_Click();
    // All, Swap and None act on the rows open to them: all with Reinvoice ticked, else those
    // not invoiced.
    void tickRows(bool (*tick)(bool ticked));
    void cmdNone_Click();
    void lvwTickets_ItemCheck();
    bool AnyTickedInvoiced() const;
    void cmdRun_Click();
    void cmdExit_Click() override;
    // Generate stays shut while a run goes on, then follows the ticks again.
    void SetRunning(bool running) override;

    bool m_filling = false; // rows being added or ticked in bulk: no per-row handling
};

} // namespace invoicing
