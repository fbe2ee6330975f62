// The form side of a record's column declaration (core/records.h): every field whose declaration
// names a control is shown in that control and read back from it, so a form binds its record in
// one line and a field added to the declaration is shown by the control of that name.
//
// How a field sits in its control follows from the two:
// - text: a box's text (one line; a several-line box keeps its line breaks), a label's text, an
//   editable combo's text, a drop-down list's chosen entry (letter case ignored; "" for none);
// - yes/no: a check box's tick, any other control shown or hidden;
// - a whole number in a drop-down list: the position chosen (-1 for none);
// - another number: its text (CStr), read back by its leading number; a whole number declared
//   Shown::BlankZero shows 0 as an empty box.
#pragma once

#include "core/records.h"

#include <QComboBox>
#include <QString>
#include <QWidget>
#include <stdexcept>
#include <vector>

namespace core {

// A control's text as a record holds it, and back.
QString FieldText(const QWidget* control);
void ShowFieldText(QWidget* control, const QString& text);
bool FieldFlag(const QWidget* control);
void ShowFieldFlag(QWidget* control, bool on);
int FieldPosition(const QWidget* control); // -1 when the control is no list
void ShowFieldPosition(QWidget* control, int position);
double FieldNumber(const QWidget* control);
void ShowFieldNumber(QWidget* control, double value);

// A form's controls bound to the fields of a record, found once by their objectName under the
// form. A declared control the form lacks is a fault of the program (std::logic_error).
template <class Rec>
class RecordForm {
public:
    RecordForm(const QWidget* form, const RecordColumns<Rec>& columns)
    {
        for (const RecordColumn<Rec>& c : columns) {
            if (!c.control)
                continue;
            const QString name = c.controlName();
            auto* w = form->findChild<QWidget*>(name);
            if (!w)
                throw std::logic_error("no control " + name.toStdString() + " on " + form->objectName().toStdString());
            m_bound.push_back({c, w});
        }
    }

    // Shows the record. A box already showing its field is left alone, so the caret of the box
    // being typed in stays where it is.
    void Show(const Rec& rec) const
    {
        for (const Bound& b : m_bound)
            std::visit(
                [&](auto member) {
                    const auto& field = detail::fieldOf(const_cast<Rec&>(rec), b.column, member);
                    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, int32_t>)
                        if (b.column.shown == Shown::BlankZero && field == 0)
                            return show(b.control, QString());
                    show(b.control, field);
                },
                b.column.field);
    }

    // Reads the bound fields from their controls into rec (the others kept).
    void Read(Rec& rec) const
    {
        for (const Bound& b : m_bound)
            std::visit([&](auto member) { read(b.control, detail::fieldOf(rec, b.column, member)); }, b.column.field);
    }

    Rec Read() const
    {
        Rec rec;
        Read(rec);
        return rec;
    }

    // The bound controls in the declaration's order.
    std::vector<QWidget*> Controls() const
    {
        std::vector<QWidget*> list;
        for (const Bound& b : m_bound)
            list.push_back(b.control);
        return list;
    }

    QWidget* Control(const char* column) const
    {
        for (const Bound& b : m_bound)
            if (b.column.column && qstrcmp(b.column.column, column) == 0)
                return b.control;
        return nullptr;
    }

private:
    struct Bound {
        RecordColumn<Rec> column;
        QWidget* control;
    };

    static void show(QWidget* w, const QString& text)
    {
        if (FieldText(w) != text)
            ShowFieldText(w, text);
    }
    static void show(QWidget* w, bool on) { ShowFieldFlag(w, on); }
    static void show(QWidget* w, int32_t n)
    {
        if (qobject_cast<const QComboBox*>(w))
            ShowFieldPosition(w, n);
        else
            ShowFieldNumber(w, n);
    }
    static void show(QWidget* w, int64_t n) { ShowFieldNumber(w, double(n)); }
    static void show(QWidget* w, double n) { ShowFieldNumber(w, n); }

    static void read(const QWidget* w, QString& text) { text = FieldText(w); }
    static void read(const QWidget* w, bool& on) { on = FieldFlag(w); }
    static void read(const QWidget* w, int32_t& n)
    {
        if (qobject_cast<const QComboBox*>(w)) {
            n = FieldPosition(w);
            return;
        }
        // A number past what the field holds reads as none.
        const double typed = FieldNumber(w);
        n = typed >= INT32_MIN && typed <= INT32_MAX ? int32_t(typed) : 0;
    }
    static void read(const QWidget* w, int64_t& n) { n = int64_t(FieldNumber(w)); }
    static void read(const QWidget* w, double& n) { n = FieldNumber(w); }

    std::vector<Bound> m_bound;
};

} // namespace core
