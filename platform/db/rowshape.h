// What Database::ReadRows learns of a statement's columns. Internal.
#pragma once

#include <QString>
#include <vector>

namespace db::detail {

// The visible columns of a statement and the Jet type each is read as, learnt once per Jet text.
struct RowShape {
    struct Column {
        int sqlIndex = 0;
        int jetType = -1; // -1: by storage class (a computed column)
        bool dateValued = false; // computed as a date: numbers read as dates
        QString name;
    };
    int sqlColumns = 0;
    std::vector<Column> cols;
};

} // namespace db::detail
