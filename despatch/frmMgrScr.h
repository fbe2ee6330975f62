// The Despatch Manager: the station's schedule of delivery and collection jobs, a state icon per
// job, ticks, the summary of a clicked job, the edit row that updates every ticked job at once,
// printing their notes, and a refresh by hand or on the station's timer. One instance, a
// maximised child of the main window.
#pragma once

#include "despatch/jobs.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace despatch {

class frmMgrScr : public QWidget {
    Q_OBJECT
public:
    explicit frmMgrScr(QWidget* parent = nullptr);
    ~frmMgrScr() override;

    // Rebuilds the schedule and refills the list; does nothing while a fill is under way.
    void RefreshJobSchedule();
    // With clear every row is unticked, else every tick is inverted.
    void TickJobs(bool clear);
    void SetJobIcon(QTreeWidgetItem* item);
    void UpdateRefreshTip();
    // One minute of the refresh timer.
    void tmrDataRefresh_Timer();

    int TickCount() const { return m_tickCount; }
    int Countdown() const { return m_countdown; }
    // What the form last wrote into panel 3 of the main window's status bar.
    QString PanelText() const { return m_panelText; }
    QString PanelTip() const { return m_panelTip; }

    // The row of the list item (kept in the item).
    static JobRow RowOf(const QTreeWidgetItem* item);

    QTreeWidget* lvw;
    QPushButton *cmdAll, *cmdClear, *cmdSwap, *cmdUpdateTicket, *cmdRefresh, *cmdPrint, *cmdClose;
    QLineEdit *txtDelDt, *txtColDt, *txtBar;
    QComboBox *cboDelLorry, *cboColLorry, *cboJobStatus;
    QCheckBox* chkAutoRefresh;
    QLabel* lblErr;
    QPlainTextEdit* txtOrdInfo;
    QTimer* tmrDataRefresh;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void cmdAll_Click();
    void chkAutoRefresh_Click();
    void lvw_ItemCheck(QTreeWidgetItem* item, int column);
    void lvw_ItemClick(QTreeWidgetItem* item);
    void cmdUpdateTicket_Click();
    void cmdPrint_Click();
    // The refusal of rows left as stored, when there is one: Yes refreshes the list.
    void offerReload(const QString& refusal);
    void setPanel(const QString& text);
    void setPanelTip(const QString& tip);
    void showRow(QTreeWidgetItem* item, const JobRow& row);
    bool autoOn() const;

    int m_refreshInterval = 0;
    int m_countdown = 0;
    int m_tickCount = 0;
    bool m_filling = false;
    bool m_bulk = false; // ticks set by the form itself are counted by the form
    QString m_panelText, m_panelTip;
};

// Shows the one Despatch Manager (made on first use), maximised in the main window.
void ShowDespatchManager();

} // namespace despatch
