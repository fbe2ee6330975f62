/*
 * Builds the controls and windows the forms share: named boxes, combos, buttons and labels, the
 * period and printer groups, picker dialogs around a list, and the program icon. It also places
 * and closes windows, fits list columns to their contents, and reads numbers and texts out of
 * boxes. Every maker sets the control's object name, which is what name-based routines such as
 * ClearControls match against. Number boxes go through plainNumberText and startsWithNumber before
 * vb::Val, so a blank box reads as 0 and a non-number reads as no value at all. Each list's
 * columns are fitted by one ColumnFitter, kept on the list as a property and run again whenever
 * the list's viewport is resized.
 */
#include "core/formkit.h"

#include "core/dates.h"
#include "core/formhelpers.h"
#include "core/dialogs.h"
#include "core/flatlist.h"
#include "core/globals.h"
#include "db/db.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace core {

namespace {

// The message-box title: the program title alone when the subject is empty, else "<title>:
// <subject>"; for example, subject "Tares" gives "<title>: Tares".
QString titleFor(const QString& subject)
{
    const QString title = AppTitle();
    return subject.isEmpty() ? title : title + QStringLiteral(": ") + subject;
}

// The characters a kind ignores before the leading-number rule.
QString plainNumberText(const QString& text, FieldKind kind)
{
    // Money drops thousands commas, the pound sign and the dollar sign, Weight drops only commas,
    // and any other kind is passed on unchanged; for example, Money "£1,250.50" becomes "1250.50".
    QString t = text;
    if (kind == FieldKind::Money) {
        t.remove(QLatin1Char(','));
        t.remove(QChar(0x00A3));
        t.remove(QLatin1Char('$'));
    } else if (kind == FieldKind::Weight) {
        t.remove(QLatin1Char(','));
    }
    return t;
}

// Whether a text starts with a number as the leading-number rule reads one: blanks skipped, then
// a sign, then a digit or a decimal point followed by a digit.
bool startsWithNumber(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text.at(i).isSpace())
        ++i;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    // After the sign only plain spaces are skipped, so " - 5" passes; ".5" and "-.5" pass too,
    // while "abc" fails.
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    if (i < n && text.at(i).isDigit())
        return true;
    // A "." at the very end fails, because the character after it must still lie inside the text.
    return i + 1 < n && text.at(i) == QLatin1Char('.') && text.at(i + 1).isDigit();
}

} // namespace

// ---- Control makers ---------------------------------------------------------------------------

namespace {

// Names a new control and gives it its tip.
template <class T>
T* named(T* control, const QString& name, const QString& tip)
{
    control->setObjectName(name);
    // An empty tip leaves the control's tool tip as it was.
    if (!tip.isEmpty())
        control->setToolTip(tip);
    return control;
}

// What a user cannot type into a one-line box (a line break or a control code, pasted) is
// taken out as it arrives; the caret stays after what was put in.
void KeepOneLine(QLineEdit* e)
{
    // This runs on textEdited only, so text put in by code (setText, stored values) is not cleaned
    // here; ControlText cleans such text when it is read.
    ui::Connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        const QString clean = vb::OneLineText(text);
        if (clean == text)
            return;
        // The new caret is the length of the cleaned text before the old caret, so whatever the
        // cleaning changes before the caret moves the caret by the same amount.
        const int caret = int(vb::OneLineText(text.left(e->cursorPosition())).size());
        // setText does not emit textEdited, so this handler does not run again for the cleaned
        // text.
        e->setText(clean);
        e->setCursorPosition(caret);
    });
}

} // namespace

QLineEdit* MakeTextBox(QWidget* parent, const QString& name, int maxLength, const QString& tip)
{
    auto* e = named(new QLineEdit(parent), name, tip);
    // A maxLength of 0 or less keeps QLineEdit's own default limit.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    KeepOneLine(e);
    return e;
}

