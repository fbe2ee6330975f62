// A BASIC Variant: the value type the business code and the database layer share.
#pragma once

#include <QString>
#include <QDateTime>
#include <cstdint>

namespace vb {

enum class VarType { Empty,
                     Null,
                     Boolean,
                     Long,
                     Double,
                     Date,
                     Text };

class Variant {
public:
    Variant() = default; // Empty
    Variant(bool b);
    Variant(int v);
    Variant(int64_t v);
    Variant(double v);
    Variant(const QString& s);
    Variant(QString&& s); // takes the text without touching its shared count
    Variant(const char* s);

    static Variant null();
    static Variant fromDate(double serial); // days since 1899-12-30, fraction = time of day
    static Variant fromDateTime(const QDateTime& dt);

    VarType type() const { return m_type; }
    bool isNull() const { return m_type == VarType::Null; }
    bool isEmpty() const { return m_type == VarType::Empty; }
    bool isNullOrEmpty() const { return isNull() || isEmpty(); }
    bool isNumeric() const; // BASIC IsNumeric

    // The BASIC conversions. Null and Empty convert to "", 0 and False so that
    // callers can write the "& """ idiom without a check.
    QString toString() const&; // CStr: 117.5 -> "117.5", 250.0 -> "250", True -> "True", dates dd/MM/yyyy[ hh:mm:ss]
    QString toString() &&; // the same; a text is moved out of a value about to go (rs!Name.Value)
    double toDouble() const; // CDbl; text goes through Val
    int64_t toLong() const; // CLng, half to even
    int toInt() const; // CInt, half to even
    bool toBool() const; // CBool; text "True"/"False"/number
    double toDateSerial() const; // CDate as a serial; text parsed day-first, 0 when not a date
    QDateTime toDateTime() const;

    bool operator==(const Variant& o) const; // same type and value (Null == Null)
    bool operator!=(const Variant& o) const { return !(*this == o); }

private:
    VarType m_type = VarType::Empty;
    bool m_bool = false;
    int64_t m_long = 0;
    double m_double = 0.0; // Double value, or the date serial
    QString m_text;
};

} // namespace vb
