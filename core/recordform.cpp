/*
 * Moves values between a form's controls and a record's fields, and checks them before a save. The
 * control's type decides how a value sits in it: a label or box by its text, a drop-down list by
 * its chosen entry, a checkable button by its tick, and any other control by being shown or
 * hidden. Numbers go through the box rule's conversions, and box limits come from a text column's
 * size in the table definitions. CheckBoxes checks numbers, then reference characters, then key
 * boxes, and stops at the first refusal with a message and the focus on that box.
 */
#include "core/recordform.h"

#include "core/formkit.h"
#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace core {

int BoxLimit(const QWidget* control)
{
    const QLineEdit* e = qobject_cast<const QLineEdit*>(control);
    // An editable combo's limit is its line box's; a drop-down list has no line box, so it falls
    // through to 0.
    if (auto* c = qobject_cast<const QComboBox*>(control))
        e = c->lineEdit();
    // 32767 is the length a box takes when it is given none.
    if (e)
        return e->maxLength() < 32767 ? e->maxLength() : 0;
    if (qobject_cast<const QPlainTextEdit*>(control))
        return control->property("maxLength").toInt();
    return 0;
}

void LimitBox(QWidget* control, int length)
{
    const int now = BoxLimit(control);
    // Only tightens: a box limited to 20 that is asked for 30 keeps 20, and a length of 0 or less
    // changes nothing.
    if (length <= 0 || (now > 0 && now <= length))
        return;
    QLineEdit* e = qobject_cast<QLineEdit*>(control);
    if (auto* c = qobject_cast<QComboBox*>(control))
        e = c->lineEdit();
    if (e)
        e->setMaxLength(length);
    else if (qobject_cast<QPlainTextEdit*>(control))
        control->setProperty("maxLength", length);
}

int TextColumnSize(db::Database& d, const QString& table, const QString& column)
{
    db::TableDef* def = d.TableDefs().Find(table);
    db::Field* f = def ? def->Fields().Find(column) : nullptr;
    // A missing table or column gives 0, as does a column that is not text.
    return f && f->Type() == db::dbText ? f->Size() : 0;
}

QString FieldText(const QWidget* control)
{
    if (auto* l = qobject_cast<const QLabel*>(control))
        return l->text();
    return ControlText(control);
}

QString VerbatimFieldText(const QWidget* control)
{
    if (auto* e = qobject_cast<const QLineEdit*>(control))
        return e->text();
    return FieldText(control);
}

void ShowFieldText(QWidget* control, const QString& text)
{
    if (auto* l = qobject_cast<QLabel*>(control)) {
        l->setText(text);
        return;
    }
    if (auto* c = qobject_cast<QComboBox*>(control); c && !c->isEditable()) {
        // The match ignores letter case; text the list lacks gives -1 from findText, so no entry
        // is shown.
        c->setCurrentIndex(text.isEmpty() ? -1 : c->findText(text, Qt::MatchFixedString));
        return;
    }
    SetControlText(control, text);
}

void ShowComboEntry(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(i);
    if (i < 0)
        combo->setEditText(text);
}

bool FieldFlag(const QWidget* control)
{
    if (auto* b = qobject_cast<const QAbstractButton*>(control); b && b->isCheckable())
        return b->isChecked();
    // Any control other than a tick box reads as yes when it is not hidden itself.
    return !control->isHidden();
}

void ShowFieldFlag(QWidget* control, bool on)
{
    if (auto* b = qobject_cast<QAbstractButton*>(control); b && b->isCheckable())
        b->setChecked(on);
    else
        control->setVisible(on);
}

int FieldPosition(const QWidget* control)
{
    auto* c = qobject_cast<const QComboBox*>(control);
    return c ? c->currentIndex() : -1;
}

void ShowFieldPosition(QWidget* control, int position)
{
    if (auto* c = qobject_cast<QComboBox*>(control))
        c->setCurrentIndex(position);
}

double FieldNumber(const QWidget* control)
{
    return vb::Val(FieldText(control));
}

void ShowFieldNumber(QWidget* control, double value)
{
    const QString text = vb::CStr(value);
    // Writing only on a difference keeps the caret where it is in a box being typed in.
    if (FieldText(control) != text)
        ShowFieldText(control, text);
}

double BoxedNumber(const QWidget* control, const FieldBox& box)
{
    return BoxNumber(FieldText(control), box.number).value_or(0.0);
}

double ReadNumber(const QWidget* control, const FieldBox& box)
{
    if (box.reads == FieldKind::Number)
        return FieldNumber(control);
    return BoxNumber(FieldText(control), box.reads).value_or(0.0);
}

int64_t BoxedWhole(const QWidget* control, const FieldBox& box)
{
    return vb::CLng(BoxedNumber(control, box));
}

bool CheckReferenceBoxes(const std::vector<CheckedBox>& boxes, const QString& subject)
{
    for (const CheckedBox& b : boxes) {
        // Only reference boxes are looked at; the first one holding a look-alike character stops
        // the check.
        if (!b.box->reference || !HasLookAlikeCharacters(FieldText(b.control)))
            continue;
        const QString title = subject.isEmpty() ? AppTitle() : AppTitle() + QStringLiteral(": ") + subject;
        ui::MsgBox(LookAlikeRefusal(b.caption), ui::vbExclamation, title);
        b.control->setFocus();
        return false;
    }
    return true;
}

bool CheckBoxes(const std::vector<CheckedBox>& boxes, const QString& subject)
{
    for (const CheckedBox& b : boxes)
        if (b.box->number != FieldKind::Text &&
            !CheckedBoxNumber(b.control, FieldText(b.control), b.box->number, b.caption, subject))
            return false;
    if (!CheckReferenceBoxes(boxes, subject))
        return false;
    QStringList keys;
    QWidget* first = nullptr;
    for (const CheckedBox& b : boxes) {
        if (!b.box->key)
            continue;
        // One filled key box is enough, so the check passes at once, e.g. with an empty code box
        // but a filled name box.
        if (!FieldText(b.control).trimmed().isEmpty())
            return true;
        keys << b.caption;
        if (!first)
            first = b.control;
    }
    // A form with no key boxes demands none.
    if (!first)
        return true;
    const QString title = subject.isEmpty() ? AppTitle() : AppTitle() + QStringLiteral(": ") + subject;
    // Every empty key box is named, e.g. "enter the Code or Name first.", and the first of them
    // gets the focus.
    ui::MsgBox(QStringLiteral("Nothing was saved: enter the %1 first.").arg(keys.join(QStringLiteral(" or "))),
               ui::vbExclamation, title);
    first->setFocus();
    return false;
}

} // namespace core
