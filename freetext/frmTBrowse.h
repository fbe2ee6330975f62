// Browse Tickets: lists the orders that pass a filter of date range, lorry, skip type and the
// on-road, small-lorry and paid flags (or every order), and shows the addresses, telephones,
// skip type and delivery date of the ticket picked in the list. It only reads.
//
// Every control is a public member under its control name, which is also its objectName.
#pragma once

#include "freetext/tickets.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QCloseEvent;
class QKeyEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace core {
class FlatList;
class ListFill;
}

namespace freetext {

class frmTBrowse : public QWidget {
    Q_OBJECT
public:
    explicit frmTBrowse(QWidget* parent = nullptr);
    ~frmTBrowse() override;

    QGroupBox* fraFilter = nullptr;
    QComboBox* cboLorry = nullptr;
    QComboBox* cboSkip = nullptr;
    QCheckBox* chkOnRoad = nullptr;
    QCheckBox* chkSmLorry = nullptr;
    QCheckBox* chkPaid = nullptr;
    QLineEdit* txtFrom = nullptr;
    QPushButton* cmdDFrLUp = nullptr;
    QLineEdit* txtTo = nullptr;
    QPushButton* cmdDToLUp = nullptr;
    QRadioButton* optCol = nullptr;
    QRadioButton* optDel = nullptr;
    QRadioButton* optTkt = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdShowAll = nullptr;
    core::FlatList* lvw = nullptr;
    QLineEdit* txtRecs = nullptr;
    QLabel* lblSONO = nullptr;
    QLabel* lblTicketDt = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblDAdr = nullptr;
    QLabel* lblBAdr = nullptr;
    QLabel* lblTel = nullptr;
    QLabel* lblMob = nullptr;
    QLabel* lblBTel = nullptr;
    QLabel* lblBMob = nullptr;
    QLabel* lblSkipType = nullptr;
    QLabel* lblSkip = nullptr;
    QLabel* lblDDate = nullptr;
    QPushButton* cmdClose = nullptr;

    void cmdRefresh_Click();
    void cmdShowAll_Click();
    void lvw_ItemClick(int row);
    void cmdDFrLUp_Click();
    void cmdDToLUp_Click();

    // A listing still going into the list (Esc stops it).
    bool filling() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    // The filter the controls ask for; nullopt after a message when the From box (or the To box,
    // when it is used) does not hold a date.
    std::optional<TicketFilter> readFilter();
    void pickDate(QLineEdit* box, const QString& boxName);
    // Lists the listing's first rows at once and the rest a slice at a time while the window
    // answers, the count of rows listed in the Records box; a listing started meanwhile, Esc or
    // the window closing ends it.
    void fillList(std::unique_ptr<TicketListing> listing);
    void showDetails(const TicketDetails& d);

    int m_listingSeq = 0; // which click is listing
    std::unique_ptr<TicketListing> m_listing;
    core::ListFill* m_fill = nullptr;
};

// Shows the one browser as a child window of the main window (brought forward when open).
void ShowTicketBrowser();

} // namespace freetext
