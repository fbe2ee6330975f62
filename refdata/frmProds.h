// Common Products List: the ten fixed products of table Prods (ID 0 to 9, product codes 1 to 9
// and A) edited at once on a grid of ten lines. Line i's boxes are txtDesc_i, txtCost_i, cboVCd_i.
// Save writes only the lines changed since they were read, and none over another station's
// change to the same product since.
#pragma once

#include "core/recordform.h"
#include "refdata/refrecords.h"

#include <QDialog>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace refdata {

class frmProds : public QDialog {
    Q_OBJECT
public:
    explicit frmProds(QWidget* owner = nullptr);

    static constexpr int kLines = 10;
    std::array<QLineEdit*, kLines> txtDesc{};
    std::array<QLineEdit*, kLines> txtCost{};
    std::array<QComboBox*, kLines> cboVCd{};
    QPushButton* cmdHelp;
    QPushButton* cmdSave;
    QPushButton* cmdClose;

private:
    // A line as it was read: the row it shows (none past the rows stored), that row's stamp, and
    // the values its boxes showed.
    struct ReadLine {
        std::optional<int> id;
        QString stamp;
        QStringList values;
    };

    // Shows the stored rows, and remembers them as read.
    void showStored();
    void save();
    std::array<std::unique_ptr<core::RecordForm<Product>>, kLines> m_lines; // line i's product
    std::array<ReadLine, kLines> m_read;
};

} // namespace refdata
