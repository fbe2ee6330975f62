#include "testsupport/company_test.h"

#include "core/globals.h"
#include "core/subsystems.h"
#include "db/database.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>

using namespace core;

namespace testsupport {

void CompanyTest::SetUp()
{
    ui::EnsureApplication();
    ResetProgramState();
    core::Subsystems().Clear();
    co = std::make_unique<TempCompany>(m_withDemoData, m_on);
    gDB = co->dbPtr();
    gAppPath = co->folder();
    gIniFile = co->folder() + QStringLiteral("corvane.ini");
}

void CompanyTest::TearDown()
{
    core::Subsystems().Clear();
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
    return long(scalar(sql, params).toLong());
}

void userClick(QAbstractButton* button)
{
    const QPointF pos = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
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
    emit c->activated(index);
}

void selectLine(QWidget* f, int row)
{
    QTreeWidget* l = lvw(f);
    l->setCurrentItem(l->topLevelItem(row));
}

} // namespace testsupport
