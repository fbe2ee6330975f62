#include "maintenance/frmBackup.h"

#include "core/compact.h"
#include "core/files.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/loadsettings.h"
#include "core/settings.h"
#include "core/winapi.h"
#include "db/db.h"
#include "maintenance/backup.h"
#include "maintenance/windowoff.h"
#include "shell/frmMain.h"
#include "shell/station.h"
#include "sys/paths.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>
#include <algorithm>

using namespace core;

namespace maintenance {

namespace {

QPointer<frmBackup> g_instance;

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

void setPanel5(const QString& text)
{
    if (auto set = core::Subsystems().Get(kSetStatusPanel))
        set(5, text);
}

int windowPos(const QString& key)
{
    const int twips = int(vb::Val(GetOpt(gStationID, key)));
    return ui::TwipsToPixels(twips == 0 ? 200 : twips);
}

} // namespace

frmBackup::frmBackup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBackup"));
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("System Backup")));
    setModal(false);

    txtLog = new QPlainTextEdit(this);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtLog->setMinimumSize(480, 260);
    cmdHelp = MakeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdBak = MakeButton(this, QStringLiteral("cmdBak"), QStringLiteral("&Backup"));
    cmdOK = MakeButton(this, QStringLiteral("cmdOK"), QStringLiteral("C&lose"));
    cmdCancel = MakeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    cmdOK->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdBak);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtLog);
    layout->addLayout(buttons);

    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
    ui::Connect(cmdBak, &QPushButton::clicked, this, &frmBackup::RunBackup);
    ui::Connect(cmdOK, &QPushButton::clicked, this, &frmBackup::saveAndClose);
    ui::Connect(cmdCancel, &QPushButton::clicked, this, &frmBackup::saveAndClose);

    move(windowPos(QStringLiteral("BakWinLeft")), windowPos(QStringLiteral("BakWinTop")));

    const QString others = shell::OtherStations();
    if (others.isEmpty())
        txtLog->setPlainText(QStringLiteral("Click the Backup Button to Start the Backup Process."));
    else
        txtLog->setPlainText(QStringLiteral("Please make sure users on following work stations are logged off!\n\n") +
                             others);
}

frmBackup::~frmBackup()
{
    ReleaseBackupLock();
}

frmBackup* frmBackup::Instance()
{
    if (!g_instance)
        g_instance = new frmBackup();
    return g_instance;
}

void frmBackup::ShowForm()
{
    frmBackup* f = Instance();
    f->show();
    f->raise();
    f->activateWindow();
}

bool frmBackup::uploaderRunning() const
{
    return !m_uploader.isNull();
}

void frmBackup::append(const QString& text)
{
    txtLog->setPlainText(txtLog->toPlainText() + text);
    txtLog->moveCursor(QTextCursor::End);
}

bool frmBackup::TakeBackupLock()
{
    // Held for the run: another station's (or window's) attempt fails until it is released.
    return m_lock.Take(AddBackslash(gDataDir) + QStringLiteral("cv.lck"), QByteArray()) == RunLockFile::Result::Taken;
}

void frmBackup::ReleaseBackupLock()
{
    m_folderLock.Release();
    m_lock.Release();
}

