/*
 * Lists every menu control and toolbar button in two forms. CompileMenuList works inside one
 * transaction: it saves the current _MenuList to a per-station copy, refills the list numbered
 * from 1 with a description for each entry, writes the same list to modules.txt and commits.
 * WriteMenusCsv writes all menu controls, unfiltered, to menus.csv. frmModsList is a non-modal
 * window, one at a time, that compiles for gStationID and opens the text file.
 */
#include "maintenance/menulist.h"

#include "core/dbhelpers.h"
#include "core/files.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "db/db.h"
#include "db/quoting.h"
#include "db/transaction.h"
#include "schema/stationtables.h"
#include "shell/menus.h"
#include "ui/guard.h"
#include "vb/vb.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

using namespace core;

namespace maintenance {

namespace {

QString noAmpersands(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// Pads to at least two digits: 7 gives "07", while 123 stays "123".
QString number00(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Every menu control in menu-bar order: each top-level menu, then its items.
QList<std::pair<QString, QString>> menuControls()
{
    QList<std::pair<QString, QString>> out;
    for (const shell::MenuDef& m : shell::MenuTable()) {
        out.append({m.control, m.caption});
        for (const shell::MenuItemDef& i : m.items)
            out.append({i.control, i.caption});
    }
    return out;
}

void writeFile(const QString& path, const QString& text)
{
    if (!vb::WriteTextFile(path, text))
        throw std::runtime_error(QStringLiteral("Cannot write %1").arg(path).toStdString());
}

} // namespace

// Returns the path of modules.txt. The file is written before Commit, so a failed write throws
// before the commit is reached.
QString CompileMenuList(db::Database& d, const QString& station)
{
    const QString list = QStringLiteral("_MenuList");
    const QString copy = schema::StationTableName(schema::kMenuListPrefix, station);
    db::Transaction tx(d);
    if (!RecordsetOpens(d, list))
        d.Execute(QStringLiteral("CREATE TABLE [_MenuList] ([No] SHORT, [Name] TEXT(50), [Desc] TEXT(255))"));
    // The previous copy is dropped so that SELECT INTO can recreate it from the list as it was
    // before this run.
    if (RecordsetOpens(d, copy))
        d.Execute(QStringLiteral("DROP TABLE ") + db::SqlName(copy));
    d.Execute(QStringLiteral("SELECT * INTO ") + db::SqlName(copy) + QStringLiteral(" FROM [_MenuList]"));
    d.Execute(QStringLiteral("DELETE * FROM [_MenuList]"));

    QString text;
    int n = 1;
    // n is shared by both loops, so toolbar buttons are numbered on from the last menu entry.
    // Entry 3 with description D and control c adds the text line "03. D, c".
    auto add = [&](const QString& name, const QString& desc, const QString& line) {
        d.Execute(QStringLiteral("INSERT INTO [_MenuList] ([No], [Name], [Desc]) VALUES (?, ?, ?)"), {n, name, desc});
        text += number00(n) + line + QLatin1Char('\n');
        ++n;
    };
    for (const auto& [control, rawCaption] : menuControls()) {
        const QString caption = noAmpersands(rawCaption);
        // The caption as a piece of "Exit, -": Exit, the separators and empty captions.
        if (caption.isEmpty() || QStringLiteral("Exit, -").contains(caption))
            continue;
        const QString path = MenuPath(control, QStringLiteral("_"));
        // With no menu path, the description is just the caption.
        const QString desc = (path.isEmpty() ? QString() : path + QStringLiteral(": ")) + caption;
        add(control, desc, QStringLiteral(". ") + desc + QStringLiteral(", ") + control);
    }
    for (const shell::ToolbarButtonDef& b : shell::ToolbarTable()) {
        // Toolbar buttons without a key are left out.
        if (b.key.isEmpty())
            continue;
        const QString caption = noAmpersands(b.caption);
        add(b.key, QStringLiteral("Button: ") + caption,
            QStringLiteral(". Button: ") + caption + QStringLiteral(", ") + b.key);
    }
    text += QStringLiteral("\n\nAbove List also added to table, _MenuList on ") +
            QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")) + QLatin1Char('\n');
    const QString path = ProgramFolder() + QStringLiteral("modules.txt");
    writeFile(path, text);
    tx.Commit();
    return path;
}

// Numbers every menu entry from 1, with no captions skipped, as "number,caption,control" lines,
// and returns the file's path.
QString WriteMenusCsv()
{
    QString text;
    int n = 0;
    for (const auto& [control, caption] : menuControls())
        text += QString::number(++n) + QLatin1Char(',') + noAmpersands(caption) + QLatin1Char(',') + control +
                QLatin1Char('\n');
    const QString path = ProgramFolder() + QStringLiteral("menus.csv");
    writeFile(path, text);
    return path;
}

void ExportMenus()
{
    OpenInNotepad(WriteMenusCsv());
}

frmModsList::frmModsList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmModsList"));
    setWindowTitle(MakeCaption(QStringLiteral("Compile Menu List")));
    setModal(false);
    // The window is deleted on close, so the QPointer in ShowForm goes null and the next call
    // builds a new window.
    setAttribute(Qt::WA_DeleteOnClose);
    Text1 = new QLineEdit(QStringLiteral("Recompile menu & toolbar options into table, _MenuList"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFrame(false);
    Text1->setReadOnly(true);
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setStyleSheet(QStringLiteral("background: palette(button);"));
    Text1->setMinimumWidth(360);
    cmdCompile = MakeButton(this, QStringLiteral("cmdCompile"), QStringLiteral("&Compile"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCompile);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text1);
    layout->addLayout(buttons);
    ui::Connect(cmdCompile, &QPushButton::clicked, this, [this] {
        // The button stays disabled until the window closes, so each window runs one compile.
        cmdCompile->setEnabled(false);
        const QString path = CompileMenuList(*gDB, gStationID);
        close();
        OpenInNotepad(path);
    });
    ui::Connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmModsList::ShowForm()
{
    // One window at a time: an open one is raised and focused rather than duplicated.
    static QPointer<frmModsList> instance;
    if (!instance)
        instance = new frmModsList();
    instance->show();
    instance->raise();
    instance->activateWindow();
}

} // namespace maintenance
