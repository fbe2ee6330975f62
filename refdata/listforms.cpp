#include "refdata/listforms.h"

#include "core/dbhelpers.h"
#include "core/formhelpers.h"
#include "core/globals.h"
#include "db/db.h"
#include "db/transaction.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace core;

namespace refdata {

int LeadingWhole(const QString& text)
{
    const double v = vb::Val(text);
    if (!(v == v))
        return 0;
    const double lo = std::numeric_limits<int>::min();
    const double hi = std::numeric_limits<int>::max();
    return static_cast<int>(vb::CLng(std::clamp(v, lo, hi)));
}

void OpenRefForm(QWidget* form, const QString& formName, const QString& caption)
{
    form->setObjectName(formName);
    SetHelpTopic(formName);
    form->setWindowTitle(MakeCaption(caption));
}

void ClearEntryFields(QWidget* form)
{
    ClearControls(form);
}

QString ColumnText(db::Recordset& rs, const QString& column)
{
    db::Field* f = rs.Fields().Find(column);
    return f ? f->toString() : QString();
}

namespace {

class FocusWatcher : public QObject {
public:
    FocusWatcher(QWidget* w, QEvent::Type type, std::function<void()> fn)
        : QObject(w), m_type(type), m_fn(std::move(fn))
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        return ui::HandleEvent(this, e, [&] {
            if (e->type() == m_type)
                m_fn();
            return QObject::eventFilter(obj, e);
        });
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_fn;
};

} // namespace

void OnLostFocus(QWidget* w, std::function<void()> fn)
{
    new FocusWatcher(w, QEvent::FocusOut, std::move(fn));
}

void OnGotFocus(QWidget* w, std::function<void()> fn)
{
    new FocusWatcher(w, QEvent::FocusIn, std::move(fn));
}

// ---- SavedNotice ----------------------------------------------------------------------------

SavedNotice::SavedNotice(QWidget* form)
{
    m_label = new QLabel(QStringLiteral("Saved!"), form);
    m_label->setObjectName(QStringLiteral("lblSaved"));
    m_label->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    ReserveLabelSpace(m_label, {m_label->text()});
    m_label->hide();
    m_timer = new QTimer(form);
    m_timer->setObjectName(QStringLiteral("tmr"));
    m_timer->setInterval(10000);
    QLabel* label = m_label;
    QTimer* timer = m_timer;
    ui::Connect(m_timer, &QTimer::timeout, form, [label, timer] {
        label->hide();
        timer->stop();
    });
}

void SavedNotice::show()
{
    m_label->show();
    m_timer->start();
}

void SavedNotice::stop()
{
    m_timer->stop();
}

void SavedNotice::setDelay(int ms)
{
    m_timer->setInterval(ms);
}

// ---- ListForm -------------------------------------------------------------------------------

ListForm::ListForm(QWidget* owner, db::Database& d, const QString& formName, const QString& table,
                   const QString& keyColumn)
    : QDialog(owner), m_db(d), m_table(table), m_key(keyColumn)
{
    setObjectName(formName);
    lvw = new QTreeWidget(this);
    lvw->setObjectName(QStringLiteral("lvw"));
    lvw->setRootIsDecorated(false);
    lvw->setAllColumnsShowFocus(true);
    lvw->setSelectionMode(QAbstractItemView::SingleSelection);
    lvw->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvw->setUniformRowHeights(true);
    lvw->header()->setStretchLastSection(false);
}

int ListForm::KeyOf(const QTreeWidgetItem* line)
{
    return line ? line->data(0, Qt::UserRole).toInt() : 0;
}

void ListForm::setListColumns(std::vector<ListColumn> columns)
{
    m_columns = std::move(columns);
    QStringList headings;
    for (const ListColumn& c : m_columns)
        headings << c.heading;
    lvw->setColumnCount(int(m_columns.size()));
    lvw->setHeaderLabels(headings);
    for (int c = 0; c < int(m_columns.size()); ++c) {
        lvw->setColumnHidden(c, m_columns[size_t(c)].hidden);
        lvw->headerItem()->setTextAlignment(c, m_columns[size_t(c)].align | Qt::AlignVCenter);
    }
}

void ListForm::fillLine(QTreeWidgetItem* line, db::Recordset& rs)
{
    QStringList columns;
    for (const ListColumn& col : m_columns)
        columns << col.column;
    const QStringList texts = m_fields->LineTexts(rs, columns);
    for (int c = 0; c < int(m_columns.size()); ++c) {
        line->setText(c, texts[c]);
        line->setTextAlignment(c, m_columns[size_t(c)].align | Qt::AlignVCenter);
    }
}

void ListForm::fillList(const QString& sql)
{
    lvw->clear();
    auto rs = m_db.OpenRecordset(sql);
    for (; !rs->Eof(); rs->MoveNext()) {
        auto* line = new QTreeWidgetItem(lvw);
        line->setData(0, Qt::UserRole, static_cast<int>((*rs)[m_key].toLong()));
        fillLine(line, *rs);
    }
    FitColumns(lvw);
}

QTreeWidgetItem* ListForm::selectedLine() const
{
    const auto sel = lvw->selectedItems();
    return sel.isEmpty() ? nullptr : sel.first();
}

void ListForm::layOut(QGridLayout* grid, std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons)
        row->addWidget(b);
    auto* top = new QVBoxLayout(this);
    top->addWidget(lvw, 1);
    top->addLayout(grid);
    top->addLayout(row);
    // The list is as wide as the entry fields and buttons below it; its columns fit inside.
    lvw->setMinimumHeight(ui::TwipsToPixels(2400));
    MakeFixedDialog(this);
}

