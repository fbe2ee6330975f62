// The invoice export: the import file byte for byte, the exported marks, refused ranges, a
// cancelled run and two stations at once; and the form, offscreen, with its run log.
#include "core/settings.h"
#include "invoicing/export.h"
#include "invoicing/frmExpInv.h"
#include "out_fixture.h"
#include "ui/scripted.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace invtest;
using invoicing::ExportResult;

namespace {

class ExportTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        core::gAcNomCode = "4000";
        invoice({101, "07/03/2026", "ACME-S", "ACME",
                 {{11, "Skip hire, 8yd", "02/03/2026", "1 High St, Northbridge, Westshire, UK", 125.5, 25.1},
                  {12, "Tonnage", "03/03/2026", "Yard", 100, 0}}});
        invoice({102, "15/03/2026", "BETA", "BETA", {{13, "Mini\nskip", "04/03/2026", "2 Road,Town", -12.34, 0}}});
        invoice({103, "16/03/2026", "BETA", "BETA", {{14, "Midi", "05/03/2026", "3 Road", 50, 10}}, false, true});
        invoice({104, "17/03/2026", "ACME-S", "ACME", {}});
        file = co->folder() + "sage.csv";
    }

    invoicing::ExportResult run(const QString& from, const QString& to, bool newOnly, db::Database* on = nullptr,
                                std::function<bool(const QString&)> progress = {}, const QString& path = QString())
    {
        invoicing::ExportRequest r;
        r.from = from;
        r.to = to;
        r.newOnly = newOnly;
        r.file = path.isEmpty() ? file : path;
        r.nominal = core::gAcNomCode;
        r.logPath = co->folder() + "ExpInv.Log";
        r.now = RunTime();
        r.progress = std::move(progress);
        return invoicing::ExportInvoices(on ? *on : db(), r);
    }

    QString file;
};

TEST_F(ExportTest, WritesTheImportLinesAndMarksTheInvoices)
{
    const ExportResult r = run("101", "104", true);
    ASSERT_EQ(r.outcome, ExportResult::Exported) << r.message.toStdString();
    EXPECT_EQ(r.invoices, 3);
    // The details holding a comma are quoted; the line break in a skip became a blank; amounts
    // in their plain form; the already exported 103 left out, the empty 104 marked.
    EXPECT_EQ(bytes(file),
              QByteArray("SI,ACME-S,4000,0,07/03/2026,101,\"ACME-S Skip hire, 8yd 02/03/2026 1 High St  Northbridge  Westshire\",125.5,T1,25.1\r\n"
                         "SI,ACME-S,4000,0,07/03/2026,101,ACME-S Tonnage 03/03/2026 Yard  ,100,T1,0\r\n"
                         "SI,BETA,4000,0,15/03/2026,102,BETA Mini skip 04/03/2026 2 Road Town ,-12.34,T1,0\r\n"));
    EXPECT_EQ(marked("Exported"), (QList<int>{101, 102, 103, 104}));
    ASSERT_EQ(r.log.size(), 3 + 3 + 1);
    EXPECT_EQ(r.log[0], QString(73, '='));
    EXPECT_EQ(r.log[1], "07/04/2026 10:15 Inv: 101 - 104 New Only  " + co->folder() + "ExpInv.Log");
    EXPECT_EQ(r.log[3], "       101 07/03/2026 ACME-S     ACME-S Skip hire, 8y     125.50     25.10");
    EXPECT_EQ(r.log[5], "       102 15/03/2026 BETA       BETA Mini skip 04/03     -12.34       .00");
    EXPECT_EQ(r.log[6], "Invoice 102 item 1: a line break in a value was written as a blank.");

    // Again, New ONLY: nothing left; Re-export writes the range whatever its marks.
    EXPECT_EQ(run("101", "104", true).outcome, ExportResult::NoInvoices);
    const ExportResult again = run("103", "103", false);
    EXPECT_EQ(again.outcome, ExportResult::Exported);
    EXPECT_EQ(bytes(file), QByteArray("SI,BETA,4000,0,16/03/2026,103,BETA Midi 05/03/2026 3 Road  ,50,T1,10\r\n"));
}

