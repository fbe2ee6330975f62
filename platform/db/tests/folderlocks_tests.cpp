/*
 * Checks db::CheckFolderLocks against a table of cases: the plain temporary folder must pass,
 * while the same folder under each BrokenLocks mode, or a folder that does not exist, must be
 * refused with a DbError. A refusal message must start with the folder's native-separator path and
 * the case's reason, and contain each advice term. After every case the temporary folder must be
 * empty again.
 */
#include "db/folderlocks.h"

#include "db/jettypes.h"
#include "testsupport/brokenlocks.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using testsupport::BrokenLocks;

TEST(FolderLocks, LocalFolderPassesAndFoldersWithoutWorkingLocksAreRefusedSayingWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        std::optional<BrokenLocks> locks;
        QString folder;
        const char* why; // nullptr: the folder passes
    } cases[] = {
        {std::nullopt, dir.path(), nullptr},
        {BrokenLocks::Ignored, dir.path(), "a second connection was not stopped by the first one's write lock"},
        {BrokenLocks::Failing, dir.path(), "a write lock cannot be taken"},
        {std::nullopt, dir.filePath("missing"), "a file cannot be made in it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why ? c.why : "local folder");
        // The object lives only for this iteration, so its lock mode ends before the next case
        // starts.
        std::unique_ptr<testsupport::BrokenFolderLocks> broken;
        if (c.locks)
            broken = std::make_unique<testsupport::BrokenFolderLocks>(*c.locks);
        if (!c.why) {
            EXPECT_NO_THROW(db::CheckFolderLocks(c.folder));
        } else {
            try {
                db::CheckFolderLocks(c.folder);
                // Reached only when the check returns instead of throwing.
                ADD_FAILURE() << "the folder was not refused";
            } catch (const db::DbError& e) {
                const QString m = e.message();
                EXPECT_TRUE(m.startsWith("The company's data folder " + QDir::toNativeSeparators(c.folder) +
                                         " does not keep the file locks its database needs: " + c.why))
                    << m.toStdString();
                // Each term is checked on its own so a failure names the missing one.
                for (const char* advice : {"nobrl", "nolock", "lock daemon", "PostgreSQL server"})
                    EXPECT_TRUE(m.contains(advice)) << advice;
            }
        }
        // The probe and its journal go, whatever the outcome.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

} // namespace
