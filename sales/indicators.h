// The order form's small indicators, worked out from the order on screen: the colour and tooltip
// of the order status and payment/account status boxes, the over-credit-limit mark, which
// action and customer buttons are usable, and the daily order trace file.
#pragma once

#include "sales/orderscreen.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace sales {

// What a status box shows. An invalid colour means the system button-face colour.
struct StatusPaint {
    QColor back;
    QString tip;
    bool operator==(const StatusPaint&) const = default;
};

// The order status box from the status list position (-1 none).
StatusPaint ShowOrderStatus(const OrderScreen& s);
// The payment status box from the payment status list position (-1 none).
StatusPaint ShowPaymentStatus(const OrderScreen& s);

// The account status: the payment box and whether the account type label turns orange (else it
// shows the button face). onHold is the customer on the form being on hold; whether the customer
// has an account is read from d.
struct AccountPaint {
    StatusPaint box;
    bool overLimit = false; // lblACType orange
};
AccountPaint ShowAccountStatus(db::Database& d, const OrderScreen& s, bool onHold);

// The five order buttons B1..B5 are usable when a ticket or a customer reference is on screen and,
// with user security on, the user holds the button's right (B1 is position 69 of the rights).
bool EnableOrderButtons(const OrderSettings& settings, const OrderScreen& s, int button);
// "Dup L" and "Prev O" are usable when a customer reference is on screen.
bool EnableCustomerButtons(const OrderScreen& s);
// The user's right to action button index 0..7: always with user security off; with it on, unless
// the button's letter in the rights string is a lower-case one (a missing letter denies nothing).
bool OrderButtonRight(const OrderSettings& settings, int button);

// The trace file of the settings' station and a day: "<trace folder>solog-<station>-<ddmmyyyy>.txt".
QString OrderLogPath(const OrderSettings& settings, const QDate& day);
// Appends "<dd/MM hh:mm:ss>: <message>" to the day's trace file (created when missing). It writes
// whenever called; False when the file cannot be written (a trace never stops the order).
bool WriteOrderLog(const OrderSettings& settings, const QString& message,
                   const QDateTime& at = QDateTime::currentDateTime());
// WriteOrderLog when the settings have the trace on; what every tracing routine calls.
void TraceOrder(const OrderSettings& settings, const QString& message);

} // namespace sales
