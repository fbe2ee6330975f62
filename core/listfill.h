// Filling a list that may hold a firm's whole history without holding its window up: the first
// rows go in at once, the rest a slice at a time from a zero timer, so the window repaints,
// scrolls and answers clicks between slices. The rows listed before are taken out at once and
// deleted a slice at a time too. Stopping (Esc, the window closing, a new listing) keeps what
// has been listed.
//
// After every slice that put rows in, the view lays out all its rows again (a walk of row
// numbers on a core::FlatList), so a turn of the window costs more the longer the list: slices
// of a fixed size made a fill quadratic (2,000 layouts of up to 1,000,000 rows). A slice goes on
// as long as that layout took, so the layouts stay a bounded share of the fill, and stops short
// when the two together would hold the window too long.
#pragma once

#include "core/flatlist.h"
#include "core/rowlisting.h"

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>

class QTimer;

namespace core {

// How long a slice may go on putting rows in, given how long the window took since the last
// slice ended (mostly the tree's layout of every row).
int SliceBudgetMs(qint64 sinceLastMs);

class ListFill : public QObject {
public:
    // Up to `rows` further items of the listing; fewer once it has ended.
    using Next = std::function<std::vector<FlatRow>(int rows)>;
    // After each slice: the rows listed so far, and whether the listing has ended.
    using Progress = std::function<void(long listed, bool done)>;

    explicit ListFill(FlatList* list);
    ~ListFill() override;

    // Empties the list and fills it from next: the first batch of rows before returning, the rest
    // from the event loop. A fill under way stops first.
    void start(Next next, Progress progress);
    // Ends the listing where it is (old rows still go, a slice at a time).
    void stop();
    // Ends the listing and empties the list.
    void clear();
    // Lists every row still to come at once (the window waits), for work on the whole list.
    void finish();
    // Rows still to list or to delete.
    bool filling() const;
    // A listing under way: neither ended nor stopped.
    bool listing() const { return bool(m_next); }

private:
    // Batches of rows until budgetMs has passed (one batch at least).
    void slice(int budgetMs);
    FlatList* m_list;
    QTimer* m_timer;
    QElapsedTimer m_sinceSlice; // from the end of the last slice
    Next m_next;
    // Shared, so that a progress that starts another listing outlives its own call, and called
    // through the one handle, so that what it keeps from one slice to the next stays kept.
    std::shared_ptr<Progress> m_progress;
    std::vector<FlatRow> m_old; // taken out of the list, deleted a slice at a time
};

// Fills fill's list from listing, show making a row of the list from one of the listing; progress as for
// ListFill::start. The listing is the fill's until the fill ends or stops.
template <class Row>
void FillList(ListFill& fill, std::unique_ptr<RowListing<Row>> listing, std::function<FlatRow(const Row&)> show,
              ListFill::Progress progress)
{
    std::shared_ptr<RowListing<Row>> reading(std::move(listing));
    fill.start(
        [reading, show = std::move(show)](int rows) {
            std::vector<FlatRow> items;
            for (const Row& r : reading->next(rows))
                items.push_back(show(r));
            return items;
        },
        std::move(progress));
}

} // namespace core