QLineEdit* MakeNumberBox(QWidget* parent, const QString& name, const QString& tip)
{
    QLineEdit* e = MakeTextBox(parent, name, 0, tip);
    // Number boxes have no length limit of their own (0); they differ from a text box only in
    // right alignment.
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

QLineEdit* MakeShowBox(QWidget* parent, const QString& name, const QString& tip)
{
    QLineEdit* e = MakeTextBox(parent, name, 0, tip);
    // Read-only and greyed, so the box shows a value the user cannot change.
    e->setReadOnly(true);
    MakeGrey(e);
    return e;
}

void MakeGrey(QWidget* box)
{
    QPalette p = box->palette();
    // The entry area (Base) takes the palette's button colour, so the box no longer looks like a
    // field to type into.
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    box->setPalette(p);
}

QComboBox* MakeComboBox(QWidget* parent, const QString& name, const QString& tip, int maxLength)
{
    // Built on MakeListBox and then made editable; NoInsert keeps text typed and confirmed with
    // Enter from being added as a new item.
    QComboBox* c = MakeListBox(parent, name, tip);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    if (maxLength > 0)
        c->lineEdit()->setMaxLength(maxLength);
    // lineEdit() exists only once the combo is editable, so this must come after
    // setEditable(true).
    KeepOneLine(c->lineEdit());
    return c;
}

QComboBox* MakeListBox(QWidget* parent, const QString& name, const QString& tip)
{
    return named(new QComboBox(parent), name, tip);
}

QCheckBox* MakeCheckBox(QWidget* parent, const QString& name, const QString& caption, const QString& tip)
{
    return named(new QCheckBox(caption, parent), name, tip);
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QString& tip)
{
    auto* b = named(new QPushButton(caption, parent), name, tip);
    // Not auto-default, so Enter in a box does not press whichever button last had focus; the pick
    // lists make their OK button the default explicitly.
    b->setAutoDefault(false);
    return b;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, const QString& name)
{
    auto* l = new QLabel(text, parent);
    // Unlike the other makers, a label gets an object name only when one is given.
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

QPlainTextEdit* MakeLogBox(QWidget* parent, const QString& name)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Monospace"));
    // The TypeWriter hint lets a fixed-pitch fallback be chosen where no font called "Monospace"
    // exists.
    mono.setStyleHint(QFont::TypeWriter);
    box->setFont(mono);
    return box;
}

QLabel* MakeSearchedLabel(QWidget* parent, const QString& text, bool bold)
{
    QLabel* l = MakeLabel(parent, text);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xC0));
    l->setPalette(p);
    return l;
}

QWidget* MakeUpDownBox(QLineEdit* box, int min, int max)
{
    // The container is made without a parent for the caller to place; adding the box to its layout
    // moves the box into it.
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    box->setMaximumWidth(50);
    row->addWidget(box);

    auto* arrows = new QWidget;
    // The arrows take "ud" plus the box's name after its first three characters; for example,
    // "txtDays" gives "udDays".
    arrows->setObjectName(QStringLiteral("ud") + box->objectName().mid(3));
    auto* col = new QVBoxLayout(arrows);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (int step : {1, -1}) {
        auto* b = new QToolButton;
        b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 11);
        b->setAutoRepeat(true);
        ui::Connect(b, &QToolButton::clicked, box, [box, step, min, max] {
            // Each click reads the box, steps by one and clamps to [min, max]: with max 10, an up
            // click on "9" gives "10" and the next one leaves "10". Auto-repeat keeps a held
            // button stepping.
            const int v = std::clamp(vb::CInt(vb::Val(box->text())) + step, min, max);
            box->setText(QString::number(v));
        });
        col->addWidget(b);
    }
    row->addWidget(arrows);
    row->addStretch();
    return w;
}

void ReserveLabelSpace(QLabel* label, const QStringList& texts)
{
    int width = 0;
    const QFontMetrics fm(label->font());
    for (const QString& t : texts)
        width = std::max(width, fm.horizontalAdvance(t));
    const QMargins m = label->contentsMargins();
    // The widest of the texts in the label's font, plus the contents margins, twice margin() and 2
    // px; keeping that size when hidden means neighbours do not shift when the label's text
    // changes or it is hidden.
    label->setMinimumWidth(width + m.left() + m.right() + 2 * label->margin() + 2);
    label->setMinimumHeight(label->sizeHint().height());
    QSizePolicy p = label->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    label->setSizePolicy(p);
}

// ---- Period and output boxes -------------------------------------------------------------------

void PickDate(QLineEdit* box, bool emptyOnCancel)
{
    const QString text = box->text().trimmed();
    const auto serial = text.isEmpty() ? std::nullopt : vb::ParseDate(text);
    // The picker starts from the box's date when the text parses, else from today; its owner is
    // the main MDI area's window, or none.
    const QDate start = serial ? vb::SerialToDate(*serial) : QDate::currentDate();
    QMdiArea* area = MainMdiArea();
    const QString picked = frmDtLu::GetDate(area ? area->window() : nullptr, start);
    // An empty answer (a cancelled pick) leaves the box alone unless emptyOnCancel is set, in
    // which case it empties the box.
    if (!picked.isEmpty() || emptyOnCancel)
        box->setText(picked);
}

