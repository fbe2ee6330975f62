// Typed records: what the business code passes around is a struct with named fields, and the
// struct's one column declaration says, for each field, which column it comes from and goes to
// and which control of a form shows it. A record is read from a row (db::Database::Row) or a
// recordset's current row, written into a recordset being added or edited, and shown in and read
// back from a form's controls (core/recordform.h), through that declaration only.
//
//   struct SkipType { int32_t typesNo = 0; QString desc; double cost = 0; ... };
//   const core::RecordColumns<SkipType>& SkipTypeColumns()
//   {
//       static const core::RecordColumns<SkipType> columns = {
//           {"TypesNo", &SkipType::typesNo}, {"Desc", &SkipType::desc, "txtDesc"}, {"Cost", &SkipType::cost}};
//       return columns;
//   }
//   if (auto row = d.Row("SELECT * FROM Types WHERE TypesNo = ?", {n}))
//       type = core::ReadRecord<SkipType>(*row, SkipTypeColumns());
//
// A Null value, or a column the row does not have, leaves the field as the struct starts it, but
// for a field with its own conversion (TextColumn) or stored as yes/no texts, which reads it. A
// field with no column is one the form shows but no row holds (a total, an account figure); a
// field with no control is one the form does not show (a distance, a counter).
//
// A date, an amount or a weight a user types is a Boxed value (DateBox, NumberBox): the
// routines work on the value, and the field's FieldBox says how its box's text reads as one and
// how the value shows, so the text stays at the form's edge.
#pragma once

#include "core/fieldkind.h"
#include "db/database.h"
#include "db/recordset.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace core {

// An element of an array field (a control array's box): the element of index i.
template <class Rec, class T = QString>
using RecordElement = T& (*)(Rec&, int);

// What a box holding a date or a number holds, as a value: none for an empty box; else the
// value its text reads as, kept with the text as typed so the box shows that text again; a text
// that reads as no value is kept alone, left for the save's own check and its message. A value
// a routine sets has no text: its box shows it in the field's format. Two are the same when
// their values are, or, without values, when their texts are ("" and "0.00" differ).
template <class T>
class Boxed {
public:
    Boxed() = default;
    Boxed(T value) : m_value(std::move(value)) {}
    // As read from a box: the value its text reads as (none when it reads as none) and the text.
    static Boxed Typed(std::optional<T> value, QString text)
    {
        Boxed b;
        b.m_value = std::move(value);
        b.m_text = std::move(text);
        return b;
    }

    bool IsEmpty() const { return !m_value && m_text.isEmpty(); }
    // Empty, or a typed text of blanks only.
    bool IsBlank() const { return !m_value && m_text.trimmed().isEmpty(); }
    bool HasValue() const { return m_value.has_value(); }
    const std::optional<T>& Value() const { return m_value; }
    T ValueOr(T other) const { return m_value.value_or(std::move(other)); }
    // The text as typed; "" for a value a routine set.
    const QString& TypedText() const { return m_text; }

    bool operator==(const Boxed& o) const
    {
        return m_value || o.m_value ? m_value == o.m_value : m_text == o.m_text;
    }

private:
    std::optional<T> m_value;
    QString m_text;
};
using DateBox = Boxed<QDate>;
using NumberBox = Boxed<double>;

// How a text field is stored in a number column.
enum class StoredAs {
    Text, // as it stands (cut to length when one is given)
    Whole, // the number the text begins with, rounded
    Money, // the amount it shows (ValMoney)
    Number, // the number the text begins with (Val)
};

