// corvane_bench_windows: the windows whose lists can hold a firm's whole history, on the generated
// company of the size asked for (100,000 orders unless told). Each row clicks what fills the list
// and measures the time to its first rows, the longest time the window's event loop stood still
// and the time until it is filled, against a bare Qt view filled from raw SQLite with the same
// reads (bench/windowkit.h). A row fails when its first rows take more than 0.1 s or its event
// loop stands still for more than 0.3 s.
//
//   corvane_bench_windows [--company DIR] [--orders N] [--reps N] [--only TEXT]
//
// The company is the one corvane_bench_growth makes and keeps (bench-growth-<orders>).
#include "bench/benchkit.h"
#include "bench/generator.h"
#include "bench/rawdespatch.h"
#include "bench/rawlists.h"
#include "bench/windowkit.h"

#include "core/dialogs.h"
#include "core/flatlist.h"
#include "core/globals.h"
#include "core/reports.h"
#include "core/text.h"
#include "customers/frmAccount.h"
#include "customers/frmCust.h"
#include "customers/frmFind.h"
#include "customers/frmSORecs.h"
#include "customers/sorecs.h"
#include "db/db.h"
#include "despatch/collect.h"
#include "despatch/frmCollect.h"
#include "despatch/frmMgrScr.h"
#include "despatch/frmRptDelByDay.h"
#include "despatch/frmRptSOL.h"
#include "despatch/joblist.h"
#include "despatch/frmSOLUp.h"
#include "freetext/frmBEdit.h"
#include "freetext/frmTBrowse.h"
#include "invoicing/frmGenInv4.h"
#include "invoicing/frmInvBro.h"
#include "invoicing/frmInvLUp.h"
#include "invoicing/frmInvPay.h"
#include "invoicing/frmPrnInv.h"
#include "invoicing/invtickets.h"
#include "reports/common.h"
#include "reports/htmlpage.h"
#include "reports/frmDayBook.h"
#include "reports/frmRepPaid.h"
#include "reports/frmSONotInv.h"
#include "reports/misctables.h"
#include "reports/ordnp.h"
#include "refdata/lookups.h"
#include "sales/frmSO.h"
#include "sales/frmBilling.h"
#include "sales/frmFindSO.h"
#include "schema/schema.h"
#include "sys/system.h"
#include "ui/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdio>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <atomic>
#include <limits>
#include <thread>

namespace {

using namespace benchkit;

// A row of a bare list: its texts, and its tick in the first column where the window has ticks.
struct BareRow {
    BareRow() = default;
    BareRow(QStringList texts, bool ticked = false) : texts(std::move(texts)), ticked(ticked) {}

    QStringList texts;
    bool ticked = false;
};

// A bare list with a count beside it, filled in slices from a zero timer; the old rows are taken
// out at once and deleted in slices.
class BareList {
public:
    virtual ~BareList() = default;
    void start(const std::function<void()>& counting, const std::function<bool()>& slice)
    {
        takeOld();
        counting();
        fill.start([this, slice] {
            const bool oldLeft = deleteOld(windowkit::kSliceRows);
            return slice() && !oldLeft;
        });
    }
    bool finished() const { return fill.done(); }
    // One timed fill, as a row's floor.
    windowkit::Run run(const std::function<void()>& counting, const std::function<bool()>& slice)
    {
        return windowkit::TimeWindow([&] { start(counting, slice); }, [this] { return rows() > 0; }, [this] { return finished(); });
    }
    virtual long rows() const = 0;
    virtual void add(std::vector<BareRow> rows) = 0;

    QLabel count;
    windowkit::SliceFill fill;

protected:
    virtual void takeOld() = 0;
    // Up to n old rows deleted; true while some are left.
    virtual bool deleteOld(int n) = 0;
};

// The floor of a window whose list is a QTreeWidget: a bare one of `columns` columns.
class BareTree : public BareList {
public:
    explicit BareTree(int columns)
    {
        tree.setColumnCount(columns);
        tree.resize(600, 400);
        tree.show();
        count.show();
    }
    long rows() const override { return tree.topLevelItemCount(); }
    void add(std::vector<BareRow> rows) override
    {
        QList<QTreeWidgetItem*> items;
        for (BareRow& r : rows)
            items << new QTreeWidgetItem(r.texts);
        tree.addTopLevelItems(items);
    }

    QTreeWidget tree;

private:
    void takeOld() override { m_old += tree.invisibleRootItem()->takeChildren(); }
    bool deleteOld(int n) override
    {
        for (int i = 0; i < n && !m_old.isEmpty(); ++i)
            delete m_old.takeLast();
        return !m_old.isEmpty();
    }
    QList<QTreeWidgetItem*> m_old;
};

// A minimal flat model: rows of texts, a tick in the first column when asked, never a parent.
class BareRows : public QAbstractTableModel {
public:
    BareRows(int columns, bool ticks) : m_columns(columns), m_ticks(ticks) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const BareRow& r = m_rows[size_t(index.row())];
        if (role == Qt::DisplayRole)
            return r.texts.value(index.column());
        if (role == Qt::CheckStateRole && m_ticks && index.column() == 0)
            return r.ticked ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
        return m_ticks && index.column() == 0 ? f | Qt::ItemIsUserCheckable : f;
    }
    void append(std::vector<BareRow> rows)
    {
        if (rows.empty())
            return;
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
        m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        endInsertRows();
    }
    std::vector<BareRow> take()
    {
        beginResetModel();
        std::vector<BareRow> old = std::exchange(m_rows, {});
        endResetModel();
        return old;
    }

private:
    int m_columns;
    bool m_ticks;
    std::vector<BareRow> m_rows;
};

// The floor of a window whose list is a core::FlatList: a bare QTreeView over a BareRows.
class BareFlat : public BareList {
public:
    explicit BareFlat(int columns, bool ticks = false) : model(columns, ticks)
    {
        view.setModel(&model);
        view.setRootIsDecorated(false);
        view.setUniformRowHeights(true);
        view.resize(600, 400);
        view.show();
        count.show();
    }
    long rows() const override { return model.rowCount(); }
    void add(std::vector<BareRow> rows) override { model.append(std::move(rows)); }

