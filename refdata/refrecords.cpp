/*
 * Builds, for each reference record type, an ordered column table. Each entry ties a database
 * column to a member of the struct. Most entries also name a form control and a length, and some
 * carry a box giving a caption, key and reference flags, or a number kind. Each builder returns a
 * reference to a function-local static, so the table is made once, on the first call, and every
 * caller shares that one instance.
 */
#include "refdata/refrecords.h"

namespace refdata {

using core::FieldKind;

const core::RecordColumns<Lorry>& LorryColumns()
{
    using R = Lorry;
    // Entries given only a column and a field, such as LorriesNo and CompLink, name no control.
    // OffRoad passes its control "chkOffRoad" positionally, as the third member, rather than by
    // designator.
    static const core::RecordColumns<Lorry> columns = {
        {"LorriesNo", &R::lorriesNo},
        {.column = "Reg", .field = &R::reg, .control = "txtReg", .length = 20, .box = {.caption = "Reg", .key = true, .reference = true}},
        {.column = "In", .field = &R::in, .control = "txtIn", .length = 10},
        {.column = "Name", .field = &R::name, .control = "txtName", .length = 50},
        {"OffRoad", &R::offRoad, "chkOffRoad"},
        {"CompLink", &R::compLink},
    };
    // The reference stays valid after the return because the table is static, and later calls get
    // the same object without rebuilding it.
    return columns;
}

const core::RecordColumns<DisposalSite>& DisposalSiteColumns()
{
    using R = DisposalSite;
    static const core::RecordColumns<DisposalSite> columns = {
        {"ID", &R::id},
        {.column = "DisposalSite",
         .field = &R::disposalSite,
         .control = "txtSiteName",
         .length = 100,
         .box = {.caption = "Site Name", .key = true, .reference = true}},
        {.column = "LicenseNo", .field = &R::licenseNo, .control = "txtLicenseNo", .length = 50},
    };
    return columns;
}

const core::RecordColumns<TareWeight>& TareWeightColumns()
{
    using R = TareWeight;
    // Weight is the only entry here with no length; its box gives the number kind
    // FieldKind::Weight instead. Lorry's box is marked as a reference but, unlike Ref's, not as a
    // key.
    static const core::RecordColumns<TareWeight> columns = {
        {"ID", &R::id},
        {.column = "Ref", .field = &R::ref, .control = "cboRef", .length = 20, .box = {.caption = "Ref", .key = true, .reference = true}},
        {.column = "Desc", .field = &R::desc, .control = "txtDesc", .length = 50},
        {.column = "Lorry", .field = &R::lorry, .control = "cboLorry", .length = 20, .box = {.caption = "Lorry", .reference = true}},
        {.column = "Weight",
         .field = &R::weight,
         .control = "txtWeight",
         .box = {.caption = "Weight", .number = FieldKind::Weight}},
    };
    return columns;
}

const core::RecordColumns<WasteType>& WasteTypeColumns()
{
    using R = WasteType;
    static const core::RecordColumns<WasteType> columns = {
        {"ID", &R::id},
        {.column = "WRef", .field = &R::wRef, .control = "cboRef", .length = 10, .box = {.caption = "Ref", .key = true, .reference = true}},
        {.column = "Desc", .field = &R::desc, .control = "txtDesc", .length = 255},
    };
    return columns;
}

const core::RecordColumns<TransferStation>& TransferStationColumns()
{
    using R = TransferStation;
    // The column is WTSTNRef while the member is ref, so it is this table, not the names, that
    // decides which column a field maps to.
    static const core::RecordColumns<TransferStation> columns = {
        {"ID", &R::id},
        {.column = "WTSTNRef",
         .field = &R::ref,
         .control = "cboRef",
         .length = 20,
         .box = {.caption = "Ref", .key = true, .reference = true}},
        {.column = "Description", .field = &R::description, .control = "txtDesc", .length = 100},
        {.column = "PrBand", .field = &R::prBand, .control = "cboPrBand", .length = 1},
        {.column = "TxfrID", .field = &R::txfrID, .control = "txtTxfrID", .length = 30},
    };
    return columns;
}

const core::RecordColumns<Product>& ProductColumns()
{
    using R = Product;
    // No Product entry has a key box. Cost's box gives the Money number kind, the format "#.00"
    // and blankZero set.
    static const core::RecordColumns<Product> columns = {
        {"ID", &R::id},
        {.column = "Desc", .field = &R::desc, .control = "txtDesc", .length = 50},
        {.column = "Cost",
         .field = &R::cost,
         .control = "txtCost",
         .box = {.caption = "Cost Price", .number = FieldKind::Money, .format = "#.00", .blankZero = true}},
        {.column = "VATCd", .field = &R::vatCd, .control = "cboVCd", .length = 10, .box = {.caption = "VAT Code", .reference = true}},
    };
    return columns;
}

} // namespace refdata
