// A listing that may hold a firm's whole history, read from its recordset a slice at a time: the
// routine that opens the recordset says how a row is read, the window asks for rows as it fills
// (core::FillList), and a caller that wants every row at once reads them all.
#pragma once

#include "db/recordset.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace core {

template <class Row>
class RowListing {
public:
    using Read = std::function<Row(db::Recordset&)>;

    RowListing(std::unique_ptr<db::Recordset> rs, Read read) : m_rs(std::move(rs)), m_read(std::move(read)) {}

    // Up to n further rows; every row left when n is below 0.
    std::vector<Row> next(long n = -1)
    {
        std::vector<Row> out;
        for (; (n < 0 || long(out.size()) < n) && !m_rs->Eof(); m_rs->MoveNext())
            out.push_back(m_read(*m_rs));
        return out;
    }

private:
    std::unique_ptr<db::Recordset> m_rs;
    Read m_read;
};

} // namespace core
