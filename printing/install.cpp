#include "printing/install.h"

#include "printing/allfields.h"
#include "printing/catalogue.h"

namespace printing {

void Install(core::Registry& reg)
{
    reg.AddCommand(QStringLiteral("mnuDEV_ReBMMF"), [] { RebuildMergeFields(); });
    reg.AddCommand(QStringLiteral("mnuTools_Tmpl"), [] { CreateAllFieldsTemplate(); });
}

} // namespace printing
