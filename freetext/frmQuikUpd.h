// Quick Update: lists the tickets of a range of ticket numbers. Its editing controls and
// buttons are shown but do nothing; the window writes nothing.
//
// Every control is a public member under its control name, which is also its objectName.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace freetext {

// One listed ticket as the list shows it.
struct QuickTicket {
    int32_t soNo = 0;
    QString delDate; // as stored, dd/mm/yyyy
    QString colDate;
    QString lorry; // the delivery lorry, else the collection lorry; "" for neither
    QString status;
};

// The highest ticket number as text; "" when there is no ticket.
QString HighestTicketText();
// The range typed into the two boxes; nullopt (after a message) unless both are whole numbers.
std::optional<std::pair<int32_t, int32_t>> ReadTicketRange(const QString& fromText, const QString& toText);
// The tickets from..to, highest ticket number first.
std::vector<QuickTicket> ListTicketRange(int32_t from, int32_t to);

class frmQuikUpd : public QDialog {
    Q_OBJECT
public:
    explicit frmQuikUpd(QWidget* owner = nullptr);

    QLineEdit* txtFrom = nullptr;
    QLineEdit* txtTo = nullptr;
    QPushButton* cmdFilter = nullptr;
    QTreeWidget* lvwTickets = nullptr;
    QLineEdit* txtDelDate = nullptr;
    QLineEdit* txtColDate = nullptr;
    QComboBox* cboLorry = nullptr;
    QComboBox* cboStatus = nullptr;
    QPushButton* Command1 = nullptr; // "Assign"
    QPushButton* Command2 = nullptr; // "&Update"
    QPushButton* Command3 = nullptr; // "&Close"

    void cmdFilter_Click();
};

// Shows the window modally over the main window.
void ShowQuickUpdate();

} // namespace freetext
