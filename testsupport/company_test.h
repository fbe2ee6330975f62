// The base of every test that works on a company: a fresh company (TempCompany) made the
// program's one connection (gDB), with the program folder and corvane.ini path in its folder,
// the program-wide state and the subsystem registry emptied before and after each test, and
// the helpers the tests share: a single value or a row count from the database, and controls
// of a form found by name and used as the user would.
//
//   class LorryTest : public testsupport::CompanyTest {
//   public:
//       LorryTest() : CompanyTest(true) {}     // with the demonstration company's rows
//   };
//   TEST_F(LorryTest, Saves) { ... EXPECT_EQ(count("Lorries", "Reg = ?", {"AB12 CDE"}), 1); }
//
// A fixture that needs more state sets it in its own SetUp after calling this one's. A suite run
// on both backends is OnBothBackends<Fixture> (testsupport/backends.h): its company database is
// then also on the tests' server.
#pragma once

#include "testsupport/company_fixture.h"
#include "vb/variant.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace db {
class Database;
}

namespace testsupport {

class CompanyTest : public ::testing::Test {
protected:
    explicit CompanyTest(bool withDemoData = false, Backend on = Backend::File) : m_withDemoData(withDemoData), m_on(on) {}

    void SetUp() override;
    void TearDown() override;
    // The backend of the company database: the one the constructor names (a file by default),
    // or each in turn in a suite run on both.
    virtual Backend backend() const { return m_on; }

    db::Database& db() { return co->db(); }
    // The first column of the first row of a query; Empty when there is no row.
    vb::Variant scalar(const QString& sql, const std::vector<vb::Variant>& params = {});
    // The rows of a table, or of those matching a condition.
    long count(const QString& table, const QString& where = QString(), const std::vector<vb::Variant>& params = {});
    // Every value of every row a query returns, in order, a Null as "": what a save tells apart.
    QStringList values(const QString& sql, const std::vector<vb::Variant>& params = {});
    // The rows of a table meeting a condition as a row written before its texts were filled is:
    // every text column holding "" set to Null.
    void emptyTextsToNull(const QString& table, const QString& where, const std::vector<vb::Variant>& params = {});
    // A fault in the middle of a routine's writes: from now on the company database refuses,
    // with the error "refused", an UPDATE of table (of column, when one is named) whose old
    // row meets oldCondition (SQL on OLD, names in double quotes: OLD."InvoiceNumber" = 5).
    void refuseUpdates(const QString& table, const QString& column = QString(), const QString& oldCondition = QString());

    std::unique_ptr<TempCompany> co;

private:
    bool m_withDemoData;
    Backend m_on;
    int m_escapedBefore = 0;
};

// ---- Controls of a form, by name -------------------------------------------------------------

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
// The button's click handler, run directly.
inline void click(QWidget* f, const char* name) { ctl<QPushButton>(f, name)->click(); }
// A mouse click delivered as events, as the user's click is, so it meets the program's error
// boundary on the way.
void userClick(QAbstractButton* button);
// The threads of this process bearing its own name, as a plain std::thread does (the ones Qt
// starts for itself are named): a worker left running shows here.
int PlainThreadCount();
// Leaving a control (its LostFocus) and entering it (its GotFocus).
void leave(QWidget* w);
void enter(QWidget* w);
// A pick from a combo's list, by entry index.
void pick(QComboBox* c, int index);
void selectLine(QWidget* f, int row);
inline QString cell(QWidget* f, int row, int col) { return lvw(f)->topLevelItem(row)->text(col); }

} // namespace testsupport
