// The write of one stored row a form shows: written, with what goes with it, only while the row is
// stored as the form read it; refused, writing nothing, when another station (through its own
// connection) changed or deleted it since.
#include "core/storedstamp.h"

#include "db/db.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"

#include <functional>
#include <gtest/gtest.h>

using namespace core;

namespace {

class StoredStampTest : public testsupport::CompanyTest {};

using StoredStampTestBoth = testsupport::OnBothBackends<StoredStampTest>;
CV_BOTH_BACKENDS(StoredStampTestBoth);

TEST_P(StoredStampTestBoth, ARowIsWrittenOnlyWhileStoredAsRead)
{
    std::shared_ptr<db::Database> station2 = db::Database::Open(co->cvPath());
    const QString byId = QStringLiteral("SELECT * FROM TareWeights WHERE ID = ?");
    struct Case {
        const char* name;
        bool read; // the form read the row (else it found none)
        std::function<void(int)> elsewhere; // the other station's work on the row after the read
        RowWrite outcome;
    };
    const Case cases[] = {
        {"as read", true, [](int) {}, RowWrite::Written},
        {"changed there", true, [&](int id) { station2->Execute("UPDATE TareWeights SET [Desc] = 'There' WHERE ID = ?", {id}); },
         RowWrite::Changed},
        {"changed there and back", true,
         [&](int id) {
             station2->Execute("UPDATE TareWeights SET [Desc] = 'There' WHERE ID = ?", {id});
             station2->Execute("UPDATE TareWeights SET [Desc] = 'Read' WHERE ID = ?", {id});
         },
         RowWrite::Written},
        {"deleted there", true, [&](int id) { station2->Execute("DELETE FROM TareWeights WHERE ID = ?", {id}); }, RowWrite::Gone},
        {"none read, none stored", false, [&](int id) { station2->Execute("DELETE FROM TareWeights WHERE ID = ?", {id}); },
         RowWrite::Gone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute("INSERT INTO TareWeights (Ref, [Desc], Weight) VALUES ('SKIP8', 'Read', 1000)");
        const int id = int(scalar("SELECT Max(ID) FROM TareWeights").toLong());
        QString stamp;
        if (c.read) {
            auto rs = db().OpenRecordset(byId, {id});
            stamp = RowStamp(*rs);
        }
        c.elsewhere(id);
        const QStringList before = values("SELECT * FROM TareWeights ORDER BY ID");
        const RowWrite done = WriteRowUnlessChanged(
            db(), "STN1", stamp, [&] { return db().OpenRecordset(byId, {id}); },
            [](db::Recordset& rs) { rs["Desc"] = vb::Variant(QStringLiteral("Typed")); },
            [&] { db().Execute("UPDATE TareWeights SET Weight = 2000 WHERE ID = ?", {id}); });
        EXPECT_EQ(done, c.outcome);
        if (c.outcome == RowWrite::Written) {
            EXPECT_EQ(values("SELECT [Desc], Weight FROM TareWeights WHERE ID = ?", {id}), QStringList({"Desc=Typed", "Weight=2000"}));
        } else {
            EXPECT_EQ(values("SELECT * FROM TareWeights ORDER BY ID"), before) << "nothing written";
        }
        EXPECT_EQ(values("SELECT iD FROM [LOCK]"), QStringList({"iD="})) << "the save lock is free again";
    }
}

} // namespace
