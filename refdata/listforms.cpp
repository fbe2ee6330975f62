#include "refdata/listforms.h"

#include "core/dbhelpers.h"
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/recordonscreen.h"
#include "core/storedstamp.h"
#include "core/ticketbox.h"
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
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <limits>

using namespace core;

namespace refdata {

namespace {

// A row as the refusal of a stale save names it: "Tare weight 2", "Lorry YK68 PTR".
QString rowName(const QString& kind, const QString& key)
{
    return kind.left(1).toUpper() + kind.mid(1) + QLatin1Char(' ') + key;
}

} // namespace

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

// ---- ListForm ------------------------------------------------------------------------------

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

ListForm::~ListForm()
{
    // The controls outlive this part of the form: nothing of the record on screen runs from here on.
    m_shown.reset();
}

void ListForm::watchRecord()
{
    m_shown = std::make_unique<RecordOnScreen>(
        this, RecordWords{QStringLiteral("the %1 on screen").arg(kind()), subject(), QString(), kind()},
        [this] { return m_fields->Values() + otherValues(); });
    m_shown->SetSave([this] { return save(); });
    for (const CheckedBox& b : m_fields->References())
        m_shown->WatchReference(b.control, b.caption);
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
    m_shown->RememberNew();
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
        if (cancel() && focusAfterCancel)
            focusAfterCancel->setFocus();
    });
    // Closing asks when typing is not saved (the record on screen watches the form's close).
    ui::Connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

void ListForm::clearFields()
{
    ClearEntryFields(this);
    m_mode = Mode::New;
    m_modLine = nullptr;
    m_stamp.clear();
    m_shown->RememberNew();
}

void ListForm::modify()
{
    QTreeWidgetItem* line = selectedLine();
    if (!line)
        return;
    if (!m_shown->MayReplace(QStringLiteral("load %1 %2").arg(kind(), line->text(0))))
        return;
    showRow(line);
    focusFirstField();
}

void ListForm::showRow(QTreeWidgetItem* line)
{
    ClearEntryFields(this);
    m_modLine = line;
    m_mode = Mode::Modify;
    // The fields show the row as stored, which the line also shows.
    auto rs = m_db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_table, m_key),
                                 {vb::Variant(KeyOf(line))});
    m_stamp.clear();
    if (!rs->Eof()) {
        m_fields->Show(*rs);
        m_stamp = RowStamp(*rs);
    }
    m_shown->Remember();
}

bool ListForm::save()
{
    if (!m_fields->Check(subject()) || !checkOthers())
        return false;
    const QString byKey = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_table, m_key);
    QTreeWidgetItem* line = nullptr;
    if (m_mode == Mode::New) {
        // The row and whatever depends on it (Lorries2) are written together.
        db::Transaction tx(m_db);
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
    } else if (m_modLine && m_shown->Changed()) {
        // The row written is the one whose line was copied into the fields, whatever line the
        // user has clicked since; a row unchanged is not written at all. Whether another station
        // changed it since is decided under the save lock, from what is stored then.
        const RowWrite done = WriteRowUnlessChanged(
            m_db, gStationID, m_stamp, [&] { return m_db.OpenRecordset(byKey, {vb::Variant(KeyOf(m_modLine))}); },
            [&](db::Recordset& rs) { m_fields->Write(rs); }, [&] { afterChange(); });
        // Another station deleted it: nothing is written, and the typing stays on screen.
        if (done == RowWrite::Gone) {
            ui::MsgBox(DeletedElsewhereMessage(rowName(kind(), m_modLine->text(0))), ui::vbExclamation,
                       AppTitle() + QStringLiteral(": ") + subject());
            return false;
        }
        if (done == RowWrite::Changed) {
            // Nothing was written: the typing stays unless the user takes the row as stored.
            if (m_shown->TakeStored(ChangedElsewhereMessage(rowName(kind(), m_modLine->text(0))))) {
                QTreeWidgetItem* shown = m_modLine;
                showRow(shown);
                auto stored = m_db.OpenRecordset(byKey, {vb::Variant(KeyOf(shown))});
                if (!stored->Eof())
                    fillLine(shown, *stored);
                FitColumns(lvw);
                focusFirstField();
            }
            return false;
        }
        line = m_modLine;
    } else {
        line = m_modLine;
    }
    if (line) {
        // The line shows what is stored.
        auto stored = m_db.OpenRecordset(byKey, {vb::Variant(KeyOf(line))});
        if (!stored->Eof())
            fillLine(line, *stored);
        FitColumns(lvw);
    }
    clearFields();
    return true;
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
    const bool itsRow = line == m_modLine;
    if (itsRow)
        m_modLine = nullptr;
    delete line;
    // Typing for another row (or a new one) stays where only another line went.
    if (itsRow || !m_shown->Changed())
        clearFields();
}

