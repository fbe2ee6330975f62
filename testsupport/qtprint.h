// How a failing test prints Qt's texts: a QString as its text in quotes, a QStringList as every
// one of its texts. Left to itself, gtest takes a QString for a container of QChar and prints each
// as two bytes, and cuts a list after 32 items, where a table's column names run longer.
//
// gtest finds these by the argument's namespace (the global one, as QString's), and only where
// they are declared, so every test source gets this header before its first line (cv_add_tests
// passes it with -include): one printer everywhere, never two for the same type.
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>
#include <string>

namespace testsupport {

// s in double quotes, UTF-8, with the quote, the backslash and control characters escaped so an
// unseen NUL, tab or line end shows.
inline void PrintQuoted(const QString& s, std::ostream* os)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : s.toStdString()) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            if (u < 0x20 || u == 0x7F) {
                out += "\\x";
                out += kHex[u >> 4];
                out += kHex[u & 0xF];
            } else {
                out += c;
            }
        }
    }
    *os << out << '"';
}

} // namespace testsupport

inline void PrintTo(const QString& s, std::ostream* os)
{
    testsupport::PrintQuoted(s, os);
}

inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i) {
        *os << (i == 0 ? " " : ", ");
        testsupport::PrintQuoted(l[i], os);
    }
    *os << (l.isEmpty() ? "}" : " }");
}
