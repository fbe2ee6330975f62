// The sample template that lists every merge field: Layouts/AllFields.Lyt in the program
// folder, a printer block and page commands, then one line per catalogue entry (its marker, as
// wide as the field's default width, and its description), line-numbered.
#pragma once

#include <QString>

namespace db {
class Database;
}

namespace printing {

// The web address line 3 of the sample names.
inline constexpr const char* kProductHomePage = "www.corvane.example";

// Writes the file (the Layouts folder made when missing) from the catalogue of company cv and
// makes that catalogue the one merges look markers up in; with an empty catalogue the file ends
// after the sample block. The path written and how many fields it lists.
struct AllFieldsTemplate {
    QString path;
    int fields = 0;
};
AllFieldsTemplate WriteAllFieldsTemplate(db::Database& cv);
// The Tools menu's command (commands.cpp): WriteAllFieldsTemplate, then "Created <path>" (titled
// "Tools: Create Template - All Fields") unless it lists no field. The path written.
QString CreateAllFieldsTemplate(db::Database& cv);

// The field line of one catalogue entry.
QString AllFieldsLine(const QString& ref, const QString& description, double defW);

} // namespace printing
