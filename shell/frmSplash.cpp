/*
 * Shows a splash picture as a frameless child window of the main MDI area, with the company's name
 * and address and the product and maker captions over it. Only one splash exists at a time:
 * g_splash tracks it, Load creates it or returns the existing one, and Unload clears the pointer
 * and closes it. The picture is a file in the program folder if one loads, otherwise
 * BuiltInArtwork. The event filter on the area's viewport keeps the child the viewport's size, and
 * each resize lays the labels out again through Form_Resize.
 */
#include "shell/frmSplash.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "db/database.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

using namespace core;

namespace shell {

namespace {

// A QPointer, so it becomes null by itself when the splash is deleted on close.
QPointer<frmSplash> g_splash;

int tw(int twips) { return ui::TwipsToPixels(twips); }

QFont makeFont(const QString& family, double points, bool bold, bool italic = false)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace

QPixmap BuiltInArtwork(const QSize& size)
{
    // An invalid or empty size falls back to 640x480.
    const QSize s = size.isValid() && !size.isEmpty() ? size : QSize(640, 480);
    QPixmap pm(s);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = s.width(), h = s.height();

    // A pale sky over a pale yard.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(0xEE, 0xF2, 0xF6));
    // The jump between stops 0.62 and 0.63 draws a hard horizon between sky and yard.
    sky.setColorAt(0.62, QColor(0xDC, 0xE3, 0xEA));
    sky.setColorAt(0.63, QColor(0xD6, 0xD6, 0xD0));
    sky.setColorAt(1.0, QColor(0xCC, 0xCC, 0xC6));
    p.fillRect(pm.rect(), sky);

    // The lorry, washed out: chassis, cab, the skip on its arms, wheels.
    const double u = std::min(w / 22.0, h / 13.0);
    const double x0 = w * 0.48, ground = h * 0.84;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB8, 0xBE, 0xC4));
    p.drawRect(QRectF(x0, ground - 1.6 * u, 9.0 * u, 0.5 * u)); // chassis
    p.setBrush(QColor(0xC4, 0xCC, 0xD6));
    p.drawRoundedRect(QRectF(x0 + 7.0 * u, ground - 4.0 * u, 2.4 * u, 2.6 * u), 0.3 * u, 0.3 * u); // cab
    p.setBrush(QColor(0xE4, 0xEA, 0xF0));
    p.drawRect(QRectF(x0 + 7.8 * u, ground - 3.7 * u, 1.3 * u, 1.0 * u)); // windscreen
    QPainterPath skip;
    skip.moveTo(x0 + 0.6 * u, ground - 4.2 * u);
    skip.lineTo(x0 + 6.2 * u, ground - 4.2 * u);
    skip.lineTo(x0 + 5.4 * u, ground - 1.7 * u);
    skip.lineTo(x0 + 1.4 * u, ground - 1.7 * u);
    skip.closeSubpath();
    p.setBrush(QColor(0xD8, 0xC8, 0xA8));
    p.drawPath(skip);
    p.setPen(QPen(QColor(0xB0, 0xB4, 0xB8), 0.25 * u));
    p.drawLine(QPointF(x0 + 6.6 * u, ground - 1.7 * u), QPointF(x0 + 5.9 * u, ground - 4.6 * u)); // lifting arm
    p.drawLine(QPointF(x0 + 5.9 * u, ground - 4.6 * u), QPointF(x0 + 5.2 * u, ground - 4.2 * u));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xA8, 0xAC, 0xB0));
    for (double cx : {x0 + 1.6 * u, x0 + 3.0 * u, x0 + 8.0 * u})
        p.drawEllipse(QPointF(cx, ground - 0.8 * u), 0.7 * u, 0.7 * u);
    p.end();
    return pm;
}

frmSplash::frmSplash()
{
    setObjectName("frmSplash");
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xCC, 0xCC, 0xCC));
    setPalette(pal);

    imgBackG = new QLabel(this);
    imgBackG->setObjectName("imgBackG");
    // Scaled, so the picture stretches to whatever geometry Form_Resize gives the label.
    imgBackG->setScaledContents(true);

    auto label = [this](const char* name, const QFont& f, Qt::Alignment align) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setFont(f);
        l->setAlignment(align);
        // Translucent so the picture shows through behind the text.
        l->setAttribute(Qt::WA_TranslucentBackground);
        return l;
    };
    lblTFTD = label("lblTFTD", makeFont("Arial", 12, false), Qt::AlignRight | Qt::AlignVCenter);
    lblTFTD->setStyleSheet("color: blue;");
    lblCompany = label("lblCompany", makeFont("Arial", 14.25, true), Qt::AlignLeft | Qt::AlignTop);
    lblAddress = label("lblAddress", makeFont("MS Sans Serif", 9.75, false), Qt::AlignLeft | Qt::AlignTop);
    lblProduct = label("lblProduct", makeFont("Arial", 24, true), Qt::AlignRight | Qt::AlignTop);
    lblProduct->setText("Corvane");
    lblMaker = label("lblMaker", makeFont("Arial", 12, true, true), Qt::AlignRight | Qt::AlignTop);
    lblMaker->setText("Orbeck");

    // Runs before the splash is added to the MDI area; the layout against the real size comes
    // later, from Load.
    Form_Load();
}

