#include "core/globals.h"
#include "core/savelock.h"
#include "db/db.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace core;

namespace {

QString setQuestion(const QString& holder)
{
    return "Waiting for a Lock Release from Station '" + holder + "' !  Is Anyone in the Middle of Saving a Record ?";
}
QString clearQuestion(const QString& holder)
{
    return "Wating for a Lock Release from Station '" + holder + "' !  Is Anyone in the Middle of Saving a Record ?";
}
const int kQuestion = ui::vbQuestion | ui::vbYesNo;
const int kWarning = ui::vbExclamation | ui::vbYesNo | ui::vbDefaultButton2; // No unless the user means it

// Two stations of one company, each with its own connection to cv.mdb.
class SaveLock : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        gDB.reset(); // each test says which station's connection is the program's
        a = co->dbPtr();
        b = db::Database::Open(co->cvPath());
        // Both as the program opens its own: the lock's questions are its boxes.
        a->SetAsker(ui::MsgBox);
        b->SetAsker(ui::MsgBox);
        a->Execute("DELETE FROM [LOCK]");
    }
    void TearDown() override
    {
        SetSystemLockQuestionDelay(0);
        b->Close();
        CompanyTest::TearDown();
    }

    // Every row of LOCK: the holder, "<null>" for Null.
    QStringList lockRows()
    {
        QStringList out;
        for (auto rs = a->OpenRecordset("LOCK"); !rs->Eof(); rs->MoveNext())
            out << ((*rs)["iD"].isNull() ? QStringLiteral("<null>") : (*rs)["iD"].toString());
        return out;
    }
    void setHolder(const QString& id) { a->Execute("UPDATE [LOCK] SET iD = ?", {vb::Variant(id)}); }

    std::shared_ptr<db::Database> a, b;
};

using SaveLockBoth = testsupport::OnBothBackends<SaveLock>;
CV_BOTH_BACKENDS(SaveLockBoth);