    BareRows model;
    QTreeView view;

private:
    void takeOld() override
    {
        std::vector<BareRow> taken = model.take();
        m_old.insert(m_old.end(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    }
    bool deleteOld(int n) override
    {
        m_old.resize(m_old.size() - std::min(m_old.size(), size_t(n)));
        return !m_old.empty();
    }
    std::vector<BareRow> m_old;
};

// A row's window and its floor: one untimed run of each first (the pages both read are then in
// the system's cache alike), then reps of each in turn.
void Compare(int reps, windowkit::Times& layer, windowkit::Times& floor, const std::function<windowkit::Run()>& layerRun,
             const std::function<windowkit::Run()>& floorRun)
{
    layerRun();
    floorRun();
    windowkit::InTurn(reps, layer, floor, layerRun, floorRun);
}

// The text the ticket browser's Show All lists for a name: "" for no value, "-" for an empty one.
QString ListedName(sqlite3_stmt* st, int c)
{
    if (sqlite3_column_type(st, c) == SQLITE_NULL)
        return QString();
    const QString s = Text(st, c);
    return s.isEmpty() ? QStringLiteral("-") : core::ProperCase(s);
}

// Ticket browser, Show All: every order in ticket order.
void TicketBrowserShowAll(sqlite3* raw, long orders, int reps)
{
    freetext::frmTBrowse form;
    form.show();
    BareFlat bare(4);
    long after = 0;
    sqlite3_stmt* page =
        Prepare(raw, QStringLiteral("SELECT SoNo, \"Date\", BContact, BName FROM So WHERE SoNo > ? ORDER BY SoNo LIMIT %1")
                         .arg(windowkit::kSliceRows));
    auto counting = [&] {
        sqlite3_stmt* st = Prepare(raw, QStringLiteral("SELECT Count(*) FROM So"));
        sqlite3_step(st);
        bare.count.setText(QString::number(sqlite3_column_int64(st, 0)));
        sqlite3_finalize(st);
        after = 0;
    };
    auto slice = [&] {
        sqlite3_reset(page);
        sqlite3_bind_int64(page, 1, after);
        std::vector<BareRow> items;
        while (sqlite3_step(page) == SQLITE_ROW) {
            after = sqlite3_column_int64(page, 0);
            items.push_back({{QString::number(after), Text(page, 1), ListedName(page, 2), ListedName(page, 3)}});
        }
        const bool done = items.size() < size_t(windowkit::kSliceRows);
        bare.add(std::move(items));
        return done;
    };
    auto layerRun = [&] {
        return windowkit::TimeWindow([&] { form.cmdShowAll->click(); }, [&] { return form.lvw->rowCount() > 0; },
                                     [&] { return !form.filling() && form.lvw->rowCount() == orders; });
    };
    windowkit::Times layer, floor;
    Compare(reps, layer, floor, layerRun, [&] { return bare.run(counting, slice); });
    sqlite3_finalize(page);
    if (bare.rows() != orders)
        Die(QStringLiteral("the bare list listed %1 of %2 orders").arg(bare.rows()).arg(orders));
    windowkit::Row(QStringLiteral("ticket browser: Show All"), orders, layer, floor);
}

// A bare log box with a count below it, filled in slices from a zero timer.
class BareLog {
public:
    BareLog()
    {
        log.resize(600, 400);
        log.show();
        count.show();
    }
    bool shown() const { return log.blockCount() > 1; }

    QPlainTextEdit log;
    QLabel count;
    windowkit::SliceFill fill;
};

// Batch Edit: the deliveries and collections of a year, in ticket order.
void BatchEditYear(sqlite3* raw, const QDate& from, const QDate& to, int reps)
{
    using freetext::BatchSelection;
    freetext::frmBEdit form;
    form.show();
    form.txtStartDt->setText(from.toString(QStringLiteral("dd/MM/yyyy")));
    form.txtEndDt->setText(to.toString(QStringLiteral("dd/MM/yyyy")));
    form.optBoth->setChecked(true);
    BareTree bare(freetext::kBatchColumns);
    std::unique_ptr<RawBatch> reading;
    auto counting = [&] {
        reading.reset();
        reading = std::make_unique<RawBatch>(raw, BatchSelection::Both, from, to);
        bare.count.setText(QStringLiteral("0"));
    };
    auto slice = [&] {
        std::vector<BareRow> items;
        bool more = true;
        while (items.size() < size_t(windowkit::kSliceRows) && (more = reading->Next())) {
            const freetext::BatchRow r = reading->Row();
            BareRow& row = items.emplace_back();
            for (int c = 0; c < freetext::kBatchColumns; ++c)
                row.texts << r.cells[size_t(c)];
        }
        bare.add(std::move(items));
        bare.count.setText(QString::number(bare.rows()));
        return !more;
    };
    auto layerRun = [&] {
        return windowkit::TimeWindow([&] { form.cmdRun->click(); }, [&] { return form.grid->rowCount() > 0; },
                                     [&] { return !form.Loading() && form.grid->rowCount() > 0; });
    };
    windowkit::Times layer, floor;
    Compare(reps, layer, floor, layerRun, [&] { return bare.run(counting, slice); });
    reading.reset();
    if (bare.tree.topLevelItemCount() != form.grid->rowCount())
        Die(QStringLiteral("Batch Edit listed %1 rows, the bare tree %2").arg(form.grid->rowCount()).arg(bare.tree.topLevelItemCount()));
    windowkit::Row(QStringLiteral("Batch Edit: a year, both"), form.grid->rowCount(), layer, floor);
}

// Orders not invoiced: every credit-account order with no invoice, no period given.
void OrdersNotInvoicedAll(sqlite3* raw, int reps)
{
    reports::frmSONotInv form;
    form.txtFrom->clear();
    form.txtTo->clear();
    form.optTrade->setChecked(true);
    form.show();
    BareLog bare;
    std::unique_ptr<RawNotInvoicedLines> reading;
    long lines = 0;
    auto slice = [&] {
        QStringList part;
        bool more = true;
        while (part.size() < windowkit::kSliceRows && (more = reading->Next()))
            part << reading->Line();
        if (!part.isEmpty())
            bare.log.appendPlainText(part.join(QLatin1Char('\n')));
        lines += part.size();
        bare.count.setText(QString::number(lines));
        return !more;
    };
    auto layerRun = [&] {
        form.txtLog->clear();
        return windowkit::TimeWindow([&] { form.cmdRun->click(); }, [&] { return form.txtLog->blockCount() > 8; },
                                     [&] { return !form.Running() && form.txtLog->blockCount() > 1; });
    };
    auto floorRun = [&] {
        bare.log.clear();
        return windowkit::TimeWindow(
            [&] {
                reading.reset();
                reading = std::make_unique<RawNotInvoicedLines>(raw, std::nullopt, std::nullopt);
                lines = 0;
                bare.fill.start(slice);
            },
            [&] { return bare.shown(); }, [&] { return bare.fill.done(); });
    };
    windowkit::Times layer, floor;
    Compare(reps, layer, floor, layerRun, floorRun);
    reading.reset();
    windowkit::Row(QStringLiteral("Orders not invoiced: no period"), lines, layer, floor);
}

// The raw statement sql stepped a slice of rows at a time into a bare list through line (false:
// no row for this one); the floor of a list read by one query in its order.
class RawSlices {
public:
    using Line = std::function<bool(sqlite3_stmt*, BareRow&)>;
    RawSlices(sqlite3* raw, const QString& sql, Line line) : m_st(Prepare(raw, sql)), m_line(std::move(line)) {}
    ~RawSlices() { sqlite3_finalize(m_st); }
    sqlite3_stmt* statement() const { return m_st; }
    void restart() { sqlite3_reset(m_st); }
    // The next rows into bare; true once the query has ended.
    bool slice(BareList& bare)
    {
        std::vector<BareRow> items;
        int rc = SQLITE_ROW;
        BareRow row;
        while (items.size() < size_t(windowkit::kSliceRows) && (rc = sqlite3_step(m_st)) == SQLITE_ROW)
            if (m_line(m_st, row))
                items.push_back(std::exchange(row, {}));
        bare.add(std::move(items));
        return rc != SQLITE_ROW;
    }

private:
    sqlite3_stmt* m_st;
    Line m_line;
};

// Customer on Account, Both: every customer with its Account tick, by reference.
void CustomersOnAccountBoth(sqlite3* raw, int reps)
{
    customers::frmAccount form;
    form.show();
    BareFlat bare(customers::frmAccount::colCount, true);
    RawSlices reading(raw,
                      QStringLiteral("SELECT CustomersNo, CuRef, BName, BContact, BAdr, BPc, Account FROM Customers ORDER BY CuRef"),
                      [](sqlite3_stmt* st, BareRow& row) {
                          if (sqlite3_column_bytes(st, 1) == 0)
                              return false;
                          const QString company = Text(st, 2), contact = Text(st, 3);
                          row.texts = {QString(), Text(st, 1), company.isEmpty() ? QStringLiteral("-") : company,
                                       contact.isEmpty() ? QStringLiteral("-") : contact, Text(st, 4) + QStringLiteral(", ") + Text(st, 5)};
                          row.ticked = sqlite3_column_int(st, 6) != 0;
                          return true;
                      });
    auto counting = [&] { reading.restart(); };
    auto slice = [&] {
        const bool done = reading.slice(bare);
        bare.count.setText(QStringLiteral("Records: %1").arg(bare.rows()));
        return done;
    };
    auto layerRun = [&] {
        return windowkit::TimeWindow([&] { form.optBoth->click(); }, [&] { return form.lvw->rowCount() > 0; },
                                     [&] { return !form.Filling() && form.lvw->rowCount() > 0; });
    };
    windowkit::Times layer, floor;
    Compare(reps, layer, floor, layerRun, [&] { return bare.run(counting, slice); });
    const long listed = bare.rows();
    if (form.lvw->rowCount() != listed)
        Die(QStringLiteral("Customer on Account listed %1 customers, the bare list %2").arg(form.lvw->rowCount()).arg(listed));
    windowkit::Row(QStringLiteral("Customer on Account: Both"), listed, layer, floor);
}

// The reference of the customer with the most orders: the longest history a customer has.
QString BusiestCustomer(sqlite3* raw)
{
    sqlite3_stmt* st = Prepare(raw, QStringLiteral("SELECT CuRef FROM So WHERE CuRef <> '' GROUP BY CuRef ORDER BY Count(*) DESC, CuRef LIMIT 1"));
    const QString ref = sqlite3_step(st) == SQLITE_ROW ? Text(st, 0) : QString();
    sqlite3_finalize(st);
    if (ref.isEmpty())
        Die(QStringLiteral("no customer has orders"));
    return ref;
}

// The order list window (customers::frmSORecs) in the mode gHistoryMode names, its list filled by
// list(): the orders of sql (bound to text, unless null) into a bare tree, then the first one's
// details read as the panel reads them (the order, its customer and its lines).
void OrderLinesRow(sqlite3* raw, const QString& mode, const QString& name, const QString& sql, const QString& text,
                   const std::function<void(customers::frmSORecs&)>& list, int reps)
{
    customers::gHistoryMode = mode;
    customers::frmSORecs form;
    form.show();
    BareTree bare(5);
    QLabel details;
    RawSlices reading(raw, sql, [](sqlite3_stmt* st, BareRow& row) {
        row.texts = {QString::number(sqlite3_column_int(st, 0)), sqlite3_column_int(st, 1) > 0 ? QStringLiteral("ex") : QString(),
                     customers::ShortAddress(Text(st, 2)), Text(st, 3), customers::DaysOut(Text(st, 3))};
        return true;
    });
    const QByteArray bound = text.toUtf8();
    sqlite3_stmt* order = Prepare(raw, QStringLiteral("SELECT * FROM So WHERE SoNo = ?"));
    sqlite3_stmt* customer = Prepare(raw, QStringLiteral("SELECT Bal, Account FROM Customers WHERE CuRef = ?"));
    sqlite3_stmt* lines = Prepare(raw, QStringLiteral("SELECT Net, VATAmt FROM SoItems WHERE SoNo = ?"));
    int cuRefColumn = 0;
    while (QString::fromUtf8(sqlite3_column_name(order, cuRefColumn)).compare(QLatin1String("CuRef"), Qt::CaseInsensitive) != 0)
        ++cuRefColumn;
    auto showFirst = [&] {
        const QTreeWidgetItem* first = bare.tree.topLevelItem(0);
        if (!first)
            return;
        const int ticket = first->text(0).toInt();
        QStringList shown;
        sqlite3_reset(order);
        sqlite3_bind_int(order, 1, ticket);
        QByteArray ref;
        if (sqlite3_step(order) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(order); ++c)
                shown << Text(order, c);
            ref = Text(order, cuRefColumn).toUtf8();
        }
        sqlite3_reset(customer);
        sqlite3_bind_text(customer, 1, ref.constData(), int(ref.size()), SQLITE_STATIC);
        if (sqlite3_step(customer) == SQLITE_ROW)
            shown << Text(customer, 0) << Text(customer, 1);
        sqlite3_reset(lines);
        sqlite3_bind_int(lines, 1, ticket);
        double total = 0;
        while (sqlite3_step(lines) == SQLITE_ROW)
            total += sqlite3_column_double(lines, 0) + sqlite3_column_double(lines, 1);
        shown << QString::number(total);
        details.setText(shown.join(QLatin1Char(' ')));
    };
    auto counting = [&] {
        reading.restart();
        if (!text.isNull())
            sqlite3_bind_text(reading.statement(), 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
    };
    auto slice = [&] {
        const bool done = reading.slice(bare);
        bare.count.setText(QStringLiteral("%1 Records").arg(bare.rows()));
        if (done)
            showFirst();
        return done;
    };
    auto layerRun = [&] {
        return windowkit::TimeWindow([&] { list(form); }, [&] { return form.lvw->topLevelItemCount() > 0; },
                                     [&] { return form.lvw->topLevelItemCount() > 0 && !form.lblSONO->text().isEmpty(); });
    };
    windowkit::Times layer, floor;
    Compare(reps, layer, floor, layerRun, [&] { return bare.run(counting, slice); });
    for (sqlite3_stmt* st : {order, customer, lines})
        sqlite3_finalize(st);
    if (form.lvw->topLevelItemCount() != bare.tree.topLevelItemCount())
        Die(QStringLiteral("%1: the window listed %2 orders, the bare tree %3").arg(name).arg(form.lvw->topLevelItemCount()).arg(bare.tree.topLevelItemCount()));
    windowkit::Row(name, bare.tree.topLevelItemCount(), layer, floor);
}

// A customer's history (the customer form's History): the customer's orders, newest first, and
// the details of the newest.
void CustomerHistory(sqlite3* raw, const QString& cuRef, int reps)
{
    OrderLinesRow(
        raw, QStringLiteral("CH;") + cuRef + QStringLiteral(":- History"), QStringLiteral("Customer history: the busiest customer"),
        QStringLiteral("SELECT SoNo, Exch, DAdr, DDate FROM So WHERE CuRef = ? ORDER BY SoNo DESC"), cuRef,
        [&](customers::frmSORecs& form) { form.ListCustomerOrders(cuRef); }, reps);
}

// The skips overview, every skip type: the skips delivered and not collected, by ticket, and the
// details of the first. Live orders, however long the history.
void SkipsOverview(sqlite3* raw, int reps)
{
    OrderLinesRow(
        raw, QStringLiteral("SOv;Skips Overview"), QStringLiteral("Skips Overview: every type"),
        QStringLiteral("SELECT SoNo, Exch, DAdr, DDate FROM So WHERE Status = 15 ORDER BY SoNo"), QString(),
        [](customers::frmSORecs& form) {
            form.cboSType->setCurrentIndex(0);
            emit form.cboSType->activated(0);
        },
        reps);
}

// A form's Find of the rows whose column begins with a typed text: the click tells none, one
// and several apart, then the picker lists every match while it answers (closed once filled).
// Its floor: a bare list reading the same statement with the same plan (?1 the text, ?2 the end
// of its range), as far as two rows first, then every row from the start.
struct PrefixFind {
    QString label; // the row's name
    QString picker; // the picker's form name
    std::function<void()> click;
    std::function<bool(QDialog*)> filling; // the picker still listing
    QString rawSql;
    int columns = 0;
    std::function<QStringList(sqlite3_stmt*)> row;
};

void FindThroughPicker(sqlite3* raw, const QString& typed, const PrefixFind& find, int reps)
{
    core::FlatList* list = nullptr;
    long listed = 0;
    const ui::ModalResponder before = ui::SetModalResponder([&](const ui::ModalRequest& r) {
        list = r.formName == find.picker ? r.dialog->findChild<core::FlatList*>(QStringLiteral("lvw")) : nullptr;
        if (!list)
            Die(QStringLiteral("%1: the Find opened %2, not %3").arg(find.label, r.formName, find.picker));
        while (find.filling(r.dialog))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        listed = list->rowCount();
        list = nullptr;
        return ui::ModalAnswer{};
    });
    BareFlat bare(find.columns);
    RawSlices reading(raw, find.rawSql, [&find](sqlite3_stmt* st, BareRow& row) {
        row.texts = find.row(st);
        return true;
    });
    const QByteArray text = typed.toUtf8(), end = core::PrefixEnd(typed).toUtf8();
    auto counting = [&] {
        sqlite3_stmt* st = reading.statement();
        for (int pass = 0; pass < 2; ++pass) {
            reading.restart();
            sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 2, end.constData(), int(end.size()), SQLITE_STATIC);
            // First whether one row matches or several, then the listing.
            for (int i = 0; pass == 0 && i < 2 && sqlite3_step(st) == SQLITE_ROW; ++i)
                ;
        }
    };
    auto layerRun = [&] {
        listed = 0;
        return windowkit::TimeWindow(find.click, [&] { return listed > 0 || (list && list->rowCount() > 0); },
                                     [&] { return listed > 0; });
    };
    windowkit::Times layer, floor;
    Compare(reps, layer, floor, layerRun, [&] { return bare.run(counting, [&] { return reading.slice(bare); }); });
    ui::SetModalResponder(before);
    if (listed != bare.rows())
        Die(QStringLiteral("%1: the picker listed %2 rows, the bare list %3").arg(find.label).arg(listed).arg(bare.rows()));
    windowkit::Row(find.label, listed, layer, floor);
}

// The Collections form's Find on a customer reference that several orders begin with: the
// orders counted as far as two, then Sales Order Lookup listing them all.
void CollectionsFind(sqlite3* raw, const QString& typed, const QString& label, int reps)
{
    auto form = std::make_unique<despatch::frmCollect>();
    form->show();
    form->txtBCustRef->setText(typed);
    QHash<int, QString> skips;
    {
        sqlite3_stmt* st = Prepare(raw, QStringLiteral("SELECT TypesNo, \"Desc\" FROM Types"));
        while (sqlite3_step(st) == SQLITE_ROW)
            skips.insert(sqlite3_column_int(st, 0), Text(st, 1));
        sqlite3_finalize(st);
    }
    // The search's plan: the reference's index over the range of the texts that begin with it.
    FindThroughPicker(raw, typed,
                      {QStringLiteral("Collections Find: ") + label, QStringLiteral("frmSOLUp"), [&] { form->cmdFind->click(); },
                       [](QDialog* d) { return static_cast<despatch::frmSOLUp*>(d)->Filling(); },
                       QStringLiteral("SELECT SoNo, \"Date\", TypesNo, DPc, DAdr FROM So WHERE CuRef >= ?1 AND CuRef < ?2 "
                                      "ORDER BY CuRef, SoNo DESC"),
                       4,
                       [&skips](sqlite3_stmt* st) {
                           return QStringList{QString::number(sqlite3_column_int(st, 0)), Text(st, 1), skips.value(sqlite3_column_int(st, 2)),
                                              core::JoinNonEmpty(Text(st, 3), Text(st, 4), QStringLiteral(", "))};
                       }},
                      reps);
}

// The customer form's Find on a reference's first letter: the customers counted as far as two
// (the open's first page), then Find Results listing them all from the same result set.
void CustomerFind(sqlite3* raw, const QString& typed, int reps)
{
    customers::frmCust form;
    form.show();
    form.cboCustRef->setEditText(typed);
    FindThroughPicker(raw, typed,
                      {QStringLiteral("customer Find: a first letter"), QStringLiteral("frmFind"), [&] { form.FindCustomer(); },
                       [](QDialog* d) { return static_cast<customers::frmFind*>(d)->filling(); },
                       QStringLiteral("SELECT CuRef, BName, BAdr FROM Customers WHERE CuRef >= ?1 AND CuRef < ?2 ORDER BY CuRef"), 2,
                       [](sqlite3_stmt* st) {
                           const QString name = Text(st, 1), address = Text(st, 2);
                           return QStringList{Text(st, 0), name.isEmpty() ? address : name + QStringLiteral(", ") + address};
                       }},
                      reps);
}

// The order form's ticket Find on a reference's first letter: the orders counted as far as two,
// then Find Results (Sales Orders) listing them all from the search opened again.
void OrderFind(sqlite3* raw, const QString& typed, int reps)
{
    sales::frmBilling form;
    form.show();
    form.txtBCustRef->setText(typed);
    FindThroughPicker(raw, typed,
                      {QStringLiteral("order Find: a first letter"), QStringLiteral("frmFindSO"), [&] { form.cmdBFTi->click(); },
                       [](QDialog* d) { return static_cast<sales::frmFindSO*>(d)->filling(); },
                       QStringLiteral("SELECT CuRef, \"Date\", SoNo, BAdr FROM So WHERE CuRef >= ?1 AND CuRef < ?2 ORDER BY CuRef"), 4,
                       [](sqlite3_stmt* st) { return QStringList{Text(st, 0), Text(st, 1), QString::number(sqlite3_column_int(st, 2)), Text(st, 3)}; }},
                      reps);
}

// A floor's slice of a statement stepped from one slice to the next: up to kSliceRows rows, each
// made by row, put into the bare list with the count so far; true once it has ended.
bool StepSlice(BareList& bare, sqlite3_stmt* st, const std::function<BareRow(sqlite3_stmt*)>& row)
{
    std::vector<BareRow> items;
    bool more = true;
    while (items.size() < size_t(windowkit::kSliceRows) && (more = sqlite3_step(st) == SQLITE_ROW))
        items.push_back(row(st));
    bare.add(std::move(items));
    bare.count.setText(QString::number(bare.rows()));
    return !more;
}

// The count of a raw statement's rows.
long RawCount(sqlite3* raw, const QString& sql, const QString& text = QString())
{
    sqlite3_stmt* st = Prepare(raw, sql);
    const QByteArray bound = text.toUtf8();
    if (!text.isNull())
        sqlite3_bind_text(st, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
    sqlite3_step(st);
    const long n = long(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return n;
}

QString YesIf(sqlite3_stmt* r, int c)
{
    return sqlite3_column_int(r, c) ? QStringLiteral("Yes") : QString();
}

// A row whose window lists rows (listed() of them so far) from click, against the bare list that
// counting and slice fill from st (finalized after; none: nullptr). againstFloor: the first rows
// judged against the floor's (windowkit::FloorRow) rather than the fixed goal.
void ListedRow(const QString& name, const std::function<void()>& click, const std::function<long()>& listed, const std::function<bool()>& filling,
               long rows, BareList& bare, sqlite3_stmt* st, const std::function<void()>& counting, const std::function<bool()>& slice, int reps,
               bool againstFloor = false)
{
    windowkit::Times layer, floor;
    Compare(
        reps, layer, floor,
        [&] {
            return windowkit::TimeWindow(
                click, [&] { return listed() > 0; }, [&] { return !filling() && listed() == rows; });
        },
        [&] { return bare.run(counting, slice); });
    sqlite3_finalize(st);
    if (bare.rows() != rows)
        Die(QStringLiteral("%1: the bare list listed %2 of %3 rows").arg(name).arg(bare.rows()).arg(rows));
    if (againstFloor)
        windowkit::FloorRow(name, rows, layer, floor);
    else
        windowkit::Row(name, rows, layer, floor);
}

// Browse Invoiced Tickets, View with paid invoices ticked: the lines of every invoice but the
// house account's, by invoice and ticket, read as the window reads them: the headers in number
// order, then the lines of a slice's headers through the index of lines by invoice.
void InvoiceBrowserPaidToo(sqlite3* raw, int reps)
{
    invoicing::frmInvBro form;
    form.chkPaid->setChecked(true);
    form.show();
    const long lines = RawCount(raw,
                                QStringLiteral("SELECT Count(*) FROM Inv_Hdr H JOIN Inv_Items I ON H.InvoiceNumber = I.InvoiceNumber "
                                               "WHERE coalesce(H.SageACRef, '') <> ?1"),
                                core::gDefNonAcCuRef);
    if (lines == 0)
        Die(QStringLiteral("no invoice lines to list"));
    BareFlat bare(10);
    sqlite3_stmt* st = Prepare(raw, QStringLiteral("SELECT InvoiceNumber, InvoiceDate, SageACRef, Status, Printed, Exported FROM Inv_Hdr "
                                                   "WHERE coalesce(SageACRef, '') <> ?1 ORDER BY InvoiceNumber"));
    sqlite3_stmt* items = Prepare(raw, QStringLiteral("SELECT InvoiceNumber, \"Date\", Amount, Skip, Address, SoNo FROM Inv_Items "
                                                      "WHERE InvoiceNumber BETWEEN ?1 AND ?2 ORDER BY InvoiceNumber, SoNo"));
    const QByteArray house = core::gDefNonAcCuRef.toUtf8();
    auto counting = [&] {
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, house.constData(), int(house.size()), SQLITE_STATIC);
    };
    struct Header {
        int number;
        QString date, account, status, printed, exported;
    };
    auto slice = [&] {
        std::vector<Header> headers;
        bool more = true;
        while (int(headers.size()) < windowkit::kSliceRows && (more = sqlite3_step(st) == SQLITE_ROW))
            headers.push_back({sqlite3_column_int(st, 0), Text(st, 1), Text(st, 2),
                               invoicing::InvoiceStatusText(sqlite3_column_type(st, 3) == SQLITE_NULL ? -1 : sqlite3_column_int(st, 3)),
                               YesIf(st, 4), YesIf(st, 5)});
        std::vector<BareRow> added;
        if (!headers.empty()) {
            sqlite3_reset(items);
            sqlite3_bind_int(items, 1, headers.front().number);
            sqlite3_bind_int(items, 2, headers.back().number);
            auto h = headers.begin();
            while (sqlite3_step(items) == SQLITE_ROW) {
                const int number = sqlite3_column_int(items, 0);
                while (h != headers.end() && h->number < number)
                    ++h;
                if (h == headers.end() || h->number != number)
                    continue;
                added.push_back({{QString::number(number), h->date, h->account, QString::number(sqlite3_column_int(items, 5)),
                                  Text(items, 1), invoicing::TicketDetails(Text(items, 3), Text(items, 4)),
                                  vb::Format(sqlite3_column_double(items, 2), QStringLiteral("#.00")), h->status, h->printed,
                                  h->exported}});
            }
        }
        bare.add(std::move(added));
        bare.count.setText(QString::number(bare.rows()));
        return !more;
    };
    ListedRow(
        QStringLiteral("invoice browser: View, paid too"), [&] { form.cmdView->click(); }, [&] { return long(form.lvw->rowCount()); }, [&] { return form.filling(); }, lines, bare, st,
        counting, slice, reps);
    sqlite3_finalize(items);
}

// The invoice look-up: every invoice, newest first, listed as the picker opens.
void InvoiceLookUp(sqlite3* raw, int reps)
{
    const long invoices = RawCount(raw, QStringLiteral("SELECT Count(*) FROM Inv_Hdr"));
    std::unique_ptr<invoicing::frmInvLUp> picker;
    BareFlat bare(4);
    sqlite3_stmt* st =
        Prepare(raw, QStringLiteral("SELECT InvoiceNumber, InvoiceDate, ACRef, Address1, Address2 FROM Inv_Hdr ORDER BY InvoiceNumber DESC"));
    auto counting = [&] { sqlite3_reset(st); };
    auto slice = [&] {
        return StepSlice(bare, st, [](sqlite3_stmt* r) {
            const QString date = Text(r, 1);
            const auto serial = date.trimmed().isEmpty() ? std::nullopt : vb::ParseDate(date);
            return BareRow{{Text(r, 0), serial ? vb::FormatDate(*serial, QStringLiteral("dd/MM/yyyy")) : date, Text(r, 2),
                            core::ProperCaseAddress(Text(r, 3) + QStringLiteral(", ") + Text(r, 4))}};
        });
    };
    auto layerRun = [&] {
        picker.reset();
        return windowkit::TimeWindow(
            [&] {
                picker = std::make_unique<invoicing::frmInvLUp>();
                picker->show();
            },
            [&] { return picker && picker->lvw->rowCount() > 0; }, [&] { return picker && !picker->filling(); });
    };
    windowkit::Times layer, floor;
    Compare(reps, layer, floor, layerRun, [&] { return bare.run(counting, slice); });
    sqlite3_finalize(st);
    if (picker->lvw->rowCount() != invoices || bare.rows() != invoices)
        Die(QStringLiteral("the look-up listed %1 and the bare list %2 of %3 invoices")
                .arg(picker->lvw->rowCount())
                .arg(bare.rows())
                .arg(invoices));
    windowkit::Row(QStringLiteral("invoice look-up: open"), invoices, layer, floor);
}

// Pay Invoices, List with paid ones shown, from the first invoice's date to the last's: every
// invoice with its tickets counted and what it still owes, by number.
void PayInvoicesEvery(sqlite3* raw, int reps)
{
    const QString key = db::TextDateKey(QStringLiteral("ih.InvoiceDate"));
    sqlite3_stmt* ends = Prepare(raw, QStringLiteral("SELECT min(%1), max(%1) FROM Inv_Hdr ih").arg(key));
    sqlite3_step(ends);
    const double first = sqlite3_column_double(ends, 0), last = sqlite3_column_double(ends, 1);
    sqlite3_finalize(ends);
    const long invoices = RawCount(raw, QStringLiteral("SELECT Count(*) FROM Inv_Hdr ih WHERE %1 BETWEEN %2 AND %3").arg(key).arg(first).arg(last));
    invoicing::frmInvPay form;
    form.dtFrom->setDate(vb::SerialToDate(first));
    form.dtTo->setDate(vb::SerialToDate(last));
    form.chkShowPaid->setChecked(true);
    form.show();
    BareFlat bare(10, true);
    sqlite3_stmt* st = Prepare(
        raw, QStringLiteral("SELECT ih.InvoiceNumber, ih.InvoiceDate, ih.ACRef, (SELECT Count(ii.SoNo) FROM Inv_Items ii WHERE ii.InvoiceNumber = "
                            "ih.InvoiceNumber), ih.Address1, ih.Address2, (SELECT round(sum((coalesce(ii.Amount, 0) + coalesce(ii.VAT, 0)) - "
                            "coalesce(ii.AmtPaid, 0)), 2) FROM Inv_Items ii WHERE ii.InvoiceNumber = ih.InvoiceNumber), ih.Printed, ih.Exported, "
                            "ih.Paid, ih.PaidDate FROM Inv_Hdr ih WHERE ih.InvoiceNumber BETWEEN ?3 AND ?4 AND %1 BETWEEN ?1 AND ?2 "
                            "ORDER BY ih.InvoiceNumber")
                 .arg(key));
    // As the window reads: the period's first and last invoice numbers from the date index, then
    // the invoices between them by number.
    sqlite3_stmt* span = Prepare(raw, QStringLiteral("SELECT min(InvoiceNumber), max(InvoiceNumber) FROM Inv_Hdr ih WHERE %1 BETWEEN ?1 AND ?2").arg(key));
    auto counting = [&] {
        sqlite3_reset(span);
        sqlite3_bind_double(span, 1, first);
        sqlite3_bind_double(span, 2, last);
        sqlite3_step(span);
        sqlite3_reset(st);
        sqlite3_bind_double(st, 1, first);
        sqlite3_bind_double(st, 2, last);
        sqlite3_bind_int64(st, 3, sqlite3_column_int64(span, 0));
        sqlite3_bind_int64(st, 4, sqlite3_column_int64(span, 1));
    };
    auto slice = [&] {
        return StepSlice(bare, st, [](sqlite3_stmt* r) {
            return BareRow{{QString::number(sqlite3_column_int(r, 0)), Text(r, 1), Text(r, 2), QString::number(sqlite3_column_int(r, 3)),
                            Text(r, 4) + QStringLiteral(", ") + Text(r, 5), vb::Format(sqlite3_column_double(r, 6), QStringLiteral("#0.00")),
                            YesIf(r, 7), YesIf(r, 8), YesIf(r, 9), Text(r, 10)}};
        });
    };
    ListedRow(
        QStringLiteral("pay invoices: List, paid too"), [&] { form.cmdList->click(); }, [&] { return long(form.lvw->rowCount()); }, [&] { return form.filling(); }, invoices, bare, st,
        counting, slice, reps);
    sqlite3_finalize(span);
}

// The Despatch Manager's Refresh: the station's schedule built again, then its jobs listed. The
// floor does the same work before its first rows: the schedule built again through the C API
// (the open work read, the same rules, the table made again and filled by INSERT ... SELECT, as
// corvane_bench_despatch measures it), then the table just built read joined to the orders, in
// schedule order, the skip types and lorries read once each, a slice at a time.
void DespatchManagerRefresh(const QString& cv, int reps)
{
    despatch::frmMgrScr form; // its opening builds the station's table: the raw one is made like it
    form.show();
    sqlite3* rw = OpenRaw(cv, SQLITE_OPEN_READWRITE, core::gDB->handle());
    const QDate today = QDate::currentDate();
    const QString tableSql = RawTableSql(rw, despatch::JobTableName(core::gStationID));
    RawBuild(rw, today, tableSql);
    const long jobs = RawCount(rw, QStringLiteral("SELECT Count(*) FROM RAW_DM"));
    const long listed = RawCount(rw, QStringLiteral("SELECT Count(*) FROM %1").arg(despatch::JobTableName(core::gStationID)));
    if (jobs == 0 || jobs != listed)
        Die(QStringLiteral("the Despatch Manager lists %1 jobs, the raw schedule %2").arg(listed).arg(jobs));
    QHash<int, QString> skips, lorries;
    for (auto [sql, into] : {std::pair{"SELECT TypesNo, \"Desc\" FROM Types", &skips}, std::pair{"SELECT LorriesNo, Reg FROM Lorries", &lorries}}) {
        sqlite3_stmt* st = Prepare(rw, QString::fromLatin1(sql));
        while (sqlite3_step(st) == SQLITE_ROW)
            into->insert(sqlite3_column_int(st, 0), Text(st, 1));
        sqlite3_finalize(st);
    }
    BareTree bare(11);
    {
        RawSlices reading(rw,
                          QStringLiteral("SELECT t.Ty, t.Active, t.BPcFind, t.ColReq, t.DDate, t.SoNo, t.TypesNo, t.DLorry, t.CLorry, t.Status, "
                                         "t.DA2Z, t.DPc, t.DAdr, So.DDate FROM RAW_DM t LEFT JOIN So ON t.SoNo = So.SoNo ORDER BY t.Active"),
                          [&](sqlite3_stmt* st, BareRow& row) {
                              const QString kind = Text(st, 2);
                              row.texts = {QString(), kind, Text(st, 3), Text(st, 4), customers::DaysOut(Text(st, 13), today),
                                           QString::number(sqlite3_column_int(st, 5)), skips.value(sqlite3_column_int(st, 6)),
                                           lorries.value(sqlite3_column_int(st, kind == QLatin1String("D") ? 7 : 8)),
                                           refdata::StatusShortName(int16_t(sqlite3_column_int(st, 9))), Text(st, 10),
                                           Text(st, 11) + QStringLiteral(", ") + core::ProperCaseAddress(Text(st, 12))};
                              return true;
                          });
        ListedRow(
            QStringLiteral("Despatch Manager: Refresh"), [&] { form.cmdRefresh->click(); },
            [&] { return long(form.lvw->topLevelItemCount()); }, [] { return false; }, jobs, bare, nullptr,
            [&] {
                reading.restart();
                RawBuild(rw, today, tableSql);
            },
            [&] { return reading.slice(bare); }, reps, true);
    }
    Exec(rw, QStringLiteral("DROP TABLE RAW_DM"));
    sqlite3_close(rw);
}

// Invoice by Del. Addr., Load, from the first order's date on: the credit-account customers' live
// orders (however many years the period spans, only they are listed) by customer, postcode and
// address, each with its value.
void InvoiceByDelivery(sqlite3* raw, const QDate& from, const QDate& to, int reps)
{
    invoicing::frmGenInv4 form;
    form.txtFrom->setText(from.toString(QStringLiteral("dd/MM/yyyy")));
    form.txtTo->setText(to.toString(QStringLiteral("dd/MM/yyyy")));
    form.cboRef->setCurrentText(QString());
    form.chkExclPaid->setChecked(false);
    form.chkIgnZero->setChecked(false);
    form.show();
    const QString where = QStringLiteral("FROM So LEFT JOIN Customers ON Customers.CuRef = So.CuRef WHERE So.SoNo IN (SELECT SoNo FROM So "
                                         "WHERE Active > 0) AND Customers.Account <> 0");
    const double first = vb::DateToSerial(from), last = vb::DateToSerial(to);
    const long orders = RawCount(raw, QStringLiteral("SELECT Count(*) ") + where + QStringLiteral(" AND %1 BETWEEN %2 AND %3")
                                          .arg(db::TextDateKey(QStringLiteral("So.\"Date\"")))
                                          .arg(first)
                                          .arg(last));
    if (orders == 0)
        Die(QStringLiteral("Invoice by Del. Addr.: no orders from %1 to %2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)));
    BareTree bare(7);
    // Each live order's value and day in the same read, the period tested on the day as it is read,
    // as the window reads them.
    RawSlices reading(raw,
                      QStringLiteral("SELECT So.SoNo, So.\"Date\", So.CuRef, So.DPc, So.DAdr, So.Paid, So.InvNo, (SELECT Sum(Net) FROM SOItems "
                                     "WHERE SOItems.SoNo = So.SoNo), (SELECT Sum(VATAmt) FROM SOItems WHERE SOItems.SoNo = So.SoNo) ") +
                          where + QStringLiteral(" ORDER BY So.CuRef, So.DPc, lower(So.DAdr), So.SoNo"),
                      [&](sqlite3_stmt* st, BareRow& row) {
                          const QDate day = QDate::fromString(Text(st, 1), QStringLiteral("dd/MM/yyyy"));
                          const double serial = day.isValid() ? vb::DateToSerial(day) : -1;
                          if (serial < first || serial > last)
                              return false;
                          row.texts = {QString::number(sqlite3_column_int(st, 0)), Text(st, 1), Text(st, 2), Text(st, 3), Text(st, 4),
                                       YesIf(st, 5), vb::Format(sqlite3_column_double(st, 7) + sqlite3_column_double(st, 8), QStringLiteral("Currency"))};
                          return true;
                      });
    ListedRow(
        QStringLiteral("Invoice by Del. Addr.: Load, whole history"), [&] { form.cmdLoadTkts->click(); },
        [&] { return long(form.lvwTickets->topLevelItemCount()); }, [] { return false; }, orders, bare, nullptr,
        [&] { reading.restart(); }, [&] { return reading.slice(bare); }, reps);
}

// Print Invoices, Re-print: every account invoice, each with its lines counted and totalled.
void PrintInvoicesReprint(sqlite3* raw, int reps)
{
    invoicing::frmPrnInv form;
    form.show();
    const long invoices = RawCount(raw, QStringLiteral("SELECT Count(*) FROM Inv_Hdr WHERE coalesce(SageACRef, '') <> ?1"), core::gDefNonAcCuRef);
    BareFlat bare(8, true);
    sqlite3_stmt* totals = Prepare(raw, QStringLiteral("SELECT Amount, VAT FROM Inv_Items WHERE InvoiceNumber = ?"));
    RawSlices reading(raw,
                      QStringLiteral("SELECT InvoiceNumber, InvoiceDate, SageACRef, ACRef, Printed, Exported FROM Inv_Hdr "
                                     "WHERE coalesce(SageACRef, '') <> ?1 ORDER BY InvoiceNumber"),
                      [&](sqlite3_stmt* st, BareRow& row) {
                          const int number = sqlite3_column_int(st, 0);
                          sqlite3_reset(totals);
                          sqlite3_bind_int(totals, 1, number);
                          long count = 0;
                          double amount = 0;
                          while (sqlite3_step(totals) == SQLITE_ROW) {
                              ++count;
                              amount += sqlite3_column_double(totals, 0) + sqlite3_column_double(totals, 1);
                          }
                          const QString sage = Text(st, 2), ref = Text(st, 3);
                          row.texts = {QString::number(number), Text(st, 1), QString::number(count), QStringLiteral("Y"),
                                       sage == ref ? sage : sage + QStringLiteral(" / ") + ref, vb::Format(amount, QStringLiteral("0.00")),
                                       YesIf(st, 4), YesIf(st, 5)};
                          return true;
                      });
    const QByteArray house = core::gDefNonAcCuRef.toUtf8();
    ListedRow(
        QStringLiteral("Print Invoices: Re-print"), [&] { form.optPrnReprint->click(); },
        [&] { return long(form.lvw->rowCount()); }, [&] { return form.filling(); }, invoices, bare, nullptr,
        [&] {
            reading.restart();
            sqlite3_bind_text(reading.statement(), 1, house.constData(), int(house.size()), SQLITE_STATIC);
        },
        [&] { return reading.slice(bare); }, reps);
    sqlite3_finalize(totals);
}

// Previous Sales Order(s) of the busiest customer, as the order form opens it: the customer's
// orders by order date (as text), newest first, each with its skip type.
void PreviousOrders(sqlite3* raw, const QString& cuRef, int reps)
{
    QHash<int, QString> skips;
    {
        sqlite3_stmt* st = Prepare(raw, QStringLiteral("SELECT TypesNo, \"Desc\" FROM Types"));
        while (sqlite3_step(st) == SQLITE_ROW)
            skips.insert(sqlite3_column_int(st, 0), Text(st, 1));
        sqlite3_finalize(st);
    }
    const long orders = RawCount(raw, QStringLiteral("SELECT Count(*) FROM So WHERE CuRef = ?1"), cuRef);
    std::unique_ptr<sales::frmSO> picker;
    BareTree bare(4);
    QHash<QString, int> at; // a column's place by its name in lower case
    RawSlices reading(raw, QStringLiteral("SELECT * FROM So WHERE CuRef = ?1 AND SoNo <> 0 ORDER BY \"Date\" DESC"), [&](sqlite3_stmt* st, BareRow& row) {
        row.texts = {Text(st, at.value(QStringLiteral("sono"))), Text(st, at.value(QStringLiteral("date"))),
                     skips.value(sqlite3_column_int(st, at.value(QStringLiteral("typesno")))),
                     Text(st, at.value(QStringLiteral("dpc"))) + QStringLiteral(", ") + Text(st, at.value(QStringLiteral("dadr")))};
        return true;
    });
    for (int c = 0; c < sqlite3_column_count(reading.statement()); ++c)
        at.insert(QString::fromUtf8(sqlite3_column_name(reading.statement(), c)).toLower(), c);
    const QByteArray ref = cuRef.toUtf8();
    sales::gPickedSoNo = 0;
    ListedRow(
        QStringLiteral("Previous Sales Orders: the busiest customer"),
        [&] {
            picker.reset();
            picker = std::make_unique<sales::frmSO>(nullptr, cuRef);
            picker->show();
        },
        [&] { return picker ? long(picker->lvw->topLevelItemCount()) : 0L; }, [] { return false; }, orders, bare, nullptr,
        [&] {
            reading.restart();
            sqlite3_bind_text(reading.statement(), 1, ref.constData(), int(ref.size()), SQLITE_STATIC);
        },
        [&] { return reading.slice(bare); }, reps);
}

// ---- Report previews ---------------------------------------------------------------------------
// The report previews that can hold the whole history, each timed as the form's whole click: its
// work table built for every order, then the run to its pages in the viewer. The floor: raw
// SQLite on a thread of its own reading the work table's rows in the report's order, every column,
// while a bare window answers (it neither builds the table nor lays out pages).

struct PreviewCase {
    QString name;
    reports::ReportTables tables;
    QString file;
    QList<core::FormulaSetting> formulas;
    QString rawSql; // the floor's read of this station's rows
    std::function<long(const core::ReportPlace&)> build;
};

// Whether the preview's progress box is up.
bool ProgressShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("dlgReportRun") && w->isVisible())
            return true;
    return false;
}

// One preview: act (the click) until the viewer is up, answered at once; pages gets its page
// count, progress whether the progress box was up at a turn of the event loop.
windowkit::Run PreviewRun(const std::function<void()>& act, int& pages, bool& progress)
{
    bool shown = false;
    const ui::ModalResponder before = ui::SetModalResponder([&](const ui::ModalRequest& q) {
        if (q.formName == QLatin1String("frmRViewer")) {
            pages = static_cast<core::frmRViewer*>(q.dialog)->pageCount();
            shown = true;
        }
        ui::ModalAnswer a;
        a.formResult = QDialog::Accepted;
        return a;
    });
    const windowkit::Run r = windowkit::TimeWindow(
        act, [&] { return shown; },
        [&] {
            progress = progress || ProgressShown();
            return shown;
        });
    ui::SetModalResponder(before);
    return r;
}

// A floor's work on a thread of its own while a bare window answers.
windowkit::Run RawOnThread(const std::function<void()>& work)
{
    QLabel bare(QStringLiteral("Reading"));
    bare.show();
    std::atomic<bool> done{false};
    std::thread reader;
    const windowkit::Run r = windowkit::TimeWindow(
        [&] {
            reader = std::thread([&] {
                work();
                done = true;
            });
        },
        [&] { return done.load(); }, [&] { return done.load(); });
    reader.join();
    return r;
}

// Every value of the statement's row read, as the engine reads its columns.
void ReadEveryColumn(sqlite3_stmt* st)
{
    for (int col = 0; col < sqlite3_column_count(st); ++col)
        sqlite3_column_bytes(st, col);
}

// The floor of a preview: the rows read on a thread while a bare window answers.
windowkit::Run RawPreviewRead(const QString& file, const QString& sql, long& rows)
{
    return RawOnThread([&] {
        sqlite3* h = OpenRaw(file);
        sqlite3_stmt* st = Prepare(h, sql);
        sqlite3_bind_text(st, 1, "BENCH", -1, SQLITE_STATIC);
        long n = 0;
        for (; sqlite3_step(st) == SQLITE_ROW; ++n)
            ReadEveryColumn(st);
        sqlite3_finalize(st);
        sqlite3_close(h);
        rows = n;
    });
}

void ReportPreviews(const QString& companyDir, int reps, const Options& options)
{
    core::gMiscDBFile = QDir(companyDir).filePath(schema::MiscFileName);
    core::gReportsDir = QStringLiteral(CV_REPORTS_SOURCE_DIR);
    const QDate to = bench::kLastOrderDate, from = to.addYears(-10);
    const QString station = QStringLiteral(" WHERE Stn = ? ORDER BY ");
    const QList<PreviewCase> cases{
        {QStringLiteral("Orders NOT Paid: paid & unpaid, whole history"), reports::ReportTables::Company, QStringLiteral("orderpaid.rpt"), {},
         QStringLiteral("SELECT * FROM OrdNP") + station + QStringLiteral("BTelFind, SoNo"),
         [&](const core::ReportPlace& p) { return reports::BuildOrdNPTable(p, {from, to, reports::PaidChoice::Both}); }},
        {QStringLiteral("Invoice listing: whole history"), reports::ReportTables::Misc, QStringLiteral("invoicelist.rpt"), {},
         QStringLiteral("SELECT * FROM InvList") + station + QStringLiteral("SortNo"),
         [&](const core::ReportPlace& p) { return reports::BuildInvList(p, from, to, QStringLiteral("Invoice Number")); }},
        {QStringLiteral("Balance sheet: whole history"), reports::ReportTables::Misc, QStringLiteral("custbalsheet.rpt"), {},
         QStringLiteral("SELECT * FROM rptWeekCustBal") + station + QStringLiteral("CustRef, SortNo"),
         [&](const core::ReportPlace& p) {
             return reports::BuildWeekCustBal(p, {from, to, QString(), QStringLiteral("ZZZZZZZZZZ"), true});
         }},
        {QStringLiteral("VAT report: whole history"), reports::ReportTables::Misc, QStringLiteral("vatreport.rpt"), {},
         QStringLiteral("SELECT * FROM rptVATReport") + station + QStringLiteral("SortNo"),
         [&](const core::ReportPlace& p) { return reports::BuildVatReport(p, from, to, reports::kAllPaymentTypes); }},
        {QStringLiteral("VAT report, summary: whole history"), reports::ReportTables::Misc, QStringLiteral("vatreport-sum.rpt"), {},
         QStringLiteral("SELECT * FROM rptVATReport") + station + QStringLiteral("SortNo"),
         [&](const core::ReportPlace& p) { return reports::BuildVatReport(p, from, to, reports::kAllPaymentTypes); }},
    };
    for (const PreviewCase& c : cases) {
        if (!options.wants(c.name))
            continue;
        long built = 0;
        const QString file = c.tables == reports::ReportTables::Company ? core::gDB->Name() : core::gMiscDBFile;
        int pages = 0;
        long rows = 0;
        bool progress = false;
        windowkit::Times layer, floor;
        auto run = [&] {
            reports::RunStationReport(core::ProgramReportPlace(), c.tables, c.file, c.formulas, true, QString(),
                                      [&](const core::ReportPlace& p) { return built = c.build(p); });
        };
        Compare(reps, layer, floor, [&] { return PreviewRun(run, pages, progress); },
                [&] { return RawPreviewRead(file, c.rawSql, rows); });
        if (rows != built)
            Die(QStringLiteral("%1: the work table holds %2 rows, the floor read %3").arg(c.name).arg(built).arg(rows));
        // A report's first page is its last: its goals are the still time and progress shown.
        windowkit::Row(QStringLiteral("%1 (%2 pages%3)").arg(c.name).arg(pages).arg(progress ? QStringLiteral(", progress") : QString()),
                       rows, layer, floor, std::numeric_limits<double>::infinity());
    }
}

// The report forms that make their work table before the run, on the window's own thread: the
// form's Report click with Preview ticked, timed until the pages are in the viewer. The floor as
// the previews' above: raw SQLite reading the work table's rows in the report's order on a thread.
struct FormPreviewCase {
    QString name;
    bool misc; // the work table is in the misc file, else in the company's
    QString rawSql;
    std::function<void()> click;
};

void FormPreviews(const QDate& from, const QDate& to, int reps, const Options& options)
{
    const QString dates[] = {from.toString(QStringLiteral("dd/MM/yyyy")), to.toString(QStringLiteral("dd/MM/yyyy"))};
    despatch::frmRptSOL skipsOut;
    skipsOut.cboType->setCurrentText(QStringLiteral("ALL"));
    skipsOut.txtDaysOut->clear();
    reports::frmDayBook dayBook;
    despatch::frmRptDelByDay drivers;
    for (core::PeriodBox* period : std::initializer_list<core::PeriodBox*>{&dayBook, &drivers}) {
        period->txtFrom->setText(dates[0]);
        period->txtTo->setText(dates[1]);
    }
    for (QCheckBox* c : {dayBook.chkContact, dayBook.chkBAdr, dayBook.chkAdr, dayBook.chkTel, dayBook.chkNotes, dayBook.chkItmNo})
        c->setChecked(true);
    for (core::OutputBox* output : std::initializer_list<core::OutputBox*>{&skipsOut, &dayBook, &drivers})
        output->chkPreview->setChecked(true);
    for (QWidget* form : std::initializer_list<QWidget*>{&skipsOut, &dayBook, &drivers})
        form->show();
    const QString station = QStringLiteral(" WHERE Stn = ? ORDER BY ");
    const QList<FormPreviewCase> cases{
        {QStringLiteral("Skips Out List: every type"), true, QStringLiteral("SELECT * FROM SOL_RPT") + station + QStringLiteral("SoNo"),
         [&] { skipsOut.cmdRep->click(); }},
        {QStringLiteral("Day Book report: a month"), false,
         QStringLiteral("SELECT * FROM DayBook") + station + QStringLiteral("BTelFind, %1, SoNo").arg(db::TextDateKey(QStringLiteral("DDate"))),
         [&] { dayBook.cmdRep->click(); }},
        // Run leaves its button off and closes the dialog: each run is a new opening's.
        {QStringLiteral("Drivers by day: a month"), true,
         QStringLiteral("SELECT * FROM R_DrvDay") + station + QStringLiteral("%1, Registration, Driver, SortNo").arg(db::TextDateKey(QStringLiteral("\"Date\""))),
         [&] {
             drivers.cmdRun->setEnabled(true);
             drivers.cmdRun->click();
         }},
    };
    for (const FormPreviewCase& c : cases) {
        if (!options.wants(c.name))
            continue;
        const QString file = c.misc ? core::gMiscDBFile : core::gDB->Name();
        int pages = 0;
        long rows = 0;
        bool progress = false;
        windowkit::Times layer, floor;
        Compare(reps, layer, floor, [&] { return PreviewRun(c.click, pages, progress); },
                [&] { return RawPreviewRead(file, c.rawSql, rows); });
        if (pages == 0)
            Die(QStringLiteral("%1: no pages were previewed").arg(c.name));
        windowkit::Row(QStringLiteral("%1 (%2 pages%3)").arg(c.name).arg(pages).arg(progress ? QStringLiteral(", progress") : QString()), rows,
                       layer, floor, std::numeric_limits<double>::infinity());
    }
}

// A Browse button's clicks, each timed until its page is handed to the browser (not started).
class PageClick {
public:
    PageClick() : m_previous(sys::SetLaunchHook([this](const sys::Launch&) { return m_opened = true; })) {}
    ~PageClick() { sys::SetLaunchHook(m_previous); }
    PageClick(const PageClick&) = delete;
    PageClick& operator=(const PageClick&) = delete;
    windowkit::Run operator()(QPushButton* browse)
    {
        m_opened = false;
        return windowkit::TimeWindow([browse] { browse->click(); }, [this] { return m_opened; }, [this] { return m_opened; });
    }

private:
    bool m_opened = false;
    sys::LaunchHook m_previous;
};

// The Day Book's Browse of a month, every part of the details asked for: the work table built,
// then the page written (the browser not started), both on the form's worker now. The row is the
// whole click, with no floor beside it (the raw build is corvane_bench_reports').
void DayBookMonth(const QDate& from, const QDate& to, int reps)
{
    reports::frmDayBook form;
    form.txtFrom->setText(from.toString(QStringLiteral("dd/MM/yyyy")));
    form.txtTo->setText(to.toString(QStringLiteral("dd/MM/yyyy")));
    for (QCheckBox* c : {form.chkContact, form.chkBAdr, form.chkAdr, form.chkTel, form.chkNotes, form.chkItmNo})
        c->setChecked(true);
    form.show();
    PageClick click;
    click(form.cmdBrowse);
    windowkit::Times layer;
    for (int i = 0; i < reps; ++i)
        layer.add(click(form.cmdBrowse));
    const long rows = long(core::gDB->Value(QStringLiteral("SELECT Count(*) FROM DayBook WHERE Stn = ?"), {core::gStationID}).toLong());
    // A page rather than a list, its first output the page itself: the goal is the still time alone.
    const double page = Median(layer.first), still = Median(layer.still);
    const bool ok = still <= windowkit::kStillGoal;
    gFailures += ok ? 0 : 1;
    std::printf("%-46s %8ld  %9s %9s  %9s %9s  %9s %9s  %s (still only)\n", "Day Book: a month, Browse", rows, qPrintable(Ms(page)), "-",
                qPrintable(Ms(still)), "-", qPrintable(Ms(Median(layer.total))), "-", ok ? "PASS" : "FAIL");
    std::fflush(stdout);
}

// Orders NOT Paid's Browse, paid and unpaid over the whole history: the work table built and the
// page written on the form's worker, then opened (the browser not started). The floor: raw SQLite
// on a thread reading what the build reads (every order, every column, its delivery date checked
// against the range; the value of each order's lines; the lorries and skip types) and writing the
// layer's page, byte for byte, to a file of its own, a bare window answering. It writes no work
// table and makes no page text of its own.
void OrdersNotPaidBrowse(const QString& companyDir, const QDate& from, const QDate& to, int reps)
{
    reports::frmRepPaid form;
    form.txtFrom->setText(from.toString(QStringLiteral("dd/MM/yyyy")));
    form.txtTo->setText(to.toString(QStringLiteral("dd/MM/yyyy")));
    form.optBoth->setChecked(true);
    form.show();
    PageClick click;
    const QString pagePath = reports::HtmlPage::PagePath(core::gStationID, QStringLiteral("NP_"));
    const QString floorPath = QDir(companyDir).filePath(QStringLiteral("NP_floor.htm"));
    QByteArray page;
    long rows = 0;
    auto floorRun = [&] {
        if (page.isEmpty()) {
            QFile f(pagePath);
            if (!f.open(QIODevice::ReadOnly))
                Die(QStringLiteral("Orders NOT Paid: no page at %1").arg(pagePath));
            page = f.readAll();
        }
        return RawOnThread([&] {
            sqlite3* h = OpenRaw(core::gDB->Name());
            for (const char* sql : {"SELECT * FROM Lorries", "SELECT * FROM Types",
                                    "SELECT SoNo, Sum(Net), Sum(VATAmt) FROM SOItems GROUP BY SoNo"}) {
                sqlite3_stmt* st = Prepare(h, QString::fromLatin1(sql));
                while (sqlite3_step(st) == SQLITE_ROW)
                    ReadEveryColumn(st);
                sqlite3_finalize(st);
            }
            sqlite3_stmt* st = Prepare(h, QStringLiteral("SELECT * FROM So"));
            int dDate = 0;
            while (QString::fromUtf8(sqlite3_column_name(st, dDate)) != QLatin1String("DDate"))
                ++dDate;
            long n = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                const QDate d = QDate::fromString(Text(st, dDate), QStringLiteral("d/M/yyyy"));
                if (d < from || d > to)
                    continue;
                ReadEveryColumn(st);
                ++n;
            }
            sqlite3_finalize(st);
            sqlite3_close(h);
            QFile out(floorPath);
            if (!out.open(QIODevice::WriteOnly) || out.write(page) != page.size())
                Die(QStringLiteral("cannot write %1").arg(floorPath));
            rows = n;
        });
    };
    windowkit::Times layer, floor;
    Compare(reps, layer, floor, [&] { return click(form.cmdBrowse); }, floorRun);
    QFile::remove(floorPath);
    const long built = long(core::gDB->Value(QStringLiteral("SELECT Count(*) FROM OrdNP WHERE Stn = ?"), {core::gStationID}).toLong());
    if (rows != built)
        Die(QStringLiteral("Orders NOT Paid: the work table holds %1 rows, the floor read %2").arg(built).arg(rows));
    // A page, its first output the page itself: the goal is the still time.
    windowkit::Row(QStringLiteral("Orders NOT Paid: Browse, whole history (%1 MB)").arg(double(page.size()) / 1e6, 0, 'f', 1), rows,
                   layer, floor, std::numeric_limits<double>::infinity());
}

} // namespace

