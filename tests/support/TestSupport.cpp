#include "support/TestSupport.h"

#include "support/Attentes.h"

#include "about/WinInfos.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_state.h"

#include <QDir>
#include <QPushButton>

namespace qm::test {

void setUp() {
    platform::Dialogs::enableTestMode();
    platform::Desktop::enableTestMode();
    Fncts::InitModule();
}

void expectBeeps(int expected) {
    int beeps = platform::takeBeepCount();
    QTRY_COMPARE_WITH_TIMEOUT((beeps += platform::takeBeepCount()), expected, 60000);
    // Nothing more by the time the beeps that follow on timers would have come.
    laisserPasser(400);
    QCOMPARE(beeps + platform::takeBeepCount(), expected);
}

void useScratchFolders(const QString& home) {
    const QString share = QDir(home).filePath(QStringLiteral("share"));
    const QString config = QDir(home).filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(share));
    QVERIFY(QDir().mkpath(config));
    Fncts::SetDossiersSysteme(Fncts::DossiersSysteme{share, config, QString()});
}

bool waitForStartupEnd(int timeoutMs) {
    const bool ended = QTest::qWaitFor(
        [] {
            // A first run holds the start on the about box, then on the preferences window: the user
            // leaves each unchanged.
            if (about::WinInfos::exists() && about::WinInfos::instance().isVisible())
                about::WinInfos::instance().BoutonOk->click();
            if (prefs::WinPrefs::exists() && prefs::WinPrefs::instance().isVisible())
                prefs::WinPrefs::instance().PushButtonOk->click();
            return Fncts::AinitProg;
        },
        timeoutMs);
    // The preferences window left is discarded at the next turn of the loop: gone before the caller looks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ended;
}

QString repeat(const QString& unit, qsizetype size) {
    QString s;
    s.reserve(size + unit.size());
    while (s.size() < size)
        s += unit;
    return s;
}

QString randomText(QRandomGenerator& rng, const QStringList& pieces, int maxPieces) {
    QString s;
    const int count = int(rng.bounded(maxPieces + 1));
    for (int i = 0; i < count; ++i)
        s += pieces[int(rng.bounded(int(pieces.size())))];
    return s;
}

} // namespace qm::test
