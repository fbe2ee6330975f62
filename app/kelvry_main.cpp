// kelvry: prints one delivery or collection note (see kelvry/startup.h). With a display its boxes
// are windows; without one their text goes to standard error and the exit status tells.
#include "kelvry/startup.h"
#include "sys/system.h"
#include "ui/modal.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <memory>

namespace {

bool HasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal")
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv)
{
    // Its note holds the customer's name and address.
    sys::KeepNewFilesFromOthers();
    const bool display = HasDisplay();
    std::unique_ptr<QCoreApplication> app;
    if (display)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    if (!display)
        ui::SetModalResponder([](const ui::ModalRequest& r) {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(r.title), qPrintable(QString(r.prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
            return ui::ModalAnswer{ui::vbOK, {}, false, {}, 0};
        });
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return kelvry::RunKelvry(program, QStringLiteral(CORVANE_VERSION), args.join(QLatin1Char(' ')));
}