frmSplash::~frmSplash()
{
    if (g_splash == this)
        g_splash = nullptr;
}

frmSplash* frmSplash::Instance() { return g_splash; }

frmSplash* frmSplash::Load()
{
    // A second Load returns the open splash instead of creating another.
    if (g_splash)
        return g_splash;
    QMdiArea* area = MainMdiArea();
    // Without a main MDI area nothing is created and the caller gets nullptr.
    if (!area)
        return nullptr;
    auto* f = new frmSplash;
    g_splash = f;
    QMdiSubWindow* sub = area->addSubWindow(f, Qt::FramelessWindowHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    f->m_sub = sub;
    // It fills the work area and stays behind every other child window.
    area->viewport()->installEventFilter(f);
    // Whenever the splash becomes the active child it is lowered again, so the other children stay
    // in front.
    ui::Connect(area, &QMdiArea::subWindowActivated, f, [sub](QMdiSubWindow* w) {
        if (w == sub)
            sub->lower();
    });
    sub->setGeometry(area->viewport()->rect());
    sub->show();
    sub->lower();
    f->Form_Resize();
    return f;
}

void frmSplash::Unload()
{
    if (!g_splash)
        return;
    frmSplash* f = g_splash;
    // Cleared before closing, so Instance returns nullptr and a repeated Unload does nothing.
    g_splash = nullptr;
    if (f->m_sub)
        f->m_sub->close();
    else
        f->close();
}

void frmSplash::Form_Load()
{
    const QString file = ProgramFolder() + "corvane_splash.jpg";
    QPixmap own;
    // A file that exists but fails to load also falls back to the drawn artwork; m_builtIn records
    // which picture is used.
    if (QFileInfo::exists(file) && own.load(file)) {
        m_picture = own;
        m_builtIn = false;
    } else {
        m_picture = BuiltInArtwork(QSize(1024, 640));
        m_builtIn = true;
    }
    imgBackG->setPixmap(m_picture);
    showCompany();
    // Left empty, so Form_Resize gives this label zero height.
    lblTFTD->clear();
}

void frmSplash::showCompany()
{
    // With no open database the company labels keep their empty text.
    if (!gDB || !gDB->IsOpen())
        return;
    auto rs = gDB->OpenRecordset("SELECT * FROM Comp");
    // Only the first row of Comp is used.
    if (rs->Eof())
        return;
    lblCompany->setText((*rs)["Company"].isNull() ? QString() : (*rs)["Company"].toString());
    QStringList lines;
    // Null and empty parts are skipped, so there are no blank lines. With only Address1 and
    // PostCode filled, two lines result.
    for (const char* col : {"Address1", "Address2", "Address3", "Address4", "PostCode"}) {
        if ((*rs)[col].isNull())
            continue;
        const QString v = (*rs)[col].toString();
        if (!v.isEmpty())
            lines << v;
    }
    lblAddress->setText(lines.join('\n'));
}

void frmSplash::Form_Resize()
{
    const int w = width(), h = height();
    // The picture keeps its left and top margins on the right and at the bottom too.
    const QPoint at = imgBackG->pos();
    // The margins are kept only while the splash is more than twice as wide and tall as them;
    // otherwise the picture keeps its geometry.
    if (w > 2 * at.x() && h > 2 * at.y())
        imgBackG->setGeometry(at.x(), at.y(), w - 2 * at.x(), h - 2 * at.y());

    // An empty thought is not measured: its font would be loaded for nothing at every start.
    lblTFTD->setGeometry(tw(150), tw(60), std::max(w - tw(300), 0), lblTFTD->text().isEmpty() ? 0 : lblTFTD->sizeHint().height());

    const QWidget* main = window();
    const int mainTwips = ui::PixelsToTwips(main ? main->height() : h);
    // The company block starts at 4/15 of the main window's height in twips. At 15 twips a pixel,
    // a 600-pixel window is 9000 twips, giving 2400 twips, about 160 pixels.
    const int companyTop = tw(int16_t(std::clamp(mainTwips * 4 / 15, 0, 32767)));
    lblCompany->adjustSize();
    lblCompany->move(tw(600), companyTop);
    lblAddress->adjustSize();
    lblAddress->move(tw(600), companyTop + tw(360));

    lblMaker->adjustSize();
    lblProduct->adjustSize();
    // The maker's name is set 200 twips in from the right edge, a tenth of the way down.
    lblMaker->move(w - lblMaker->width() - tw(200), h / 10);
    // Below the maker's name, clear of it.
    lblProduct->move(w - lblProduct->width() - tw(200), lblMaker->y() + lblMaker->height() + tw(150));
}

void frmSplash::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    return ui::HandleEvent(this, event, [&] {
        // Only resizes of the area's viewport are followed. The event is still passed on with the
        // base result, so the viewport receives it as usual.
        if (event->type() == QEvent::Resize && m_sub && m_sub->mdiArea() && watched == m_sub->mdiArea()->viewport())
            m_sub->setGeometry(m_sub->mdiArea()->viewport()->rect());
        return QWidget::eventFilter(watched, event);
    });
}

} // namespace shell