void frmBackup::RunBackup()
{
    cmdBak->setEnabled(false);
    txtLog->setPlainText(now() + QStringLiteral(" Backup Started, Checking all users are logged off"));
    // No box is shown holding a lock: a run of another company (or station) meanwhile would be
    // refused, naming this one, while the user reads it.
    auto failed = [this](const QString& error) {
        append(QStringLiteral("\n\n") + now() + QStringLiteral(" Backup FAILED: ") + error);
        ReleaseBackupLock();
        ui::MsgBox(error, ui::vbOKOnly, QString());
    };

    // What the run needs is checked before anything is done. No folder set would mean the root
    // folder.
    if (gBakUpDir.trimmed().isEmpty()) {
        append(QStringLiteral("\n\n") + now() + QStringLiteral(" Backup FAILED: no backup folder is set"));
        ui::MsgBox(QStringLiteral("No backup folder is set: set one in Settings > Configuration, Station Specific."),
                   ui::vbExclamation | ui::vbOKOnly, AppTitle());
        return;
    }
    const QString listFile = AddBackslash(gDataLocation) + QStringLiteral("cv.lst");
    QString error;
    std::vector<BackupEntry> entries = ReadBackupList(listFile, ProgramFolder(), &error);
    if (!error.isEmpty()) {
        failed(error);
        return;
    }
    // The company in use goes in wherever it lives, listed or not; a server company's database as
    // its checked dump, in the place of a file it replaced.
    error = AddCompanies(entries, {AddBackslash(gDataDir), gDBFile}, IniCompanyPlaces(gIniFile, gDataLocation),
                         ProgramFolder());
    if (!error.isEmpty()) {
        failed(error);
        return;
    }

    if (!TakeBackupLock()) {
        ui::MsgBox(QStringLiteral("System Lock failed, try again later."), ui::vbExclamation | ui::vbOKOnly, AppTitle());
        return;
    }
    // The lock goes however the run ends.
    struct Release {
        frmBackup* f;
        ~Release() { f->ReleaseBackupLock(); }
    } release{this};
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(m_running);

    // Several companies may back up into one folder: one run at a time writes there, and a run
    // never clears or replaces what another company's backup made. Refused before anything is
    // done.
    const QString folder = AddBackslash(gBakUpDir);
    const QString prefix = BackupPrefix(gCoShortName);
    const int16_t number = NextBackupNumber(gBakUpCopies, StoredBackupNumber());
    const QString archive = BackupArchivePath(folder, prefix, number);
    const BackupOwner owner = CompanyBackupOwner(gCoShortName, gDBFile);
    if (!DirExists(folder))
        QDir().mkpath(sys::NativePath(folder));
    error = m_folderLock.Take(folder, owner, gStationID);
    // A run killed part way left its work behind; the locks say no other run is using it.
    if (error.isEmpty())
        error = RemoveBackupLeftovers(folder, prefix, owner);
    if (error.isEmpty())
        error = ArchiveOwnerProblem(archive, owner, prefix);
    if (!error.isEmpty()) {
        failed(error);
        return;
    }

    // The archive is made from a snapshot of each file, so other stations may go on working; only
    // the compaction needs the file to itself.
    const QString others = shell::OtherStations();
    if (others.isEmpty())
        append(QStringLiteral("\nOK - all users logged off"));
    else
        append(QStringLiteral("\nUsers on %1 are logged on: they may go on working while the backup is made").arg(others));
    ui::WaitCursor wait;
    if (gCompactDB && !others.isEmpty()) {
        append(QStringLiteral("\nData file not compressed: other users are logged on"));
    } else if (gCompactDB) {
        // Nothing may use the database while its connection is closed: no events run until it is
        // open again, and the main window is off meanwhile.
        MainWindowOff off;
        append(QStringLiteral("\nCompressing data file to free space"));
        // A refusal goes in the log, not in a box shown holding the locks.
        bool compacted = false;
        QString refusal;
        try {
            compacted = CompactDatabase(gDBFile);
        } catch (const Refused& r) {
            refusal = r.notice().text;
        } catch (const std::exception& e) {
            qWarning("Backup: compaction failed: %s", e.what());
        }
        append(compacted ? QStringLiteral("\nOK - data file compressed")
                         : QStringLiteral("\nError encountered whilst compressing data file") +
                               (refusal.isEmpty() ? QString() : QStringLiteral(": ") + refusal));
        try {
            if (!gDB)
                OpenProgramDb(gDBFile);
        } catch (const std::exception& e) {
            qWarning("Backup: cannot open %s again: %s", qPrintable(gDBFile), e.what());
        }
    }
    ui::DoEvents();

    append(QStringLiteral("\n\nBackup Folder: ") + folder);
    append(QStringLiteral("\n\nOpening files list, ") + listFile);

    // What the run made on a server and could not take away again is told however the run ends.
    QStringList leftBehind;
    error = WriteVerifiedArchive(
        archive, BackupWorkFolder(folder, prefix), entries, owner,
        [this](const BackupEntry& e) {
            setPanel5(QStringLiteral("Backing up: ") + e.shown);
            append(QStringLiteral("\nBacking up: ") + e.shown);
            ui::DoEvents();
        },
        &leftBehind);
    wait.restore();
    setPanel5(SupportLine());
    const QString left = leftBehind.join(QStringLiteral("\n"));
    if (!error.isEmpty()) {
        // The earlier generations are as they were; no uploader for an archive that is not there.
        failed(error + QStringLiteral("\n\nThe earlier backups are kept as they were.") +
               (left.isEmpty() ? QString() : QStringLiteral("\n\n") + left));
        return;
    }
    append(QStringLiteral("\nBackup File, ") + archive + QStringLiteral(" created successfully...."));
    if (!left.isEmpty())
        append(QStringLiteral("\n") + left);
    StoreBackupNumber(number);
    // The archive is in place: the locks go before the off-site step, which may show a box.
    ReleaseBackupLock();

    const QString settingsFile =
        IniRead(QStringLiteral("Application"), QStringLiteral("BackupINI"), ProgramFolder() + QStringLiteral("corvane.ini"));
    if (settingsFile.isEmpty() || !FileExists(settingsFile)) {
        append(QStringLiteral("\n\n") + now() + QStringLiteral(" Skipping Online Backup....Cannot find Settings File."));
    } else if (GetOpt(gStationID, QStringLiteral("OffSiteBakup")) != QLatin1String("False")) {
        const QString uploader = ProgramFolder() + QStringLiteral("ostrel.exe");
        if (FileExists(uploader)) {
            const QString argument = QStringLiteral("u;") + gSiteCode + QLatin1Char(';') + settingsFile +
                                     QStringLiteral(";Corvane Backup;") + archive;
            append(QStringLiteral("\n\n") + now() + QStringLiteral(" Starting Remote Off-site Backup ..."));
            if (IsDeveloperMode())
                append(QStringLiteral("\nCommand: ") + uploader + QLatin1Char(' ') + argument);
            startUploader(sys::NativePath(uploader), argument);
        } else {
            append(QStringLiteral("\nMissing Remote Backup System Files - Off Site Backup NOT Done !"));
            ui::MsgBox(QStringLiteral("Missing Remote Backup System Files !\nOff Site Backup NOT Done !"),
                       ui::vbExclamation | ui::vbOKOnly, QStringLiteral("Off Site Backup"));
        }
    }

    append(QStringLiteral("\n\n") + now() + QStringLiteral(" Backup Completed."));
    cmdCancel->setEnabled(false);
    cmdOK->setEnabled(true);
    if (!left.isEmpty())
        ui::MsgBox(QStringLiteral("The backup is made and checked.\n\n") + left, ui::vbExclamation | ui::vbOKOnly, AppTitle());
}

