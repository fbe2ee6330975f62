// Print Collection of the skips overview through the printing subsystem's note dispatch: the
// station's template mode writes the collection note, and with "set collected on print" the
// order is collected and its skip back in the yard once, however often the note is printed.
#include "customers/frmSORecs.h"
#include "printing/install.h"
#include "printing/printcfg.h"

#include "printing_fixture.h"

#include "core/settings.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Adds a window clean-up and a yard-count query to the printing fixture, so each print-and-collect
// run starts with no overview form left open and no collect-on-print setting carried over.
class HistoryPrintTest : public PrintingTest {
protected:
    // The order matters: open frmSORecs windows are closed and pending deferred deletes are
    // flushed before the global flag is reset and the subsystems are cleared, so a closing form
    // still finds them in place.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmSORecs"))
                w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // gSetColOnPrint is process-wide; left on, it would make every later test collect whenever
        // it prints a collection note.
        core::gSetColOnPrint = false;
        core::Subsystems().Clear();
        PrintingTest::TearDown();
    }
    long inYard(int32_t ticket)
    {
        // Follows the order to its skip type through So.TypesNo and returns that type's InYard
        // count, which collecting the order is expected to raise by one.
        return scalar("SELECT InYard FROM Types WHERE TypesNo = (SELECT TypesNo FROM So WHERE SoNo = ?)", {ticket}).toLong();
    }
};

using HistoryPrintTestBoth = testsupport::OnBothBackends<HistoryPrintTest>;
CV_BOTH_BACKENDS(HistoryPrintTestBoth);

TEST_P(HistoryPrintTestBoth, PrintCollectionWritesTheNoteAndCollectsTheSkipOnce)
{
    const int32_t ticket = saveOrder();
    ASSERT_EQ(scalar("SELECT Status FROM So WHERE SoNo = ?", {ticket}).toInt(), 15);
    printing::Install(core::Subsystems());
    const QString output = file(QStringLiteral("collection.txt"));
    core::SetOpt(core::gStationID, QString::fromLatin1(printing::kPrintMode), QStringLiteral("T"));
    QStringList record(printing::kNoteRecordFields - 1);
    record[printing::kCfgTemplate] = layouts() + QStringLiteral("Collection.lyt");
    record[printing::kCfgOutputFile] = output;
    // PrnColCfg2 is the key NoteRecordKey gives for a collection note in mode 2. Only the template
    // and output-file fields are filled; the others stay empty in the joined record.
    core::SetOpt(core::gStationID, QStringLiteral("PrnColCfg2"), printing::JoinRecord(record));
    core::gSetColOnPrint = true;

    customers::ShowSkipsOverview();
    customers::frmSORecs* f = customers::OpenSORecs();
    ASSERT_NE(f, nullptr);
    f->cboSType->setCurrentIndex(0); // ALL
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to run the
    // form's filter as a user's choice would.
    emit f->cboSType->activated(0);
    ASSERT_EQ(f->lblSONO->text(), QString::number(ticket));
    const long yard = inYard(ticket);

    // The note is printed twice. The second pass expects the same status and the same yard+1
    // count, which shows that collection happens once however often the note is printed.
    for (int print = 1; print <= 2; ++print) {
        SCOPED_TRACE(print);
        // Removing the page first ensures that what is read back was written by this click and not
        // by the previous one.
        QFile::remove(output);
        ui::ScriptedModals modals;
        f->cmdPrnCol->click();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        const QString page = vb::FromCp1252(readBytes(output));
        EXPECT_TRUE(page.contains(QString::number(ticket))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Canal Wharf"))) << page.toStdString();
        EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = ?", {ticket}).toInt(), 25);
        EXPECT_EQ(inYard(ticket), yard + 1);
    }
}

} // namespace
