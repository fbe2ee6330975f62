// The set-up of the reference form tests: a company database made current (gDB), the VAT cache
// loaded, and small helpers that act on a form's controls by name as the user would.
#pragma once

#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"
#include "refdata/vat.h"
#include "testsupport/company_fixture.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

class RefFormsTest : public ::testing::Test {
protected:
    explicit RefFormsTest(bool withDemoData = true) : co(withDemoData) {}

    void SetUp() override
    {
        ui::EnsureApplication();
        gDB = co.dbPtr();
        gAppTitle = QStringLiteral("Corvane");
        gVATCodes.fill(QString());
        gVATRates.fill(0);
        LoadVATTable();
    }
    void TearDown() override
    {
        gVATCodes.fill(QString());
        gVATRates.fill(0);
        ResetProgramState();
    }

    db::Database& db() { return co.db(); }
    vb::Variant scalar(const QString& sql, const std::vector<vb::Variant>& params = {})
    {
        auto rs = db().OpenRecordset(sql, params);
        return rs->Eof() ? vb::Variant() : (*rs)[0].Value();
    }
    long count(const QString& table) { return long(scalar("SELECT Count(*) FROM " + table).toLong()); }

    testsupport::TempCompany co;
};

template <class T>
T* ctl(QWidget* form, const char* name)
{
    T* w = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << "no control " << name;
    return w;
}

inline QLineEdit* txt(QWidget* f, const char* name) { return ctl<QLineEdit>(f, name); }
inline QComboBox* cbo(QWidget* f, const char* name) { return ctl<QComboBox>(f, name); }
inline QTreeWidget* lvw(QWidget* f) { return ctl<QTreeWidget>(f, "lvw"); }
inline void click(QWidget* f, const char* name) { ctl<QPushButton>(f, name)->click(); }

// Leaving a control (its LostFocus).
inline void leave(QWidget* w)
{
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}
inline void enter(QWidget* w)
{
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}
// A pick from a combo's list, by entry index.
inline void pick(QComboBox* c, int index)
{
    c->setCurrentIndex(index);
    emit c->activated(index);
}
inline void selectLine(QWidget* f, int row)
{
    QTreeWidget* l = lvw(f);
    l->setCurrentItem(l->topLevelItem(row));
}
inline QString cell(QWidget* f, int row, int col) { return lvw(f)->topLevelItem(row)->text(col); }