// How a form shows a field in its box and reads it back (core/recordform.h), where the plain
// rule is not enough. A yes/no field whose box has yes/no texts is stored as those texts too.
struct FieldBox {
    const char* caption = nullptr; // the field's name in the form's messages
    FieldKind number = FieldKind::Text; // a number read by this rule; a box holding none is refused
    const char* format = nullptr; // how a number shows (vb::Format); null: CStr
    bool blankZero = false; // 0 shows as an empty box
    bool key = false; // a record whose key boxes are all empty is not saved
    const char* yes = nullptr; // a tick box on a text column: the texts stored ticked and not
    const char* no = nullptr;
    bool (*ticked)(const QString&) = nullptr; // which stored texts show ticked (default: == yes)
    bool verbatim = false; // read back as the box holds it, a stored line break included
    // An editable combo chooses the entry of exactly the text when its list has one, so that its
    // list and its box agree (else the box just shows the text).
    bool chooseEntry = false;
    // How a NumberBox field's text reads as its value (a DateBox reads day first), and a whole
    // or plain number field's where no refusing rule (number) is given.
    FieldKind reads = FieldKind::Number;
    // A NumberBox field's text reads as a value only when all of it is a number: one that merely
    // begins with one is kept unread, for the user to mend.
    bool wholeText = false;
    // The form puts the box's text in capitals when it is left: that is no typing of the user's,
    // so typing is compared in capitals (the value stored is as the box holds it).
    bool capitals = false;
    // A reference or code that is stored as a key or names a stored record (a registration, a
    // waste or VAT code): text holding an invisible or full-width character
    // (core::HasLookAlikeCharacters) is refused by its box, by Check() and by WriteRecord, with
    // core::LookAlikeRefusal(caption).
    bool reference = false;
};

// Throws core::Refused, nothing written, for a reference box's text holding an invisible or
// full-width character; does nothing for any other box or text.
void RefuseLookAlikeReference(const FieldBox& box, const QString& text);

// The declared conversions of a Boxed field: "" is none; a number read by box.reads (a text that
// does not begin with one, or with wholeText is not one, is kept unread), a date read day first
// ("10/03/2025", "10-3-25"; not "31/02/2026"). A value shows in box.format (vb::Format for a
// number, QDate's for a date, "dd/MM/yyyy" by default), a number "" for 0 with blankZero, else
// CStr; a typed text as typed.
NumberBox NumberBoxOf(const QString& text, const FieldBox& box = {});
DateBox DateBoxOf(const QString& text, const FieldBox& box = {});
QString BoxText(const NumberBox& value, const FieldBox& box = {});
QString BoxText(const DateBox& value, const FieldBox& box = {});
// The text a number shows under a box rule: its format, "" for 0 with blankZero, else CStr.
QString BoxedNumberText(double value, const FieldBox& box);

// A text field's own conversion, where StoredAs and the plain reading do not say it: the value
// written into its column, and the text of a stored value (Null included).
struct TextColumn {
    vb::Variant (*write)(const QString& text) = nullptr;
    QString (*read)(const vb::Variant& stored) = nullptr;
};

template <class Rec>
struct RecordColumn {
    const char* column = nullptr; // null: a field the form shows that no column holds
    std::variant<QString Rec::*, double Rec::*, int32_t Rec::*, int64_t Rec::*, bool Rec::*, NumberBox Rec::*,
                 DateBox Rec::*, RecordElement<Rec>, RecordElement<Rec, NumberBox>>
        field;
    // The objectName of the control that shows the field; an element's control is
    // "<control>_<index>". Null: no control shows it.
    const char* control = nullptr;
    int index = -1; // the element of a RecordElement field
    StoredAs stored = StoredAs::Text; // a text field written into its column
    int length = 0; // characters kept when a text is written (0: all)
    bool readOnly = false; // read from the row, never written back (the row's own figure)
    FieldBox box = {};
    TextColumn text = {};

    QString controlName() const
    {
        if (!control)
            return QString();
        const QString name = QString::fromLatin1(control);
        return index < 0 ? name : name + QLatin1Char('_') + QString::number(index);
    }
};

template <class Rec>
using RecordColumns = std::vector<RecordColumn<Rec>>;

