#include "core/listfill.h"

#include "ui/guard.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace core {

namespace {

// Rows read and put in at a time, and how long a slice goes on putting them in before the
// window's events run: well under what a user notices, long enough that the list fills quickly.
constexpr int kBatchRows = 500;
constexpr int kSliceMs = 25;
// A slice and the layout before it together, at most: well inside the 0.3 s a window may be still.
constexpr int kTurnMs = 200;
// Old rows deleted between two batches.
constexpr int kDeleteRows = 5000;

} // namespace

int SliceBudgetMs(qint64 sinceLastMs)
{
    const int since = int(std::min<qint64>(sinceLastMs, kTurnMs));
    return std::clamp(since, kSliceMs, std::max(kSliceMs, kTurnMs - since));
}

ListFill::ListFill(FlatList* list) : QObject(list), m_list(list), m_timer(new QTimer(this))
{
    m_timer->setInterval(0);
    ui::Connect(m_timer, &QTimer::timeout, this, [this] { slice(SliceBudgetMs(m_sinceSlice.isValid() ? m_sinceSlice.elapsed() : 0)); });
}

ListFill::~ListFill() = default;

void ListFill::start(Next next, Progress progress)
{
    clear();
    m_next = std::move(next);
    m_progress = progress ? std::make_shared<Progress>(std::move(progress)) : nullptr;
    slice(0);
}

void ListFill::clear()
{
    m_next = nullptr;
    std::vector<FlatRow> taken = m_list->takeRows();
    if (m_old.empty())
        m_old = std::move(taken);
    else
        m_old.insert(m_old.end(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    if (!m_old.empty())
        m_timer->start();
}

void ListFill::stop()
{
    m_next = nullptr;
    if (m_old.empty())
        m_timer->stop();
}

void ListFill::finish()
{
    while (m_next)
        slice(std::numeric_limits<int>::max());
}

bool ListFill::filling() const
{
    return m_timer->isActive();
}

void ListFill::slice(int budgetMs)
{
    QElapsedTimer spent;
    spent.start();
    const bool listing = bool(m_next);
    bool done = !listing;
    while (!done || !m_old.empty()) {
        m_old.resize(m_old.size() - std::min(m_old.size(), size_t(kDeleteRows)));
        if (!done) {
            std::vector<FlatRow> rows = m_next(kBatchRows);
            done = rows.size() < size_t(kBatchRows);
            m_list->append(std::move(rows));
        }
        if (spent.elapsed() >= budgetMs)
            break;
    }
    m_sinceSlice.start();
    if (done && m_old.empty())
        m_timer->stop();
    else
        m_timer->start();
    if (!listing)
        return;
    if (done)
        m_next = nullptr;
    // Last: the caller's progress may start another listing.
    const std::shared_ptr<Progress> progress = m_progress;
    if (progress)
        (*progress)(m_list->rowCount(), done);
}

} // namespace core
