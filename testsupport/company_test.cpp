/*
 * Surrounds each company test with a fresh program state. SetUp empties the globals and the
 * subsystem registry, makes the TempCompany and points the program's globals at it. TearDown
 * checks that no error escaped a handler, then clears the registry, gDB and the company in that
 * order before emptying the state again. The query helpers run on the test's own connection. The
 * control helpers drive widgets by sending the events or signals a user's action would.
 */
#include "testsupport/company_test.h"

#include "core/globals.h"
#include "core/subsystems.h"
#include "db/database.h"
#include "db/db.h"
#include "testsupport/scratch_server.h"
#include "ui/guard.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QMouseEvent>
#include <sqlite3.h>

using namespace core;

namespace testsupport {

void CompanyTest::SetUp()
{
    ui::EnsureApplication();
    // Counted before the test, so errors that escaped in earlier tests do not fail this one.
    m_escapedBefore = ui::EscapedErrors();
    ResetProgramState();
    core::Subsystems().Clear();
    co = std::make_unique<TempCompany>(m_withDemoData, backend());
    gDB = co->dbPtr();
    gDBFile = co->cvPath();
    gMiscDBFile = co->miscPath();
    gAppPath = co->folder();
    gIniFile = co->folder() + QStringLiteral("corvane.ini");
}

void CompanyTest::TearDown()
{
    // Every handler keeps its errors at its own boundary: none unwinds through Qt's event code.
    EXPECT_EQ(ui::EscapedErrors(), m_escapedBefore) << "an error escaped its handler (the error log names it)";
    core::Subsystems().Clear();
    // gDB is dropped before co, so no copy of the connection outlives the company's folder.
    gDB.reset();
    co.reset();
    ResetProgramState();
}

vb::Variant CompanyTest::scalar(const QString& sql, const std::vector<vb::Variant>& params)
{
    auto rs = db().OpenRecordset(sql, params);
    return rs->Eof() ? vb::Variant() : (*rs)[0].Value();
}

long CompanyTest::count(const QString& table, const QString& where, const std::vector<vb::Variant>& params)
{
    QString sql = QStringLiteral("SELECT Count(*) FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // Count(*) always gives one row, so scalar never returns Empty here; an empty where counts the
    // whole table.
    return long(scalar(sql, params).toLong());
}

QStringList CompanyTest::values(const QString& sql, const std::vector<vb::Variant>& params)
{
    QStringList all;
    for (auto rs = db().OpenRecordset(sql, params); !rs->Eof(); rs->MoveNext())
        for (int i = 0; i < rs->Fields().Count(); ++i)
        {
            // A Null is told from "": a save that changes nothing leaves a Null as it was.
            const vb::Variant v = rs->Fields()[i].Value();
            // Each entry is "Name=value", e.g. a row with Reg Null and InYard 3 gives "Reg=<null>"
            // and "InYard=3".
            all << rs->Fields()[i].Name() + QLatin1Char('=') + (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
    return all;
}

void CompanyTest::emptyTextsToNull(const QString& table, const QString& where, const std::vector<vb::Variant>& params)
{
    QStringList columns;
    // Collects each text or memo column holding "" in any matching row, once per name. The UPDATE
    // then nulls that column in every row the condition matches, not only in those that held "".
    for (auto rs = db().OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where), params); !rs->Eof(); rs->MoveNext())
        for (int i = 0; i < rs->Fields().Count(); ++i) {
            const db::Field& f = rs->Fields()[i];
            if ((f.Type() == db::dbText || f.Type() == db::dbMemo) && !f.Value().isNull() && f.Value().toString().isEmpty() &&
                !columns.contains(f.Name()))
                columns << f.Name();
        }
    for (const QString& c : columns)
        db().Execute(QStringLiteral("UPDATE %1 SET [%2] = NULL WHERE %3").arg(table, c, where), params);
}

void CompanyTest::refuseUpdates(const QString& table, const QString& column, const QString& oldCondition)
{
    // The process-wide counter makes trigger names refuse_1, refuse_2 and so on, so triggers added
    // in one test never clash.
    static int made = 0;
    const QString name = QStringLiteral("refuse_%1").arg(++made);
    // With a column named, only an UPDATE that sets that column fires the trigger.
    const QString of = column.isEmpty() ? QString() : QStringLiteral(" OF \"%1\"").arg(column);
    if (co->onServer()) {
        // Straight to the server: the data layer makes no triggers.
        testsupport::ExecOnServer(co->cvPath(),
                                  QStringLiteral("CREATE FUNCTION main.%1() RETURNS trigger LANGUAGE plpgsql AS "
                                                 "$$BEGIN RAISE EXCEPTION 'refused'; END$$; "
                                                 "CREATE TRIGGER %1 BEFORE UPDATE%2 ON main.\"%3\" FOR EACH ROW%4 "
                                                 "EXECUTE FUNCTION main.%1()")
                                      .arg(name, of, table,
                                           oldCondition.isEmpty() ? QString() : QStringLiteral(" WHEN (%1)").arg(oldCondition)));
        return;
    }
    // RAISE(ABORT) fails the whole UPDATE statement with the message "refused".
    const QByteArray sql = QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE%2 ON \"%3\"%4 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                               .arg(name, of, table,
                                    oldCondition.isEmpty() ? QString() : QStringLiteral(" WHEN ") + oldCondition)
                               .toUtf8();
    char* error = nullptr;
    // Run on the raw handle; SQLite's error text is copied, freed with sqlite3_free, then thrown
    // along with the SQL.
    if (sqlite3_exec(db().handle(), sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        throw db::DbError(text, QString::fromUtf8(sql));
    }
}

// Linux only: a thread counts when its /proc task comm equals the process's own comm; an
// unreadable comm reads as empty.
int PlainThreadCount()
{
    auto name = [](const QString& task) {
        QFile f(task + "/comm");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray own = name("/proc/self");
    int n = 0;
    const QDir tasks("/proc/self/task");
    for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        n += name(tasks.filePath(t)) == own ? 1 : 0;
    return n;
}

void userClick(QAbstractButton* button)
{
    // Clicked at the button's centre in its own coordinates, mapped to screen coordinates for the
    // event.
    const QPointF pos = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    // A press followed by a release inside the button is what makes QAbstractButton emit clicked.
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
}

void leave(QWidget* w)
{
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

void enter(QWidget* w)
{
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

void pick(QComboBox* c, int index)
{
    c->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for user picks, so it is
    // emitted by hand to run the handlers bound to it, even when index was already current.
    emit c->activated(index);
}

void selectLine(QWidget* f, int row)
{
    QTreeWidget* l = lvw(f);
    l->setCurrentItem(l->topLevelItem(row));
}

} // namespace testsupport
