// The error boundary: a handler that throws is reported in the user's words with the reason,
// logged, and the event loop goes on; what is not an error passes through.
#include "ui/guard.h"
#include "ui/scripted.h"

#include <QCloseEvent>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct NotAnError {};

class GuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::EnsureApplication();
        ui::SetAppTitle("Corvane");
        ASSERT_TRUE(dir.isValid());
        ui::SetErrorLogFile(dir.filePath("errors.log"));
    }
    void TearDown() override { ui::SetErrorLogFile(QString()); }
    QString log()
    {
        QFile f(dir.filePath("errors.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir;
};

void clickAsTheUserDoes(QPushButton* b)
{
    const QPointF pos = QRectF(b->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, pos, b->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(b, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, b->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(b, &release);
}

} // namespace

TEST_F(GuardTest, GuardReportsTheFailureAndSaysWhetherItRan)
{
    ui::ScriptedModals script;
    script.expectMsg("Recount could not be completed:\n\ndisk I/O error", ui::vbOK, "Corvane: Error",
                     ui::vbCritical);
    EXPECT_FALSE(ui::Guard("Recount", [] { throw std::runtime_error("disk I/O error"); }));
    bool ran = false;
    EXPECT_TRUE(ui::Guard("Recount", [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    EXPECT_TRUE(log().contains("Recount: disk I/O error")) << log().toStdString();

    // A deliberate way out is not an error: it is neither reported nor stopped.
    EXPECT_THROW(ui::Guard("Exit", [] { throw NotAnError{}; }), NotAnError);
}

// The program's application keeps what its process makes from users outside the owner's group,
// whatever umask the process was started with: the error log, like the company's files, names
// customers.
TEST_F(GuardTest, WhatTheProgramWritesIsKeptFromOthers)
{
    ui::ScriptedModals script;
    script.expectMsg("Recount could not be completed");
    EXPECT_FALSE(ui::Guard("Recount", [] { throw std::runtime_error("customer SMITH01: disk I/O error"); }));
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    const QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::exists(dir.filePath("errors.log")));
    EXPECT_EQ(QFile::permissions(dir.filePath("errors.log")) & others, QFileDevice::Permissions()) << "the error log";
}

TEST_F(GuardTest, ASlotThatThrowsDuringEventDeliveryIsReportedAndTheLoopGoesOn)
{
    QWidget form;
    form.setWindowTitle("Corvane: Lorry Details");
    auto* save = new QPushButton("&Save", &form);
    (new QVBoxLayout(&form))->addWidget(save);
    int clicks = 0;
    ui::Connect(save, &QPushButton::clicked, [&] {
        if (++clicks == 1)
            throw std::runtime_error("database is locked");
    });
    form.show();

    ui::ScriptedModals script;
    script.expectMsg("Save (Corvane: Lorry Details) could not be completed:\n\ndatabase is locked", ui::vbOK,
                     "Corvane: Error");
    clickAsTheUserDoes(save);
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    EXPECT_FALSE(save->isDown()) << "the button is not left pressed";

    clickAsTheUserDoes(save); // the second click works
    EXPECT_EQ(clicks, 2);
    bool delivered = false;
    QMetaObject::invokeMethod(
        &form, [&] { delivered = true; }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered);
    EXPECT_FALSE(log().contains("escaped")) << "the error stopped at the slot, short of Qt's event code";
}

class Counter : public QObject {
    Q_OBJECT
public:
    void recount(int n)
    {
        if (n > 0)
            throw std::runtime_error("disk I/O error");
    }
signals:
    void changed(int n, const QString& why);
};

// Each form of connection runs its slot at the boundary, described by the event being delivered
// or, outside one, by the sender; a slot may take fewer arguments than the signal gives.
TEST_F(GuardTest, EveryFormOfConnectionRunsItsSlotAtTheBoundary)
{
    QWidget form;
    form.setWindowTitle("Corvane: Skip Types");
    auto* button = new QPushButton("&Recount", &form);
    Counter counter;
    int seen = 0;
    const auto fail = [] { throw std::runtime_error("disk I/O error"); };
    const auto click = [&] { clickAsTheUserDoes(button); };
    const auto emitChanged = [&] { emit counter.changed(3, "disk I/O error"); };
    const QString byClick = "Recount (Corvane: Skip Types) could not be completed:\n\ndisk I/O error";
    const QString byEmit = "The operation could not be completed:\n\ndisk I/O error";
    struct Case {
        const char* form;
        std::function<QMetaObject::Connection()> connect;
        std::function<void()> trigger;
        QString message;
    };
    const Case cases[] = {
        {"lambda", [&] { return ui::Connect(button, &QPushButton::clicked, fail); }, click, byClick},
        {"lambda with context and type",
         [&] {
             return ui::Connect(
                 button, &QPushButton::clicked, &counter, [&](bool) { fail(); }, Qt::DirectConnection);
         },
         click, byClick},
        {"member taking fewer arguments",
         [&] { return ui::Connect(&counter, &Counter::changed, &counter, &Counter::recount); }, emitChanged, byEmit},
        {"lambda taking every argument",
         [&] {
             return ui::Connect(&counter, &Counter::changed, [&](int n, const QString& why) {
                 seen = n;
                 throw std::runtime_error(why.toStdString());
             });
         },
         emitChanged, byEmit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const QMetaObject::Connection link = c.connect();
        ui::ScriptedModals script;
        script.expectMsg(c.message);
        c.trigger();
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
        QObject::disconnect(link);
    }
    EXPECT_EQ(seen, 3);
    EXPECT_FALSE(log().contains("escaped")) << log().toStdString();
}

// A slot that sets off another in its turn is one handler: the inner error stops the outer slot,
// as a plain call's would, and is reported once.
TEST_F(GuardTest, ASlotSetOffByAnotherLeavesItsErrorToThatOne)
{
    QWidget form;
    form.setWindowTitle("Corvane: Lorry Details");
    auto* save = new QPushButton("&Save", &form);
    Counter counter;
    bool carriedOn = false;
    ui::Connect(&counter, &Counter::changed, &counter, &Counter::recount);
    ui::Connect(save, &QPushButton::clicked, [&] {
        emit counter.changed(1, QString());
        carriedOn = true;
    });
    ui::ScriptedModals script;
    script.expectMsg("Save (Corvane: Lorry Details) could not be completed:\n\ndisk I/O error");
    clickAsTheUserDoes(save);
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    EXPECT_FALSE(carriedOn);
}

class Unguarded : public QObject {
    Q_OBJECT
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("disk I/O error");
        return QObject::event(e);
    }
};

class ClosingForm : public QWidget {
protected:
    void closeEvent(QCloseEvent* e) override
    {
        ui::Handle(this, [&] {
            e->ignore();
            throw std::runtime_error("database is locked");
        });
    }
};

// An overridden event handler runs its body at the boundary; what escapes every boundary is only
// logged by the application, the last resort, and the loop goes on.
TEST_F(GuardTest, EventHandlersRunAtTheBoundaryAndTheApplicationOnlyLogsWhatEscapes)
{
    ClosingForm form;
    form.setWindowTitle("Corvane: Lorry Details");
    form.show();
    {
        ui::ScriptedModals script;
        script.expectMsg("Corvane: Lorry Details could not be completed:\n\ndatabase is locked");
        EXPECT_FALSE(form.close());
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    }

    // An unguarded handler: no box, a line that names it.
    ui::ScriptedModals none;
    Unguarded target;
    const int escaped = ui::EscapedErrors();
    QEvent event(QEvent::User);
    EXPECT_TRUE(QCoreApplication::sendEvent(&target, &event));
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    EXPECT_TRUE(log().contains("Unguarded: disk I/O error (escaped its handler's boundary)")) << log().toStdString();
    EXPECT_EQ(ui::EscapedErrors(), escaped + 1);
    bool delivered = false;
    QMetaObject::invokeMethod(
        &target, [&] { delivered = true; }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered);
}

TEST_F(GuardTest, TargetsAreDescribedInTheUsersWords)
{
    QWidget form;
    form.setWindowTitle("Corvane: Skip Types");
    QPushButton save("Save...", &form);
    QPushButton untitled(&form);
    QMenu menu;
    QAction* a = menu.addAction("&Lorries...");
    menu.setActiveAction(a);
    EXPECT_EQ(ui::DescribeTarget(&save), "Save (Corvane: Skip Types)");
    EXPECT_EQ(ui::DescribeTarget(&untitled), "Corvane: Skip Types");
    EXPECT_EQ(ui::DescribeTarget(a), "Lorries");
    EXPECT_EQ(ui::ErrorMessage("", "x"), "The operation could not be completed:\n\nx");
}

#include "guard_tests.moc"
