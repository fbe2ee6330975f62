// One station of the multi-station tests: opens the company database (a file or a server
// database), waits for the start signal (a file appearing in the company's data folder), then
// repeats one kind of save.
//   cv_station_worker <cv.mdb or server URI> <station ID> savelock|balance|insert <count> <start file>
// savelock: count saves of "N = N + 1" on table Tally, each read and written under the save lock.
// balance:  count AdjustCustomerBalance calls of 1.25 on customer MULTI.
// insert:   rows into table Writes (N = 1, 2 ...) until the file "<start file>.stop" appears or
//           count rows are in, a moment apart; prints how many inserts the database acknowledged.
// saveso:   count new sales orders for customer MULTI through the order save, each delivered
//           with one 10.00 price line; every seventh is refused part way (a paid date longer
//           than its column). Prints each ticket saved, one per line, then "refused <n>".
// savefree: count free-text orders for customer MULTI through the free-text order save, each of
//           10.00 at a VAT rate of 0; prints each ticket saved, one per line, then "refused 0".
// rewrite:  a station logged on (its Connections row) that, until "<start file>.stop" appears or
//           count transactions are in, gives every order BDist = k and an address of a length
//           that changes with k, and adds row N = k to Writes, one transaction per k = 1, 2 ...
//           A moment apart; prints how many transactions committed.
// editfree, editwb, editticket: the count is a ticket number; the station loads that free-text
//           order, weighbridge entry or weighbridge ticket, sets the order's description or the
//           entry's or ticket's comments to "Changed at <station>" and saves it through its own
//           save; prints the ticket saved.
// hold:     stands in for an invoice run: takes the save lock, registers "the invoice run on
//           station <station>", opens a write transaction, writes, keeps it for count ms and lets
//           the lock go with its commit.
// note:     stands in for a backup taking its snapshot: registers "the backup on station
//           <station>" beside the database, prints "noted" and keeps it for count ms (the tests
//           kill it meanwhile, as a station dies).
// startsave: a station starting up and saving at once, as others work: reads a setting it does
//           not have yet (which adds it), then saves "N = N + 1" on Tally under the save lock.
//           Prints the milliseconds it waited.
// save:     saves "N = N + 1" on Tally under the save lock, asking after a second of waiting;
//           any box is an error. Prints the milliseconds it waited.
// collect:  count is a ticket: loads it in Collections, makes "<start file>.<station>" to say so,
//           waits for the start file, then collects it paid in full; prints "saved" or "changed"
//           (refused: another station changed the order since it was loaded).
// reprice:  count is a ticket: loads it on the order form, says so as collect does, waits, then
//           sets its first price line to 999.00 and saves; prints "saved" or "changed".
// despatch: count is a ticket: lists the station's jobs in the Despatch Manager's list (it must
//           be among them), says so as collect does, waits, then updates every listed job to
//           Delivered; prints each ticket written, one per line, then "message: " and what the
//           station is told of the orders left as stored ("" when none).
// po:       count is a ticket: lists customer MULTI's orders of 2026 for PO batch entry, says so
//           as collect does, waits, then saves "PO <station>" for every line (count 0) or for
//           that ticket's line alone; prints each ticket left as stored, then "written <n>".
// recount:  re-counts every skip type from the orders, a moment apart, until "<start file>.stop"
//           appears or count re-counts are done; prints how many it did.
// comeback: a station through a server that goes away and comes back, each step told by a file
//           "<start file>.<step>" it makes and answered by one the test makes: in the middle of a
//           save under the save lock (.mid) the server is stopped (.down); the save fails and
//           prints why (.failed); the server is started again (.up); the station reads (.read)
//           and, once the test has looked at the lock (.checked), saves again (.saved); the server
//           is stopped again (.down2) and the station ends through Exit.
// office:   a station at work for count seconds and three rounds at least (or until "<start
//           file>.stop" appears): rebuilds its despatch list and updates a listed job's delivery date
//           to today through the Despatch Manager's Update, over and over, a second apart; STN1 also
//           makes a backup of the company (as Tools > Backup makes it) before each rebuild. Prints
//           "rebuilds <n>", "updates <n>", "backups <n>", "longest <ms> <action>": the longest the
//           station stood still in one rebuild or update, and "slowest <ms> <ms> <ms>": its slowest
//           rebuild, update and backup.
// Exits 0 when every save went through; otherwise prints the error and exits 1.
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/orderrow.h"
#include "despatch/collect.h"
#include "despatch/joblist.h"
#include "despatch/jobs.h"
#include "core/savelock.h"
#include "core/settings.h"
#include "db/busy.h"
#include "db/db.h"
#include "freetext/ftorder.h"
#include "maintenance/backup.h"
#include "freetext/pobatch.h"
#include "refdata/customercache.h"
#include "refdata/products.h"
#include "refdata/stock.h"
#include "refdata/vat.h"
#include "sales/loadorder.h"
#include "sales/saveso.h"
#include "shell/station.h"
#include "ui/ui.h"
#include "vb/vb.h"
#include "weighbridge/ticket.h"
#include "weighbridge/wbentry.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

