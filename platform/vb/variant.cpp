// The Variant and its BASIC conversions.
#include "vb/variant.h"
#include "vb/vb.h"

#include <cmath>
#include <utility>

namespace vb {

namespace {

// CDbl of a text: a number as the BASIC reads one ("1,234", "£12.50", " 7 "); otherwise
// the leading number, as Val finds it.
double textToDouble(const QString& s)
{
    // Numeric text is cleaned before Val: parentheses make it negative, commas, pound signs and
    // spaces go, and a trailing sign is applied. '(1,234)' gives -1234 and '5-' gives -5. Other
    // text falls to Val's leading number.
    if (IsNumeric(s)) {
        QString t = s.trimmed();
        bool neg = false;
        // Parentheses count only when they enclose the whole trimmed text.
        if (t.startsWith(u'(') && t.endsWith(u')')) {
            neg = true;
            t = t.mid(1, t.size() - 2);
        }
        t.remove(u',');
        t.remove(QChar(0x00A3));
        t.remove(u' ');
        if (t.endsWith(u'-')) {
            // A trailing minus flips the sign, so '(5-)' comes out as +5.
            neg = !neg;
            t.chop(1);
        } else if (t.endsWith(u'+')) {
            t.chop(1);
        }
        const double v = Val(t);
        return neg ? -v : v;
    }
    return Val(s);
}

} // namespace

Variant::Variant(bool b) : m_type(VarType::Boolean), m_bool(b) {}
// An int is stored as a Long, widened to 64 bits.
Variant::Variant(int v) : m_type(VarType::Long), m_long(v) {}
Variant::Variant(int64_t v) : m_type(VarType::Long), m_long(v) {}
Variant::Variant(double v) : m_type(VarType::Double), m_double(v) {}
Variant::Variant(const QString& s) : m_type(VarType::Text), m_text(s) {}
Variant::Variant(QString&& s) : m_type(VarType::Text), m_text(std::move(s)) {}
Variant::Variant(const char* s) : m_type(VarType::Text), m_text(QString::fromUtf8(s)) {}

Variant Variant::null()
{
    Variant v;
    v.m_type = VarType::Null;
    return v;
}

Variant Variant::fromDate(double serial)
{
    Variant v;
    v.m_type = VarType::Date;
    v.m_double = serial;
    return v;
}

Variant Variant::fromDateTime(const QDateTime& dt)
{
    return fromDate(DateTimeToSerial(dt));
}

bool Variant::isNumeric() const
{
    switch (m_type) {
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Long:
    case VarType::Double:
        return true;
    case VarType::Text:
        return IsNumeric(m_text);
    case VarType::Null:
    case VarType::Date:
        return false;
    }
    return false;
}

QString Variant::toString() &&
{
    // Only text has storage worth moving out; std::as_const sends every other type to the const&
    // overload.
    if (m_type == VarType::Text)
        return std::move(m_text);
    return std::as_const(*this).toString();
}

QString Variant::toString() const&
{
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null:
        return QString();
    case VarType::Boolean:
        return m_bool ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Long:
        return QString::number(m_long);
    case VarType::Double:
        return CStr(m_double);
    case VarType::Date:
        // A Date goes through Format with no mask, giving the date, the time or both.
        return Format(*this);
    case VarType::Text:
        return m_text;
    }
    return QString();
}

double Variant::toDouble() const
{
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null:
        return 0.0;
    case VarType::Boolean:
        return m_bool ? -1.0 : 0.0;
    case VarType::Long:
        return double(m_long);
    case VarType::Double:
    case VarType::Date:
        return m_double;
    case VarType::Text:
        return textToDouble(m_text);
    }
    return 0.0;
}

int64_t Variant::toLong() const
{
    if (m_type == VarType::Long)
        return m_long;
    return CLng(toDouble());
}

int Variant::toInt() const
{
    if (m_type == VarType::Long)
        return CInt(double(m_long));
    return CInt(toDouble());
}

bool Variant::toBool() const
{
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null:
        return false;
    case VarType::Boolean:
        return m_bool;
    case VarType::Long:
        return m_long != 0;
    case VarType::Double:
    case VarType::Date:
        return m_double != 0.0;
    case VarType::Text: {
        // The text is trimmed first, so ' True ' counts; text that is neither a word nor a number,
        // such as 'yes', is false.
        const QString t = m_text.trimmed();
        if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            return false;
        return IsNumeric(t) && textToDouble(t) != 0.0;
    }
    }
    return false;
}

double Variant::toDateSerial() const
{
    if (m_type != VarType::Text)
        return toDouble();
    // A date parse is tried first, so '03/02/2024' is a date; numeric text is then a serial, and
    // anything else 0.
    if (const auto d = ParseDate(m_text))
        return *d;
    return IsNumeric(m_text) ? textToDouble(m_text) : 0.0;
}

QDateTime Variant::toDateTime() const
{
    return SerialToDateTime(toDateSerial());
}

bool Variant::operator==(const Variant& o) const
{
    // Different types are never equal, even a Date and a Double holding the same serial.
    if (m_type != o.m_type)
        return false;
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null:
        // Null equals Null and Empty equals Empty, as neither holds a value.
        return true;
    case VarType::Boolean:
        return m_bool == o.m_bool;
    case VarType::Long:
        return m_long == o.m_long;
    case VarType::Double:
    case VarType::Date:
        return m_double == o.m_double;
    case VarType::Text:
        return m_text == o.m_text;
    }
    return false;
}

} // namespace vb
