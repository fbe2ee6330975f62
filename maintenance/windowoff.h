// While the program's company database connection is closed, nothing may use it: the main
// window (its menus and toolbar) is disabled for the lifetime of this guard.
#pragma once

#include "shell/frmMain.h"

#include <QPointer>

namespace maintenance {

struct MainWindowOff {
    MainWindowOff()
    {
        if ((w = shell::MainWindow()))
            w->setEnabled(false);
    }
    ~MainWindowOff()
    {
        if (w)
            w->setEnabled(true);
    }
    MainWindowOff(const MainWindowOff&) = delete;
    MainWindowOff& operator=(const MainWindowOff&) = delete;
    QPointer<QWidget> w;
};

} // namespace maintenance