using namespace core;
using namespace refdata;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: cv_station_worker <cv.mdb> <station> savelock|balance <count> <start file>\n");
        return 2;
    }
    const QString path = args[1], station = args[2], mode = args[3], startFile = args[5];
    const int count = args[4].toInt();
    // The data folder: the start file's (a server database has no folder of its own).
    const QString folder = QFileInfo(startFile).absolutePath() + QLatin1Char('/');
    try {
        OpenProgramDb(path); // as the program opens it: the lock asks in boxes
        // A loaded test machine can keep a station from the write lock for a long time; these runs
        // look for lost updates, not for that wait (the program's own wait is 10 minutes).
        db::SetBusyWaitLimit(120000);
        for (int i = 0; i < 10000 && !QFileInfo::exists(startFile); ++i)
            QThread::msleep(1);
        if (mode == QLatin1String("savelock")) {
            // No question box: a station waits as long as the others keep saving.
            SetSystemLockQuestionDelay(600000);
            for (int i = 0; i < count; ++i) {
                SetSystemLock(*gDB, station);
                {
                    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Tally"));
                    const long long n = (*rs)["N"].toLong();
                    rs->Edit();
                    (*rs)["N"] = vb::Variant(int64_t(n + 1));
                    rs->Update();
                }
                ClearSystemLock(*gDB, station);
            }
        } else if (mode == QLatin1String("balance")) {
            for (int i = 0; i < count; ++i)
                AdjustCustomerBalance(*gDB, QStringLiteral("MULTI"), 1.25);
        } else if (mode == QLatin1String("saveso")) {
            SetSystemLockQuestionDelay(600000);
            gStationID = station;
            gAppPath = folder;
            gDataDir = gAppPath;
            gDefNonAcCuRef = QStringLiteral("HOUSE");
            refdata::LoadVATTable(*gDB);
            refdata::LoadProducts(*gDB);
            int refused = 0;
            for (int i = 0; i < count; ++i) {
                sales::OrderScreen s;
                sales::OrderState st;
                s.txtBCustRef = QStringLiteral("MULTI");
                s.txtBContactName = QStringLiteral("%1-%2").arg(station).arg(i);
                s.txtBAddress1 = QStringLiteral("%1 Station Road").arg(i);
                s.cboSType = QStringLiteral("6yd");
                s.cboStatus = 2;
                s.priceLines[0].code = QStringLiteral("S");
                s.priceLines[0].net = 10.0;
                s.priceLines[0].vat = 0.0;
                s.txtGTotal = 10.0;
                if (i % 7 == 6)
                    s.txtPPaidDt = sales::DateOf(QStringLiteral("not a short date"));
                try {
                    const sales::SaveOutcome out = sales::SaveSO(*core::gDB, sales::LoadedOrderSettings(), s, st);
                    std::printf("%d\n", out.ticket);
                } catch (const db::DbError&) {
                    ++refused;
                }
            }
            std::printf("refused %d\n", refused);
        } else if (mode == QLatin1String("savefree")) {
            SetSystemLockQuestionDelay(600000);
            gStationID = station;
            gDefNonAcCuRef = QStringLiteral("HOUSE");
            // The other station's saves change the customer's stamp: its user says go on.
            ui::SetModalResponder([](const ui::ModalRequest& r) {
                ui::ModalAnswer a;
                if (r.prompt.startsWith(QStringLiteral("Customer has been modified by another user")))
                    a.button = ui::vbYes;
                else
                    std::fprintf(stderr, "unexpected box: %s\n", qPrintable(r.prompt));
                return a;
            });
            for (int i = 0; i < count; ++i) {
                freetext::FreeTextScreen s;
                freetext::FreeTextState st;
                st.newCustomer = false;
                s.txtBCustRef = QStringLiteral("MULTI");
                s.txtBUpd = gDB->Value(QStringLiteral("SELECT Upd FROM Customers WHERE CuRef = 'MULTI'")).toString();
                s.txtBContactName = QStringLiteral("%1-%2").arg(station).arg(i);
                s.txtPDesc = QStringLiteral("Bags of sand");
                s.txtPNTot = QStringLiteral("10.00");
                s.cboVATCd = QStringLiteral("T0");
                freetext::CalcFreeTextTotals(*gDB, s);
                const freetext::FreeTextSaveResult out = freetext::SaveFreeTextOrder(*gDB, freetext::LoadedFreeTextSettings(), s, st, false, core::Tell);
                if (!out.saved)
                    throw std::runtime_error("a free-text save was refused");
                std::printf("%d\n", out.ticket);
            }
            std::printf("refused 0\n");
        } else if (mode == QLatin1String("hold")) {
            SetSystemLock(*gDB, station);
            db::BusyWork work(path, QStringLiteral("the invoice run on station %1").arg(station));
            db::Transaction tx(*gDB);
            gDB->Execute(QStringLiteral("UPDATE So SET BDist = BDist + 1"));
            QThread::msleep(ulong(count));
            // Until when the run held everything: the waiting stations must finish after it.
            std::printf("%lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            ReleaseSystemLockWith(*gDB, station);
            tx.Commit();
        } else if (mode == QLatin1String("note")) {
            const db::BusyWork work(path, QStringLiteral("the backup on station %1").arg(station));
            std::printf("noted\n");
            std::fflush(stdout);
            QThread::msleep(ulong(count));
        } else if (mode == QLatin1String("startsave")) {
            SetSystemLockQuestionDelay(600000);
            GetOpt(station, QStringLiteral("StartedOnce"));
            SetSystemLock(*gDB, station);
            gDB->Execute(QStringLiteral("UPDATE Tally SET N = N + 1"));
            ClearSystemLock(*gDB, station);
            std::printf("%lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        } else if (mode == QLatin1String("save")) {
            SetSystemLockQuestionDelay(1000);
            ui::SetModalResponder([](const ui::ModalRequest& r) {
                std::fprintf(stderr, "unexpected box: %s\n", qPrintable(r.prompt));
                ui::ModalAnswer a;
                a.button = ui::vbYes;
                return a;
            });
            SetSystemLock(*gDB, station);
            gDB->Execute(QStringLiteral("UPDATE Tally SET N = N + 1"));
            ClearSystemLock(*gDB, station);
            std::printf("%lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        } else if (mode == QLatin1String("rewrite")) {
            gDB->Execute(QStringLiteral("INSERT INTO Connections (StnID) VALUES (?)"), {vb::Variant(station)});
            const QString stop = startFile + QStringLiteral(".stop");
            int committed = 0;
            while (committed < count && !QFileInfo::exists(stop)) {
                const int k = committed + 1;
                db::Transaction tx(*gDB);
                gDB->Execute(QStringLiteral("UPDATE So SET BDist = ?, BAdr = ?"),
                             {vb::Variant(k), vb::Variant(QString((k * 37) % 250, QLatin1Char('a' + k % 26)))});
                gDB->Execute(QStringLiteral("INSERT INTO Writes (N) VALUES (?)"), {vb::Variant(k)});
                tx.Commit();
                committed = k;
                QThread::msleep(5); // a station between two saves
            }
            std::printf("%d\n", committed);
        } else if (mode == QLatin1String("editfree") || mode == QLatin1String("editwb") || mode == QLatin1String("editticket")) {
            SetSystemLockQuestionDelay(600000);
            gStationID = station;
            gDefNonAcCuRef = QStringLiteral("HOUSE");
            refdata::LoadVATTable(*gDB);
            ui::SetModalResponder([](const ui::ModalRequest& r) {
                std::fprintf(stderr, "unexpected box: %s\n", qPrintable(r.prompt));
                return ui::ModalAnswer{};
            });
            const QString change = QStringLiteral("Changed at ") + station;
            const int32_t ticket = count;
            int32_t saved = 0;
            if (mode == QLatin1String("editfree")) {
                auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM So WHERE SoNo = ?"), {vb::Variant(ticket)});
                if (rs->Eof())
                    throw std::runtime_error("no such free-text order");
                freetext::FreeTextScreen s;
                freetext::FreeTextState st;
                freetext::LoadFreeTextOrder(*gDB, s, st, *rs, true, freetext::LoadedFreeTextSettings().distance);
                rs.reset();
                st.newCustomer = false;
                st.newOrder = false;
                s.txtPDesc = change;
                const freetext::FreeTextSaveResult out = freetext::SaveFreeTextOrder(*gDB, freetext::LoadedFreeTextSettings(), s, st, false, core::Tell);
                if (!out.saved)
                    throw std::runtime_error("the free-text save was refused");
                saved = out.ticket;
            } else if (mode == QLatin1String("editwb")) {
                auto e = weighbridge::LoadWBEntry(*gDB, ticket);
                if (!e)
                    throw std::runtime_error("no such weighbridge entry");
                e->txtSFreeText = change;
                saved = weighbridge::SaveWBEntry(*gDB, weighbridge::LoadedWBEntrySettings(), *e);
            } else {
                weighbridge::TicketState st;
                auto t = weighbridge::LoadTicket(*gDB, ticket, st);
                if (!t)
                    throw std::runtime_error("no such weighbridge ticket");
                t->entry.txtComments = change;
                const weighbridge::SaveResult out = weighbridge::SaveTicket(*gDB, gStationID, t->entry, st);
                if (out.changedElsewhere || out.ticketNo == 0)
                    throw std::runtime_error("the ticket save was refused");
                saved = out.ticketNo;
            }
            std::printf("%d\n", saved);
        } else if (mode == QLatin1String("collect") || mode == QLatin1String("reprice")) {
            SetSystemLockQuestionDelay(600000);
            gStationID = station;
            gAppPath = folder;
            gDataDir = gAppPath;
            refdata::LoadVATTable(*gDB);
            refdata::LoadProducts(*gDB);
            const int32_t ticket = count;
            std::optional<despatch::LoadedCollection> collection;
            sales::OrderScreen s;
            sales::OrderState st;
            sales::OrderSettings settings = sales::LoadedOrderSettings();
            if (mode == QLatin1String("collect"))
                collection = despatch::LoadCollectionOrder(*core::gDB, ticket);
            else {
                s.txtBTicket = ticket;
                sales::LoadOrder(*core::gDB, settings, s, st, ticket);
            }
            QFile loaded(startFile + QLatin1Char('.') + station);
            loaded.open(QIODevice::WriteOnly);
            loaded.close();
            for (int i = 0; i < 60000 && !QFileInfo::exists(startFile + QStringLiteral(".go")); ++i)
                QThread::msleep(1);
            try {
                if (collection) {
                    despatch::CollectionOrder v = collection->values;
                    v.status = 25;
                    v.paid = true;
                    v.paidAmt = QString::number(collection->loaded.orderValue, 'f', 2);
                    v.pmtStatus = 25;
                    if (!despatch::SaveCollectionOrder(*core::gDB, core::gStationID, v, collection->loaded))
                        throw std::runtime_error("the order was not found");
                } else {
                    s.priceLines[0].net = 999.0;
                    s.priceLines[0].vat = 0.0;
                    s.txtGTotal = 999.0;
                    sales::SaveSO(*core::gDB, settings, s, st);
                }
                std::printf("saved\n");
            } catch (const ChangedSinceLoaded&) {
                std::printf("changed\n");
            }
        } else if (mode == QLatin1String("despatch") || mode == QLatin1String("po")) {
            SetSystemLockQuestionDelay(600000);
            gStationID = station;
            gAppPath = folder;
            gDataDir = gAppPath;
            std::vector<int32_t> tickets;
            std::vector<freetext::POLine> lines;
            if (mode == QLatin1String("despatch")) {
                despatch::BuildDespatchList(*gDB, station);
                for (const despatch::JobRow& row : despatch::ReadJobRows(*gDB, station))
                    if (!row.separator)
                        tickets.push_back(row.ticket.toInt());
                if (std::find(tickets.begin(), tickets.end(), count) == tickets.end())
                    throw std::runtime_error("the ticket is not listed");
            } else {
                lines = freetext::ListPOOrders(*gDB, QStringLiteral("MULTI"), vb::DateToSerial(QDate(2026, 1, 1)),
                                               vb::DateToSerial(QDate(2026, 12, 31)), false);
                for (freetext::POLine& l : lines)
                    if (count == 0 || l.soNo == count)
                        l.poDetails = QStringLiteral("PO ") + station;
            }
            QFile loaded(startFile + QLatin1Char('.') + station);
            loaded.open(QIODevice::WriteOnly);
            loaded.close();
            for (int i = 0; i < 60000 && !QFileInfo::exists(startFile + QStringLiteral(".go")); ++i)
                QThread::msleep(1);
            if (mode == QLatin1String("despatch")) {
                despatch::JobEdit edit;
                edit.statusIndex = 2;
                const despatch::UpdateResult r = despatch::UpdateJobs(*gDB, gStationID, edit, tickets);
                if (!r.message.isEmpty())
                    throw std::runtime_error(r.message.toStdString());
                for (const int32_t t : tickets)
                    if (std::find(r.changedElsewhere.begin(), r.changedElsewhere.end(), t) == r.changedElsewhere.end())
                        std::printf("%d\n", t);
                std::printf("message: %s\n", qPrintable(ListedOrdersChangedMessage(r.changedElsewhere)));
            } else {
                std::vector<int32_t> left;
                const int written = freetext::SavePOLines(*gDB, station, lines, &left);
                for (const int32_t t : left)
                    std::printf("%d\n", t);
                std::printf("written %d\n", written);
            }
        } else if (mode == QLatin1String("office")) {
            SetSystemLockQuestionDelay(600000);
            gStationID = station;
            gAppPath = folder;
            gDataDir = gAppPath;
            const QString stop = startFile + QStringLiteral(".stop");
            const bool backs = station == QLatin1String("STN1");
            std::vector<maintenance::BackupEntry> entries;
            if (db::IsServerName(path)) {
                entries.push_back(maintenance::ServerBackupEntry(path));
            } else {
                maintenance::BackupEntry e;
                e.shown = e.entryName = QStringLiteral("cv.mdb");
                e.file = path;
                entries.push_back(e);
            }
            QElapsedTimer running;
            running.start();
            int rebuilds = 0, updates = 0, backups = 0;
            qint64 longest = 0;
            QString longestWhat = QStringLiteral("nothing");
            std::map<QString, qint64> slowest; // of each kind of work
            auto timed = [&](const QString& what, const std::function<void()>& action) {
                QElapsedTimer t;
                t.start();
                action();
                slowest[what] = std::max(slowest[what], t.elapsed());
                if (what != QLatin1String("backup") && t.elapsed() > longest) {
                    longest = t.elapsed();
                    longestWhat = what;
                }
            };
            const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
            // Three rounds at least, however slow the machine: each station's work meets the others'.
            for (int i = 0; (i < 3 || running.elapsed() < qint64(count) * 1000) && !QFileInfo::exists(stop); ++i) {
                if (backs) {
                    timed(QStringLiteral("backup"), [&] {
                        const QString problem = maintenance::WriteVerifiedArchive(
                            folder + QStringLiteral("office01.crb"), folder + QStringLiteral("office.crb.work"), entries,
                            maintenance::CompanyBackupOwner(QStringLiteral("Office"), path));
                        if (!problem.isEmpty())
                            throw std::runtime_error("the backup failed: " + problem.toStdString());
                    });
                    ++backups;
                }
                std::vector<int32_t> listed;
                timed(QStringLiteral("rebuild"), [&] {
                    despatch::BuildDespatchList(*gDB, station);
                    for (const despatch::JobRow& row : despatch::ReadJobRows(*gDB, station))
                        if (!row.separator)
                            listed.push_back(row.ticket.toInt());
                });
                ++rebuilds;
                if (listed.empty())
                    throw std::runtime_error("the list is empty");
                despatch::JobEdit edit;
                edit.delDate = today;
                const std::vector<int32_t> ticket{listed[size_t(i) % listed.size()]};
                timed(QStringLiteral("update"), [&] {
                    const despatch::UpdateResult r = despatch::UpdateJobs(*gDB, gStationID, edit, ticket);
                    if (!r.message.isEmpty())
                        throw std::runtime_error(r.message.toStdString());
                });
                ++updates;
                QThread::msleep(1000); // the user between two clicks: a busy office, not a loop
            }
            std::printf("rebuilds %d\nupdates %d\nbackups %d\nlongest %lld %s\nslowest %lld %lld %lld\n", rebuilds, updates,
                        backups, static_cast<long long>(longest), qPrintable(longestWhat),
                        static_cast<long long>(slowest[QStringLiteral("rebuild")]),
                        static_cast<long long>(slowest[QStringLiteral("update")]),
                        static_cast<long long>(slowest[QStringLiteral("backup")]));
        } else if (mode == QLatin1String("recount")) {
            const QString stop = startFile + QStringLiteral(".stop");
            int done = 0;
            for (; done < count && !QFileInfo::exists(stop); ++done) {
                RecountSkips(*gDB);
                QThread::msleep(5); // a moment for the other station at the write lock
            }
            std::printf("%d\n", done);
        } else if (mode == QLatin1String("comeback")) {
            gStationID = station;
            SetSystemLockQuestionDelay(1000);
            ui::SetModalResponder([](const ui::ModalRequest& r) {
                std::fprintf(stderr, "unexpected box: %s\n", qPrintable(r.prompt));
                return ui::ModalAnswer{};
            });
            auto tell = [&](const char* step) { QFile(startFile + QLatin1Char('.') + QLatin1String(step)).open(QIODevice::WriteOnly); };
            auto await = [&](const char* step) {
                const QString file = startFile + QLatin1Char('.') + QLatin1String(step);
                for (int i = 0; i < 120000 && !QFileInfo::exists(file); ++i)
                    QThread::msleep(1);
                if (!QFileInfo::exists(file))
                    throw std::runtime_error(std::string("no word from the test: ") + step);
            };
            try {
                SystemLockScope lock(*gDB, station);
                db::Transaction tx(*gDB);
                gDB->Execute(QStringLiteral("UPDATE Tally SET N = N + 1"));
                tell("mid");
                await("down");
                gDB->Execute(QStringLiteral("UPDATE Tally SET N = N + 1"));
                tx.Commit();
                std::printf("the first save was stored\n");
            } catch (const db::DbError& e) {
                std::printf("the first save failed: %s\n", qPrintable(e.message().simplified()));
            }
            tell("failed");
            await("up");
            std::printf("read %s\n", qPrintable(gDB->Value(QStringLiteral("SELECT N FROM Tally")).toString()));
            tell("read");
            await("checked");
            SetSystemLock(*gDB, station);
            gDB->Execute(QStringLiteral("UPDATE Tally SET N = N + 1"));
            ClearSystemLock(*gDB, station);
            std::printf("the second save was stored\n");
            tell("saved");
            await("down2");
            shell::AppShutdown();
        } else if (mode == QLatin1String("insert")) {
            const QString stop = startFile + QStringLiteral(".stop");
            int acknowledged = 0;
            while (acknowledged < count && !QFileInfo::exists(stop)) {
                gDB->Execute(QStringLiteral("INSERT INTO Writes (N) VALUES (?)"), {vb::Variant(acknowledged + 1)});
                ++acknowledged;
                QThread::msleep(2); // a station between two saves
            }
            std::printf("%d\n", acknowledged);
        } else {
            std::fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
            return 2;
        }
        gDB->Close();
        gDB.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(station), e.what());
        return 1;
    }
    return 0;
}
