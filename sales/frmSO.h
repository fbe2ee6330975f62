// Previous Sales Order(s): one of a customer's orders, picked for the exchange ticket of a new
// order or to reopen an earlier one. The caller sets gPickedSoNo to the ticket the list leaves
// out (0: none); afterwards gPickedSoNo above 0 is the ticket chosen and gPickedSkipText its
// skip type. Close, Ok with no row selected and the window's close box all pick nothing.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QPushButton;
class QTreeWidget;

namespace sales {

// In: the ticket to leave out; out: the ticket chosen, 0 for none.
inline int32_t gPickedSoNo = 0;
// Out: the skip type name of the ticket chosen, "" for none.
inline QString gPickedSkipText;

class frmSO : public QDialog {
    Q_OBJECT
public:
    // Lists the orders of customerRef other than gPickedSoNo.
    frmSO(QWidget* owner, const QString& customerRef);

    QString CustomerRef() const { return m_customerRef; }

    QTreeWidget* lvw;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void choose();
    void pickNothing();

    QString m_customerRef;
};

// Shows the picker modally over the main window; the ticket chosen, 0 for none (also in
// gPickedSoNo, with its skip type in gPickedSkipText). leaveOut: the ticket not listed.
int32_t PickPreviousOrder(const QString& customerRef, int32_t leaveOut);

} // namespace sales
