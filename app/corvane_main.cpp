#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Corvane");
    auto* label = new QLabel(QString("Company folder: %1").arg(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
    label->setAlignment(Qt::AlignCenter);
    w.setCentralWidget(label);
    w.showMaximized();
    return app.exec();
}
