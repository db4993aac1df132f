#include "platform/Clock.h"
#include "platform/Sound.h"
#include "support/Attentes.h"
#include "support/TestSupport.h"
#include "util/fncts_sound.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

using namespace qm;

namespace {

// A sound that "plays" for a set time and counts its plays, itself and its copies together.
struct Plays {
    int count = 0;
    int failedClones = 0;
};

class FakeSound : public platform::Sound {
public:
    FakeSound(Plays* plays, int durationMs, bool clonable = true)
        : m_plays(plays), m_duration(durationMs), m_clonable(clonable) {}
    bool isPlaying() const override { return m_started.isValid() && m_started.elapsed() < m_duration; }
    std::shared_ptr<platform::Sound> clone() const override {
        if (!m_clonable) return nullptr;
        return std::make_shared<FakeSound>(m_plays, m_duration);
    }
    void play() override {
        ++m_plays->count;
        m_started.start();
    }
    int durationMs() const override { return m_duration; }

private:
    Plays* m_plays;
    int m_duration;
    bool m_clonable;
    QElapsedTimer m_started;
};

QByteArray wav(int dataBytes, quint32 byteRate) {
    QByteArray b("RIFF\0\0\0\0WAVEfmt ", 16);
    char le[4];
    qToLittleEndian<quint32>(16, le);
    b.append(le, 4);
    QByteArray fmt(16, '\0');
    qToLittleEndian<quint16>(1, fmt.data());
    qToLittleEndian<quint16>(1, fmt.data() + 2);
    qToLittleEndian<quint32>(byteRate, fmt.data() + 4);
    qToLittleEndian<quint32>(byteRate, fmt.data() + 8);
    qToLittleEndian<quint16>(1, fmt.data() + 12);
    qToLittleEndian<quint16>(8, fmt.data() + 14);
    b.append(fmt);
    b.append("data");
    qToLittleEndian<quint32>(quint32(dataBytes), le);
    b.append(le, 4);
    b.append(QByteArray(dataBytes, '\x80'));
    return b;
}

// A wait that would never end is ended from outside after a minute, the timer then inactive: it only
// catches a wait without a bound, whatever the machine's speed.
template <typename Fin> void secoursPour(QTimer& secours, Fin fin) {
    secours.setSingleShot(true);
    QObject::connect(&secours, &QTimer::timeout, fin);
    secours.start(60000);
}

} // namespace

class TestSound : public QObject {
    Q_OBJECT
    qint64 m_tick = 1000;

private Q_SLOTS:
    void init() {
        platform::setTickSource([this] { return m_tick; });
        Fncts::EtatSons() = {};
        platform::takeBeepCount();
    }
    void cleanup() { platform::setTickSource(nullptr); }

    void pauseWaitsItsTicksAndNoLess() {
        const test::TemoinBoucle temoin;
        Fncts::Pause(0);
        QVERIFY(!temoin.aTourne()); // no wait at all
        QElapsedTimer e;
        e.start();
        Fncts::Pause(30);
        QVERIFY2(e.elapsed() >= 500, qPrintable(QString::number(e.elapsed())));
    }

    void pauseLetsTimersRun() {
        bool fired = false;
        QTimer::singleShot(20, [&] { fired = true; });
        Fncts::Pause(6);
        QVERIFY(fired);
    }