namespace detail {

template <class Rec, class F>
decltype(auto) fieldOf(Rec& rec, const RecordColumn<Rec>& c, F member)
{
    if constexpr (std::is_pointer_v<F>)
        return member(rec, c.index);
    else
        return (rec.*member);
}

// A yes/no field stored as its box's yes/no texts: ticked by its rule, else by the yes text.
bool tickedText(const FieldBox& box, const QString& text);

template <class Rec>
void setField(Rec& rec, const RecordColumn<Rec>& c, const vb::Variant& v)
{
    const bool null = v.isNull() || v.isEmpty();
    std::visit(
        [&](auto member) {
            auto& field = fieldOf(rec, c, member);
            using T = std::remove_reference_t<decltype(field)>;
            if constexpr (std::is_same_v<T, QString>) {
                if (c.text.read) {
                    field = c.text.read(v);
                    return;
                }
            } else if constexpr (std::is_same_v<T, bool>) {
                if (c.box.yes) {
                    field = tickedText(c.box, null ? QString() : v.toString());
                    return;
                }
            }
            if (null)
                return;
            if constexpr (std::is_same_v<T, QString>)
                field = v.toString();
            else if constexpr (std::is_same_v<T, DateBox>)
                field = DateBoxOf(v.toString(), c.box);
            else if constexpr (std::is_same_v<T, NumberBox>)
                // A stored figure shows as it stands, as its text.
                field = v.type() == vb::VarType::Text ? NumberBoxOf(v.toString(), c.box)
                                                      : NumberBox::Typed(v.toDouble(), v.toString());
            else if constexpr (std::is_same_v<T, double>)
                field = v.toDouble();
            else if constexpr (std::is_same_v<T, int32_t>)
                field = int32_t(v.toLong());
            else if constexpr (std::is_same_v<T, int64_t>)
                field = v.toLong();
            else
                field = v.toBool();
        },
        c.field);
}

QString cutText(const QString& text, int length);
int64_t wholeNumberOf(const QString& text);
int64_t roundedWhole(double n); // rounded as the BASIC runtime rounds
double numberOf(const QString& text);
double moneyOf(const QString& text);

// Whether the field is a text (stored as it is or converted) holding nothing but blanks.
template <class Rec>
bool blankText(const Rec& rec, const RecordColumn<Rec>& c)
{
    return std::visit(
        [&](auto member) {
            const auto& field = fieldOf(const_cast<Rec&>(rec), c, member);
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, QString>)
                return field.trimmed().isEmpty();
            else
                return false;
        },
        c.field);
}

template <class Rec>
vb::Variant storedValue(const Rec& rec, const RecordColumn<Rec>& c)
{
    return std::visit(
        [&](auto member) {
            const auto& field = fieldOf(const_cast<Rec&>(rec), c, member);
            using T = std::remove_cvref_t<decltype(field)>;
            if constexpr (std::is_same_v<T, QString>) {
                if (c.text.write)
                    return c.text.write(field);
                switch (c.stored) {
                case StoredAs::Whole:
                    return vb::Variant(wholeNumberOf(field));
                case StoredAs::Money:
                    return vb::Variant(moneyOf(field));
                case StoredAs::Number:
                    return vb::Variant(numberOf(field));
                default:
                    return vb::Variant(cutText(field, c.length));
                }
            } else if constexpr (std::is_same_v<T, bool>) {
                if (c.box.yes)
                    return vb::Variant(QString::fromUtf8(field ? c.box.yes : c.box.no));
                return vb::Variant(field);
            } else if constexpr (std::is_same_v<T, DateBox>) {
                // A date column holds the text the box shows.
                return vb::Variant(cutText(BoxText(field, c.box), c.length));
            } else if constexpr (std::is_same_v<T, NumberBox>) {
                const double n = field.ValueOr(0);
                return c.stored == StoredAs::Whole ? vb::Variant(roundedWhole(n)) : vb::Variant(n);
            } else {
                return vb::Variant(field);
            }
        },
        c.field);
}

} // namespace detail

template <class Rec>
Rec ReadRecord(const db::RowValues& row, const RecordColumns<Rec>& columns)
{
    Rec rec;
    for (const RecordColumn<Rec>& c : columns)
        if (c.column)
            detail::setField(rec, c, row[QString::fromLatin1(c.column)]);
    return rec;
}

// Reads the recordset's current row into rec, over what rec holds.
template <class Rec>
void ReadRecordInto(Rec& rec, db::Recordset& rs, const RecordColumns<Rec>& columns)
{
    for (const RecordColumn<Rec>& c : columns)
        if (c.column)
            if (db::Field* f = rs.Fields().Find(QString::fromLatin1(c.column)))
                detail::setField(rec, c, f->Value());
}

template <class Rec>
Rec ReadRecord(db::Recordset& rs, const RecordColumns<Rec>& columns)
{
    Rec rec;
    ReadRecordInto(rec, rs, columns);
    return rec;
}

// Sets the field of c in rec to what it holds in from (a field of a new record, to clear it).
template <class Rec>
void CopyField(Rec& rec, const Rec& from, const RecordColumn<Rec>& c)
{
    std::visit([&](auto member) { detail::fieldOf(rec, c, member) = detail::fieldOf(const_cast<Rec&>(from), c, member); },
               c.field);
}

// What a save routine stores of a text, on a file as on a server: control characters other than
// line breaks and tabs left out (vb::PlainText), as a box of several lines reads them; a
// one-line box has already made its line breaks blanks.
QString StorableText(const QString& text);

