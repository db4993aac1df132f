// Prints, for each file name given, where the program's resource lookup finds it ("" when nowhere), and
// with --module-son where it finds its sound module: copied into an installed bin folder, it shows what
// the installed program would load.
#include "platform/Resources.h"
#include "platform/Sound.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList noms = QCoreApplication::arguments().mid(1);
    if (noms == QStringList{QStringLiteral("--module-son")}) {
        out << qm::platform::cheminModuleSon() << '\n';
        return 0;
    }
    for (const QString& nom : noms)
        out << nom << '\t' << qm::platform::Resources::filePath(nom) << '\n';
    return 0;
}
