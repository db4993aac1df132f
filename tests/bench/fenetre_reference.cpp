// The start-up benchmark's reference: the least a Qt Widgets window with a menu bar costs to show.
// Linked with Qt Widgets alone; it reports its first frame as the program does.

#include "platform/SignalFenetre.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow fenetre;
    for (const char* titre : {"Fichier", "Edition", "Fenetre", "Aide"})
        fenetre.menuBar()->addMenu(QString::fromLatin1(titre))->addAction(QStringLiteral("Quitter"));
    fenetre.setCentralWidget(new QLabel(QStringLiteral("Reference")));
    fenetre.resize(640, 480);
    qm::platform::signalerFenetreMontree(&fenetre);
    fenetre.show();
    return QApplication::exec();
}