bool ListForm::cancel()
{
    if (!m_shown->MayReplace(QStringLiteral("clear the form")))
        return false;
    clearFields();
    return true;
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
    // A reference is read as typed: no completion puts another row's into the box.
    cboRef->setCompleter(nullptr);
    m_saved = std::make_unique<SavedNotice>(this);
    ui::Connect(cboNo, &QComboBox::editTextChanged, this, [this] { noChanged(); });
    ui::Connect(cboRef->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { m_refTyped = text; });
    ui::Connect(cboRef, qOverload<int>(&QComboBox::activated), this, [this](int index) { refActivated(index); });
}

NumberRefForm::~NumberRefForm()
{
    // The controls outlive this part of the form, and deleting the one with the focus raises its
    // leave: nothing of the record on screen runs from here on.
    m_shown.reset();
    for (QObject* o : findChildren<QObject*>())
        disconnect(o, nullptr, this, nullptr);
}

void NumberRefForm::watchRecord()
{
    m_shown = std::make_unique<RecordOnScreen>(
        this, RecordWords{QStringLiteral("the %1 on screen").arg(kind()), subject(), QStringLiteral("No"), kind()},
        [this] { return m_fields->Values(); });
    KeyRule number;
    // Read as every ticket box is: "2,1", "3 x" or "1e1" names no row, "1,000" row 1000; control
    // characters, which the box's text as read leaves out, name none either.
    number.read = [box = QPointer<QComboBox>(cboNo)](const QString& text) -> std::optional<QString> {
        if (box && box->currentText() != text)
            return std::nullopt;
        return TicketBoxKey(text);
    };
    number.refusal = NotAWholeNumber(QStringLiteral("No"));
    number.stored = [this](const QString& key) { return !row(key.toInt())->Eof(); };
    m_shown->SetKeyBox(cboNo, number, [this](const QString& key) { lookUp(key.toInt()); });
    m_shown->SetSave([this] { return saveRow(); });
    for (const CheckedBox& b : m_fields->References())
        m_shown->WatchReference(b.control, b.caption);
}

std::unique_ptr<db::Recordset> NumberRefForm::row(int n) const
{
    return m_db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(m_table), {vb::Variant(n)});
}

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
    // What the form set up before a row is shown is no typing.
    m_refTyped = cboRef->currentText();
    m_stamp.clear();
    m_shown->RememberNew();
}

void NumberRefForm::selectNo(int index)
{
    cboNo->setCurrentIndex(index);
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
    return WholeTicketNumber(cboNo->currentText()).value_or(0);
}

void NumberRefForm::remember()
{
    m_shown->Remember();
    m_refTyped = cboRef->currentText();
}

void NumberRefForm::showStored(int n, db::Recordset& rs)
{
    m_filling = true;
    if (cboNo->currentText() != QString::number(n)) {
        const int index = cboNo->findText(QString::number(n));
        if (index >= 0)
            cboNo->setCurrentIndex(index);
        if (cboNo->currentText() != QString::number(n))
            cboNo->setEditText(QString::number(n));
    }
    m_filling = false;
    m_fields->Show(rs);
    m_stamp = RowStamp(rs);
    m_lastNo = n;
    remember();
}

void NumberRefForm::noChanged()
{
    // With typing not saved, a number typed waits until the box is left or picked from, which
    // asks first; with nothing typed the row loads at each key.
    if (m_filling || m_shown->Changed())
        return;
    const int n = numberInBox();
    if (n == m_lastNo)
        return;
    m_lastNo = n;
    auto rs = row(n);
    if (!rs->Eof()) {
        m_fields->Show(*rs);
        m_stamp = RowStamp(*rs);
        remember();
    }
}

void NumberRefForm::lookUp(int n)
{
    // A number no row has loads nothing, so it replaces nothing: the fields keep what they hold.
    auto rs = row(n);
    if (!rs->Eof() && m_shown->MayReplace(QStringLiteral("load %1 %2").arg(kind()).arg(n)))
        showStored(n, *rs);
    m_lastNo = numberInBox();
}