    // Once the program has asked to quit, an event loop started inside it returns at once: a pause taken
    // then (a run stopped at the quit) must still run timers for its whole length, not spin.
    void pauseLetsTimersRunWhileTheProgramQuits() {
        bool fired = false;
        qint64 spent = -1;
        QTimer::singleShot(0, [&] {
            QCoreApplication::exit(0);
            QTimer::singleShot(20, [&] { fired = true; });
            QElapsedTimer e;
            e.start();
            Fncts::Pause(6);
            spent = e.elapsed();
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(fired);
        QVERIFY2(spent >= 100, qPrintable(QString::number(spent)));
    }

    void beepsComeTenTicksApart_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("beeps");
        QTest::newRow("negative") << -2 << 0;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("three") << 3 << 3;
    }
    void beepsComeTenTicksApart() {
        QFETCH(int, count);
        QFETCH(int, beeps);
        QElapsedTimer e;
        e.start();
        const test::TemoinBoucle temoin;
        Fncts::BeepNbT(qint16(count));
        QVERIFY(!temoin.aTourne()); // the caller is not held
        QCOMPARE(platform::takeBeepCount(), qMin(beeps, 1));
        int suivants = 0;
        QTRY_COMPARE_WITH_TIMEOUT((suivants += platform::takeBeepCount()), qMax(0, beeps - 1), 60000);
        // Ten ticks apart (the timers may ring a twentieth early).
        const int ecart = platform::ticksToMs(10);
        QVERIFY2(e.elapsed() >= qMax(0, beeps - 1) * ecart * 19 / 20,
                 qPrintable(QString::number(e.elapsed())));
        // And no more: nothing rings by the time another would have.
        test::laisserPasser(2 * ecart);
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    void aBurstPlaysFiftyAndRefusesTheRest() {
        Plays plays;
        auto sound = std::make_shared<FakeSound>(&plays, 60000);
        for (int i = 0; i < 60; ++i)
            Fncts::PlayT(sound, false);
        QCOMPARE(plays.count, 50); // the first plays the sound, the next 49 play copies
        QCOMPARE(Fncts::EtatSons().compteur, qint16(50));
    }

    void theCounterDecaysOneUnitPerTwelveTicks() {
        Plays plays;
        auto sound = std::make_shared<FakeSound>(&plays, 10);
        for (int i = 0; i < 50; ++i)
            Fncts::PlayT(sound, false);
        QCOMPARE(plays.count, 50);
        const qint64 start = m_tick;
        m_tick = start + 11;
        Fncts::PlayT(sound, false);
        QCOMPARE(plays.count, 50); // refused: nothing has decayed yet
        m_tick = start + 12;
        Fncts::PlayT(sound, false);
        QCOMPARE(plays.count, 51);
        QCOMPARE(Fncts::EtatSons().compteur, qint16(50));
        m_tick = start + 12 + 120;
        Fncts::PlayT(sound, false);
        QCOMPARE(plays.count, 52);
        QCOMPARE(Fncts::EtatSons().compteur, qint16(41)); // decayed to 40, then this play
    }

    void noSoundStillCountsAsAPlay() {
        Fncts::PlayT(nullptr, false);
        QCOMPARE(Fncts::EtatSons().compteur, qint16(1));
    }

    void aFailedCopyDelaysTheDecay() {
        Plays plays;
        auto sound = std::make_shared<FakeSound>(&plays, 60000, false);
        Fncts::PlayT(sound, false);
        Fncts::PlayT(sound, false); // playing, and no copy can be had
        QCOMPARE(plays.count, 1);
        QCOMPARE(Fncts::EtatSons().dernierTick, m_tick + 120);
    }

    void waitHoldsUntilTheSoundHasFinished() {
        Plays plays;
        QElapsedTimer e;
        e.start();
        Fncts::PlayT(std::make_shared<FakeSound>(&plays, 300), true);
        QVERIFY(e.elapsed() >= 290);
        const test::TemoinBoucle temoin;
        Fncts::PlayT(std::make_shared<FakeSound>(&plays, 300), false);
        QVERIFY(!temoin.aTourne());
    }

    // A sound that never says it has ended holds the wait no longer than its length and half a second.
    void waitIsBoundedByTheSoundsLength() {
        class SonSansFin : public platform::Sound {
        public:
            bool isPlaying() const override { return joue; }
            void play() override { joue = true; }
            int durationMs() const override { return 100; }
            bool joue = false;
        };
        auto son = std::make_shared<SonSansFin>();
        QTimer secours;
        secoursPour(secours, [&] { son->joue = false; });
        QElapsedTimer e;
        e.start();
        Fncts::PlayT(son, true);
        QVERIFY2(secours.isActive(), "the wait was not bounded");
        QVERIFY(son->joue);
        QVERIFY(e.elapsed() >= 100);
    }

    // Loading gives no length; the wait for the end counts the length from when the load is over.
    void waitCountsTheLengthFromTheEndOfTheLoad() {
        class SonQuiCharge : public platform::Sound {
        public:
            bool isPlaying() const override { return depuis.isValid() && depuis.elapsed() < 800 + 300; }
            bool isLoading() const override { return depuis.isValid() && depuis.elapsed() < 800; }
            void play() override { depuis.start(); }
            int durationMs() const override { return isLoading() ? 0 : 300; }
            QElapsedTimer depuis;
        };
        QElapsedTimer e;
        e.start();
        Fncts::PlayT(std::make_shared<SonQuiCharge>(), true);
        QVERIFY2(e.elapsed() >= 1090, qPrintable(QString::number(e.elapsed())));
    }

    // A file that never finishes loading holds the wait no longer than the watchdog's 300 ticks.
    void waitForALoadThatNeverEndsIsBounded() {
        class SonBloque : public platform::Sound {
        public:
            bool isPlaying() const override { return demande; }
            bool isLoading() const override { return demande; }
            void play() override { demande = true; }
            bool demande = false;
        };
        auto son = std::make_shared<SonBloque>();
        QTimer secours;
        secoursPour(secours, [&] { son->demande = false; });
        QElapsedTimer e;
        e.start();
        Fncts::PlayT(son, true);
        QVERIFY2(secours.isActive(), "the wait was not bounded");
        QVERIFY(e.elapsed() >= 5000);
    }

    // Played without a wait and held by no one else, a sound lives on until it has finished.
    void aSoundNoOneHoldsPlaysOn() {
        Plays plays;
        std::weak_ptr<platform::Sound> suivi;
        {
            auto sound = std::make_shared<FakeSound>(&plays, 60000);
            suivi = sound;
            Fncts::PlayT(sound, false);
        }
        QCOMPARE(plays.count, 1);
        QVERIFY(!suivi.expired());
    }

    // The length comes from the chunk headers alone, the same whether the bytes are in memory or in a
    // file: other chunks are stepped over (odd sizes padded), a data chunk longer than the file counts
    // what is there, and a file without its format or data chunk is no sound.
    void wavLengthFromTheHeaders_data() {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<int>("ms");
        const QByteArray simple = wav(8000, 8000);
        QByteArray liste = simple;
        // A LIST chunk of odd size (one pad byte) between the RIFF header and the format chunk.
        liste.insert(12, QByteArray("LIST\x03\0\0\0abc\0", 12));
        QByteArray coupe = wav(8000, 8000);
        coupe.chop(6000);
        QByteArray sansFmt = simple;
        sansFmt.replace(12, 4, "junk");
        QByteArray sansData = simple;
        sansData.replace(36, 4, "junk");
        QTest::newRow("plain") << simple << 1000;
        QTest::newRow("a chunk before the format") << liste << 1000;
        QTest::newRow("data cut short") << coupe << 250;
        QTest::newRow("no format chunk") << sansFmt << -1;
        QTest::newRow("no data chunk") << sansData << -1;
        QTest::newRow("not RIFF") << QByteArray("RIFX") + simple.mid(4) << -1;
        QTest::newRow("header only") << simple.left(12) << -1;
    }
    void wavLengthFromTheHeaders() {
        QFETCH(QByteArray, octets);
        QFETCH(int, ms);
        QCOMPARE(platform::wavDurationMs(octets), ms);
        QTemporaryDir dir;
        const QString chemin = dir.filePath(QStringLiteral("s.wav"));
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(octets);
        f.close();
        const std::shared_ptr<platform::Sound> son = platform::Sound::fromFile(chemin);
        QCOMPARE(son ? son->durationMs() : -1, ms);
    }

    void soundResourcesOfAnotherDesktopAreNotOpened() {
        QTemporaryDir dir;
        for (const QString& name : {QStringLiteral("s.sfil"), QStringLiteral("s.SFIL")}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(wav(800, 8000)); // whatever it holds
            f.close();
            QVERIFY(!platform::Sound::fromFile(f.fileName()));
        }
        QVERIFY(!platform::Sound::fromFile(dir.filePath("missing.mp3")));
        QVERIFY(!platform::Sound::fromFile(dir.path())); // a folder
    }

    void wavFilesLoadAndOthersDoNot() {
        QTemporaryDir dir;
        const QString good = dir.filePath("good.wav");
        const QString bad = dir.filePath("bad.wav");
        QFile f(good);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(wav(8000, 8000));
        f.close();
        QFile g(bad);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("not a sound");
        g.close();
        auto sound = platform::Sound::fromFile(good);
        QVERIFY(sound);
        QCOMPARE(sound->durationMs(), 1000);
        QVERIFY(!platform::Sound::fromFile(bad));
        QVERIFY(!platform::Sound::fromFile(dir.filePath("missing.wav")));
        sound->setVolume(150);
        QCOMPARE(sound->volume(), 100);
        // Without an audio device this plays nothing and reports nothing.
        Fncts::PlayT(sound, true);
        QVERIFY(platform::wavDurationMs(QByteArray("RIFF")) < 0);
    }
};

QM_TEST_MAIN(TestSound)
#include "tst_sound.moc"