TEST_F(ExportTest, RefusesRangesThatAreNotInvoiceNumbers)
{
    struct Case {
        const char* from;
        const char* to;
        bool newOnly;
        ExportResult::Outcome outcome;
        const char* message;
    } cases[] = {
        {"", "104", false, ExportResult::BadRange, "No Invoice Range Specified. Please enter a range of invoices to re-export."},
        {"1a", "104", true, ExportResult::BadRange, "1a is not an invoice number !"},
        {"101", "104 OR 1=1", false, ExportResult::BadRange, "104 OR 1=1 is not an invoice number !"},
        {"101'", "104", true, ExportResult::BadRange, "101' is not an invoice number !"},
        {"104", "101", false, ExportResult::NoInvoices, ""},
    };
    writeBytes(file, "earlier\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        const ExportResult r = run(c.from, c.to, c.newOnly);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(r.log.isEmpty());
    }
    // New ONLY with an empty box leaves that side open.
    EXPECT_EQ(bytes(file), "earlier\r\n");
    EXPECT_EQ(marked("Exported"), QList<int>{103});
    EXPECT_EQ(run("", "101", true).invoices, 1);
}

TEST_F(ExportTest, ACancelledRunMarksNothingAndKeepsTheEarlierFile)
{
    writeBytes(file, "earlier\r\n");
    QStringList seen;
    const ExportResult r = run("101", "104", true, nullptr, [&](const QString& status) {
        seen << status;
        return seen.size() == 2; // Cancel pressed while the second line was written
    });
    EXPECT_EQ(r.outcome, ExportResult::Cancelled);
    EXPECT_EQ(seen, (QStringList{"1. 101 / ACME1, Skip hire, 8yd", "2. 101 / ACME2, Tonnage"}));
    EXPECT_EQ(bytes(file), "earlier\r\n");
    EXPECT_EQ(marked("Exported"), QList<int>{103});
    EXPECT_EQ(r.log.last(), "Export cancelled: no invoice marked exported, the file not replaced.");

    // A file that cannot be written fails the same way.
    const ExportResult bad = run("101", "104", true, nullptr, {}, co->folder() + "no/such/folder/x.csv");
    EXPECT_EQ(bad.outcome, ExportResult::Failed);
    EXPECT_EQ(marked("Exported"), QList<int>{103});
}

TEST_F(ExportTest, TwoStationsNeverExportTheSameInvoice)
{
    // Station 2 exports the same new invoices while station 1 is writing its file.
    auto other = db::Database::Open(co->cvPath());
    const QString otherFile = co->folder() + "other.csv";
    ExportResult second;
    const ExportResult first = run("101", "104", true, nullptr, [&](const QString&) {
        if (second.outcome == ExportResult::NoInvoices)
            second = run("101", "104", true, other.get(), {}, otherFile);
        return false;
    });
    EXPECT_EQ(second.outcome, ExportResult::Exported);
    EXPECT_EQ(second.invoices, 3);
    EXPECT_EQ(first.outcome, ExportResult::Conflict);
    EXPECT_EQ(first.message, "Invoice 101 has been exported by another station meanwhile: nothing has been exported. "
                             "Please run the export again.");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(bytes(otherFile).count("\r\n"), 3);
    EXPECT_EQ(marked("Exported"), (QList<int>{101, 102, 103, 104}));
}

class ExportForm : public ExportTest {};

