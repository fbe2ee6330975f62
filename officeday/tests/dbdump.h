#pragma once
// A company's databases as text, read past the program's layer, for tests that ask whether a
// piece of work changed what is stored.
#include <QString>
#include <QStringList>

namespace officeday {

// Whether a Null is told from "" (<null>) or read as "", where the two are one value.
enum class Nulls { Told, AsEmpty };

// Every row of every table of a database file or server database ("table: a | b | ..."), and on
// a server where each counter stands.
QStringList Dump(const QString& database, Nulls nulls = Nulls::Told);

// The lines of b that a lacks ("now: ..."), and of a that b lacks ("was: ..."); "" when the two
// hold the same lines.
QString Difference(const QStringList& a, const QStringList& b);

} // namespace officeday
