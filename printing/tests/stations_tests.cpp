// Two stations printing at the same moment over one company, each a program of its own: every
// page a station merges is made of its own ticket's data.
#include "printing_fixture.h"

#include "core/settings.h"
#include "printing/dispatch.h"
#include "printing/printcfg.h"

#include <QDir>
#include <QProcess>
#include <QThread>

using namespace printing;

class StationsTest : public PrintingTest {};

using StationsTestBoth = testsupport::OnBothBackends<StationsTest>;
CV_BOTH_BACKENDS(StationsTestBoth);

TEST_P(StationsTestBoth, TwoStationsCompilingAtOnceGetTheirOwnData)
{
    const int32_t first = saveOrder();
    const int32_t second = saveOrder();
    const QString start = file(QStringLiteral("go"));
    struct Station {
        const char* id;
        int32_t ticket;
        std::unique_ptr<QProcess> process;
    };
    Station stations[] = {{"STNA", first, std::make_unique<QProcess>()}, {"STNB", second, std::make_unique<QProcess>()}};
    for (Station& s : stations) {
        s.process->start(QStringLiteral(CV_PRINTING_STATION),
                         {co->folder(), QString::fromLatin1(s.id), QString::number(s.ticket), QStringLiteral("40"), start});
        ASSERT_TRUE(s.process->waitForStarted(10000));
    }
    writeBytes(start, "go");
    for (Station& s : stations) {
        ASSERT_TRUE(s.process->waitForFinished(120000)) << s.id;
        const QString out = QString::fromUtf8(s.process->readAllStandardOutput() + s.process->readAllStandardError());
        EXPECT_EQ(s.process->exitCode(), 0) << s.id << ": " << out.toStdString();
        EXPECT_TRUE(out.startsWith(QStringLiteral("ok 40"))) << out.toStdString();
    }
}

// Two stations print a delivery note at once in text-template mode, both from the "#" record that
// names one output file, and a print command that reads the file a moment after it starts: each
// station's command prints that station's own note.
TEST_P(StationsTestBoth, TwoStationsPrintingTemplateNotesAtOnceEachPrintTheirOwn)
{
    const int32_t first = saveOrder();
    const int32_t second = saveOrder();
    const QString templ = file(QStringLiteral("tiny.lyt"));
    writeBytes(templ, ".LM 0\r\n.TM 0\r\n.SI\r\nTicket \xab" "SOSoNo\xbb\r\n.si\r\n");
    // The spooler: reads the file half a second later and keeps what it read.
    const QString reader = file(QStringLiteral("reader.sh"));
    writeBytes(reader, "#!/bin/sh\nsleep 0.5\ncp \"$1\" \"$(dirname \"$1\")/printed_$$.txt\"\n");
    QFile::setPermissions(reader, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList record(kNoteRecordFields - 1);
    record[kCfgTemplate] = templ;
    record[kCfgOutputFile] = file(QStringLiteral("delivery.txt"));
    record[kCfgEndCommand] = reader + QLatin1Char(' ') + file(QStringLiteral("delivery.txt"));
    core::SetOpt(QStringLiteral("#"), QStringLiteral("PrnDelCfg2"), JoinRecord(record));
    core::SetOpt(QStringLiteral("#"), QString::fromLatin1(kPrintMode), QStringLiteral("T"));

    const QString start = file(QStringLiteral("go"));
    QProcess a, b;
    a.start(QStringLiteral(CV_PRINTING_STATION), {co->folder(), "STNA", QString::number(first), "1", start, "print"});
    b.start(QStringLiteral(CV_PRINTING_STATION), {co->folder(), "STNB", QString::number(second), "1", start, "print"});
    ASSERT_TRUE(a.waitForStarted(10000) && b.waitForStarted(10000));
    writeBytes(start, "go");
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << (p->readAllStandardOutput() + p->readAllStandardError()).toStdString();
    }
    QStringList printed;
    for (int i = 0; i < 6000 && printed.size() < 2; ++i) { // a minute, which only a hang reaches
        QThread::msleep(10);
        printed = QDir(co->folder()).entryList({QStringLiteral("printed_*.txt")}, QDir::Files);
    }
    ASSERT_EQ(printed.size(), 2);
    QThread::msleep(100);
    QStringList pages;
    for (const QString& name : printed) {
        // A page's lines, each ticket line once.
        QStringList lines = QString::fromLatin1(readBytes(co->folder() + name)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        lines.removeDuplicates();
        pages << lines.join(QLatin1Char('|'));
    }
    pages.sort();
    QStringList expected{QStringLiteral("Ticket %1").arg(first), QStringLiteral("Ticket %1").arg(second)};
    expected.sort();
    EXPECT_EQ(pages, expected);
}
