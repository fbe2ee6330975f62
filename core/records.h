// Typed records: what the business code passes around is a struct with named fields, and the
// struct's one column mapping says which column each field comes from and goes to. A record
// is read from a row (db::Database::Row) or a recordset's current row, and written into a
// recordset being added or edited, through that mapping only.
//
//   struct SkipType { int32_t typesNo = 0; QString desc; double cost = 0; ... };
//   const core::RecordColumns<SkipType>& SkipTypeColumns()
//   {
//       static const core::RecordColumns<SkipType> columns = {
//           {"TypesNo", &SkipType::typesNo}, {"Desc", &SkipType::desc}, {"Cost", &SkipType::cost}};
//       return columns;
//   }
//   if (auto row = gDB->Row("SELECT * FROM Types WHERE TypesNo = ?", {n}))
//       type = core::ReadRecord<SkipType>(*row, SkipTypeColumns());
//
// A Null value, or a column the row does not have, leaves the field as the struct starts it.
#pragma once

#include "db/database.h"
#include "db/recordset.h"

#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

namespace core {

template <class Rec>
struct RecordColumn {
    const char* column;
    std::variant<QString Rec::*, double Rec::*, int32_t Rec::*, bool Rec::*> field;
};

template <class Rec>
using RecordColumns = std::vector<RecordColumn<Rec>>;

namespace detail {

template <class Rec>
void setField(Rec& rec, const RecordColumn<Rec>& c, const vb::Variant& v)
{
    if (v.isNull() || v.isEmpty())
        return;
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(rec.*member)>;
            if constexpr (std::is_same_v<T, QString>)
                rec.*member = v.toString();
            else if constexpr (std::is_same_v<T, double>)
                rec.*member = v.toDouble();
            else if constexpr (std::is_same_v<T, int32_t>)
                rec.*member = int32_t(v.toLong());
            else
                rec.*member = v.toBool();
        },
        c.field);
}

} // namespace detail

template <class Rec>
Rec ReadRecord(const db::RowValues& row, const RecordColumns<Rec>& columns)
{
    Rec rec;
    for (const RecordColumn<Rec>& c : columns)
        detail::setField(rec, c, row[QString::fromLatin1(c.column)]);
    return rec;
}

template <class Rec>
Rec ReadRecord(db::Recordset& rs, const RecordColumns<Rec>& columns)
{
    Rec rec;
    for (const RecordColumn<Rec>& c : columns)
        if (db::Field* f = rs.Fields().Find(QString::fromLatin1(c.column)))
            detail::setField(rec, c, f->Value());
    return rec;
}

// Writes every mapped field into the current row of a recordset after AddNew or Edit; the
// counter is the database's to give, and a column the recordset lacks is a DbError.
template <class Rec>
void WriteRecord(db::Recordset& rs, const Rec& rec, const RecordColumns<Rec>& columns)
{
    for (const RecordColumn<Rec>& c : columns) {
        db::Field& f = rs[QString::fromLatin1(c.column)];
        if (f.Attributes() & db::dbAutoIncrField)
            continue;
        std::visit([&](auto member) { f = vb::Variant(rec.*member); }, c.field);
    }
}

} // namespace core