void PeriodBox::MakePeriodBox(QWidget* parent, const PeriodOptions& options)
{
    lblPeriodFrom = MakeLabel(parent, QStringLiteral("From:"), options.fromLabel);
    // Boxes and labels take their names from the options, while both buttons have fixed names and
    // share pickTip; 10 characters fits "dd/mm/yyyy".
    txtFrom = MakeTextBox(parent, options.from, 10, options.fromTip);
    cmdDFrLUp = MakeButton(parent, QStringLiteral("cmdDFrLUp"), QStringLiteral("..."), options.pickTip);
    lblPeriodTo = MakeLabel(parent, QStringLiteral("To:"), options.toLabel);
    txtTo = MakeTextBox(parent, options.to, 10, options.toTip);
    cmdDToLUp = MakeButton(parent, QStringLiteral("cmdDToLUp"), QStringLiteral("..."), options.pickTip);
    const bool empty = options.emptyOnCancel;
    // The pair list hands each "..." button the box it fills.
    for (auto [box, button] : {std::pair{txtFrom, cmdDFrLUp}, std::pair{txtTo, cmdDToLUp}})
        ui::Connect(button, &QPushButton::clicked, box, [box, empty] { PickDate(box, empty); });
}

void PeriodBox::AddPeriodTo(QGridLayout* grid, int row, int col, bool twoRows) const
{
    grid->addWidget(lblPeriodFrom, row, col);
    grid->addWidget(txtFrom, row, col + 1);
    grid->addWidget(cmdDFrLUp, row, col + 2);
    // With twoRows, To goes under From in the same columns; otherwise it continues the row: at row
    // 2, col 0, To occupies (3,0..2) or (2,3..5).
    const int toRow = twoRows ? row + 1 : row;
    const int toCol = twoRows ? col : col + 3;
    grid->addWidget(lblPeriodTo, toRow, toCol);
    grid->addWidget(txtTo, toRow, toCol + 1);
    grid->addWidget(cmdDToLUp, toRow, toCol + 2);
}

void OutputBox::MakeOutputBox(QWidget* parent, const QString& previewCaption, const QString& printerTip,
                              const QString& previewTip)
{
    // The printer box is an editable combo (MakeComboBox), so a name can be typed as well as
    // picked.
    cboPrinter = MakeComboBox(parent, QStringLiteral("cboPrinter"), printerTip);
    chkPreview = MakeCheckBox(parent, QStringLiteral("chkPreview"), previewCaption, previewTip);
}

// ---- Windows ----------------------------------------------------------------------------------

QIcon ProgramIcon()
{
    // Built on the first call only; every later call returns the same icon.
    static QIcon icon;
    if (!icon.isNull())
        return icon;
    // A skip on a blue ground, drawn at the sizes frames and task bars ask for.
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The drawing uses 32-unit coordinates scaled to each size, so at 16 px everything is
        // halved.
        p.scale(size / 32.0, size / 32.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 100, 190));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        p.setPen(QPen(QColor(40, 40, 48), 1.5));
        p.setBrush(QColor(230, 140, 20));
        const QPolygonF body{{4, 10}, {28, 10}, {23, 25}, {9, 25}};
        p.drawPolygon(body);
        p.drawLine(QPointF(4, 10), QPointF(2, 7));
        p.drawLine(QPointF(28, 10), QPointF(30, 7));
        icon.addPixmap(pm);
    }
    return icon;
}

