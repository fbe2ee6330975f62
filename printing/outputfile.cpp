#include "printing/outputfile.h"

#include "db/db.h"
#include "printing/printcfg.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace printing {

namespace {

QString samePath(const QString& path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path.trimmed()));
}

// A stored output file as the file on disk: a relative one is one of the program folder.
QString sameFile(const QString& path)
{
    return samePath(ProgramPath(path.trimmed()));
}

QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

QString StationOutputFile(db::Database& cv, const QString& station, const QString& key, int outputField,
                          const QString& configured)
{
    if (configured.trimmed().isEmpty())
        return configured;
    const QString mine = sameFile(configured);
    bool shared = false;
    auto rs = cv.OpenRecordset(QStringLiteral("SELECT Stn, Opts FROM Opts WHERE Form = ?"), {key});
    for (; !shared && !rs->Eof(); rs->MoveNext()) {
        const QString other = (*rs)[QStringLiteral("Stn")].toString();
        if (other.startsWith(QLatin1Char('#')) || other.compare(station, Qt::CaseInsensitive) == 0)
            continue;
        const QStringList f = (*rs)[QStringLiteral("Opts")].toString().split(QLatin1Char(';'));
        shared = f.size() > outputField && sameFile(f[outputField]) == mine;
    }
    if (!shared)
        return configured;
    const QFileInfo info(configured);
    const QString name = info.completeBaseName() + QLatin1Char('_') + station +
                         (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    return configured.left(configured.size() - info.fileName().size()) + name;
}

QString CommandForFile(const QString& command, const QString& configured, const QString& actual)
{
    if (configured == actual || configured.isEmpty())
        return command;
    // Only where the file stands as a whole path or word: "delnote.txt" is not replaced inside
    // "/srv/notes/delnote.txt" or "old-delnote.txt".
    const QString path = QRegularExpression::escape(configured);
    const QRegularExpression mention(QStringLiteral("(?<![^\\s;&|<>()=`'\"])(?:'%1'|\"%1\"|%1)(?![^\\s;&|<>()`'\"])").arg(path));
    QString result;
    qsizetype from = 0;
    for (auto it = mention.globalMatch(command); it.hasNext();) {
        const auto m = it.next();
        result += command.mid(from, m.capturedStart() - from) + shellQuoted(actual);
        from = m.capturedEnd();
    }
    return result + command.mid(from);
}

QStringList ArgumentsForFile(const QStringList& arguments, const QString& configured, const QString& actual)
{
    if (configured == actual || configured.trimmed().isEmpty())
        return arguments;
    const QString mine = samePath(configured);
    QStringList out = arguments;
    for (QString& a : out)
        if (samePath(a) == mine)
            a = actual;
    return out;
}

} // namespace printing