void frmBackup::startUploader(const QString& program, const QString& argument)
{
    // Its one argument is the command line's text after the program. Not waited for; its ending
    // is logged (in the window while it is open, and in the program's log).
    auto* p = new QProcess(qApp);
    m_uploader = p;
    QPointer<frmBackup> self(this);
    auto log = [self](const QString& line) {
        if (self)
            self->append(QStringLiteral("\n") + now() + QLatin1Char(' ') + line);
        qInfo("Backup: %s", qPrintable(line));
    };
    ui::Connect(p, &QProcess::finished, p, [p, log](int code, QProcess::ExitStatus status) {
        log(status == QProcess::NormalExit ? QStringLiteral("Off-site Backup ended with exit status %1").arg(code)
                                           : QStringLiteral("Off-site Backup ended abnormally"));
        p->deleteLater();
    });
    ui::Connect(p, &QProcess::errorOccurred, p, [p, log](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        log(QStringLiteral("Off-site Backup could not be started: ") + p->errorString());
        p->deleteLater();
    });
    p->start(program, {argument});
}

void frmBackup::saveAndClose()
{
    if (m_running)
        return;
    SetOpt(gStationID, QStringLiteral("BakWinTop"), QString::number(ui::PixelsToTwips(y())));
    SetOpt(gStationID, QStringLiteral("BakWinLeft"), QString::number(ui::PixelsToTwips(x())));
    close();
}

void frmBackup::reject()
{
    ui::Handle(this, [&] {
        saveAndClose();
    });
}

void frmBackup::closeEvent(QCloseEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        // A run is never left half way. Closed, the form goes: a second run needs it opened afresh.
        if (m_running) {
            e->ignore();
            return;
        }
        e->accept();
        hide();
        deleteLater();
    });
}

} // namespace maintenance
