// Values typed into a combo box before, remembered in the company database given (CBOHistory) per
// form and box under the key "<form>.<box objectName>", e.g. frmPOBatch.cboCustRef.
#pragma once

#include <QString>
#include <cstdint>

class QComboBox;

namespace db {
class Database;
}

namespace refdata {

// Adds the box's remembered values to its list in value order (the list is not emptied first);
// only the first count when count is above 0.
void LoadComboHistory(db::Database& d, QComboBox* combo, const QString& formName, int16_t count = 0);
// Remembers the box's current text unless the key holds it already (compared without case).
// An empty text is remembered too; callers save only a non-empty one.
void SaveComboHistory(db::Database& d, QComboBox* combo, const QString& formName);

} // namespace refdata