int main(int argc, char** argv)
{
    gProgram = "corvane_bench_windows";
    QApplication app(argc, argv);
    const Options options = ReadOptions(app.arguments(), QStringLiteral("bench-growth-%1"));
    const long size = options.orders;
    const QString cv = OpenLargeCompany(options.company, {int(size / 5), int(size), int(size / 10)});
    db::Database& d = *core::gDB;
    const long orders = long(d.Value(QStringLiteral("SELECT Count(*) FROM So")).toLong());
    if (orders != size)
        Die(QStringLiteral("%1 holds %2 orders, not %3: remove the folder to make it again").arg(options.company).arg(orders).arg(size));
    sqlite3* raw = OpenRaw(cv, SQLITE_OPEN_READONLY, d.handle());
    core::gOrderStatusList = QString::fromLatin1(core::kOrderStatusList);
    core::gDefNonAcCuRef = QStringLiteral("HOUSE"); // the house account when no setting names one

    // A message box no row expects (a refused click, a fault) ends the benchmark with its text.
    ui::SetModalResponder([](const ui::ModalRequest& q) -> ui::ModalAnswer {
        Die(QStringLiteral("a window asked: %1%2").arg(q.prompt, q.formName));
    });
    std::printf("Windows on a company of %ld orders\n", orders);
    windowkit::Header();
    if (options.wants(QStringLiteral("ticket browser")))
        TicketBrowserShowAll(raw, orders, options.reps);
    if (options.wants(QStringLiteral("Batch Edit"))) {
        // The year before the last order's, or the last's in a company too young to have work
        // in it: a year without work would leave the window empty and the row waiting.
        int year = bench::kLastOrderDate.year() - 1;
        if (!RawBatch(raw, freetext::BatchSelection::Both, QDate(year, 1, 1), QDate(year, 12, 31)).Next())
            ++year;
        BatchEditYear(raw, QDate(year, 1, 1), QDate(year, 12, 31), options.reps);
    }
    if (options.wants(QStringLiteral("Orders not invoiced")))
        OrdersNotInvoicedAll(raw, options.reps);
    if (options.wants(QStringLiteral("Customer on Account")))
        CustomersOnAccountBoth(raw, options.reps);
    const QString busiest = BusiestCustomer(raw);
    if (options.wants(QStringLiteral("Customer history")))
        CustomerHistory(raw, busiest, options.reps);
    if (options.wants(QStringLiteral("Collections Find"))) {
        CollectionsFind(raw, busiest, QStringLiteral("the busiest customer"), options.reps);
        CollectionsFind(raw, busiest.left(1), QStringLiteral("its first letter"), options.reps);
    }
    if (options.wants(QStringLiteral("customer Find")))
        CustomerFind(raw, busiest.left(1), options.reps);
    if (options.wants(QStringLiteral("order Find")))
        OrderFind(raw, busiest.left(1), options.reps);
    if (options.wants(QStringLiteral("invoice browser")))
        InvoiceBrowserPaidToo(raw, options.reps);
    if (options.wants(QStringLiteral("invoice look-up")))
        InvoiceLookUp(raw, options.reps);
    if (options.wants(QStringLiteral("pay invoices")))
        PayInvoicesEvery(raw, options.reps);
    if (options.wants(QStringLiteral("Day Book"))) {
        const QDate june(bench::kLastOrderDate.year(), 6, 1);
        DayBookMonth(june, june.addMonths(1).addDays(-1), options.reps);
    }

    if (options.wants(QStringLiteral("Skips Overview")))
        SkipsOverview(raw, options.reps);
    if (options.wants(QStringLiteral("Despatch Manager")))
        DespatchManagerRefresh(cv, options.reps);
    if (options.wants(QStringLiteral("Invoice by Del. Addr.")))
        InvoiceByDelivery(raw, bench::kLastOrderDate.addYears(-10), std::max(bench::kLastOrderDate, QDate::currentDate()).addYears(1), options.reps);
    if (options.wants(QStringLiteral("Print Invoices")))
        PrintInvoicesReprint(raw, options.reps);
    if (options.wants(QStringLiteral("Previous Sales Orders")))
        PreviousOrders(raw, busiest, options.reps);

    sqlite3_close(raw);
    // Last: their work tables are written into the company and its misc file.
    if (options.wants(QStringLiteral("Orders NOT Paid: Browse")))
        OrdersNotPaidBrowse(options.company, bench::kLastOrderDate.addYears(-10), bench::kLastOrderDate, options.reps);
    ReportPreviews(options.company, options.reps, options);
    {
        const QDate june(bench::kLastOrderDate.year(), 6, 1);
        FormPreviews(june, june.addMonths(1).addDays(-1), options.reps, options);
    }
    core::gDB->Close();
    core::gDB.reset();
    return gFailures ? 1 : 0;
}
