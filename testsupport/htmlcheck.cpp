/*
 * Checks a page in two passes: first every byte against plain ASCII, then one left-to-right walk
 * that alternates runs of text with tags. Text runs and attribute values both go through
 * decoded(), which adds a fault for each "&" that starts no reference and returns the decoded
 * text. The attributes of each tag fill the anchor, link, file, image and click lists of the one
 * HtmlPageCheck being built, and faults collect as the walk goes. unresolved() then compares the
 * finished links against the finished anchors.
 */
#include "testsupport/htmlcheck.h"

#include <QRegularExpression>

#include <array>

namespace testsupport {

namespace {

// Anchored with "^", so it matches only a reference that starts exactly at the "&" being looked
// at: decimal "&#38;", hexadecimal "&#x26;", or a name such as "&amp;", each ended by ";".
const QRegularExpression& reference()
{
    static const QRegularExpression re(QStringLiteral("^&(#[0-9]+|#[xX][0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);"));
    return re;
}

// The text with its character references decoded; a fault for each "&" that starts none.
QString decoded(const QString& text, const QString& where, QStringList& faults)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            out += text[i];
            continue;
        }
        // Only the next 40 characters are tried, so a reference longer than that is reported as a
        // bare "&".
        const auto m = reference().match(text.mid(i, 40));
        if (!m.hasMatch()) {
            // The quoted context runs from up to 20 characters before the "&"; the "&" itself is
            // kept in the output as it stands.
            faults << QStringLiteral("%1: a bare & in \"%2\"").arg(where, text.mid(std::max<qsizetype>(0, i - 20), 40));
            out += text[i];
            continue;
        }
        // Worked case: "&#x41;" captures "#x41", its "41" read as hexadecimal gives U+0041 "A";
        // "&#65;" reads "65" as decimal and gives the same. A name not listed below is decoded as
        // "?".
        const QString name = m.captured(1);
        if (name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X")))
            out += QString::fromUcs4(std::array<char32_t, 1>{char32_t(name.mid(2).toUInt(nullptr, 16))}.data(), 1);
        else if (name.startsWith(QLatin1Char('#')))
            out += QString::fromUcs4(std::array<char32_t, 1>{char32_t(name.mid(1).toUInt())}.data(), 1);
        else if (name == QLatin1String("amp"))
            out += QLatin1Char('&');
        else if (name == QLatin1String("lt"))
            out += QLatin1Char('<');
        else if (name == QLatin1String("gt"))
            out += QLatin1Char('>');
        else if (name == QLatin1String("quot"))
            out += QLatin1Char('"');
        else if (name == QLatin1String("nbsp"))
            out += QChar(0xA0);
        else if (name == QLatin1String("pound"))
            out += QChar(0xA3);
        else
            out += QLatin1Char('?');
        // Skips the rest of the reference; the loop's ++i then moves past the ";". For "&#x41;"
        // that is 6 - 1 = 5, plus the one from ++i.
        i += m.capturedLength() - 1;
    }
    return out;
}

} // namespace

// Keeps each link that has no anchor, once only, in the order it was first seen.
QStringList HtmlPageCheck::unresolved() const
{
    QStringList out;
    for (const QString& l : links)
        if (!anchors.contains(l) && !out.contains(l))
            out << l;
    return out;
}

