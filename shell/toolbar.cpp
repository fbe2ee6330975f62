/*
 * Draws the toolbar's button pictures in code. ToolbarPicture paints onto a transparent,
 * antialiased 32-pixel pixmap. draw picks a picture by comparing its key against a chain of known
 * keys, and builds it from small shape helpers that share the colour constants. The helpers set
 * their own brush but draw with whatever pen is current, except arrow, which puts back a 1.5-pixel
 * ink pen when it is done. An unknown key still gets a picture.
 */
#include "shell/toolbar.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace shell {

namespace {

// Every coordinate in draw is on this 32-unit grid.
constexpr int S = 32; // drawn at 32 px; Qt scales for the toolbar's icon size

const QColor kInk(40, 40, 48);
const QColor kSkip(230, 140, 20);
const QColor kBlue(40, 100, 190);
const QColor kGreen(40, 150, 70);
const QColor kRed(200, 40, 40);
const QColor kPaper(250, 250, 240);

void person(QPainter& p, QPointF c, double r, const QColor& col)
{
    p.setBrush(col);
    p.drawEllipse(c, r * 0.45, r * 0.45);
    // Draws a head of radius 0.45·r at c, with shoulders as the top half of a 2r circle whose box
    // starts 0.5·r below c. For r 9 at (13,11), the head has radius 4.05 and the shoulders run
    // from y 15.5 to 24.5.
    p.drawChord(QRectF(c.x() - r, c.y() + r * 0.5, 2 * r, 2 * r), 0, 180 * 16);
}

void skip(QPainter& p, QRectF r, const QColor& col)
{
    // The bottom edge is pulled in by a fifth of the width on each side, so the outline narrows
    // downward.
    QPolygonF body{{r.left(), r.top()}, {r.right(), r.top()}, {r.right() - r.width() * 0.2, r.bottom()}, {r.left() + r.width() * 0.2, r.bottom()}};
    p.setBrush(col);
    p.drawPolygon(body);
}

void lines(QPainter& p, QRectF r, int n)
{
    for (int i = 0; i < n; ++i) {
        // The n lines split the height into n+1 equal gaps. For top 3, height 26 and n 5, they
        // fall at about 7.3, 11.7 … 24.7, inset 3 from each side.
        double y = r.top() + (i + 1) * r.height() / (n + 1);
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
    }
}

void lorry(QPainter& p, QRectF r, const QColor& col)
{
    p.setBrush(col);
    p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.2, r.width() * 0.62, r.height() * 0.55));
    p.setBrush(kBlue);
    // The cab sits right of the body and lower, from 38% of the height down.
    p.drawRect(QRectF(r.left() + r.width() * 0.64, r.top() + r.height() * 0.38, r.width() * 0.34,
                      r.height() * 0.37));
    p.setBrush(kInk);
    // Wheels of radius 3 are centred 3 above the bottom, so they touch it.
    p.drawEllipse(QPointF(r.left() + r.width() * 0.2, r.bottom() - 3), 3, 3);
    p.drawEllipse(QPointF(r.left() + r.width() * 0.8, r.bottom() - 3), 3, 3);
}

void arrow(QPainter& p, QPointF a, QPointF b, const QColor& col)
{
    QPen pen(col, 3);
    p.setPen(pen);
    p.drawLine(a, b);
    // Reversed from the tip b toward a, so the two 7-long strokes at ±35° point back along the
    // shaft from the tip.
    QLineF l(b, a);
    QLineF h1 = l;
    h1.setLength(7);
    h1.setAngle(l.angle() + 35);
    QLineF h2 = l;
    h2.setLength(7);
    h2.setAngle(l.angle() - 35);
    p.drawLine(h1);
    p.drawLine(h2);
    // Leaves the pen as draw first set it, since later strokes in a picture expect that ink pen.
    p.setPen(QPen(kInk, 1.5));
}

