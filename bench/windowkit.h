// Measuring a window as the user has it: how long after the click its list shows its first rows,
// the longest time its event loop stood still (no turn of it for that long: the window could not
// be moved, repainted or stopped), and how long until it is filled. Each row is run against a
// bare Qt view filled from raw SQLite with the same reads, in slices from a zero timer: the floor.
//
//   windowkit::Times layer, floor;
//   for (int i = 0; i < reps; ++i) {
//       layer.add(windowkit::TimeWindow([&] { form.cmdShowAll->click(); }, shown, finished));
//       floor.add(windowkit::TimeWindow([&] { bare.start(); }, bareShown, bareFinished));
//   }
//   windowkit::Row("ticket browser: Show All", rows, layer, floor);
#pragma once

#include "bench/benchkit.h"
#include "core/listfill.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace windowkit {

using benchkit::Median;
using benchkit::Ms;

// The goals: first rows within 0.1 s of the click, the event loop never still for more than 0.3 s.
constexpr double kFirstRowsGoal = 0.1;
constexpr double kStillGoal = 0.3;

struct Run {
    double firstRows = -1; // seconds after the click; -1: never shown
    double longestStill = 0;
    double total = 0;
};

// Runs act (a click, say), then the event loop until finished() holds, with a heartbeat every
// millisecond: the longest gap between two beats (or between the click and the first beat, or the
// last beat and the end) is the longest still time. shown() is asked at every beat. A window that
// has not finished after limit seconds ends the benchmark.
inline Run TimeWindow(const std::function<void()>& act, const std::function<bool()>& shown, const std::function<bool()>& finished,
                      double limit = 600)
{
    Run r;
    QElapsedTimer clock;
    QEventLoop loop;
    double last = 0;
    auto now = [&] { return double(clock.nsecsElapsed()) / 1e9; };
    auto beat = [&] {
        const double t = now();
        r.longestStill = std::max(r.longestStill, t - last);
        last = t;
        if (r.firstRows < 0 && shown())
            r.firstRows = t;
        if (finished() || t > limit)
            loop.quit();
    };
    QTimer heart;
    heart.setTimerType(Qt::PreciseTimer);
    heart.setInterval(1);
    QObject::connect(&heart, &QTimer::timeout, beat);
    heart.start();
    clock.start();
    act();
    beat();
    if (!finished() && now() <= limit)
        loop.exec();
    heart.stop();
    r.total = now();
    r.longestStill = std::max(r.longestStill, r.total - last);
    if (!finished())
        benchkit::Die(QStringLiteral("a window did not finish within %1 s").arg(limit));
    if (r.firstRows < 0 && shown())
        r.firstRows = r.total;
    return r;
}

// A row's runs of one side.
struct Times {
    std::vector<double> first, still, total;
    void add(const Run& r)
    {
        first.push_back(r.firstRows < 0 ? r.total : r.firstRows);
        still.push_back(r.longestStill);
        total.push_back(r.total);
    }
};

// Runs the layer's window and the floor's in turn, reps times each, the one going first changing
// every round (as benchkit::InTurn does for work without windows).
inline void InTurn(int reps, Times& layer, Times& floor, const std::function<Run()>& layerRun, const std::function<Run()>& floorRun)
{
    for (int round = 0; round < reps; ++round)
        for (int k = 0; k < 2; ++k)
            ((k + round) % 2 == 0 ? layer : floor).add(((k + round) % 2 == 0 ? layerRun : floorRun)());
}

inline void Header()
{
    std::printf("%-46s %8s  %9s %9s  %9s %9s  %9s %9s  %s\n", "window (medians)", "rows", "first", "floor", "still", "floor",
                "total", "floor", "goals: first 100 ms, still 300 ms");
    std::fflush(stdout);
}

// The medians of both sides; the row fails when the window's first rows or its longest still
// time misses its goal.
inline bool Row(const QString& window, long rows, const Times& layer, const Times& floor, double firstGoal = kFirstRowsGoal,
                double stillGoal = kStillGoal)
{
    const double first = Median(layer.first), still = Median(layer.still);
    const bool ok = first <= firstGoal && still <= stillGoal;
    benchkit::gFailures += ok ? 0 : 1;
    std::printf("%-46s %8ld  %9s %9s  %9s %9s  %9s %9s  %s\n", qPrintable(window), rows, qPrintable(Ms(first)),
                qPrintable(Ms(Median(floor.first))), qPrintable(Ms(still)), qPrintable(Ms(Median(floor.still))),
                qPrintable(Ms(Median(layer.total))), qPrintable(Ms(Median(floor.total))), ok ? "PASS" : "FAIL");
    std::fflush(stdout);
    return ok;
}

// A row whose window must do heavy work of its own before it can list anything (the Despatch
// Manager rebuilds its schedule): its floor does the same work raw, and the first rows are held
// within 3x of the floor's, as the rows of raw work are, so a slower or busier machine, slower on
// both sides, does not fail it; the 0.1 s goal is shown beside it. The still time keeps its goal.
inline bool FloorRow(const QString& window, long rows, const Times& layer, const Times& floor, double stillGoal = kStillGoal)
{
    const double first = Median(layer.first), still = Median(layer.still);
    const double ratio = first / Median(floor.first);
    const bool ok = ratio <= 3 && still <= stillGoal;
    benchkit::gFailures += ok ? 0 : 1;
    std::printf("%-46s %8ld  %9s %9s  %9s %9s  %9s %9s  %s first rows %.2fx the floor's (within 3x)%s\n", qPrintable(window), rows,
                qPrintable(Ms(first)), qPrintable(Ms(Median(floor.first))), qPrintable(Ms(still)), qPrintable(Ms(Median(floor.still))),
                qPrintable(Ms(Median(layer.total))), qPrintable(Ms(Median(floor.total))), ok ? "PASS" : "FAIL", ratio,
                first <= kFirstRowsGoal ? "" : ", over the 100 ms goal");
    std::fflush(stdout);
    return ok;
}

// The floor's filling: slice() puts the next rows into a bare view and says whether it has put
// the last; it runs from a zero timer, as many slices a turn of the event loop as the layer's
// list fill takes time for (core::SliceBudgetMs), so the view answers between turns. Starting
// again stops a fill under way.
class SliceFill {
public:
    void start(std::function<bool()> slice)
    {
        m_slice = std::move(slice);
        m_done = m_slice();
        m_sinceTurn.start();
        if (!m_done)
            m_timer.start();
    }
    bool done() const { return m_done; }

    SliceFill()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QElapsedTimer spent;
            spent.start();
            const int budget = core::SliceBudgetMs(m_sinceTurn.elapsed());
            do
                m_done = m_slice();
            while (!m_done && spent.elapsed() < budget);
            m_sinceTurn.start();
            if (m_done)
                m_timer.stop();
        });
    }

private:
    QTimer m_timer;
    std::function<bool()> m_slice;
    bool m_done = true;
    QElapsedTimer m_sinceTurn; // from the end of the last turn's slices
};

// Rows a floor's slice reads and puts in its view: as many as fit in a few hundredths of a second.
constexpr int kSliceRows = 500;

} // namespace windowkit
