// The developer's lists of the main window's menus: the menu list (Dev > Modules List, form
// frmModsList), kept in the table _MenuList and the file modules.txt, and the menu export
// (Dev > Export Menus) into menus.csv. Both read the main window's menu bar and toolbar in their
// order, hidden items included.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace db {
class Database;
}

namespace maintenance {

// Saves _MenuList as _MenuList_<station> (an earlier copy dropped first), refills _MenuList with
// every menu control and toolbar button and writes modules.txt in the program folder; returns
// that file's path. _MenuList is made when the file has none. All in one transaction, in the
// company database given.
QString CompileMenuList(db::Database& d, const QString& station);

// Writes menus.csv in the program folder, one line per menu control ("<n>,<caption without
// &>,<control name>"); returns its path.
QString WriteMenusCsv();
// Dev > Export Menus: WriteMenusCsv, then the file in the text editor.
void ExportMenus();

class frmModsList : public QDialog {
    Q_OBJECT
public:
    explicit frmModsList(QWidget* parent = nullptr);
    // Dev > Modules List: the shared instance, not modal.
    static void ShowForm();

private:
    QLineEdit* Text1;
    QPushButton* cmdCompile;
    QPushButton* cmdClose;
};

} // namespace maintenance
