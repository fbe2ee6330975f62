// The user's hand on a flex grid and its in-place editor, as the grid forms' tests drive them:
// mouse presses on a cell, keys and typed text sent to a widget.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableWidget>

namespace gridinput {

inline void mouse(QTableWidget* grid, QEvent::Type type, int row, int col)
{
    QWidget* vp = grid->viewport();
    const QPoint pos = grid->visualRect(grid->model()->index(row, col)).center();
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
}

inline void clickCell(QTableWidget* grid, int row, int col)
{
    mouse(grid, QEvent::MouseButtonPress, row, col);
    mouse(grid, QEvent::MouseButtonRelease, row, col);
}

inline void doubleClickCell(QTableWidget* grid, int row, int col)
{
    clickCell(grid, row, col);
    mouse(grid, QEvent::MouseButtonDblClick, row, col);
    mouse(grid, QEvent::MouseButtonRelease, row, col);
}

inline void key(QWidget* w, int k, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

inline void type(QWidget* w, const QString& text)
{
    for (const QChar ch : text)
        key(w, ch.toUpper().unicode(), QString(ch));
}

} // namespace gridinput