// Every text field of the record as a save stores it (StorableText): a routine that writes some
// of them itself keeps to the rule by calling this first.
template <class Rec>
void KeepStorableTexts(Rec& rec, const RecordColumns<Rec>& columns)
{
    for (const RecordColumn<Rec>& c : columns)
        std::visit(
            [&](auto member) {
                auto& field = detail::fieldOf(rec, c, member);
                if constexpr (std::is_same_v<std::remove_reference_t<decltype(field)>, QString>)
                    field = StorableText(field);
            },
            c.field);
}

// Throws core::Refused, before anything is written, for the first reference field of the record
// (FieldBox::reference) that holds an invisible or full-width character: the check of a save
// routine that writes such fields itself.
template <class Rec>
void RefuseLookAlikeReferences(const Rec& rec, const RecordColumns<Rec>& columns)
{
    for (const RecordColumn<Rec>& c : columns)
        if (c.box.reference)
            std::visit(
                [&](auto member) {
                    const auto& field = detail::fieldOf(const_cast<Rec&>(rec), c, member);
                    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, QString>)
                        RefuseLookAlikeReference(c.box, field);
                },
                c.field);
}

// Writes every mapped field (read-only ones left out) into the current row of a recordset after
// AddNew or Edit; the counter is the database's to give, and a column the recordset lacks is a
// DbError. A reference holding an invisible or full-width character is refused (core::Refused)
// before its column is written. A text is written as StorableText gives it. An edited row's Null stays Null where the
// text is empty (a text stored as a number too): the two are one value, and a save of what was
// shown changes nothing stored.
// For the same reason a tick box on a text column keeps an edited row's stored text while it
// reads as the box is ticked (a skip type's Null or "" reads as "Y").
template <class Rec>
void WriteRecord(db::Recordset& rs, const Rec& rec, const RecordColumns<Rec>& columns)
{
    RefuseLookAlikeReferences(rec, columns);
    const bool editing = rs.EditMode() == db::dbEditInProgress;
    for (const RecordColumn<Rec>& c : columns) {
        if (!c.column || c.readOnly)
            continue;
        db::Field& f = rs[QString::fromLatin1(c.column)];
        if (f.Attributes() & db::dbAutoIncrField)
            continue;
        const vb::Variant v = detail::storedValue(rec, c);
        if (v.type() != vb::VarType::Text) {
            // A blank box stored as a number (0) keeps an edited row's Null, as a text does.
            if (editing && detail::blankText(rec, c) && f.Value().isNull())
                continue;
            f = v;
            continue;
        }
        const QString text = StorableText(v.toString());
        if (editing && text.isEmpty() && f.Value().isNullOrEmpty())
            continue;
        if (editing && c.box.yes) {
            const vb::Variant stored = f.Value();
            const bool ticked = text == QString::fromUtf8(c.box.yes);
            if (detail::tickedText(c.box, stored.isNullOrEmpty() ? QString() : stored.toString()) == ticked)
                continue;
        }
        f = vb::Variant(text);
    }
}

// The columns whose field rec holds otherwise than before does, as a save would store each: a
// save that writes only what the user changed since before writes these.
template <class Rec>
RecordColumns<Rec> ChangedColumns(const Rec& rec, const Rec& before, const RecordColumns<Rec>& columns)
{
    RecordColumns<Rec> changed;
    for (const RecordColumn<Rec>& c : columns)
        if (!(detail::storedValue(rec, c) == detail::storedValue(before, c)))
            changed.push_back(c);
    return changed;
}

// A column of a table that no field of a record holds, and why.
struct UnboundColumn {
    const char* column;
    const char* reason;
};

// What a table and a record's declaration disagree on: each column of the table that the
// declaration neither names nor lists as unbound, and each name of either that the table lacks
// ("no column X"). Empty when they agree.
QStringList UncoveredColumns(db::Database& database, const QString& table, const QStringList& declared,
                             const std::vector<UnboundColumn>& unbound);

// The columns a declaration names (read-only ones included), in its order.
template <class Rec>
QStringList DeclaredColumns(const RecordColumns<Rec>& columns)
{
    QStringList names;
    for (const RecordColumn<Rec>& c : columns)
        if (c.column)
            names << QString::fromLatin1(c.column);
    return names;
}

} // namespace core
