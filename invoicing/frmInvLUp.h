// Invoices: a small modal list of every invoice, newest first, handing back the number chosen.
#pragma once

#include <QDialog>
#include <cstdint>

class QPushButton;

namespace core {
class FlatList;
class ListFill;
}

namespace invoicing {

class frmInvLUp : public QDialog {
    Q_OBJECT
public:
    explicit frmInvLUp(QWidget* owner = nullptr);

    // Shows a new picker over owner (or alone) and returns the chosen number, 0 when cancelled.
    static int32_t GetInvoice(QWidget* owner = nullptr);

    core::FlatList* lvw;
    QPushButton* cmdSelect;
    QPushButton* cmdCancel;

    int32_t chosen() const { return m_chosen; }
    // Rows still going into the list.
    bool filling() const;

protected:
    void done(int r) override;

private:
    void cmdSelect_Click();

    int32_t m_chosen = 0;
    core::ListFill* m_fill = nullptr;
};

} // namespace invoicing
