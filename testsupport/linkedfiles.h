// Links in the program folder that lead out of it, for tests of files written under a
// configured name: someone else's file (mode 0600) a link leads to, and a name a dangling link
// leads to.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace testsupport {

class OutsideFiles {
public:
    OutsideFiles()
    {
        QFile f(kept());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(keptBytes());
        f.close();
        EXPECT_EQ(::chmod(QFile::encodeName(kept()).constData(), 0600), 0);
    }

    // A file outside that is not the program's: its bytes and mode 0600 must stay.
    QString kept() const { return m_dir.filePath(QStringLiteral("private.txt")); }
    static QByteArray keptBytes() { return QByteArrayLiteral("someone else's private file\n"); }
    // A name outside where nothing is: nothing may be made there.
    QString absent() const { return m_dir.filePath(QStringLiteral("made.txt")); }

    // The file outside as it was made, and nothing else made beside it.
    void expectUntouched() const
    {
        QFile f(kept());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), keptBytes());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(kept()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_FALSE(QFile::exists(absent()));
    }

    // The two links a test makes at the name it writes: one leading out to kept(), one dangling.
    struct Case {
        const char* name;
        QString target;
    };
    std::vector<Case> cases() const { return {{"a link leading out", kept()}, {"a dangling link", absent()}}; }

    // Makes name a link to target, in place of whatever stood there.
    static void link(const QString& target, const QString& name)
    {
        QFile::remove(name);
        ASSERT_TRUE(QFile::link(target, name)) << name.toStdString();
    }

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
