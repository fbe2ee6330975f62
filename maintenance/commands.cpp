// The maintenance commands: each asks and tells in boxes around its routine.
#include "maintenance/compactcompany.h"
#include "maintenance/devtools.h"
#include "maintenance/repairs.h"
#include "maintenance/updatedb.h"

#include "core/compact.h"
#include "core/formhelpers.h"
#include "core/globals.h"
#include "db/db.h"
#include "maintenance/windowoff.h"
#include "ui/modal.h"

#include <exception>

using namespace core;

namespace maintenance {

void SetAllowZeroLength()
{
    if (ui::MsgBox(QStringLiteral("Set Text Field Lengths to Allow Zero Length ?"), ui::vbOKCancel) == ui::vbOK)
        AllowZeroLengthTexts(*gDB);
}

void CopyLiveToDemo()
{
    bool copied = false;
    if (TellRefusal([&] { copied = CopyLiveDataToDemo(Tell); }) && copied)
        Tell(LiveDataCopied());
}

void FixCustomers(db::Database& d, const QString& houseAccount)
{
    const CustomerRepair r = RepairCustomers(d, houseAccount, Tell);
    Tell(DuplicatesDeleted(r.duplicatesDeleted));
    Tell(CustomerRepairDone(r));
}

void UpdateDatabase()
{
    Tell(UpdateCompanyDatabase());
}

void CompactCompanyDB()
{
    MainWindowOff off;
    if (gDB)
        gDB->Close();
    gDB.reset();
    // Opened again however the compaction ends; a failure to open is reported only on the way
    // out of a run that did not fail already.
    struct Reopen {
        ~Reopen()
        {
            try {
                if (!gDB)
                    OpenProgramDb(gDBFile);
            } catch (const std::exception& e) {
                qWarning("Database Maintenance: cannot open %s again: %s", qPrintable(gDBFile), e.what());
            }
        }
    } reopen;
    const int16_t result = DBCompact(gDBFile, true, true);
    if (result != 1)
        ui::MsgBox(QStringLiteral("error"), ui::vbOKOnly, QString());
    OpenProgramDb(gDBFile);
}

} // namespace maintenance
