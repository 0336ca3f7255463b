#include "app/ui/program.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    quillora::prepareProgramEnvironment();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLORA_VERSION));
    quillora::Program program;
    program.start();
    return QApplication::exec();
}
