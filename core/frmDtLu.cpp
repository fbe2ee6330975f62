#include "core/dialogs.h"

#include "ui/guard.h"
#include "ui/ui.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace core {

frmDtLu::frmDtLu(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDtLu"));
    setWindowTitle(QStringLiteral("Date Lookup"));

    mvw = new QCalendarWidget(this);
    mvw->setObjectName(QStringLiteral("mvw"));
    mvw->setGridVisible(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // A fixed window just large enough for the calendar (the old 2700 x 2790 twips is too
    // small for this calendar's text).
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(mvw);
    layout->addWidget(cmdCancel, 0, Qt::AlignHCenter);

    // A click on a day picks it; Enter (activated) picks the day the calendar is on.
    ui::Connect(mvw, &QCalendarWidget::clicked, this, [this](QDate d) { pick(d); });
    ui::Connect(mvw, &QCalendarWidget::activated, this, [this](QDate d) { pick(d); });
    ui::Connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmDtLu::pick(const QDate& d)
{
    if (!d.isValid())
        return;
    msGetDate = d.toString(QStringLiteral("dd/MM/yyyy"));
    accept();
}

QString frmDtLu::GetDate(QWidget* owner, const QDate& date)
{
    frmDtLu dlg(owner);
    dlg.msGetDate.clear();
    dlg.mvw->setSelectedDate(date.isValid() ? date : QDate::currentDate());
    // Centred on the screen, whoever owns it.
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect r = dlg.frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        dlg.move(r.topLeft());
    }
    if (ui::ExecModal(&dlg) != QDialog::Accepted)
        return QString();
    return dlg.msGetDate;
}

} // namespace core
