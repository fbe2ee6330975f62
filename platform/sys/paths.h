// Paths as the business code writes them ("\" between folders, any letter case) turned into
// paths of this file system, and file searches with the Windows wildcard rules.
#pragma once

#include <QString>

namespace sys {

// "\" becomes "/". A backslash is never part of a file name we keep, so every one is a separator.
QString FromWindowsSeparators(const QString& path);

// The path as it exists on disk when only the letter case differs: each component that is
// missing as written is looked up case-insensitively in its folder (the first match in name
// order wins). Components with no match at all are kept as written, so a path to a file yet to
// be created resolves its existing folders only.
QString ResolvePathCase(const QString& path);

// FromWindowsSeparators, then ResolvePathCase: what every routine that touches the disk uses.
QString NativePath(const QString& path);

// Windows wildcard match of one name: "*" any run of characters, "?" one character, letter case
// ignored; "*.*" matches every name, with or without a dot.
bool WildcardMatch(const QString& name, const QString& pattern);
bool HasWildcards(const QString& name);

// A file-system search of one path whose last component may hold wildcards, answering whether
// any entry matches. Hidden entries are those whose name begins with "."; a path ending with a
// separator names that folder.
struct SearchOptions {
    bool files = true;
    bool folders = false;
    bool hidden = false;
};
bool SearchFinds(const QString& path, const SearchOptions& options);

} // namespace sys
