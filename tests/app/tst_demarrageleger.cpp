// Start-up loads what the main window needs: the TLS library only once a connection is made, the sound
// module and the media libraries only once a sound plays.

#include "app/App.h"
#include "app/InstalledResources.h"
#include "app/Startup.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/Flux.h"
#include "platform/Sound.h"
#include "support/TestSupport.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <link.h>

using namespace qm;

namespace {

// Every shared object loaded in this process whose path holds one of the parts.
QStringList chargees(const QStringList& parts) {
    struct Etat {
        const QStringList* parts;
        QStringList trouvees;
    } etat{&parts, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* e = static_cast<Etat*>(data);
            const QString nom = QString::fromLocal8Bit(info->dlpi_name ? info->dlpi_name : "");
            for (const QString& p : *e->parts)
                if (nom.contains(p)) e->trouvees << nom;
            return 0;
        },
        &etat);
    return etat.trouvees;
}

const QStringList kTls{QStringLiteral("/libssl.so"), QStringLiteral("/libcrypto.so"),
                       QStringLiteral("/tls/libq")};
const QStringList kSons{QStringLiteral("/libquillmoat_son"), QStringLiteral("/libQt6Multimedia"),
                        QStringLiteral("/libgst")};

} // namespace

class TestDemarrageLeger : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    // The whole start-up, main window shown and idle, leaves TLS unloaded; the first connection loads it.
    void tlsIsLoadedAtTheFirstConnectionNotAtStartUp() {
        test::useScratchFolders(m_home.path());
        QCOMPARE(chargees(kTls), QStringList{});
        std::unique_ptr<App> app = Demarrer();
        QVERIFY(test::waitForStartupEnd());
        QVERIFY(WinMain::instance().isVisible());
        platform::Dialogs::takeRecords();
        QCOMPARE(chargees(kTls), QStringList{});
        QCOMPARE(chargees(kSons), QStringList{});

        QTcpServer serveur;
        QVERIFY(serveur.listen(QHostAddress::LocalHost));
        platform::FluxSsl flux;
        bool connecte = false;
        connect(&flux, &platform::Flux::connected, this, [&] { connecte = true; });
        flux.connectToHost(QStringLiteral("127.0.0.1"), serveur.serverPort(), false);
        QTRY_VERIFY(connecte);
        QVERIFY(!flux.isEncrypted());
        QVERIFY(!chargees(kTls).isEmpty());
        flux.abort();

        QTimer::singleShot(0, &WinMain::instance(), [] { WinMain::instance().close(); });
        QCOMPARE(QCoreApplication::exec(), 0);
        Terminer(app);
    }

    // Opening the installed sounds and setting their volume, as start-up does, reads no media library;
    // the first play loads the module and them.
    void theSoundModuleIsLoadedAtTheFirstPlay() {
        QCOMPARE(chargees(kSons), QStringList{});
        const std::shared_ptr<platform::Sound> son = Ressources::Bop();
        QVERIFY(son);
        son->setVolume(20);
        QVERIFY(son->clone());
        QVERIFY(!son->isPlaying());
        QCOMPARE(chargees(kSons), QStringList{});
        son->play();
        QVERIFY(platform::moduleSonCharge());
        QCOMPARE(chargees(kSons).filter(QStringLiteral("libQt6Multimedia")).size(), 1);
        QCOMPARE(chargees(kSons).filter(QStringLiteral("libquillmoat_son")).size(), 1);
        son->stop();
    }

    // A stream never connected answers as an unconnected socket does: nothing to read, nothing sent.
    void aStreamNeverConnectedIsQuiet() {
        platform::FluxSsl flux;
        int erreurs = 0;
        connect(&flux, &platform::Flux::errorOccurred, this, [&] { ++erreurs; });
        flux.write("NOOP\r\n");
        QCOMPARE(flux.readAll(), QByteArray());
        QVERIFY(!flux.isEncrypted());
        QCOMPARE(flux.localAddress(), QString());
        flux.disconnectFromHost();
        flux.abort();
        QCOMPARE(erreurs, 0);
    }
};

QM_TEST_MAIN(TestDemarrageLeger)
#include "tst_demarrageleger.moc"