bool NumberRefForm::pickDiffers(int index) const
{
    return cboRef->itemData(index).toInt() != m_lastNo;
}

int NumberRefForm::rowOfPick(int index) const
{
    return cboRef->itemData(index).toInt();
}

void NumberRefForm::refActivated(int index)
{
    const bool pick = index >= 0 && RecordOnScreen::IsPick(cboRef);
    // The pick put the entry's text into the box: the field keeps what it held until a row loads.
    cboRef->setEditText(m_refTyped);
    if (!pick || !pickDiffers(index))
        return;
    const QString ref = cboRef->itemText(index);
    const int n = rowOfPick(index);
    if (n && QString::number(n) == m_shown->ShownKey() && m_shown->Changed()) {
        // The row on screen itself: its typing stays, and the No box names it again.
        m_shown->PutKeyBack();
        m_lastNo = n;
    } else if (n) {
        auto rs = row(n);
        if (!rs->Eof()) {
            if (!m_shown->MayReplace(QStringLiteral("load %1 %2").arg(kind()).arg(n)))
                return;
            showStored(n, *rs);
        }
    }
    m_lastRef = ref;
}

int NumberRefForm::addRow()
{
    if (!m_fields->Check(subject()))
        return 0;
    auto rs = row(0);
    rs->AddNew();
    m_fields->Write(*rs);
    rs->Update();
    rs->SetBookmark(rs->LastModified());
    const int id = static_cast<int>((*rs)["ID"].toLong());
    m_saved->show();
    m_filling = true;
    cboNo->addItem(QString::number(id));
    cboRef->addItem(ColumnText(*rs, m_refColumn), id);
    cboNo->setCurrentIndex(cboNo->count() - 1);
    m_filling = false;
    // The new number is selected, and the row shows as stored.
    auto stored = row(id);
    if (!stored->Eof())
        showStored(id, *stored);
    return id;
}

bool NumberRefForm::saveRow()
{
    const QString title = AppTitle() + QStringLiteral(": ") + subject();
    const QString shown = m_shown->ShownKey();
    const std::optional<QString> key = m_shown->BoxKey();
    // Only the row on screen is written, and only while the No box names it; a save that stores
    // nothing says why.
    if (!key) {
        ui::MsgBox(NotAWholeNumber(QStringLiteral("No")), ui::vbExclamation, title);
        cboNo->setFocus();
        return false;
    }
    if (shown.isEmpty() || *key != shown) {
        if (key->isEmpty())
            ui::MsgBox(QStringLiteral("The No box names no %1, so nothing was saved.").arg(kind()), ui::vbExclamation, title);
        else if (!row(key->toInt())->Eof())
            ui::MsgBox(m_shown->HoldsAnother(*key), ui::vbExclamation, title);
        else
            ui::MsgBox(QStringLiteral("No %1 holds no %2, so nothing was saved.").arg(*key, kind()), ui::vbExclamation, title);
        return false;
    }
    const int n = shown.toInt();
    const QString deleted = DeletedElsewhereMessage(rowName(kind(), shown));
    if (row(n)->Eof()) {
        ui::MsgBox(deleted, ui::vbExclamation, title);
        return false;
    }
    if (!m_fields->Check(subject()))
        return false;
    if (m_shown->Changed()) {
        // Another station's change since the row was read is never written over: decided under
        // the save lock, from what is stored then.
        const RowWrite done = WriteRowUnlessChanged(
            m_db, gStationID, m_stamp, [&] { return row(n); }, [&](db::Recordset& rs) { m_fields->Write(rs); });
        if (done == RowWrite::Gone) {
            ui::MsgBox(deleted, ui::vbExclamation, title);
            return false;
        }
        if (done == RowWrite::Changed) {
            // Nothing was written: the typing stays unless the user takes the row as stored.
            if (m_shown->TakeStored(ChangedElsewhereMessage(rowName(kind(), shown)))) {
                auto stored = row(n);
                if (!stored->Eof())
                    showStored(n, *stored);
            }
            return false;
        }
    }
    auto stored = row(n);
    if (!stored->Eof())
        showStored(n, *stored);
    m_saved->show();
    return true;
}

bool NumberRefForm::clearRecord()
{
    if (!m_shown->MayReplace(QStringLiteral("clear the form")))
        return false;
    m_filling = true;
    ClearEntryFields(this);
    m_filling = false;
    m_lastNo = 0;
    m_refTyped.clear();
    m_stamp.clear();
    m_shown->RememberNew();
    return true;
}

} // namespace refdata