TEST_P(SaveLockBoth, FreeOrOwnLockNeedsNoWait)
{
    ui::ScriptedModals modals; // nothing may be shown
    gDB = a;
    SetSystemLock("PCA"); // an empty table: the row is made and taken
    EXPECT_EQ(lockRows(), QStringList{"PCA"});
    // A wait keeps the windows alive: an event due at once would run in it.
    bool waited = false;
    QTimer::singleShot(0, [&] { waited = true; });
    SetSystemLock("PCA"); // already its own
    ClearSystemLock(*b, "PCA"); // the same station through another connection
    EXPECT_EQ(lockRows(), QStringList{""});
    ClearSystemLock("PCA"); // free: nothing to do
    EXPECT_FALSE(waited);
    QCoreApplication::processEvents();

    a->Execute("DELETE FROM [LOCK]");
    ClearSystemLock("PCA"); // an empty table gets its row, empty, not Null
    EXPECT_EQ(lockRows(), QStringList{""});
    setHolder(QString());
    a->Execute("UPDATE [LOCK] SET iD = Null");
    SetSystemLock(*b, "PCB"); // Null counts as free
    EXPECT_EQ(lockRows(), QStringList{"PCB"});
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

TEST_P(SaveLockBoth, SecondStationWaitsUntilTheFirstReleases)
{
    ui::ScriptedModals modals; // released long before the question is due
    SetSystemLock(*a, "PCA");
    QStringList seenWhileWaiting;
    QElapsedTimer t;
    t.start(); // before the release is set going, however late the wait starts
    // A precise timer: a coarse one may fire up to 5% early.
    QTimer::singleShot(400, Qt::PreciseTimer, [&] {
        seenWhileWaiting = lockRows();
        ClearSystemLock(*a, "PCA");
    });
    SetSystemLock(*b, "PCB");
    EXPECT_GE(t.elapsed(), 400);
    EXPECT_EQ(seenWhileWaiting, QStringList{"PCA"});
    EXPECT_EQ(lockRows(), QStringList{"PCB"});
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

TEST_P(SaveLockBoth, QuestionsThenTakeOver)
{
    SetSystemLockQuestionDelay(300);
    SetSystemLock(*a, "pcb"); // differs only in letter case: another station
    ui::ScriptedModals modals;
    modals.expectMsg(setQuestion("pcb"), ui::vbYes, "Set System Lock", kQuestion) // someone is saving
        .expectMsg(setQuestion("pcb"), ui::vbNo, "Set System Lock", kQuestion)
        .expectMsg("Clear Lock Anyway ?", ui::vbNo, "Clear System Lock", kWarning) // keeps waiting
        .expectMsg(setQuestion("pcb"), ui::vbNo, "Set System Lock", kQuestion)
        .expectMsg("Clear Lock Anyway ?", ui::vbYes, "Clear System Lock", kWarning);
    SetSystemLock(*b, "PCB");
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_EQ(lockRows(), QStringList{"PCB"});
}

TEST_P(SaveLockBoth, ReleaseByAnotherStationLeavesTheLockAlone)
{
    // Polls every second: asked at the second poll, released by PCB before it would be asked again.
    SetSystemLockQuestionDelay(1500);
    SetSystemLock(*b, "PCB");
    {
        // PCA finds PCB's lock: it waits, and "someone is saving" then "don't clear" keeps it so,
        // until PCB itself releases.
        ui::ScriptedModals modals;
        modals.expectMsg(clearQuestion("PCB"), ui::vbYes, "Clear System Lock", kQuestion)
            .expectMsg("Clear Lock Anyway ?", ui::vbNo, "Clear System Lock", kWarning);
        QStringList seen;
        QTimer::singleShot(3000, [&] {
            seen = lockRows();
            ClearSystemLock(*b, "PCB");
        });
        ClearSystemLock(*a, "PCA");
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(seen, QStringList{"PCB"});
        EXPECT_EQ(lockRows(), QStringList{""});
    }
    {
        // "Nobody is saving" clears it at once, without the second question.
        SetSystemLock(*b, "PCB");
        ui::ScriptedModals modals;
        modals.expectMsg(clearQuestion("PCB"), ui::vbNo, "Clear System Lock", kQuestion);
        ClearSystemLock(*a, "PCA");
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(lockRows(), QStringList{""});
    }
}

// The holder changes while the user is being asked: only the holder the user agreed to clear
// is replaced; the question then comes again naming the new one.
TEST_P(SaveLockBoth, TakeOverReplacesOnlyTheHolderAgreedTo)
{
    SetSystemLockQuestionDelay(300);
    auto c = db::Database::Open(co->cvPath());
    for (bool setting : {true, false}) {
        a->Execute("DELETE FROM [LOCK]");
        SetSystemLock(*a, "PCA");
        QStringList prompts;
        // Questions are answered "nobody is saving", "Clear Lock Anyway ?" with Yes.
        ui::ModalResponder previous = ui::SetModalResponder([&](const ui::ModalRequest& r) {
            if (prompts.isEmpty()) { // while PCA is named, PCA frees it and PCC takes it
                ClearSystemLock(*a, "PCA");
                SetSystemLock(*c, "PCC");
            }
            prompts << r.title + " | " + r.prompt;
            ui::ModalAnswer answer;
            answer.button = r.prompt.startsWith("Clear Lock") ? ui::vbYes : ui::vbNo;
            return answer;
        });
        if (setting) {
            SetSystemLock(*b, "PCB");
            EXPECT_EQ(lockRows(), QStringList{"PCB"});
            EXPECT_EQ(prompts, QStringList({"Set System Lock | " + setQuestion("PCA"), "Clear System Lock | Clear Lock Anyway ?",
                                            "Set System Lock | " + setQuestion("PCC"),
                                            "Clear System Lock | Clear Lock Anyway ?"}));
        } else {
            ClearSystemLock(*b, "PCB");
            EXPECT_EQ(lockRows(), QStringList{""});
            EXPECT_EQ(prompts, QStringList({"Clear System Lock | " + clearQuestion("PCA"),
                                            "Clear System Lock | " + clearQuestion("PCC")}));
        }
        ui::SetModalResponder(previous);
    }
    c->Close();
}

// The lock asks whom its connection names, with the texts, buttons and titles of its boxes, and
// acts on the answers. PCB waits on PCA's lock; when the answers given run out, PCA lets go and
// the questions are answered "someone is saving", then "don't clear".
TEST_P(SaveLockBoth, AsksThroughTheConnectionsAsker)
{
    const QString setAsked = "Set System Lock | " + setQuestion("PCA");
    const QString clearAsked = "Clear System Lock | " + clearQuestion("PCA");
    const QString anyway = "Clear System Lock | Clear Lock Anyway ?";
    const QString released = "(PCA lets go)";
    struct Case {
        const char* what;
        bool setting;
        QList<int> answers;
        QStringList asked;
    };
    const int yes = ui::vbYes, no = ui::vbNo;
    const Case cases[] = {
        {"taken over", true, {no, yes}, {setAsked, anyway}},
        {"someone is saving: waits", true, {yes}, {setAsked, setAsked, released}},
        {"not cleared: waits", true, {no, no}, {setAsked, anyway, setAsked, released}},
        {"nobody is saving: cleared", false, {no}, {clearAsked}},
        {"cleared anyway", false, {yes, yes}, {clearAsked, anyway}},
        {"not cleared: waits", false, {yes, no}, {clearAsked, anyway, clearAsked, released, anyway}},
    };
    SetSystemLockQuestionDelay(300);
    SetSystemLock(*a, "PCA"); // the row made
    ui::ScriptedModals none; // no box: the asker is not the program's
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting ? "setting, " : "clearing, ") + c.what);
        setHolder("PCA");
        QStringList asked;
        QList<int> answers = c.answers;
        b->SetAsker([&](const QString& text, int buttons, const QString& title) {
            const bool clearAnyway = text == "Clear Lock Anyway ?";
            EXPECT_EQ(buttons, clearAnyway ? kWarning : kQuestion) << text.toStdString();
            asked << title + " | " + text;
            if (!answers.isEmpty())
                return answers.takeFirst();
            if (lockRows() == QStringList{"PCA"}) {
                ClearSystemLock(*a, "PCA");
                asked << released;
            }
            return clearAnyway ? no : yes;
        });
        if (c.setting)
            SetSystemLock(*b, "PCB");
        else
            ClearSystemLock(*b, "PCB");
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(lockRows(), QStringList{c.setting ? "PCB" : ""});
        b->SetAsker({});
    }
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
}

