#include "app/ui/program.h"
#include "platform/program_language.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    quillora::prepareProgramEnvironment();
    QApplication app(argc, argv);
    quillora::useChineseThroughout(app);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLORA_VERSION));
    quillora::Program program;
    program.start();
    return QApplication::exec();
}
