// From a saved order to the printed note: corvane saves the order and writes the station's note
// row, then kelvry prints that row in each layout, byte for byte as expected.
#include "kelvry/startup.h"
#include "printing/notes.h"
#include "printing/tests/printing_fixture.h"
#include "sys/system.h"
#include "ui/scripted.h"

#include <QFile>
#include <sys/stat.h>

namespace {

class KelvryChainTest : public PrintingTest {
protected:
    // The station's external record: printer;port;;top;left;blank paper;eject;capitals;copies;output;program;end;
    void setRecord(const QString& key, const QString& output)
    {
        const QString record = QStringList({QStringLiteral("Epson FX"), QStringLiteral("LPT1"), QString(), QStringLiteral("1"),
                                            QStringLiteral("2"), QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("N"),
                                            QStringLiteral("1"), output, QStringLiteral("kelvry"), QString(), QString()})
                                   .join(QLatin1Char(';'));
        db().Execute(QStringLiteral("DELETE FROM Opts WHERE Stn = 'STN1' AND Form = ?"), {key});
        db().Execute(QStringLiteral("INSERT INTO Opts (Stn, Form, Opts) VALUES ('STN1', ?, ?)"), {key, record});
    }
};

// On a company on a server the note tables are in its database: corvane writes them there and
// kelvry, given the data folder, finds them through corvane.ini.
using KelvryChainBoth = testsupport::OnBothBackends<KelvryChainTest>;
CV_BOTH_BACKENDS(KelvryChainBoth);

TEST_P(KelvryChainBoth, ASavedOrderPrintsAsTheExpectedNotes)
{
    const int32_t ticket = saveOrder();
    // Dates the pages show, fixed so they do not depend on the day the test runs.
    db().Execute(QStringLiteral("UPDATE SO SET DDate = '10/06/2026', [CDate] = '24/06/2026' WHERE SoNo = ?"), {ticket});
    printing::FillDeliveryNote(place(), ticket);
    printing::FillCollectionNote(place(), ticket);

    struct Case {
        const char* document;
        const char* site;
        const char* key;
        const char* expected;
    } cases[] = {
        {"D", "SITE01", "PrnDelCfg3", "chain_delivery.txt"},
        {"C", "SITE01", "PrnColCfg3", "chain_collection.txt"},
        {"D", "PLRN01", "PrnDelCfg3", "chain_plrn01_delivery.txt"},
        {"C", "PLRN01", "PrnColCfg3", "chain_plrn01_collection.txt"},
    };
    for (const Case& c : cases) {
        const QString out = file(QString::fromLatin1(c.expected));
        setRecord(QString::fromLatin1(c.key), out);
        ui::ScriptedModals modals;
        const QString args = co->folder() + QStringLiteral(";STN1;") + QLatin1String(c.document) + QLatin1Char(';') +
                             QLatin1String(c.site);
        ASSERT_EQ(kelvry::RunKelvry(QStringLiteral("kelvry"), QStringLiteral("0.1.0"), args), kelvry::kExitDone) << c.expected;
        EXPECT_TRUE(modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(readBytes(out), readBytes(QStringLiteral(CV_KELVRY_EXPECTED_DIR "/") + QLatin1String(c.expected)))
            << c.expected;
    }
}

// kelvry as a station starts it, from an account whose umask (a default Debian's 022) would let
// everyone read what it writes: the note names the customer and the delivery address, so it is
// the owner's and the group's only.
TEST_F(KelvryChainTest, TheNoteTheProgramWritesIsKeptFromOthers)
{
    const int32_t ticket = saveOrder();
    printing::FillDeliveryNote(place(), ticket);
    const QString out = file(QStringLiteral("note.txt"));
    setRecord(QStringLiteral("PrnDelCfg3"), out);
    // Its misc database is the one beside it, as in a program folder.
    const QString program = co->folder() + QStringLiteral("kelvry");
    ASSERT_TRUE(QFile::copy(QStringLiteral(CV_KELVRY_PROGRAM), program));
    const mode_t before = ::umask(022);
    const sys::ProgramRun run = sys::RunProgram(program, {co->folder() + QStringLiteral(";STN1;D;SITE01")});
    ::umask(before);
    ASSERT_TRUE(run.ok()) << run.output.toStdString() << run.error.toStdString();
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &st), 0) << "no note written";
    EXPECT_EQ(st.st_mode & 0777, 0660u);
}

} // namespace
