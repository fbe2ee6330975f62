// System Backup (Tools > Backup): packs the company in use, wherever it lives, and the files of
// the backup file list cv.lst into the next numbered generation of the company's archive,
// optionally compacting the company database first, then hands the archive to the off-site
// uploader. One shared window, not modal. A run
// holds the lock file cv.lck in the company data folder, so two stations never back up at once,
// and the backup folder's lock, so two companies never write in one folder at once.
// Other stations may go on working: the archive is made from snapshots; only the compaction,
// which needs the file to itself, is left out while they are logged on.
#pragma once

#include "maintenance/backup.h"

#include <QDialog>
#include <QPointer>
#include <QProcess>

class QPlainTextEdit;
class QProcess;
class QPushButton;

namespace maintenance {

class frmBackup : public QDialog {
    Q_OBJECT
public:
    explicit frmBackup(QWidget* parent = nullptr);
    ~frmBackup() override;

    // The shared instance, made when needed.
    static frmBackup* Instance();
    // Tools > Backup: the shared instance shown (the menu has closed the active child).
    static void ShowForm();

    void RunBackup();
    bool TakeBackupLock();
    void ReleaseBackupLock();

    // The uploader's exit status lands in the log when it ends; tests wait for it.
    bool uploaderRunning() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void append(const QString& text);
    void saveAndClose();
    void startUploader(const QString& program, const QString& argument);

    QPlainTextEdit* txtLog;
    QPushButton* cmdHelp;
    QPushButton* cmdBak;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    RunLockFile m_lock; // cv.lck in the company data folder
    BackupFolderLock m_folderLock;
    bool m_running = false;
    QPointer<QProcess> m_uploader;
};

} // namespace maintenance
