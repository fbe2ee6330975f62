// Sales Order Lookup: the picker of the Collections search when several orders match. It lists
// the orders of its query, the first at once and the rest while it answers (Cancel or Esc stops
// the listing); Select or a double click hands back the chosen ticket through
// sales::gPickedSoNo, Cancel hands back 0, and closing the window leaves the caller's value.
#pragma once

#include "despatch/collect.h"

#include <QDialog>
#include <memory>

class QPushButton;

namespace core {
class FlatList;
class ListFill;
}

namespace despatch {

class frmSOLUp : public QDialog {
    Q_OBJECT
public:
    // query: the orders listed, in its order.
    frmSOLUp(QWidget* owner, const OrderQuery& query);
    ~frmSOLUp() override;

    core::FlatList* lvw;
    QPushButton* cmdSelect;
    QPushButton* cmdCancel;

    // Orders still to list.
    bool Filling() const;

private:
    void choose();

    std::unique_ptr<db::Recordset> m_found;
    core::ListFill* m_fill = nullptr;
};

// Sets gPickedSoNo to 0, shows the picker modally over the main window and returns the ticket
// chosen, 0 for none.
int32_t PickCollectionOrder(const OrderQuery& query);

} // namespace despatch
