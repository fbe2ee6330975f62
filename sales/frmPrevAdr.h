// Previous Delivery Addresses: one of the customer's earlier delivery addresses, picked to fill
// the delivery fields of the order on screen. The choice comes back in gPickedAddress.
#pragma once

#include "sales/orderscreen.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;

namespace sales {

// The address chosen: line 1, line 2, line 3, postcode, telephone, fax, mobile, contact and
// company, each followed by ";"; "" for none.
inline QString gPickedAddress;

class frmPrevAdr : public QDialog {
    Q_OBJECT
public:
    // Lists the PrevAddr rows of the customer in postcode order.
    frmPrevAdr(QWidget* owner, const QString& customerRef);

    QTreeWidget* lvw;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void reject() override;

private:
    void choose();
};

// Shows the picker modally over the main window; gPickedAddress afterwards.
QString PickPreviousAddress(const QString& customerRef);

// Fills the delivery fields from a picked address (nothing for "").
void FillDeliveryFromPicked(OrderScreen& s, const QString& picked);

} // namespace sales
