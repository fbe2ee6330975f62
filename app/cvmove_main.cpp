// cvmove: copies a company's database between its SQLite file and a PostgreSQL server database,
// either way, and checks the copy row for row.
//
//   cvmove <from> <to>
//
// Each of from and to is a database file or a server name ("postgresql://user@host/database";
// the password from a pgpass file or PGPASSWORD, never in the name). The target must be new: a file
// not there yet, or an empty server database. A server database whose copy did not finish (a
// cvmove into it stopped part way) is never copied from: that first cvmove is to be run again.
// Exit status 0 when every table was copied and found the same, 1 when the copy was refused,
// failed or differs (nothing of a failed copy is kept), 2 for a wrong call.
#include "maintenance/movecompany.h"
#include "db/database.h"
#include "sys/system.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    sys::KeepNewFilesFromOthers();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: cvmove <from> <to>\n"
                             "  each a database file or a server name (postgresql://user@host/database)\n");
        return 2;
    }
    auto name = [](const QString& given) {
        return db::IsServerName(given) ? given : QDir::current().absoluteFilePath(given);
    };
    const QString from = name(args.at(1));
    const QString to = name(args.at(2));
    const QString problem = maintenance::MoveCompanyDatabase(from, to, [](const QString& line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    });
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "cvmove: %s\n", qPrintable(problem));
        return 1;
    }
    std::printf("Every table copied and found the same.\n");
    return 0;
}
