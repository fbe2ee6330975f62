// The form side of a record's column declaration (core/records.h): every field whose declaration
// names a control is shown in that control and read back from it, so a form binds its record in
// one line and a field added to the declaration is shown by the control of that name.
//
// How a field sits in its control follows from the two:
// - text: a box's text (one line; a several-line box keeps its line breaks), a label's text, an
//   editable combo's text, a drop-down list's chosen entry (letter case ignored; "" for none);
// - yes/no: a check box's tick, any other control shown or hidden;
// - a whole number in a drop-down list: the position chosen (-1 for none);
// - another number: its text (CStr), read back by its leading number;
// - a date or number box (DateBox, NumberBox): the text as typed, or the value in the field's
//   format; read back by the field's declared conversion (core/records.h), unread text kept.
// A field's box rule (FieldBox) overrides these where it says so: a number read by its kind and
// shown in its format (an empty box for 0 with blankZero), a tick box storing yes/no texts, a
// text read back verbatim.
// Check() refuses a record whose number boxes hold no number or whose key boxes are all empty.
#pragma once

#include "core/records.h"

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace core {

// A control's text as a record holds it, and back.
QString FieldText(const QWidget* control);
// A box's text with whatever control characters a stored value brought into it.
QString VerbatimFieldText(const QWidget* control);
void ShowFieldText(QWidget* control, const QString& text);
// A combo showing the entry of exactly that text (letter case included), or the text in its box
// when it lists none.
void ShowComboEntry(QComboBox* combo, const QString& text);
bool FieldFlag(const QWidget* control);
void ShowFieldFlag(QWidget* control, bool on);
int FieldPosition(const QWidget* control); // -1 when the control is no list
void ShowFieldPosition(QWidget* control, int position);
double FieldNumber(const QWidget* control);
void ShowFieldNumber(QWidget* control, double value);

// The number a box holds under its rule (0 when it holds none); a whole number rounded as the
// BASIC runtime rounds.
double BoxedNumber(const QWidget* control, const FieldBox& box);
int64_t BoxedWhole(const QWidget* control, const FieldBox& box);
// The number a box with no refusing rule holds, read by box.reads (0 when it holds none): by
// default the number it begins with; with FieldKind::Weight thousands separators are ignored.
double ReadNumber(const QWidget* control, const FieldBox& box);

// The most characters a box takes: a one-line box's or an editable combo's maximum length, the
// "maxLength" of a box of several lines; 0 for a control without one (a label, a list, a tick
// box, a box left open).
int BoxLimit(const QWidget* control);
// Makes the box take no more than length characters (a box that takes fewer keeps its limit).
void LimitBox(QWidget* control, int length);
// The characters a text column of the table holds; 0 for a column of another type or none.
int TextColumnSize(db::Database& d, const QString& table, const QString& column);

// A bound control, the rule of its field and its caption, as Check() sees them.
struct CheckedBox {
    QWidget* control;
    const FieldBox* box;
    QString caption;
};
// The number boxes hold numbers (the first that does not is refused by caption, titled subject,
// and gets the focus), no reference box holds an invisible or full-width character (refused the
// same way, with core::LookAlikeRefusal) and the key boxes are not all empty (told so); false
// otherwise.
bool CheckBoxes(const std::vector<CheckedBox>& boxes, const QString& subject);
// The reference boxes alone, as CheckBoxes checks them.
bool CheckReferenceBoxes(const std::vector<CheckedBox>& boxes, const QString& subject);

// One line of a form that shows several records at once: the controls are "<control>_<index>"
// and the captions in messages "<caption> <caption of the line>".
struct FormLine {
    int index = -1;
    QString caption;
};

// The text a field shows in its box, without a control (a list line): a number under its box
// rule, a yes/no field "Yes" or "No", a text as it stands.
template <class Rec>
QString ShownText(const Rec& rec, const RecordColumn<Rec>& c);

// A form's controls bound to the fields of a record, found once by their objectName under the
// form. A declared control the form lacks is a fault of the program (std::logic_error).
template <class Rec>
class RecordForm {
public:
    RecordForm(const QWidget* form, const RecordColumns<Rec>& columns, const FormLine& line = {})
    {
        for (const RecordColumn<Rec>& c : columns) {
            if (!c.control)
                continue;
            QString name = c.controlName();
            if (line.index >= 0)
                name += QLatin1Char('_') + QString::number(line.index);
            auto* w = form->findChild<QWidget*>(name);
            if (!w)
                throw std::logic_error("no control " + name.toStdString() + " on " + form->objectName().toStdString());
            QString caption = QString::fromUtf8(c.box.caption ? c.box.caption : "");
            if (!caption.isEmpty() && !line.caption.isEmpty())
                caption += QLatin1Char(' ') + line.caption;
            m_bound.push_back({c, w, caption});
        }
    }

    // Shows the record. A box already showing its field is left alone, so the caret of the box
    // being typed in stays where it is.
    void Show(const Rec& rec) const
    {
        for (const Bound& b : m_bound)
            std::visit(
                [&](auto member) { show(b, detail::fieldOf(const_cast<Rec&>(rec), b.column, member)); },
                b.column.field);
    }

    // Reads the bound fields from their controls into rec (the others kept).
    void Read(Rec& rec) const
    {
        for (const Bound& b : m_bound)
            std::visit([&](auto member) { read(b, detail::fieldOf(rec, b.column, member)); }, b.column.field);
    }

    Rec Read() const
    {
        Rec rec;
        Read(rec);
        return rec;
    }

    // Each box of a text field takes no more than its column of the table holds (and its
    // declared length, when shorter): what is typed always fits where it is stored.
    void LimitToColumns(db::Database& d, const QString& table) const
    {
        for (const Bound& b : m_bound) {
            if (!b.column.column || b.column.readOnly || b.column.stored != StoredAs::Text ||
                !std::holds_alternative<QString Rec::*>(b.column.field))
                continue;
            int limit = TextColumnSize(d, table, QString::fromLatin1(b.column.column));
            if (b.column.length > 0 && (limit == 0 || b.column.length < limit))
                limit = b.column.length;
            if (limit > 0)
                LimitBox(b.control, limit);
        }
    }

    // Whether the controls hold a record that may be saved (CheckBoxes); the user is told why not.
    bool Check(const QString& subject = QString()) const { return CheckBoxes(checked(), subject); }

    // Whether no reference box holds an invisible or full-width character (CheckReferenceBoxes).
    bool CheckReferences(const QString& subject = QString()) const { return CheckReferenceBoxes(checked(), subject); }

    // The reference boxes (FieldBox::reference) with their captions.
    std::vector<CheckedBox> References() const
    {
        std::vector<CheckedBox> boxes;
        for (const CheckedBox& b : checked())
            if (b.box->reference)
                boxes.push_back(b);
        return boxes;
    }

    // The values a save stores, in the declaration's order, each as its field shows once read
    // back: a box the form only re-formats reads the same (one it puts in capitals, in
    // capitals), and an empty box is one value with a Null. The row's own figures (read-only
    // fields) and the controls in except are left out.
    QStringList Values(const std::vector<const QWidget*>& except = {}) const
    {
        const Rec rec = Read();
        QStringList values;
        for (const Bound& b : m_bound)
            if (!b.column.readOnly && std::find(except.begin(), except.end(), b.control) == except.end()) {
                const QString shown = ShownText(rec, b.column);
                values << (b.column.box.capitals ? shown.toUpper() : shown);
            }
        return values;
    }

    // The places in Values(except) of the values the controls of show: where a form finds the
    // values one of its buttons stored.
    std::vector<int> Places(const std::vector<const QWidget*>& of, const std::vector<const QWidget*>& except = {}) const
    {
        std::vector<int> places;
        int place = 0;
        for (const Bound& b : m_bound) {
            if (b.column.readOnly || std::find(except.begin(), except.end(), b.control) != except.end())
                continue;
            if (std::find(of.begin(), of.end(), b.control) != of.end())
                places.push_back(place);
            ++place;
        }
        return places;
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
        QString caption;
    };

    std::vector<CheckedBox> checked() const
    {
        std::vector<CheckedBox> boxes;
        for (const Bound& b : m_bound)
            boxes.push_back({b.control, &b.column.box, b.caption});
        return boxes;
    }

    static bool yesNoText(const Bound& b) { return b.column.box.yes != nullptr; }
    static bool numberRule(const Bound& b) { return b.column.box.number != FieldKind::Text; }

    static void show(const Bound& b, const QString& text)
    {
        if (yesNoText(b)) {
            const FieldBox& box = b.column.box;
            ShowFieldFlag(b.control, box.ticked ? box.ticked(text) : text == QString::fromUtf8(box.yes));
            return;
        }
        if (b.column.box.chooseEntry)
            if (auto* c = qobject_cast<QComboBox*>(b.control)) {
                ShowComboEntry(c, text);
                return;
            }
        if (FieldText(b.control) != text)
            ShowFieldText(b.control, text);
    }
    static void show(const Bound& b, bool on) { ShowFieldFlag(b.control, on); }
    template <class T>
    static void show(const Bound& b, const Boxed<T>& value)
    {
        const QString text = BoxText(value, b.column.box);
        if (FieldText(b.control) != text)
            ShowFieldText(b.control, text);
    }
    template <class N>
    static void show(const Bound& b, N n)
    {
        if (b.column.box.format || b.column.box.blankZero) {
            const QString text = BoxedNumberText(double(n), b.column.box);
            if (FieldText(b.control) != text)
                ShowFieldText(b.control, text);
        } else if (std::is_same_v<N, int32_t> && qobject_cast<const QComboBox*>(b.control)) {
            ShowFieldPosition(b.control, int(n));
        } else {
            ShowFieldNumber(b.control, double(n));
        }
    }

    static void read(const Bound& b, QString& text)
    {
        if (yesNoText(b))
            text = QString::fromUtf8(FieldFlag(b.control) ? b.column.box.yes : b.column.box.no);
        else if (b.column.box.verbatim)
            text = VerbatimFieldText(b.control);
        else
            text = FieldText(b.control);
    }
    static void read(const Bound& b, bool& on) { on = FieldFlag(b.control); }
    static void read(const Bound& b, NumberBox& n) { n = NumberBoxOf(FieldText(b.control), b.column.box); }
    static void read(const Bound& b, DateBox& d) { d = DateBoxOf(FieldText(b.control), b.column.box); }
    static void read(const Bound& b, int32_t& n)
    {
        if (!numberRule(b) && qobject_cast<const QComboBox*>(b.control)) {
            n = FieldPosition(b.control);
            return;
        }
        // A number past what the field holds reads as none.
        const double typed = numberRule(b) ? double(BoxedWhole(b.control, b.column.box)) : ReadNumber(b.control, b.column.box);
        n = typed >= INT32_MIN && typed <= INT32_MAX ? int32_t(typed) : 0;
    }
    static void read(const Bound& b, int64_t& n)
    {
        n = numberRule(b) ? BoxedWhole(b.control, b.column.box) : int64_t(ReadNumber(b.control, b.column.box));
    }
    static void read(const Bound& b, double& n)
    {
        n = numberRule(b) ? BoxedNumber(b.control, b.column.box) : ReadNumber(b.control, b.column.box);
    }

    std::vector<Bound> m_bound;
};

template <class Rec>
QString ShownText(const Rec& rec, const RecordColumn<Rec>& c)
{
    return std::visit(
        [&](auto member) -> QString {
            const auto& field = detail::fieldOf(const_cast<Rec&>(rec), c, member);
            using T = std::remove_cvref_t<decltype(field)>;
            if constexpr (std::is_same_v<T, QString>)
                return field;
            else if constexpr (std::is_same_v<T, bool>)
                return field ? QStringLiteral("Yes") : QStringLiteral("No");
            else if constexpr (std::is_same_v<T, NumberBox> || std::is_same_v<T, DateBox>)
                return BoxText(field, c.box);
            else
                return BoxedNumberText(double(field), c.box);
        },
        c.field);
}

} // namespace core
