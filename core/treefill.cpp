#include "core/treefill.h"

#include "ui/guard.h"

#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace core {

namespace {

// Rows read and put in at a time, and how long a slice goes on putting them in before the
// window's events run: well under what a user notices, long enough that the list fills quickly.
constexpr int kBatchRows = 500;
// Old rows deleted between two batches.
constexpr int kDeleteRows = 5000;

} // namespace


TreeFill::TreeFill(QTreeWidget* list) : QObject(list), m_list(list), m_timer(new QTimer(this))
{
    m_timer->setInterval(0);
    ui::Connect(m_timer, &QTimer::timeout, this, [this] { slice(SliceBudgetMs(m_sinceSlice.isValid() ? m_sinceSlice.elapsed() : 0)); });
}

TreeFill::~TreeFill()
{
    qDeleteAll(m_old);
}

void TreeFill::start(Next next, Progress progress)
{
    clear();
    m_next = std::move(next);
    m_progress = std::move(progress);
    slice(0);
}

void TreeFill::clear()
{
    m_next = nullptr;
    m_old += m_list->invisibleRootItem()->takeChildren();
    if (!m_old.isEmpty())
        m_timer->start();
}

void TreeFill::stop()
{
    m_next = nullptr;
    if (m_old.isEmpty())
        m_timer->stop();
}

bool TreeFill::filling() const
{
    return m_timer->isActive();
}

void TreeFill::slice(int budgetMs)
{
    QElapsedTimer spent;
    spent.start();
    const bool listing = bool(m_next);
    bool done = !listing;
    while (!done || !m_old.isEmpty()) {
        for (int i = 0; i < kDeleteRows && !m_old.isEmpty(); ++i)
            delete m_old.takeLast();
        if (!done) {
            const QList<QTreeWidgetItem*> items = m_next(kBatchRows);
            m_list->addTopLevelItems(items);
            done = items.size() < kBatchRows;
        }
        if (spent.elapsed() >= budgetMs)
            break;
    }
    m_sinceSlice.start();
    if (done && m_old.isEmpty())
        m_timer->stop();
    else
        m_timer->start();
    if (!listing)
        return;
    if (done)
        m_next = nullptr;
    // Last: the caller's progress may start another listing.
    const Progress progress = m_progress;
    if (progress)
        progress(m_list->topLevelItemCount(), done);
}

} // namespace core
