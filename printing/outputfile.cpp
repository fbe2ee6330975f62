#include "printing/outputfile.h"

#include "db/db.h"
#include "printing/printcfg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString reason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

bool failed(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// All of bytes to the open file; errno tells why not.
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

// Closes the file after the writes; ok tells whether they went well. False with *error set
// from the first failure.
bool finish(int fd, bool ok, QString* error)
{
    const int e = ok ? 0 : errno;
    const bool closed = ::close(fd) == 0;
    if (ok && !closed)
        return failed(error, reason(errno));
    return ok || failed(error, reason(e));
}

bool isDevice(const struct stat& st) { return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode); }

enum class InPlace { Written, Failed, NotThere };

// A printer port or a pipe. Opened without waiting for a reader (a pipe nobody reads is a failed
// print, not a hang) and checked once open: should the name have been changed to a file
// meanwhile, nothing was written to it (no O_CREAT, no O_TRUNC).
InPlace writeDevice(const QByteArray& name, const QString& path, const QByteArray& bytes, QString* error)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        failed(error, e == ENXIO ? QStringLiteral("no program reads %1").arg(path) : reason(e));
        return InPlace::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !isDevice(st)) {
        ::close(fd);
        return InPlace::NotThere;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    const bool ok = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && writeAll(fd, bytes);
    return finish(fd, ok, error) ? InPlace::Written : InPlace::Failed;
}

// A file that may be written in a folder that may not: written where it is as before, opened
// without following a link and only while it is still the file that was looked at.
InPlace writeFileInPlace(const QByteArray& name, const struct stat& seen, const QByteArray& bytes, QString* error)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return InPlace::NotThere;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) {
        ::close(fd);
        return InPlace::NotThere;
    }
    const bool ok = ::ftruncate(fd, 0) == 0 && writeAll(fd, bytes);
    return finish(fd, ok, error) ? InPlace::Written : InPlace::Failed;
}

} // namespace

bool WriteOutputFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return failed(error, QStringLiteral("%1 names no file").arg(path));
    const QByteArray name = QFile::encodeName(path);

    struct stat st {};
    const bool exists = ::lstat(name.constData(), &st) == 0;
    mode_t mode = 0666; // a new file's, less the umask
    bool keepMode = false;
    if (exists) {
        struct stat target {};
        if (isDevice(st) || (S_ISLNK(st.st_mode) && ::stat(name.constData(), &target) == 0 && isDevice(target))) {
            const InPlace done = writeDevice(name, path, bytes, error);
            if (done != InPlace::NotThere)
                return done == InPlace::Written;
            if (::lstat(name.constData(), &st) != 0)
                st = {};
        }
        if (S_ISREG(st.st_mode)) {
            mode = st.st_mode & 07777;
            keepMode = true;
        } else if (!S_ISLNK(st.st_mode) && st.st_mode != 0) {
            return failed(error, QStringLiteral("%1 is not a file").arg(path));
        }
    }

    // The new file beside the name, under a name of its own that nobody else uses.
    const QString folder = info.path();
    int fd = -1;
    QByteArray temp;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        const quint32 tag = QRandomGenerator::global()->generate();
        temp = QFile::encodeName(
            QDir(folder).filePath(QStringLiteral(".%1.%2.new").arg(fileName.left(200)).arg(tag, 8, 16, QLatin1Char('0'))));
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int e = errno;
        if ((e == EACCES || e == EPERM || e == EROFS) && keepMode) {
            const InPlace done = writeFileInPlace(name, st, bytes, error);
            if (done != InPlace::NotThere)
                return done == InPlace::Written;
        }
        return failed(error, reason(e));
    }
    const bool written = finish(fd, (!keepMode || ::fchmod(fd, mode) == 0) && writeAll(fd, bytes), error);
    if (written && ::rename(temp.constData(), name.constData()) == 0)
        return true;
    if (written)
        failed(error, reason(errno));
    ::unlink(temp.constData());
    return false;
}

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
