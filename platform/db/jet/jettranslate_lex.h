// The tokenizer and the date-literal reader of the Jet SQL translator.
#pragma once

#include <QString>
#include <QVector>
#include <optional>

namespace db::jet {

enum class Tok {
    End,
    Ident, // a plain name (also keywords; the parser decides)
    Bracket, // [a name], text without the brackets
    String, // '...' or "...", text unquoted
    Number, // as written
    Date, // #...#, text between the hashes
    Param, // ?
    Op // punctuation and operators: ( ) , . * + - / \ & = <> < > <= >= ^ ;
};

struct Token {
    Tok kind = Tok::End;
    QString text;
    int pos = 0; // offset in the statement text

    bool isOp(const char* op) const { return kind == Tok::Op && text == QLatin1String(op); }
    // A plain name equal to the keyword, without case.
    bool isWord(const char* w) const
    {
        const QLatin1String word(w);
        return kind == Tok::Ident && text.size() == word.size() && text.compare(word, Qt::CaseInsensitive) == 0;
    }
};

// Splits the text into tokens; throws DbError on an unterminated string, name or date.
QVector<Token> Tokenize(const QString& sql);

// A Jet date literal's text (between the #s) as a serial: days since 1899-12-30, time as the fraction.
// "a/b/yyyy" is month-first when a <= 12, else day-first; "yyyy-mm-dd"; month names; an optional
// time "hh:mm[:ss] [AM|PM]"; a time alone is a time on day 0.
std::optional<double> JetDateLiteral(const QString& text);

} // namespace db::jet
