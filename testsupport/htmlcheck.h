// A page read the way a browser reads it, strictly enough to catch what data can break: the
// bytes, the tags and their quoted attributes, the character references, the links.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

struct HtmlPageCheck {
    QStringList faults; // what a browser would misread, one line each
    QStringList anchors; // NAME values of A tags
    QStringList links; // HREF values starting with "#", without it
    QStringList files; // HREF and SRC values that name a file (not "#...", "data:" or a web address)
    QStringList images; // SRC values of IMG tags, references decoded
    QStringList clicks; // onClick values, references decoded
    QString text; // the text outside tags, references decoded

    // Every "#" link has its anchor on the page.
    QStringList unresolved() const;
};

// Checks a page: plain ASCII without control characters other than tab, CR and LF; every "<"
// outside a tag starts a tag whose quotes close before its ">"; every "&" starts a character
// reference; STYLE and SCRIPT blocks are closed; no onClick value holds a line break.
HtmlPageCheck CheckHtmlPage(const QByteArray& page);

} // namespace testsupport
