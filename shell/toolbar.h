// The toolbar's button pictures, drawn here by picture key ("Login", "Cust", "MGlass" ...).
#pragma once

#include <QIcon>
#include <QString>

namespace shell {

QIcon ToolbarPicture(const QString& pictureKey);

} // namespace shell