void MakeFixedDialog(QDialog* dialog)
{
    // The window-type bits are kept and every other hint is replaced with a title, a system menu
    // and a close button only, so no minimise or maximise button is shown. The layout's fixed
    // constraint only applies when a layout already exists, so call this after laying the dialog
    // out.
    dialog->setWindowFlags((dialog->windowFlags() & Qt::WindowType_Mask) | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    if (QLayout* l = dialog->layout())
        l->setSizeConstraint(QLayout::SetFixedSize);
}

namespace {

// The body of a picker around its list: the buttons under it.
void LayOutPickList(QDialog* dialog, QTreeView* list, const PickListOptions& options, QPushButton*& ok, QPushButton*& cancel)
{
    list->setObjectName(QStringLiteral("lvw"));
    list->setRootIsDecorated(false);
    // One line a row: the view need not measure every row as a long listing fills.
    list->setUniformRowHeights(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The width comes from the options in twips; the height is always at least 3000 twips.
    list->setMinimumSize(ui::TwipsToPixels(options.minWidthTwips), ui::TwipsToPixels(3000));
    ok = MakeButton(dialog, options.okName, options.okCaption);
    // OK is the default button, so Enter in the dialog picks the current line.
    ok->setDefault(true);
    cancel = MakeButton(dialog, QStringLiteral("cmdCancel"), options.cancelCaption);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(list);
    layout->addLayout(buttons);
    MakeFixedDialog(dialog);
}

} // namespace

PickList MakePickList(QDialog* dialog, const QStringList& headings, const PickListOptions& options)
{
    PickList p;
    p.lvw = new QTreeWidget(dialog);
    p.lvw->setHeaderLabels(headings);
    LayOutPickList(dialog, p.lvw, options, p.ok, p.cancel);
    // A double-click makes that line current and then clicks OK, so the dialog's OK handling reads
    // the current item exactly as for an ordinary pick.
    ui::Connect(p.lvw, &QTreeWidget::itemDoubleClicked, p.ok, [list = p.lvw, ok = p.ok](QTreeWidgetItem* line) {
        list->setCurrentItem(line);
        ok->click();
    });
    return p;
}

FlatPickList MakeFlatPickList(QDialog* dialog, const QStringList& headings, const PickListOptions& options)
{
    FlatPickList p;
    p.lvw = new FlatList(dialog);
    p.lvw->setHeaderLabels(headings);
    LayOutPickList(dialog, p.lvw, options, p.ok, p.cancel);
    // The same for the flat list, which reports the double-clicked line by its row number.
    ui::Connect(p.lvw, &FlatList::rowDoubleClicked, p.ok, [list = p.lvw, ok = p.ok](int line) {
        list->setCurrentRow(line);
        ok->click();
    });
    return p;
}

void ShowFirstPick(QTreeView* list)
{
    // The first row becomes current when there is one; an empty list is only fitted.
    if (list->model()->rowCount() > 0)
        list->setCurrentIndex(list->model()->index(0, 0));
    FitColumns(list);
}

void ReserveTitleSpace(QWidget* window)
{
    // The frame's title font is a little larger than the dialog's, and the frame's icon and
    // buttons take room of their own.
    QFont f = window->font();
    f.setBold(true);
    // The title is measured in bold, widened by a fifth, and given 120 px for the frame's icon and
    // buttons: a 200 px title asks for 360 px.
    const int width = QFontMetrics(f).horizontalAdvance(window->windowTitle()) * 12 / 10 + 120;
    // A layout that fixes the window's size would override a minimum width: the room goes into
    // the layout as a strut.
    QLayout* l = window->layout();
    const QMargins m = l ? l->contentsMargins() : QMargins();
    const int inner = width - m.left() - m.right();
    // TopToBottom and BottomToTop are the only directions from TopToBottom up, so only a vertical
    // box gets the strut. The strut is the width less the layout's side margins.
    if (auto* box = qobject_cast<QBoxLayout*>(l); box && box->direction() >= QBoxLayout::TopToBottom) {
        box->addSpacerItem(new QSpacerItem(inner, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    } else if (auto* grid = qobject_cast<QGridLayout*>(l)) {
        // In a grid, the strut goes into a new last row spanning every column, or one column when
        // the grid is empty.
        grid->addItem(new QSpacerItem(inner, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      std::max(1, grid->columnCount()));
    } else {
        window->setMinimumWidth(std::max(window->minimumWidth(), width));
    }
}

void CentreWindow(QWidget* window)
{
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // Sized first so that the frame geometry used for centring is the final one.
    window->adjustSize();
    QRect area;
    if (owner && owner->isVisible()) {
        area = owner->frameGeometry();
    } else {
        // With no visible owner, the window is centred on the available area of the owner's
        // screen, its own screen, or the primary screen; with no screen at all it is not moved.
        QScreen* screen = owner ? owner->screen() : window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        area = screen->availableGeometry();
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

void CloseForm(QWidget* form)
{
    // The form closes the first MDI child window above it. The search stops at the first top-level
    // window, so a form inside a window of its own is closed itself.
    for (QWidget* w = form->parentWidget(); w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            sub->close();
            return;
        }
        if (w->isWindow())
            break;
    }
    form->close();
}

namespace {

// Fits a list's columns again whenever its viewport changes size. The widths the rows need are
// measured again only when the rows, the headings or the font have changed since the last fit: a
// resize alone (the window shown, or dragged larger) shares the same widths out afresh.
class ColumnFitter : public QObject {
public:
    // Parented to the list, so the fitter is deleted along with it.
    explicit ColumnFitter(QTreeView* list) : QObject(list), m_list(list)
    {
        list->viewport()->installEventFilter(this);
        // Rows scrolled into view are measured too.
        ui::Connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_measured.clear(); });
    }
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // m_fitting keeps a resize caused by fit itself from starting another fit. The event is
        // always passed on.
        if (e->type() == QEvent::Resize && !m_fitting)
            fit();
        return QObject::eventFilter(watched, e);
    }

private:
    // Follows the list's model: any change to its rows or headings forgets the widths measured.
    void watchModel();

    QTreeView* m_list;
    bool m_fitting = false;
    // Each column's width for its contents and heading with a little air, -1 when not measured.
    std::vector<int> m_measured;
    QPointer<QAbstractItemModel> m_model;
    std::vector<QMetaObject::Connection> m_watching;
    QFont m_font;
};

void ColumnFitter::watchModel()
{
    QAbstractItemModel* model = m_list->model();
    // The same model and font keep the current measurements. A new model or font drops the old
    // connections and every width measured so far. With no model, nothing is watched.
    if (model == m_model && m_list->font() == m_font)
        return;
    for (const QMetaObject::Connection& c : m_watching)
        disconnect(c);
    m_watching.clear();
    m_measured.clear();
    m_model = model;
    m_font = m_list->font();
    if (!model)
        return;
    const auto forget = [this] { m_measured.clear(); };
    m_watching = {ui::Connect(model, &QAbstractItemModel::rowsInserted, this, forget),
                  ui::Connect(model, &QAbstractItemModel::rowsRemoved, this, forget),
                  ui::Connect(model, &QAbstractItemModel::rowsMoved, this, forget),
                  ui::Connect(model, &QAbstractItemModel::columnsInserted, this, forget),
                  ui::Connect(model, &QAbstractItemModel::columnsRemoved, this, forget),
                  ui::Connect(model, &QAbstractItemModel::modelReset, this, forget),
                  ui::Connect(model, &QAbstractItemModel::layoutChanged, this, forget),
                  ui::Connect(model, &QAbstractItemModel::dataChanged, this, forget),
                  ui::Connect(model, &QAbstractItemModel::headerDataChanged, this, forget)};
}

void ColumnFitter::fit()
{
    m_fitting = true;
    QTreeView* list = m_list;
    QHeaderView* header = list->header();
    const int columns = header->count();
    watchModel();
    // Resizing keeps the widths already measured and marks new columns -1; after a clear, every
    // column is -1 and is measured again.
    m_measured.resize(size_t(columns), -1);
    std::vector<int> want(size_t(columns), 0);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        if (list->isColumnHidden(c))
            continue;
        // The contents and the heading, with a little air.
        if (m_measured[size_t(c)] < 0) {
            list->resizeColumnToContents(c);
            // The larger of the contents width and the heading's size hint, plus 8 px; hidden
            // columns keep 0 and add nothing to the total.
            m_measured[size_t(c)] = std::max(list->columnWidth(c), header->sectionSizeHint(c)) + 8;
        }
        want[size_t(c)] = m_measured[size_t(c)];
        total += want[size_t(c)];
    }
    // Before the window is laid out, the list asks for the room its columns need (within a
    // sensible width); once shown, the columns share the room there is.
    const QScreen* screen = list->screen();
    // The minimum width asked for is the columns plus both frame edges and a scroll bar, capped at
    // two thirds of the available screen width (1000 px with no screen): columns of 300 and 200
    // with 20 px of chrome on a 1920 px screen ask for 520.
    const int cap = screen ? screen->availableGeometry().width() * 2 / 3 : 1000;
    const int chrome = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(std::min(total + chrome, cap));
    const int room = list->viewport()->width();
    // Columns shrink only once the list is shown and they overflow the viewport.
    if (list->isVisible() && room > 0 && total > room) {
        // The widest columns give up room first, down to the width of the others.
        int limit = *std::max_element(want.begin(), want.end());
        // The cap drops one pixel at a time, never below 20: wants of 300, 100 and 50 in 300 px
        // stop at 150, giving 150 + 100 + 50 = 300.
        while (limit > 20) {
            int sum = 0;
            for (int w : want)
                sum += std::min(w, limit);
            if (sum <= room)
                break;
            --limit;
        }
        for (int& w : want)
            w = std::min(w, limit);
    }
    for (int c = 0; c < columns; ++c)
        if (!list->isColumnHidden(c))
            list->setColumnWidth(c, want[size_t(c)]);
    m_fitting = false;
}

} // namespace

void FitColumns(QTreeView* list)
{
    // The last column is not stretched past its fitted width, and text that does not fit is cut at
    // the right with an ellipsis.
    list->header()->setStretchLastSection(false);
    list->setTextElideMode(Qt::ElideRight);
    // One fitter per list, found again through a property.
    auto* fitter = static_cast<ColumnFitter*>(list->property("columnFitter").value<QObject*>());
    if (!fitter) {
        fitter = new ColumnFitter(list);
        list->setProperty("columnFitter", QVariant::fromValue<QObject*>(fitter));
    }
    fitter->fit();
}

bool Confirm(const QString& question, const QString& subject, bool defaultNo)
{
    // A yes/no question box whose No button is the default with defaultNo; the answer is true only
    // for Yes.
    const int flags = ui::vbYesNo | ui::vbQuestion | (defaultNo ? ui::vbDefaultButton2 : 0);
    return ui::MsgBox(question, flags, titleFor(subject)) == ui::vbYes;
}

// ---- Number boxes -----------------------------------------------------------------------------

std::optional<double> BoxNumber(const QString& text, FieldKind kind)
{
    const QString plain = plainNumberText(text, kind);
    // A blank box reads as 0, not as no value, so callers cannot tell an empty box from "0".
    if (plain.trimmed().isEmpty())
        return 0.0;
    if (!startsWithNumber(plain))
        return std::nullopt;
    // Money is read from the original text by ValMoney; the other kinds read the stripped text
    // with vb::Val, and Whole is passed through vb::CLng. Weight "1,250.5" gives 1250.5.
    const double v = kind == FieldKind::Money ? ValMoney(text) : vb::Val(plain);
    return kind == FieldKind::Whole ? double(vb::CLng(v)) : v;
}

QString NotANumberMessage(const QString& field, const QString& text)
{
    // For example, field "Tare" and text "x" give: Tare must be a number: "x" is not one.
    return QStringLiteral("%1 must be a number: \"%2\" is not one.").arg(field, text);
}

std::optional<double> CheckedBoxNumber(QWidget* box, const QString& text, FieldKind kind, const QString& field,
                                       const QString& subject)
{
    const std::optional<double> v = BoxNumber(text, kind);
    // A non-number shows the message and returns focus to the box when one is given; the same
    // optional is returned either way, so the caller only has to test it.
    if (!v) {
        ui::MsgBox(NotANumberMessage(field, text), ui::vbExclamation, titleFor(subject));
        if (box)
            box->setFocus();
    }
    return v;
}

// ---- Control texts ---------------------------------------------------------------------------------

QString ControlText(const QWidget* control)
{
    // Control codes a stored value brought into a box are not saved back.
    if (auto* e = qobject_cast<const QLineEdit*>(control))
        return vb::OneLineText(e->text());
    // A combo gives its current text whether or not it is editable; any other kind of control
    // gives "".
    if (auto* c = qobject_cast<const QComboBox*>(control))
        return vb::OneLineText(c->currentText());
    if (auto* p = qobject_cast<const QPlainTextEdit*>(control))
        return vb::PlainText(p->toPlainText());
    return QString();
}

void SetControlText(QWidget* control, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        e->setText(text);
        // The caret goes to the start, so a long value shows its beginning.
        e->setCursorPosition(0);
    } else if (auto* c = qobject_cast<QComboBox*>(control)) {
        if (c->isEditable()) {
            c->setEditText(text);
            if (QLineEdit* le = c->lineEdit())
                le->setCursorPosition(0);
        } else {
            // A fixed list selects the item matching exactly and case-sensitively; with no match,
            // findText gives -1 and the selection is cleared.
            c->setCurrentIndex(c->findText(text));
        }
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(control)) {
        // Any other kind of control is left unchanged.
        p->setPlainText(text);
    }
}

} // namespace core
