// A listing that may hold a firm's whole history, read from its recordset a slice at a time: the
// routine that opens the recordset says how a row is read, the window asks for rows as it fills
// (core::FillList), and a caller that wants every row at once reads them all.
#pragma once

#include "db/recordset.h"

#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace core {

template <class Row>
class RowListing {
public:
    using Read = std::function<Row(db::Recordset&)>;
    // The rows read from a run of the recordset's rows made into the rows listed, in order: fewer
    // or more of them (headers read with their lines, one read a run).
    using Finish = std::function<std::vector<Row>(std::vector<Row> read)>;

    RowListing(std::unique_ptr<db::Recordset> rs, Read read, Finish finish = {})
        : m_rs(std::move(rs)), m_read(std::move(read)), m_finish(std::move(finish))
    {
    }

    // Up to n further rows (or a few more when a run is finished into more); every row left when n
    // is below 0.
    std::vector<Row> next(long n = -1)
    {
        std::vector<Row> out;
        while ((n < 0 || long(out.size()) < n) && !m_rs->Eof()) {
            std::vector<Row> run;
            for (; (n < 0 || long(out.size() + run.size()) < n) && !m_rs->Eof(); m_rs->MoveNext())
                run.push_back(m_read(*m_rs));
            if (m_finish)
                run = m_finish(std::move(run));
            out.insert(out.end(), std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
        }
        return out;
    }

private:
    std::unique_ptr<db::Recordset> m_rs;
    Read m_read;
    Finish m_finish;
};

} // namespace core