void draw(QPainter& p, const QString& k)
{
    p.setPen(QPen(kInk, 1.5));
    if (k == "Login") {
        person(p, {13, 11}, 9, kBlue);
        p.setBrush(QColor(220, 180, 40));
        p.drawEllipse(QPointF(24, 23), 4, 4);
        p.drawLine(QPointF(24, 27), QPointF(24, 31));
    } else if (k == "Cust") {
        person(p, {11, 11}, 8, kGreen);
        person(p, {21, 11}, 8, kBlue);
    } else if (k == "Sales") {
        skip(p, {3, 10, 26, 16}, kSkip);
        p.setPen(QPen(kInk, 2));
        p.drawText(QRectF(0, 0, S, 10), Qt::AlignCenter, QStringLiteral("£"));
    } else if (k == "Text") {
        p.setBrush(kPaper);
        p.drawRect(QRectF(6, 3, 20, 26));
        lines(p, {6, 3, 20, 26}, 5);
    } else if (k == "Col") {
        lorry(p, {2, 8, 28, 20}, kSkip);
        arrow(p, {16, 6}, {16, 1}, kGreen);
    } else if (k == "Batch") {
        p.setBrush(kPaper);
        // Painted back to front, so the sheet at (4,4) is drawn last, lies on top and gets the
        // lines.
        for (int i = 2; i >= 0; --i)
            p.drawRect(QRectF(4 + i * 4, 4 + i * 4, 18, 18));
        lines(p, {4, 4, 18, 18}, 3);
    } else if (k == "Tickets") {
        p.setBrush(QColor(250, 230, 150));
        QPainterPath t;
        t.addRoundedRect(QRectF(3, 8, 26, 16), 3, 3);
        p.drawPath(t);
        p.setPen(QPen(kInk, 1, Qt::DashLine));
        p.drawLine(QPointF(11, 8), QPointF(11, 24));
    } else if (k == "Tipping") {
        p.setBrush(kInk);
        p.drawRect(QRectF(4, 24, 24, 4));
        p.setBrush(kSkip);
        // save and restore keep the shift and the 25° turn about (16,16) off anything drawn later;
        // the skip's box is centred on the origin.
        p.save();
        p.translate(16, 16);
        p.rotate(-25);
        skip(p, {-11, -8, 22, 12}, kSkip);
        p.restore();
    } else if (k == "Txfr") {
        arrow(p, {3, 11}, {28, 11}, kBlue);
        arrow(p, {28, 21}, {3, 21}, kGreen);
    } else if (k == "MGlass") {
        p.setPen(QPen(kInk, 3));
        p.setBrush(QColor(200, 230, 250));
        p.drawEllipse(QPointF(13, 13), 8, 8);
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
    } else if (k == "Desp") {
        p.setBrush(QColor(180, 130, 80));
        p.drawRect(QRectF(6, 4, 20, 26));
        p.setBrush(kPaper);
        p.drawRect(QRectF(8, 8, 16, 20));
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(QRectF(11, 2, 10, 5));
        lines(p, {8, 8, 16, 20}, 4);
    } else if (k == "Book") {
        p.setBrush(kRed);
        p.drawRect(QRectF(6, 3, 20, 26));
        p.setBrush(kPaper);
        p.drawRect(QRectF(9, 3, 17, 23));
        lines(p, {9, 3, 17, 23}, 4);
    } else if (k == "Out") {
        skip(p, {2, 14, 20, 14}, kSkip);
        arrow(p, {14, 8}, {30, 8}, kGreen);
    } else if (k == "Diary") {
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 6, 24, 22));
        p.setBrush(kRed);
        p.drawRect(QRectF(4, 6, 24, 6));
        p.setPen(QPen(kInk, 1));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                p.drawRect(QRectF(6 + c * 5.5, 14 + r * 4.5, 3, 3));
    } else if (k == "Help") {
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(16, 16), 13, 13);
        // The question mark is drawn, not typeset: a bold face at this size was a font of
        // its own to load at every start.
        QPainterPath hook;
        const QRectF bowl(11, 6.5, 10, 10);
        hook.arcMoveTo(bowl, 160);
        // Sweeps 220° clockwise from 160° round a 10-pixel bowl, then the stem drops to (16,20).
        hook.arcTo(bowl, 160, -220);
        hook.lineTo(16, 18.5);
        hook.lineTo(16, 20);
        // No brush, so the open hook is stroked, not filled.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(hook);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 24.5), 2, 2);
    } else if (k == "Exit") {
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(QRectF(7, 3, 16, 26));
        p.setBrush(kInk);
        p.drawEllipse(QPointF(19, 17), 1.5, 1.5);
        arrow(p, {18, 24}, {30, 24}, kRed);
    } else {
        // Unknown keys get a grey square.
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4, 4, 24, 24));
    }
}

} // namespace

QIcon ToolbarPicture(const QString& pictureKey)
{
    QPixmap pm(S, S);
    // Transparent, so only the drawn shapes show on the button.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, pictureKey);
    // Painting ends before the pixmap becomes the icon.
    p.end();
    return QIcon(pm);
}

} // namespace shell