// A connection with no one to ask (a batch's, a test's, the command-line program's) shows no box
// and takes each question as a box nobody answers, No: a take waits until the holder lets go, a
// release clears the holder's lock once the wait is long enough to ask.
TEST_P(SaveLockBoth, WithNoOneToAskATakeWaitsAndAReleaseClears)
{
    SetSystemLockQuestionDelay(300);
    auto nobody = db::Database::Open(co->cvPath());
    ui::ScriptedModals none;
    SetSystemLock(*a, "PCA");
    QElapsedTimer t;
    t.start();
    // A precise timer: a coarse one may fire up to 5% early.
    QTimer::singleShot(2500, Qt::PreciseTimer, [&] { ClearSystemLock(*a, "PCA"); }); // several questions' time
    SetSystemLock(*nobody, "PCB");
    EXPECT_GE(t.elapsed(), 2500);
    EXPECT_EQ(lockRows(), QStringList{"PCB"});

    setHolder("PCA");
    t.restart();
    ClearSystemLock(*nobody, "PCB");
    EXPECT_GE(t.elapsed(), 300);
    EXPECT_EQ(lockRows(), QStringList{""});
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    nobody->Close();
}

} // namespace

// Released inside a transaction, the lock is free exactly when that transaction commits: other
// stations see it held until then, and a rollback keeps it held. Only the station's own lock is
// released, and a station's ID compares exactly.
TEST_P(SaveLockBoth, ReleaseWithATransactionFreesTheLockAtItsCommit)
{
    ui::ScriptedModals modals; // nothing may be shown
    gDB = a;
    SetSystemLock("PCA");
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        db::Transaction tx(*a);
        a->Execute("INSERT INTO Opts (Stn, Form, Opts) VALUES ('PCA', 'run', 'x')");
        EXPECT_TRUE(ReleaseSystemLockWith(*a, "PCA"));
        EXPECT_EQ(b->Value("SELECT iD FROM [LOCK]").toString(), "PCA");
        if (commit)
            tx.Commit();
        else
            tx.Rollback();
        EXPECT_EQ(b->Value("SELECT iD FROM [LOCK]").toString(), commit ? "" : "PCA");
        EXPECT_EQ(b->Value("SELECT Count(*) FROM Opts WHERE Form = 'run'").toLong(), commit ? 1 : 0);
    }

    for (const char* other : {"PCB", "pca"}) {
        SCOPED_TRACE(other);
        setHolder(other);
        db::Transaction tx(*a);
        EXPECT_FALSE(ReleaseSystemLockWith(*a, "PCA"));
        tx.Commit();
        EXPECT_EQ(lockRows(), QStringList{other});
    }
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}
