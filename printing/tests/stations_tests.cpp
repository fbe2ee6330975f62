// Two stations printing at the same moment over one company, each a program of its own: every
// page a station merges is made of its own ticket's data.
#include "printing_fixture.h"

#include <QProcess>

class StationsTest : public PrintingTest {};

TEST_F(StationsTest, TwoStationsCompilingAtOnceGetTheirOwnData)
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