HtmlPageCheck CheckHtmlPage(const QByteArray& page)
{
    HtmlPageCheck c;
    for (qsizetype i = 0; i < page.size(); ++i) {
        const auto b = uchar(page[i]);
        // Allowed bytes are 0x20 to 0x7E, plus tab, CR and LF; anything else is a fault.
        if (b >= 0x80 || (b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7F) {
            c.faults << QStringLiteral("byte 0x%1 at %2").arg(uint(b), 2, 16, QLatin1Char('0')).arg(i);
            // Stops after 21 byte faults, so a binary or wrongly encoded page gives a short report
            // rather than one line per byte.
            if (c.faults.size() > 20)
                return c;
        }
    }
    // Latin-1 maps each byte to one character, so positions in html are byte offsets of the page.
    const QString html = QString::fromLatin1(page);
    // Captures 3, 4 and 5 hold a single-quoted, double-quoted or unquoted value; at most one of
    // them is filled, so joining all three gives the value.
    static const QRegularExpression attr(QStringLiteral("([A-Za-z-]+)\\s*=\\s*('([^']*)'|\"([^\"]*)\"|([^\\s>'\"]+))"));
    qsizetype i = 0;
    while (i < html.size()) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), i);
        // Everything from i up to the next "<", or to the end when there is none, counts as text.
        c.text += decoded(html.mid(i, (open < 0 ? html.size() : open) - i), QStringLiteral("text"), c.faults);
        if (open < 0)
            break;
        if (html.mid(open, 4) == QLatin1String("<!--")) {
            // The pages' comments end with "-->" or "--!>".
            qsizetype end = html.indexOf(QLatin1String("-->"), open + 4);
            const qsizetype alt = html.indexOf(QLatin1String("--!>"), open + 4);
            // Whichever closer comes first ends the comment. For "--!>", end is set one past its
            // start, so the i = end + 3 below lands just after its four characters, the same as
            // for "-->".
            if (end < 0 || (alt >= 0 && alt < end))
                end = alt < 0 ? -1 : alt + 1;
            if (end < 0) {
                c.faults << QStringLiteral("a comment is not closed");
                break;
            }
            i = end + 3;
            continue;
        }
        const QChar next = open + 1 < html.size() ? html[open + 1] : QChar();
        // A "<" that is not followed by a letter, "/" or "!" does not start a tag here; it becomes
        // part of the text and the walk goes on after it.
        if (!next.isLetter() && next != QLatin1Char('/') && next != QLatin1Char('!')) {
            c.faults << QStringLiteral("a bare < in \"%1\"").arg(html.mid(open, 40));
            c.text += QLatin1Char('<');
            i = open + 1;
            continue;
        }
        // The tag ends at the first ">" outside quotes.
        qsizetype k = open + 1;
        // Null while outside quotes; otherwise it holds the quote character that must close the
        // value. Inside it, ">" and "<" do not end the tag.
        QChar quote;
        for (; k < html.size(); ++k) {
            const QChar ch = html[k];
            if (!quote.isNull()) {
                if (ch == quote)
                    quote = QChar();
            } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
                // Only a quote that opens an attribute value counts.
                qsizetype p = k - 1;
                // Looks back over blanks to the last non-blank; the walk stops at open, whose "<"
                // is never "=".
                while (p > open && html[p].isSpace())
                    --p;
                if (html[p] == QLatin1Char('='))
                    quote = ch;
                else
                    c.faults << QStringLiteral("a stray quote in the tag \"%1\"").arg(html.mid(open, 60));
            } else if (ch == QLatin1Char('>')) {
                break;
            } else if (ch == QLatin1Char('<')) {
                c.faults << QStringLiteral("a < inside the tag \"%1\"").arg(html.mid(open, 60));
            }
        }
        // No ">" outside quotes before the end of the page, so nothing after this tag can be read.
        if (k >= html.size()) {
            c.faults << QStringLiteral("the tag \"%1\" is not closed").arg(html.mid(open, 60));
            break;
        }
        const QString tag = html.mid(open + 1, k - open - 1);
        // The tag's first word, in upper case; a closing tag gives "/A" or "/STYLE", which matches
        // none of the checks below.
        const QString name = tag.section(QRegularExpression(QStringLiteral("[\\s>]")), 0, 0).toUpper();
        for (auto it = attr.globalMatch(tag); it.hasNext();) {
            const auto m = it.next();
            const QString key = m.captured(1).toUpper();
            const QString raw = m.captured(3) + m.captured(4) + m.captured(5);
            const QString value = decoded(raw, name + QLatin1Char(' ') + key, c.faults);
            // Names and values are compared in upper case, so "name", "Name" and "NAME" all count.
            if (key == QLatin1String("NAME") && name == QLatin1String("A"))
                c.anchors << value;
            if (key == QLatin1String("HREF") || key == QLatin1String("SRC")) {
                // A "#" link is stored without its "#" so that it compares with the A NAME values.
                // A value that is neither "#", "data:" nor an http or https address counts as a
                // file.
                if (value.startsWith(QLatin1Char('#')))
                    c.links << value.mid(1);
                else if (!value.startsWith(QLatin1String("data:")) && !value.startsWith(QLatin1String("http://")) &&
                         !value.startsWith(QLatin1String("https://")))
                    c.files << value;
                if (name == QLatin1String("IMG") && key == QLatin1String("SRC"))
                    c.images << value;
            }
            if (key == QLatin1String("ONCLICK")) {
                if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
                    c.faults << QStringLiteral("a line break in the click script \"%1\"").arg(value.left(60));
                c.clicks << value;
            }
        }
        // The walk resumes right after the ">".
        i = k + 1;
        // A style sheet or a script runs to its closing tag.
        for (const char* block : {"STYLE", "SCRIPT"}) {
            if (name != QLatin1String(block))
                continue;
            const QString close = QStringLiteral("</") + QLatin1String(block);
            // Case-blind, so "</script" and "</SCRIPT" both close. i is moved onto the closing
            // tag, which skips the block's contents entirely: they are neither text nor tags.
            const qsizetype end = html.indexOf(close, i, Qt::CaseInsensitive);
            if (end < 0) {
                c.faults << QStringLiteral("a %1 block is not closed").arg(QLatin1String(block));
                return c;
            }
            i = end;
        }
    }
    return c;
}

} // namespace testsupport
