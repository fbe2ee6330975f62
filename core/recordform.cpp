#include "core/recordform.h"

#include "core/formkit.h"
#include "vb/vb.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

namespace core {

QString FieldText(const QWidget* control)
{
    if (auto* l = qobject_cast<const QLabel*>(control))
        return l->text();
    return ControlText(control);
}

void ShowFieldText(QWidget* control, const QString& text)
{
    if (auto* l = qobject_cast<QLabel*>(control)) {
        l->setText(text);
        return;
    }
    if (auto* c = qobject_cast<QComboBox*>(control); c && !c->isEditable()) {
        c->setCurrentIndex(text.isEmpty() ? -1 : c->findText(text, Qt::MatchFixedString));
        return;
    }
    SetControlText(control, text);
}

bool FieldFlag(const QWidget* control)
{
    if (auto* b = qobject_cast<const QAbstractButton*>(control); b && b->isCheckable())
        return b->isChecked();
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
    if (FieldText(control) != text)
        ShowFieldText(control, text);
}

} // namespace core