void ListForm::wireButtons(QPushButton* cmdModify, QPushButton* cmdSave, QPushButton* cmdDelete,
                           QPushButton* cmdCancel, QPushButton* cmdClose, QWidget* focusAfterCancel)
{
    ui::Connect(cmdModify, &QPushButton::clicked, this, [this] { modify(); });
    ui::Connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    ui::Connect(cmdDelete, &QPushButton::clicked, this, [this] { deleteLine(); });
    ui::Connect(cmdCancel, &QPushButton::clicked, this, [this, focusAfterCancel] {
        cancel();
        if (focusAfterCancel)
            focusAfterCancel->setFocus();
    });
    ui::Connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

void ListForm::modify()
{
    QTreeWidgetItem* line = selectedLine();
    if (!line)
        return;
    ClearEntryFields(this);
    m_modLine = line;
    m_mode = Mode::Modify;
    // The fields show the row as stored, which the line also shows.
    auto rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_table, m_key),
                                {vb::Variant(KeyOf(line))});
    if (!rs->Eof())
        m_fields->Show(*rs);
    focusFirstField();
}

void ListForm::save()
{
    if (!m_fields->Check(subject()))
        return;
    const QString byKey = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_table, m_key);
    // The row and whatever depends on it (Lorries2) are written together.
    db::Transaction tx(m_db);
    QTreeWidgetItem* line = nullptr;
    if (m_mode == Mode::New) {
        auto rs = m_db.OpenRecordset(byKey, {vb::Variant(0)});
        rs->AddNew();
        m_fields->Write(*rs);
        rs->Update();
        rs->SetBookmark(rs->LastModified());
        const int key = static_cast<int>((*rs)[m_key].toLong());
        afterChange();
        tx.Commit();
        line = new QTreeWidgetItem(lvw);
        line->setData(0, Qt::UserRole, key);
    } else if (m_modLine) {
        // The row written is the one whose line was copied into the fields, whatever line the
        // user has clicked since.
        auto rs = m_db.OpenRecordset(byKey, {vb::Variant(KeyOf(m_modLine))});
        if (!rs->Eof()) {
            rs->Edit();
            m_fields->Write(*rs);
            rs->Update();
            afterChange();
            tx.Commit();
            line = m_modLine;
        }
    }
    if (line) {
        // The line shows what was stored.
        auto stored = m_db.OpenRecordset(byKey, {vb::Variant(KeyOf(line))});
        if (!stored->Eof())
            fillLine(line, *stored);
        FitColumns(lvw);
    }
    ClearEntryFields(this);
    m_mode = Mode::New;
    m_modLine = nullptr;
}

void ListForm::deleteLine()
{
    QTreeWidgetItem* line = selectedLine();
    if (!line)
        return;
    if (!Confirm(deleteQuestion(line), QString(), true))
        return;
    {
        db::Transaction tx(m_db);
        m_db.Execute(QStringLiteral("DELETE * FROM %1 WHERE %2 = ?").arg(m_table, m_key),
                     {vb::Variant(KeyOf(line))});
        afterChange();
        tx.Commit();
    }
    if (line == m_modLine)
        m_modLine = nullptr;
    delete line;
    ClearEntryFields(this);
    m_mode = Mode::New;
    m_modLine = nullptr;
}