TEST_F(ExportForm, ExportsFromTheFormAndKeepsTheLogHoweverItIsClosed)
{
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Close button");
        db().Execute("UPDATE Inv_Hdr SET Exported = False");
        QFile::remove(co->folder() + "ExpInv.Log");
        core::SetOpt("#Global", "ExportFile", file);
        invoicing::frmExpInv f;
        EXPECT_EQ(f.windowTitle(), "Corvane: Export Invoices");
        // No mode chosen: the range of every invoice, worked as a re-export.
        EXPECT_FALSE(f.optPrnNEW->isChecked());
        EXPECT_FALSE(f.optPrnReprint->isChecked());
        EXPECT_EQ(f.txtInvFrom->text(), "101");
        EXPECT_EQ(f.txtInvTo->text(), "104");
        EXPECT_EQ(f.lblLInvNo->text(), "101");
        EXPECT_EQ(f.txtFilename->text(), file);
        EXPECT_FALSE(f.chkExpPayments->isVisibleTo(&f));
        f.txtInvTo->setText("102");
        f.cmdRun->click();
        EXPECT_EQ(f.lblStatus->text(), "Exported: 2 Invoices");
        EXPECT_EQ(marked("Exported"), (QList<int>{101, 102}));
        EXPECT_TRUE(f.txtLog->toPlainText().contains(" Re-export " + co->folder() + "ExpInv.Log"));
        const QString shown = f.txtLog->toPlainText();
        if (closeBox)
            f.close();
        else
            f.cmdExit->click();
        EXPECT_EQ(vb::ReadTextFile(co->folder() + "ExpInv.Log").value_or(""), shown);
    }
}

TEST_F(ExportForm, RefusesAnEmptyFileNameAndABadRange)
{
    invoicing::frmExpInv f;
    f.txtFilename->clear();
    f.cmdRun->click();
    EXPECT_EQ(f.lblStatus->text(), "Missing Export File Name !");
    f.txtFilename->setText(file);
    f.optPrnReprint->click();
    f.txtInvFrom->setText("abc");
    {
        ui::ScriptedModals boxes;
        boxes.expectMsg("abc is not an invoice number !", ui::vbOK, "Corvane");
        f.cmdRun->click();
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(marked("Exported"), QList<int>{103});
    // Nothing ran: closing writes no log.
    f.close();
    EXPECT_FALSE(QFile::exists(co->folder() + "ExpInv.Log"));
    EXPECT_EQ(core::GetOpt("#Global", "ExportFile"), file);
}

TEST_F(ExportForm, ZapDeletesTheLogOnlyWhenAgreed)
{
    const QString log = co->folder() + "ExpInv.Log";
    vb::WriteTextFile(log, "An earlier export\n");
    invoicing::frmExpInv f;
    const QString question = "Delete Log File, " + log + " ?";
    f.lblStatus->clear();
    {
        ui::ScriptedModals boxes;
        boxes.expectMsg(question, ui::vbCancel, "Export Invoices", ui::vbOKCancel | ui::vbExclamation);
        f.cmdDel->click();
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
    EXPECT_TRUE(QFile::exists(log));
    EXPECT_FALSE(f.txtLog->toPlainText().isEmpty());
    EXPECT_TRUE(f.lblStatus->text().isEmpty());
    {
        ui::ScriptedModals boxes;
        boxes.expectMsg(question, ui::vbOK, "Export Invoices");
        f.cmdDel->click();
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_TRUE(f.txtLog->toPlainText().isEmpty());
    EXPECT_EQ(f.lblStatus->text(), "Log File, " + log + " Deleted !");
}

TEST_F(ExportForm, WithNoInvoicesTheRangeIsZeroAndNothingIsExported)
{
    db().Execute("DELETE FROM Inv_Hdr");
    core::SetOpt("#Global", "ExportFile", file);
    invoicing::frmExpInv f;
    EXPECT_EQ(f.lblLInvNo->text(), "");
    EXPECT_EQ(f.lblHInvNo->text(), "");
    EXPECT_EQ(f.txtInvFrom->text(), "0");
    EXPECT_EQ(f.txtInvTo->text(), "0");
    f.cmdRun->click();
    EXPECT_EQ(f.lblStatus->text(), "No Invoices Exported !");
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
