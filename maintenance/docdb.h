// Database documentation (Dev > Document / Analyse Database, dialog "Document Database"): two
// database files compared table by table and field by field, normally the latest development
// copy and an older installation's, into the report doc_db.txt in the program folder.
#pragma once

#include "core/settingsonscreen.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace maintenance {

// Writes the report; nothing when either file is missing. Also stores the running version as the
// station's SoftwareVer in the company database. tables: the comma-separated tables whose
// record counts are compared (a name counts when it occurs anywhere in the list, without case).
void DocumentDB(const QString& db1, const QString& db2, const QString& reportFile, const QString& tables, bool showAll);

class frmDocDB : public QDialog {
    Q_OBJECT
public:
    explicit frmDocDB(QWidget* parent = nullptr);

protected:
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void browse(QLineEdit* box);
    // The settings as stored, shown (at opening, or when the stored ones are asked for).
    void showSettings();

    QLineEdit* txtDB1;
    QLineEdit* txtDB2;
    QLineEdit* txtTables;
    QCheckBox* chkShowAll;
    QCheckBox* chkView;
    QPushButton* cmdGenerate;
    core::SettingsOnScreen m_settings;
};

} // namespace maintenance
