// The reference rows the reference forms edit, one typed record per table, each with its one
// column declaration: which column a field comes from and goes to, and which control of its form
// shows it, with the rule its box is read by (the skip type is in refdata/products.h).
#pragma once

#include "core/records.h"

#include <QString>
#include <cstdint>

namespace refdata {

// A lorry (Lorries); row 1 is the firm's own "no lorry" row.
struct Lorry {
    int32_t lorriesNo = 0;
    QString reg;
    QString in; // the driver's initials
    QString name;
    bool offRoad = false;
    int32_t compLink = 0; // 1 for every lorry this program keeps
};
const core::RecordColumns<Lorry>& LorryColumns();

// A disposal site (DisposalSites).
struct DisposalSite {
    int32_t id = 0;
    QString disposalSite; // its name
    QString licenseNo;
};
const core::RecordColumns<DisposalSite>& DisposalSiteColumns();

// A tare weight (TareWeights): the empty weight of a lorry or container.
struct TareWeight {
    int32_t id = 0;
    QString ref;
    QString desc;
    QString lorry; // a lorry's registration
    int32_t weight = 0; // kg
};
const core::RecordColumns<TareWeight>& TareWeightColumns();

// The reference and description of a waste type (WasteList).
struct WasteType {
    int32_t id = 0;
    QString wRef; // the EEC waste type reference
    QString desc;
};
const core::RecordColumns<WasteType>& WasteTypeColumns();

// A waste transfer station (WTS).
struct TransferStation {
    int32_t id = 0;
    QString ref;
    QString description;
    QString prBand; // the price band, "A" to "C"
    QString txfrID;
};
const core::RecordColumns<TransferStation>& TransferStationColumns();

// One of the ten common products (Prods, ID 0 to 9).
struct Product {
    int32_t id = 0;
    QString desc;
    double cost = 0;
    QString vatCd;
};
// Its fields on line i of the Common Products List (controls "<name>_<i>").
const core::RecordColumns<Product>& ProductColumns();

} // namespace refdata