void ListForm::cancel()
{
    ClearEntryFields(this);
    m_mode = Mode::New;
    m_modLine = nullptr;
}

// ---- NumberRefForm --------------------------------------------------------------------------

NumberRefForm::NumberRefForm(QWidget* owner, db::Database& d, const QString& formName, const QString& table,
                             const QString& refColumn)
    : QDialog(owner), m_db(d), m_table(table), m_refColumn(refColumn)
{
    setObjectName(formName);
    cboNo = new QComboBox(this);
    cboNo->setObjectName(QStringLiteral("cboNo"));
    cboNo->setEditable(true);
    cboNo->setInsertPolicy(QComboBox::NoInsert);
    cboRef = new QComboBox(this);
    cboRef->setObjectName(QStringLiteral("cboRef"));
    cboRef->setEditable(true);
    cboRef->setInsertPolicy(QComboBox::NoInsert);
    m_saved = std::make_unique<SavedNotice>(this);
    ui::Connect(cboNo, &QComboBox::editTextChanged, this, [this] {
        if (!m_filling)
            noChanged();
    });
}

NumberRefForm::~NumberRefForm() = default;

void NumberRefForm::fillBoxes(const QString& sql)
{
    m_filling = true;
    cboNo->clear();
    cboRef->clear();
    auto rs = m_db.OpenRecordset(sql);
    FillComboFromRecordset(cboNo, rs.get(), QStringLiteral("ID"), QString(), QString(), true);
    FillComboFromRecordset(cboRef, rs.get(), m_refColumn, QString(), QStringLiteral("ID"), true);
    if (cboNo->count() == 0)
        cboNo->addItem(QStringLiteral("1"));
    cboNo->setCurrentIndex(-1);
    cboRef->setCurrentIndex(-1);
    m_filling = false;
}

void NumberRefForm::selectNo(int index)
{
    cboNo->setCurrentIndex(index);
}

void NumberRefForm::setNo(int number)
{
    const int index = cboNo->findText(QString::number(number));
    if (index >= 0)
        cboNo->setCurrentIndex(index);
    if (cboNo->currentText() != QString::number(number))
        cboNo->setEditText(QString::number(number));
}

QGridLayout* NumberRefForm::numberRefGrid(QLineEdit* txtDesc)
{
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("No:"), this), 0, 0);
    grid->addWidget(cboNo, 0, 1);
    grid->addWidget(m_saved->label(), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ref:"), this), 1, 0);
    grid->addWidget(cboRef, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Desc:"), this), 2, 0);
    grid->addWidget(txtDesc, 2, 1, 1, 2);
    return grid;
}

void NumberRefForm::layOut(QGridLayout* grid, std::initializer_list<QPushButton*> buttons, bool stretch)
{
    auto* row = new QHBoxLayout;
    if (stretch)
        row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(row);
    MakeFixedDialog(this);
}

int NumberRefForm::numberInBox() const
{
    return LeadingWhole(cboNo->currentText());
}

void NumberRefForm::noChanged()
{
    const int n = numberInBox();
    if (n == m_lastNo)
        return;
    auto rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(m_table), {vb::Variant(n)});
    if (!rs->Eof())
        showRow(*rs);
    m_lastNo = n;
}

int NumberRefForm::addRow()
{
    if (!m_fields->Check(subject()))
        return 0;
    auto rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(m_table), {vb::Variant(0)});
    rs->AddNew();
    m_fields->Write(*rs);
    rs->Update();
    rs->SetBookmark(rs->LastModified());
    const int id = static_cast<int>((*rs)["ID"].toLong());
    m_saved->show();
    cboNo->addItem(QString::number(id));
    cboRef->addItem(ColumnText(*rs, m_refColumn), id);
    // Selecting the number shows the row as stored.
    m_lastNo = 0;
    selectNo(cboNo->count() - 1);
    noChanged();
    return id;
}

bool NumberRefForm::saveRow()
{
    const QString byId = QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(m_table);
    const int n = numberInBox();
    {
        auto rs = m_db.OpenRecordset(byId, {vb::Variant(n)});
        if (rs->Eof())
            return false;
    }
    if (!m_fields->Check(subject()))
        return false;
    auto rs = m_db.OpenRecordset(byId, {vb::Variant(n)});
    rs->Edit();
    m_fields->Write(*rs);
    rs->Update();
    auto stored = m_db.OpenRecordset(byId, {vb::Variant(n)});
    if (!stored->Eof())
        showRow(*stored);
    m_saved->show();
    return true;
}

} // namespace refdata
