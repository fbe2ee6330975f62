#include "shell/station.h"

#include "core/files.h"
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"

#include <cstdio>
#include <cstdlib>

using namespace core;

namespace shell {

namespace {

ExitHandler& exitHandler()
{
    static ExitHandler handler;
    return handler;
}

} // namespace

void RegisterStation()
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Connections WHERE StnID = ?"), {gStationID});
    if (rs->Eof()) {
        rs->AddNew();
        rs->Fields()["StnID"] = vb::Variant(gStationID);
        rs->Update();
    }
    rs->Close();
}

void DeregisterStation()
{
    if (!gDB || !gDB->IsOpen())
        return;
    // The program goes on (or ends) whatever the database says: a company whose server cannot be
    // reached keeps this station's row, as a station that ended any other way does.
    try {
        gDB->Execute(QStringLiteral("DELETE * FROM Connections WHERE StnID = ?"), {gStationID});
    } catch (const std::exception& e) {
        qWarning("The station's row in Connections could not be removed: %s", e.what());
    }
}

QString OtherStations()
{
    QStringList stations;
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Connections WHERE StnID <> ?"), {gStationID});
    while (!rs->Eof()) {
        stations << rs->Fields()["StnID"].toString();
        rs->MoveNext();
    }
    rs->Close();
    return stations.join(QStringLiteral(", "));
}

void ClearOtherStations()
{
    gDB->Execute(QStringLiteral("DELETE FROM Connections WHERE StnID <> ?"), {gStationID});
}

void AppShutdown()
{
    if (gDB && gDB->IsOpen()) {
        // The program ends whatever the database says: a company whose server cannot be reached
        // keeps this station's row, as a station that ended any other way does.
        try {
            SetOpt(gStationID, QStringLiteral("LastRunCoNo"), QString::number(gCompanyNo), false);
            SetOpt(gStationID, QStringLiteral("SoftwareVer"), AppVersion(), false);
            FixOrderDates();
        } catch (const std::exception& e) {
            qWarning("Exit: the company database could not be brought up to date: %s", e.what());
        }
        DeregisterStation();
        gDB->Close();
    }
    gDB.reset();
    EndProgram(0);
}

void FixOrderDates()
{
    if (auto fix = core::Subsystems().Get(kFixOrderDates))
        fix();
}

ExitHandler SetExitHandler(ExitHandler handler)
{
    ExitHandler previous = std::move(exitHandler());
    exitHandler() = std::move(handler);
    return previous;
}

void EndProgram(int exitCode)
{
    if (exitHandler())
        exitHandler()(exitCode);
    // At once: no window's closing code runs, nothing is asked.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace shell
