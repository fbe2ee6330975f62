#include "sales/frmBilling.h"

namespace sales {

void frmBilling::ConnectRules() {}

// The order status picture, the waste code and skip stock lists, the collection date default,
// the customer buttons, the waste search list and the field settings, as the form's set-up
// calls them.
void frmBilling::ApplyFieldSettings() {}
void frmBilling::ShowOrderStatus() {}
void frmBilling::LoadTransferWasteCodes() {}
void frmBilling::LoadSkipStock() {}
void frmBilling::DefaultCollectionDate() {}
void frmBilling::EnableCustomerButtons() {}
void frmBilling::HideWasteSearch() {}

} // namespace sales
