// The error boundary: a handler that throws is reported in the user's words with the reason,
// logged, and the event loop goes on; what is not an error passes through.
#include "ui/guard.h"
#include "ui/scripted.h"

#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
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
    QObject::connect(save, &QPushButton::clicked, [&] {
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
