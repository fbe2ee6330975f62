// Alt and a letter on a window of its own, pressed as the user presses it (through the shortcut
// map): the one control with the letter acts at the first press, a letter controls share moves
// the focus between them and none acts, a disabled control keeps its letter and does nothing.
#include "ui/scripted.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A dialog with a control of every kind that carries a mnemonic, in this tab order.
struct Dialog {
    // Owns every control. The test builds a fresh Dialog for each case, so no ticked box or
    // current tab carries over from one case to the next.
    QDialog d;
    QLineEdit* start = nullptr;
    QTabWidget* tabs = nullptr; // "&General", "&Notes", "&Weights"
    std::map<QString, QAbstractButton*> buttons; // by objectName; check box and group box's clicks too
    QGroupBox* options = nullptr;

    Dialog()
    {
        auto* layout = new QVBoxLayout(&d);
        start = add<QLineEdit>(layout, "start");
        tabs = new QTabWidget(&d);
        // Each page is a bare line edit; only the tab captions carry letters. N is shared with the
        // New button, while W belongs to the Weights tab alone.
        for (const char* caption : {"&General", "&Notes", "&Weights"})
            tabs->addTab(new QLineEdit, QString::fromLatin1(caption));
        // Named so that focusName() reports "tabs" when a shared letter puts the focus on the tab
        // bar.
        tabs->tabBar()->setObjectName("tabs");
        layout->addWidget(tabs);
        button(layout, "newB", "&New");
        button(layout, "save", "&Save");
        // A label with a buddy passes its letter on: Alt+R puts the focus in "ref" and clicks
        // nothing.
        auto* ref = new QLabel("&Ref:", &d);
        layout->addWidget(ref);
        ref->setBuddy(add<QLineEdit>(layout, "ref"));
        // T is shared with Tidy, so the case expects the focus to go total, tidy, total.
        auto* total = new QLabel("&Total:", &d);
        layout->addWidget(total);
        total->setBuddy(add<QLineEdit>(layout, "total"));
        button(layout, "tidy", "&Tidy");
        // Delete alone has D and is disabled, so Alt+D leaves the focus at start. Zap shares Z
        // with Zip but is disabled, so Zip acts at the first press.
        button(layout, "del", "&Delete")->setEnabled(false);
        button(layout, "zap", "&Zap")->setEnabled(false);
        button(layout, "zip", "&Zip");
        auto* paid = new QCheckBox("&Paid", &d);
        paid->setObjectName("paid");
        layout->addWidget(paid);
        // Registering the check box gives it a clicked spy and includes it in anyDown().
        buttons["paid"] = paid;
        options = new QGroupBox("&Options", &d);
        options->setObjectName("options");
        // Checkable and unchecked at the start, so an Alt+O that clicks the box must leave it
        // ticked.
        options->setCheckable(true);
        options->setChecked(false);
        new QVBoxLayout(options);
        options->layout()->addWidget(new QLineEdit);
        layout->addWidget(options);
    }
    template <class W>
    W* add(QVBoxLayout* layout, const char* name)
    {
        auto* w = new W(&d);
        w->setObjectName(QString::fromLatin1(name));
        layout->addWidget(w);
        return w;
    }
    QPushButton* button(QVBoxLayout* layout, const char* name, const char* caption)
    {
        auto* b = add<QPushButton>(layout, name);
        b->setText(QString::fromLatin1(caption));
        // Keeps the buttons from taking the dialog's default role.
        b->setAutoDefault(false);
        buttons[QString::fromLatin1(name)] = b;
        return b;
    }
    // A button pressed by its mnemonic is held down briefly before it clicks, so the test waits
    // until none is down before counting clicks.
    bool anyDown() const
    {
        for (const auto& [name, b] : buttons)
            if (b->isDown())
                return true;
        return false;
    }
};

// "(none)" shows a lost focus in the recorded sequence rather than an empty name.
QString focusName()
{
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("(none)");
}

} // namespace

TEST(MnemonicRule, OneControlWithTheLetterActsAtTheFirstPressASharedLetterOnlyMovesTheFocus)
{
    ui::EnsureApplication();
    struct Case {
        const char* name;
        Qt::Key key;
        QStringList focus; // where the focus is after each press
        QString clicked; // the one control pressed, "" for none
        int tab = 0; // the tab shown at the end
    };
    const Case cases[] = {
        {"a tab and a button share N", Qt::Key_N, {"tabs", "newB", "tabs"}, ""},
        {"a tab of its own", Qt::Key_W, {"start"}, "", 2},
        {"a button of its own", Qt::Key_S, {"start"}, "save"},
        {"a check box of its own", Qt::Key_P, {"paid"}, "paid"},
        {"a label's box", Qt::Key_R, {"ref"}, ""},
        {"a label and a button share T", Qt::Key_T, {"total", "tidy", "total"}, ""},
        {"only a disabled button has D", Qt::Key_D, {"start", "start"}, ""},
        {"a disabled button shares with nothing", Qt::Key_Z, {"start"}, "zip"},
        {"a titled group box that is ticked", Qt::Key_O, {"options"}, "options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = std::make_unique<Dialog>();
        QDialog& d = dialog->d;
        d.show();
        d.activateWindow();
        // Alt shortcuts only fire in the active window, so the dialog is activated explicitly.
        QApplication::setActiveWindow(&d);
        dialog->start->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(dialog->start->hasFocus());
        // The spies are created after setup, so only the Alt presses are counted.
        std::map<QString, std::unique_ptr<QSignalSpy>> clicks;
        for (const auto& [name, b] : dialog->buttons)
            clicks[name] = std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked);
        // QGroupBox is not a QAbstractButton, so it gets its own spy, deleted at the end of the
        // case.
        auto* groupClicks = new QSignalSpy(dialog->options, &QGroupBox::clicked);
        QStringList seen;
        for (qsizetype i = 0; i < c.focus.size(); ++i) {
            // Each press goes to whatever has the focus now, just as a user's next press would.
            QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->anyDown(); }, 5000)) << "a button stayed down";
            QApplication::processEvents();
            seen << focusName();
        }
        EXPECT_EQ(seen, c.focus);
        for (const auto& [name, spy] : clicks)
            EXPECT_EQ(spy->count(), name == c.clicked ? 1 : 0) << name.toStdString();
        EXPECT_EQ(groupClicks->count(), c.clicked == QLatin1String("options") ? 1 : 0);
        // The group box ends ticked only when it was the clicked control, since it started
        // unticked.
        EXPECT_EQ(dialog->options->isChecked(), c.clicked == QLatin1String("options"));
        EXPECT_EQ(qobject_cast<QCheckBox*>(dialog->buttons["paid"])->isChecked(), c.clicked == QLatin1String("paid"));
        EXPECT_EQ(dialog->tabs->currentIndex(), c.tab);
        delete groupClicks;
    }
}
