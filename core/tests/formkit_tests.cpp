// The number-box rules of the form kit and Confirm through the modal seam.
#include "core/formkit.h"

#include "core/dialogs.h"
#include "core/flatlist.h"
#include "core/globals.h"
#include "core/recordform.h"
#include "ui/scripted.h"
#include "ui/ui.h"
#include "vb/variant.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using namespace core;

namespace {

TEST(FormKit, NumberBoxesReadByKind)
{
    struct Case {
        const char* text;
        FieldKind kind;
        std::optional<double> want;
    };
    const Case cases[] = {
        {"£99.99", FieldKind::Money, 99.99},
        {"1,250.00", FieldKind::Money, 1250},
        {"$ 12", FieldKind::Money, 12},
        {"-£3.50", FieldKind::Money, -3.5}, // "£" is ignored wherever it stands
        {"£-3.50", FieldKind::Money, -3.5},
        {"", FieldKind::Money, 0},
        {"   ", FieldKind::Number, 0},
        {"abc", FieldKind::Money, std::nullopt},
        {"9,500", FieldKind::Weight, 9500},
        {"£9", FieldKind::Weight, std::nullopt}, // a weight has no currency
        {"1,5", FieldKind::Number, 1}, // a "," ends a plain number
        {"x1.5", FieldKind::Number, std::nullopt},
        {".5 tonne", FieldKind::Number, 0.5},
        {"2.5", FieldKind::Whole, 2}, // rounded half to even
        {"3.5", FieldKind::Whole, 4},
        {"12 days", FieldKind::Whole, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxNumber(QString::fromUtf8(c.text), c.kind), c.want) << c.text;
}

// Each "..." button opens the picker on its own box's date (today when the box holds none or no
// date); a pick fills that box only, and a cancel keeps the text unless the form empties on it.
TEST(FormKit, PeriodBoxPicksIntoItsOwnBox)
{
    ui::EnsureApplication();
    struct Case {
        bool emptyOnCancel;
        bool from; // the From button, else the To one
        const char* before;
        const char* picked; // nullptr: cancelled
        QDate opensOn;
        const char* after;
    };
    const QDate today = QDate::currentDate();
    const Case cases[] = {
        {false, true, "14/02/2026", "20/02/2026", QDate(2026, 2, 14), "20/02/2026"},
        {false, false, "14/02/2026", "20/02/2026", QDate(2026, 2, 14), "20/02/2026"},
        {false, true, "14/02/2026", nullptr, QDate(2026, 2, 14), "14/02/2026"},
        {true, false, "14/02/2026", nullptr, QDate(2026, 2, 14), ""},
        {false, true, "", nullptr, today, ""},
        {false, false, "not yet", nullptr, today, "not yet"},
        {true, true, "not yet", "01/03/2026", today, "01/03/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + (c.from ? " from" : " to") + (c.emptyOnCancel ? " empties" : ""));
        QWidget form;
        PeriodBox period;
        PeriodOptions options;
        if (c.emptyOnCancel)
            options.EmptyOnCancel();
        period.MakePeriodBox(&form, options);
        QLineEdit* box = c.from ? period.txtFrom : period.txtTo;
        QLineEdit* other = c.from ? period.txtTo : period.txtFrom;
        box->setText(QString::fromUtf8(c.before));
        other->setText("07/07/2027");
        ui::ScriptedModals modals;
        modals.expectForm("frmDtLu", [&](QDialog* d) {
            EXPECT_EQ(d->findChild<QCalendarWidget*>("mvw")->selectedDate(), c.opensOn);
            if (!c.picked)
                return int(QDialog::Rejected);
            static_cast<frmDtLu*>(d)->msGetDate = QString::fromUtf8(c.picked);
            return int(QDialog::Accepted);
        });
        (c.from ? period.cmdDFrLUp : period.cmdDToLUp)->click();
        EXPECT_EQ(box->text(), QString::fromUtf8(c.after));
        EXPECT_EQ(other->text(), "07/07/2027");
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
}

// The controls keep the names forms and their settings know them by, and lie side by side or
// with To under From.
TEST(FormKit, PeriodAndOutputBoxesKeepTheirNamesAndPlaces)
{
    ui::EnsureApplication();
    QWidget form;
    PeriodBox period;
    period.MakePeriodBox(&form, PeriodOptions().Names("txtDtFrom", "txtDtTo").Labels("Label1", "Label2"));
    OutputBox output;
    output.MakeOutputBox(&form, "Preview:");
    EXPECT_EQ(form.findChild<QLineEdit*>("txtDtFrom"), period.txtFrom);
    EXPECT_EQ(form.findChild<QLineEdit*>("txtDtTo"), period.txtTo);
    EXPECT_EQ(form.findChild<QPushButton*>("cmdDFrLUp"), period.cmdDFrLUp);
    EXPECT_EQ(form.findChild<QPushButton*>("cmdDToLUp"), period.cmdDToLUp);
    EXPECT_EQ(form.findChild<QLabel*>("Label1")->text(), "From:");
    EXPECT_EQ(form.findChild<QLabel*>("Label2")->text(), "To:");
    EXPECT_EQ(form.findChild<QComboBox*>("cboPrinter"), output.cboPrinter);
    EXPECT_EQ(form.findChild<QCheckBox*>("chkPreview")->text(), "Preview:");
    EXPECT_EQ(period.txtFrom->maxLength(), 10);

    struct Case {
        bool twoRows;
        int toRow, toColumn;
    };
    for (const Case& c : {Case{false, 1, 4}, Case{true, 2, 1}}) {
        QGridLayout grid;
        period.AddPeriodTo(&grid, 1, 0, c.twoRows);
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid.getItemPosition(grid.indexOf(period.txtFrom), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(std::pair(row, column), std::pair(1, 1));
        grid.getItemPosition(grid.indexOf(period.txtTo), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(std::pair(row, column), std::pair(c.toRow, c.toColumn)) << c.twoRows;
        grid.getItemPosition(grid.indexOf(period.cmdDToLUp), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(column, c.toColumn + 1);
    }
}

TEST(FormKit, ConfirmAsksYesNoUnderTheTitle)
{
    ui::EnsureApplication();
    gAppTitle = "Corvane";
    ui::ScriptedModals modals;
    modals.expectMsg("Delete it?", ui::vbYes, "Corvane: Lorries", ui::vbYesNo | ui::vbQuestion);
    modals.expectMsg("Really?", ui::vbNo, "Corvane", ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
    EXPECT_TRUE(Confirm("Delete it?", "Lorries"));
    EXPECT_FALSE(Confirm("Really?", QString(), true));
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    gAppTitle.clear();
}

// What a user cannot type does not get into a box or out of it into a save: a line break in a
// one-line box is a space, NUL and ESC are left out; a box of several lines keeps its lines.
TEST(FormKit, TextBoxesHoldNoControlCharacters)
{
    ui::EnsureApplication();
    QWidget form;
    QLineEdit* name = MakeTextBox(&form, "txtName", 40);
    QComboBox* town = MakeComboBox(&form, "cboTown");
    auto* notes = new QPlainTextEdit(&form);
    const QString pasted = QStringLiteral("12 High St\r\nLeeds") + QChar(0) + QChar(27) + QStringLiteral("[2J\tEnd");

    QGuiApplication::clipboard()->setText(pasted);
    for (QLineEdit* box : {name, town->lineEdit()}) {
        box->setText("x");
        box->setCursorPosition(1);
        box->paste();
        EXPECT_EQ(box->text(), "x12 High St Leeds[2J End");
        EXPECT_EQ(box->cursorPosition(), box->text().size());
    }

    // A stored value shown in a box is saved without what it cannot hold.
    notes->setObjectName("txtNotes");
    struct Address {
        QString name, town, notes;
    };
    static const RecordColumns<Address> columns = {{"DName", &Address::name, "txtName"},
                                                   {"DTown", &Address::town, "cboTown"},
                                                   {"DNotes", &Address::notes, "txtNotes"}};
    const RecordForm<Address> bound(&form, columns);
    bound.Show({pasted, pasted, pasted});
    const Address read = bound.Read();
    EXPECT_EQ(read.name, "12 High St Leeds[2J End");
    EXPECT_EQ(read.town, "12 High St Leeds[2J End");
    EXPECT_EQ(read.notes, "12 High St\nLeeds[2J\tEnd");
}

// A fitted list's columns are fitted again when the list changes size; whatever changed in its
// rows since the last fit is measured then: a text changed, a row added, the rows replaced, the
// font, a long row past the first thousand scrolled into view.
TEST(FormKit, ColumnsFittedAgainTakeTheRowsAsTheyAreNow)
{
    const QString longText = QStringLiteral("a text much longer than any of the rows before");
    struct Case {
        const char* change;
        std::function<void(FlatList&)> make;
        int rows = 20; // past the first thousand, only the rows in view are measured
    };
    const Case cases[] = {
        {"text changed", [&](FlatList& l) { l.setText(3, 0, longText); }},
        {"row added", [&](FlatList& l) { l.append({FlatRow{{longText, QStringLiteral("x")}}}); }},
        {"rows replaced",
         [&](FlatList& l) {
             l.takeRows();
             l.append({FlatRow{{longText, QStringLiteral("x")}}});
         }},
        {"font", [&](FlatList& l) {
             QFont f = l.font();
             f.setPointSize(f.pointSize() * 3);
             l.setFont(f);
         }},
        {"scrolled to a long row", [&](FlatList& l) {
             l.setText(1500, 0, longText);
             l.scrollTo(l.rowIndex(1500), QAbstractItemView::PositionAtTop);
         },
         2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        FlatList list;
        list.setHeaderLabels({QStringLiteral("Ref"), QStringLiteral("Name")});
        std::vector<FlatRow> rows;
        for (int i = 0; i < c.rows; ++i)
            rows.push_back(FlatRow{{QStringLiteral("R%1").arg(i % 10), QStringLiteral("n")}});
        list.append(std::move(rows));
        list.resize(1200, 300);
        list.show();
        FitColumns(&list);
        const int before = list.columnWidth(0);
        c.make(list);
        list.resize(1210, 300);
        QApplication::processEvents();
        EXPECT_GT(list.columnWidth(0), before + 30);
    }
}

// A FittedTree measures only a column's widest cells, yet fits each column as wide as a plain
// QTreeWidget with the same rows: a shorter text beside a picture can be the widest cell, and
// past the first thousand rows only those in view count, as there.
TEST(FormKit, AFittedTreeFitsAsAPlainTreeDoes)
{
    const QString longText = QStringLiteral("a text longer than the rest");
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    struct Case {
        const char* name;
        int rows;
        int longAt; // the row with the longest text, -1 none
        int pictureAt; // the row with a picture in column 0 (its text a little longer), -1 none
    };
    const Case cases[] = {
        {"widest text", 30, 7, -1},
        {"a picture widens a shorter text", 30, 3, 12},
        {"a picture alone", 30, -1, 12},
        {"widest past the first thousand, not in view", 1500, 1200, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTreeWidget plain;
        FittedTree fitted;
        plain.setRootIsDecorated(false);
        plain.setUniformRowHeights(true);
        for (QTreeWidget* tree : {&plain, static_cast<QTreeWidget*>(&fitted)}) {
            tree->setHeaderLabels({QStringLiteral("Ticket"), QStringLiteral("Address")});
            QList<QTreeWidgetItem*> items;
            for (int i = 0; i < c.rows; ++i) {
                auto* item = new QTreeWidgetItem({QStringLiteral("%1").arg(1000 + i), QStringLiteral("1 High St")});
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(0, Qt::Unchecked);
                if (i == c.longAt)
                    item->setText(0, longText);
                if (i == c.pictureAt) {
                    item->setText(0, longText.left(longText.size() - 3));
                    item->setIcon(0, QIcon(picture));
                }
                items << item;
            }
            tree->addTopLevelItems(items);
            tree->resize(1200, 300);
            tree->show();
            FitColumns(tree);
        }
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(fitted.columnWidth(column), plain.columnWidth(column)) << "column " << column;
    }
}

} // namespace
