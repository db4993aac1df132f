/*
 * Checks the program's resource accessors: each installed sound, picture and text table is found,
 * well formed and loaded only once, so later calls give back the same object. ResetForTests(dir)
 * empties every cache and points loading at a scratch folder, and ResetForTests() with no argument
 * goes back to the installed files; init calls it before each test so nothing one test loads
 * carries into the next. The loading-rule tests show the rules. A sound or table that fails is not
 * tried again until the next reset. A picture that fails is looked for on every call until it is
 * found, and then it is held. The file-type descriptors are checked for their fields, their filter
 * text and their order.
 */
#include "support/TestSupport.h"

#include "app/InstalledResources.h"
#include "platform/Resources.h"
#include "platform/Sound.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cmath>

using namespace qm;
namespace R = qm::Ressources;

using SoundFn = std::shared_ptr<platform::Sound> (*)();
using PictureFn = QIcon (*)();
using TableFn = QString (*)();
using FileTypeFn = const FileTypes::FileType& (*)();
// These declarations let the accessor function pointers serve as QTest data columns, through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(SoundFn)
Q_DECLARE_METATYPE(PictureFn)
Q_DECLARE_METATYPE(TableFn)
Q_DECLARE_METATYPE(FileTypeFn)

namespace {

// A file that cannot be opened reads as an empty array, so callers treat a missing file and an
// empty file the same way.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces any existing content; a failed open or a short write is recorded as a failure of the
// running test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Copies the installed file under the same name; an empty source path means it is not installed,
// and the failure message names the file.
void copyInstalled(const QString& name, const QString& folder) {
    const QString from = platform::Resources::filePath(name);
    QVERIFY2(!from.isEmpty(), qPrintable(name));
    QVERIFY(QFile::copy(from, QDir(folder).filePath(name)));
}

// The body of a chunk of a RIFF file, or empty.
QByteArray riffChunk(const QByteArray& wav, const char* id) {
    // Chunks begin after the 12-byte RIFF header; each one has a 4-byte id, a 4-byte little-endian
    // size and a body padded to an even length, e.g. a 17-byte chunk at 12 puts the next at
    // 12+8+17+1 = 38.
    qsizetype pos = 12;
    // Stops once fewer than 8 bytes are left for a chunk header; mid clips a body whose size runs
    // past the end of the data.
    while (pos + 8 <= wav.size()) {
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + pos + 4);
        if (wav.mid(pos, 4) == id) return wav.mid(pos + 8, size);
        pos += 8 + qsizetype(size) + (size & 1);
    }
    return {};
}

// One line of the zone table: an abbreviation and its offset from UTC in hours.
struct Zone {
    QString abbr;
    double hours = 0;
};

// The table as the main window reads it: any line end, empty lines skipped, the abbreviation before
// the first TAB, the offset up to the second, the first "," as decimal point.
QList<Zone> parseZones(const QString& text, QStringList* errors) {
    QList<Zone> zones;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& line : lines) {
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        QString offset = fields.value(1);
        // Turns a decimal comma into a point before parsing, so "1,5" reads as 1.5.
        offset.replace(offset.indexOf(QLatin1Char(',')), offset.contains(QLatin1Char(',')) ? 1 : 0,
                       QStringLiteral("."));
        bool ok = false;
        const double hours = offset.toDouble(&ok);
        // A line with no TAB, or with an offset that does not parse, is reported, yet it is still
        // appended, so every non-empty line yields one entry.
        if (fields.size() < 2 || !ok) *errors << line;
        zones.append({fields.first(), hours});
    }
    return zones;
}

} // namespace

class TestResources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Resetting before each test starts it with empty caches that read from the installed folder.
    void init() { R::ResetForTests(); }
    void cleanupTestCase() { R::ResetForTests(); }

    // --- the installed files -------------------------------------------------------------------

    void installedSounds_data() {
        QTest::addColumn<SoundFn>("accessor");
        QTest::addColumn<QString>("file");
        QTest::newRow("Bop") << SoundFn(&R::Bop) << "Bop.wav";
        QTest::newRow("Msg") << SoundFn(&R::Msg) << "Msg.wav";
        QTest::newRow("Glass_t") << SoundFn(&R::Glass_t) << "Glass_t.wav";
        QTest::newRow("TuutTuut") << SoundFn(&R::TuutTuut) << "TuutTuut.wav";
        QTest::newRow("Whit") << SoundFn(&R::Whit) << "Whit.wav";
        QTest::newRow("Zoum") << SoundFn(&R::Zoum) << "Zoum.wav";
        QTest::newRow("Mail_Sent_t") << SoundFn(&R::Mail_Sent_t) << "Mail_Sent_t.wav";
        QTest::newRow("ErreurDG") << SoundFn(&R::ErreurDG) << "ErreurDG.wav";
    }
    void installedSounds() {
        QFETCH(SoundFn, accessor);
        QFETCH(QString, file);
        const std::shared_ptr<platform::Sound> s = accessor();
        QVERIFY(s);
        QCOMPARE(s->path(), platform::Resources::filePath(file));
        // Repeated calls return the same pointer: the sound is loaded once and then held.
        QCOMPARE(accessor().get(), s.get());
        QCOMPARE(accessor().get(), s.get());

        const QByteArray wav = readAll(s->path());
        const int ms = platform::wavDurationMs(wav);
        // The duration is reported on failure; each sound must last between 100 and 800 ms.
        QVERIFY2(ms >= 100 && ms <= 800, qPrintable(QString::number(ms)));
        QCOMPARE(s->durationMs(), ms);

        // 16-bit PCM, mono, 44.1 kHz.
        const QByteArray fmt = riffChunk(wav, "fmt ");
        QVERIFY(fmt.size() >= 16);
        // Standard fmt layout: format tag at 0 (1 for PCM), channel count at 2, sample rate at 4,
        // bits per sample at 14.
        QCOMPARE(qFromLittleEndian<quint16>(fmt.constData()), quint16(1));
        QCOMPARE(qFromLittleEndian<quint16>(fmt.constData() + 2), quint16(1));
        QCOMPARE(qFromLittleEndian<quint32>(fmt.constData() + 4), quint32(44100));
        QCOMPARE(qFromLittleEndian<quint16>(fmt.constData() + 14), quint16(16));

        // Starts and ends at silence: no click when it starts or stops.
        const QByteArray data = riffChunk(wav, "data");
        QVERIFY(data.size() >= 4);
        // A first or last 16-bit sample under 330 is about 1% of full scale, close enough to
        // silence.
        QVERIFY(qAbs(qFromLittleEndian<qint16>(data.constData())) < 330);
        QVERIFY(qAbs(qFromLittleEndian<qint16>(data.constData() + data.size() - 2)) < 330);
    }

    void soundsAreDistinct() {
        QSet<QByteArray> seen;
        for (SoundFn f : {&R::Bop, &R::Msg, &R::Glass_t, &R::TuutTuut, &R::Whit, &R::Zoum, &R::Mail_Sent_t,
                          &R::ErreurDG}) {
            QVERIFY(f());
            // Only the data chunk is hashed, so two files whose samples match count as one however
            // their headers differ; eight hashes mean eight different sounds.
            seen.insert(
                QCryptographicHash::hash(riffChunk(readAll(f()->path()), "data"), QCryptographicHash::Sha1));
        }
        QCOMPARE(seen.size(), 8);
    }

    void installedPictures_data() {
        QTest::addColumn<PictureFn>("accessor");
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("size");
        QTest::newRow("IconApp_128") << PictureFn(&R::IconApp_128) << "IconApp_128" << 128;
        QTest::newRow("ImgConnect") << PictureFn(&R::ImgConnect) << "ImgConnect" << 32;
        QTest::newRow("PtitPointGris") << PictureFn(&R::PtitPointGris) << "PtitPointGris" << 12;
        QTest::newRow("PtitPointRouge") << PictureFn(&R::PtitPointRouge) << "PtitPointRouge" << 12;
        QTest::newRow("PtitPointVert") << PictureFn(&R::PtitPointVert) << "PtitPointVert" << 12;
        QTest::newRow("Zelvo_Logo_Lm") << PictureFn(&R::Zelvo_Logo_Lm) << "Zelvo_Logo_Lm" << 64;
        QTest::newRow("Zelvo_Logo_Dm") << PictureFn(&R::Zelvo_Logo_Dm) << "Zelvo_Logo_Dm" << 64;
    }
    void installedPictures() {
        QFETCH(PictureFn, accessor);
        QFETCH(QString, base);
        QFETCH(int, size);
        const QIcon icon = accessor();
        QVERIFY(!icon.isNull());
        QList<QSize> sizes = icon.availableSizes();
        // Sorted by width so the order of availableSizes does not matter; a base of 12 must give
        // 12, 24 and 36.
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(sizes,
                 (QList<QSize>{QSize(size, size), QSize(2 * size, 2 * size), QSize(3 * size, 3 * size)}));
        // An equal cacheKey shows the second call returned the held icon, not a new load.
        QCOMPARE(accessor().cacheKey(), icon.cacheKey());

        // Drawn at each size, not the small one blown up: the large one has edge pixels between
        // transparent and opaque that nearest-neighbour scaling of the small one would not give.
        const QImage small = QImageReader(platform::Resources::filePath(base + ".png")).read();
        const QImage large = QImageReader(platform::Resources::filePath(base + "@3x.png")).read();
        QVERIFY(!small.isNull() && !large.isNull());
        // Both images are converted to one format first, so only the pixels are compared, not how
        // they are stored.
        QVERIFY(large.convertToFormat(QImage::Format_ARGB32) !=
                small.scaled(large.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .convertToFormat(QImage::Format_ARGB32));
        QVERIFY(large.hasAlphaChannel());
        QCOMPARE(large.pixelColor(0, 0).alpha(), 0); // the corners are see-through
    }

    void codeTableIsTheInstalledText() {
        const QString text = R::Z_ListeCodeUTF8();
        QCOMPARE(text, QString::fromUtf8(readAll(platform::Resources::filePath("Z_ListeCodeUTF8.txt"))));
        QVERIFY(text.contains(QStringLiteral("\t=C3=A9\t\u00E9"))); // read as UTF-8
        // The same buffer on a second call shows the text is held, not read again.
        QCOMPARE(R::Z_ListeCodeUTF8().constData(), text.constData());
    }

    void zoneTableHasItsFormat() {
        const QString text = R::Z_Tab_Dec_Hor();
        QVERIFY(!text.isEmpty());
        QCOMPARE(R::Z_Tab_Dec_Hor().constData(), text.constData());
        QStringList errors;
        const QList<Zone> zones = parseZones(text, &errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('|'))));
        QSet<QString> seen;
        for (const Zone& z : zones) {
            QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z]+$")).match(z.abbr).hasMatch(),
                     qPrintable(z.abbr));
            // Duplicates are checked ignoring case, since dates are matched to the table ignoring
            // case.
            QVERIFY2(!seen.contains(z.abbr.toUpper()), qPrintable(z.abbr));
            seen.insert(z.abbr.toUpper());
            QVERIFY2(z.hours >= -12 && z.hours <= 14, qPrintable(z.abbr));
            // Offsets must be whole quarter hours: 5.5 gives 22 and 5.75 gives 23, both whole, but
            // 5.2 gives 20.8.
            QCOMPARE(std::fmod(z.hours * 4, 1.0), 0.0); // whole quarter hours
        }
    }

    void zoneTableHoldsTheMailZones_data() {
        QTest::addColumn<QString>("abbr");
        QTest::addColumn<double>("hours");
        // The names of the mail standard, with their fixed meanings.
        QTest::newRow("UT") << "UT" << 0.0;
        QTest::newRow("GMT") << "GMT" << 0.0;
        QTest::newRow("Z") << "Z" << 0.0;
        QTest::newRow("EST") << "EST" << -5.0;
        QTest::newRow("EDT") << "EDT" << -4.0;
        QTest::newRow("CST, not China") << "CST" << -6.0;
        QTest::newRow("CDT, not Cuba") << "CDT" << -5.0;
        QTest::newRow("MST") << "MST" << -7.0;
        QTest::newRow("MDT") << "MDT" << -6.0;
        QTest::newRow("PST") << "PST" << -8.0;
        QTest::newRow("PDT") << "PDT" << -7.0;
        // Common ones from the time-zone database.
        QTest::newRow("UTC") << "UTC" << 0.0;
        QTest::newRow("CET") << "CET" << 1.0;
        QTest::newRow("CEST") << "CEST" << 2.0;
        QTest::newRow("BST") << "BST" << 1.0;
        QTest::newRow("IST, India") << "IST" << 5.5;
        QTest::newRow("NST, half hour west") << "NST" << -3.5;
        QTest::newRow("JST") << "JST" << 9.0;
        QTest::newRow("AEST") << "AEST" << 10.0;
    }
    void zoneTableHoldsTheMailZones() {
        QFETCH(QString, abbr);
        QFETCH(double, hours);
        QStringList errors;
        const QList<Zone> zones = parseZones(R::Z_Tab_Dec_Hor(), &errors);
        // Found by exact abbreviation; the format test has already ruled out duplicates.
        const auto it =
            std::find_if(zones.begin(), zones.end(), [&](const Zone& z) { return z.abbr == abbr; });
        QVERIFY(it != zones.end());
        QCOMPARE(it->hours, hours);
    }

    // Dates are read by taking the first abbreviation of the table that occurs after the time,
    // ignoring case: each zone must find itself, not a shorter one inside it (EST in CEST).
    void eachZoneFindsItself() {
        QStringList errors;
        const QList<Zone> zones = parseZones(R::Z_Tab_Dec_Hor(), &errors);
        QVERIFY(!zones.isEmpty());
        for (const Zone& z : zones) {
            for (const QString& after :
                 {z.abbr, z.abbr.toLower(), QStringLiteral(" (") + z.abbr.toUpper() + ")"}) {
                // The first table entry contained in the text wins, so a name lying inside a
                // longer one must come after it: CEST must be listed before EST.
                const auto first = std::find_if(zones.begin(), zones.end(), [&](const Zone& c) {
                    return after.contains(c.abbr, Qt::CaseInsensitive);
                });
                // The entry itself always matches its own text, so first never reaches the end of
                // the list.
                QVERIFY2(first->abbr == z.abbr,
                         qPrintable(after + QStringLiteral(" reads as ") + first->abbr));
            }
        }
    }

    // --- the loading rules ---------------------------------------------------------------------

    void failedLoadIsNotTriedAgain_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("first"); // what lies there at the first call; empty: nothing
        QTest::addColumn<bool>("isSound");
        QTest::newRow("sound missing") << "Whit.wav" << QByteArray() << true;
        QTest::newRow("sound not a WAV") << "Zoum.wav" << QByteArray("RIFF but not a sound") << true;
        QTest::newRow("table missing") << "Z_Tab_Dec_Hor.txt" << QByteArray() << false;
    }
    void failedLoadIsNotTriedAgain() {
        QFETCH(QString, file);
        QFETCH(QByteArray, first);
        QFETCH(bool, isSound);
        QTemporaryDir dir;
        // Loading now looks only in an empty scratch folder.
        R::ResetForTests(dir.path());
        const QString path = dir.filePath(file);
        if (!first.isEmpty()) writeFile(path, first);
        const auto loaded = [&] {
            // Chooses the accessor that reads this row's file.
            return isSound ? (file == "Whit.wav" ? R::Whit() : R::Zoum()) != nullptr
                           : !R::Z_Tab_Dec_Hor().isEmpty();
        };

        // The first call fails, because the file is missing or is not a sound.
        QVERIFY(!loaded());
        QFile::remove(path);
        copyInstalled(file, dir.path());
        // With the real file now in place, calls still fail: the failure is remembered.
        QVERIFY(!loaded());
        QVERIFY(!loaded());

        // The same file is found by an accessor that has not failed yet.
        R::ResetForTests(dir.path());
        QVERIFY(loaded());
    }

    void loadedSoundStaysWhenItsFileGoes() {
        QTemporaryDir dir;
        R::ResetForTests(dir.path());
        copyInstalled("Bop.wav", dir.path());
        const auto s = R::Bop();
        QVERIFY(s);
        QVERIFY(QFile::remove(dir.filePath("Bop.wav")));
        // The sound stays in memory, so removing its file changes nothing.
        QCOMPARE(R::Bop().get(), s.get());
    }

    void tableIsReadAsUtf8AndWhole() {
        QTemporaryDir dir;
        R::ResetForTests(dir.path());
        // The bytes mix a two-byte UTF-8 character, CRLF, an empty line, a lone CR and no final
        // line end; the accessor must return them whole, as one decoded string.
        const QByteArray bytes = "H\xC3\xA9\t1,5\r\n\r\nABC \t-5\rXYZ";
        writeFile(dir.filePath("Z_Tab_Dec_Hor.txt"), bytes);
        QCOMPARE(R::Z_Tab_Dec_Hor(), QString::fromUtf8(bytes));
        QCOMPARE(R::Z_Tab_Dec_Hor().left(2), QStringLiteral("H\u00E9"));
        // Only the zone file exists here, so the code table still loads as empty.
        QVERIFY(R::Z_ListeCodeUTF8().isEmpty()); // each table has its own file
    }

    void missingPictureIsLookedForUntilFound_data() {
        QTest::addColumn<QByteArray>("first"); // the base file at first; empty: none
        QTest::newRow("files missing") << QByteArray();
        QTest::newRow("base file not a picture") << QByteArray("\x89PNG but broken");
    }
    void missingPictureIsLookedForUntilFound() {
        QFETCH(QByteArray, first);
        QTemporaryDir dir;
        R::ResetForTests(dir.path());
        const QString basePath = dir.filePath("PtitPointRouge.png");
        if (!first.isEmpty()) writeFile(basePath, first);

        // A null icon on each call, whether the base file is missing or broken.
        QVERIFY(R::PtitPointRouge().isNull());
        QVERIFY(R::PtitPointRouge().isNull());

        QFile::remove(basePath);
        for (const char* f : {"PtitPointRouge.png", "PtitPointRouge@2x.png", "PtitPointRouge@3x.png"})
            copyInstalled(f, dir.path());
        // Unlike sounds and tables, a failed picture is tried again and found once its files are
        // there.
        const QIcon icon = R::PtitPointRouge();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes().size(), 3);

        // Held from now on, even with the files gone.
        for (const char* f : {"PtitPointRouge.png", "PtitPointRouge@2x.png", "PtitPointRouge@3x.png"})
            QVERIFY(QFile::remove(dir.filePath(f)));
        // Held from its first successful load on.
        QCOMPARE(R::PtitPointRouge().cacheKey(), icon.cacheKey());
        QVERIFY(R::PtitPointVert().isNull()); // each picture has its own files
    }

    void pictureWithoutVariantsStillLoads() {
        QTemporaryDir dir;
        R::ResetForTests(dir.path());
        copyInstalled("ImgConnect@2x.png", dir.path());
        // The base file is needed; a variant alone gives a null icon, which is still retried on
        // the next call.
        QVERIFY(R::ImgConnect().isNull()); // a variant alone is not the picture
        copyInstalled("ImgConnect.png", dir.path());
        const QIcon icon = R::ImgConnect();
        // Only the variants present are added: 32 and 64, with no 3x size.
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(32, 32), QSize(64, 64)}));
    }

    void resetPutsBackTheInstalledFiles() {
        QTemporaryDir dir;
        R::ResetForTests(dir.path());
        // Nothing loads from the empty scratch folder.
        QVERIFY(!R::Msg());
        QVERIFY(R::IconApp_128().isNull());
        // The no-argument reset returns to the installed files and forgets the failures.
        R::ResetForTests();
        QVERIFY(R::Msg());
        QVERIFY(!R::IconApp_128().isNull());
    }

    // --- file types ----------------------------------------------------------------------------

    void fileTypes_data() {
        QTest::addColumn<FileTypeFn>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("uti");
        QTest::addColumn<QString>("filter");
        // The filter is the name followed by the extensions as star patterns; an empty extension
        // list gives "(*)".
        QTest::newRow("QueApp") << FileTypeFn(&FileTypes::QueApp) << "appli" << QStringList{".app", ".exe"}
                                << QString() << "appli (*.app *.exe)";
        QTest::newRow("QueText") << FileTypeFn(&FileTypes::QueText) << "text" << QStringList{".txt"}
                                 << QString() << "text (*.txt)";
        QTest::newRow("Any") << FileTypeFn(&FileTypes::Any) << "any" << QStringList() << "public.data"
                             << "any (*)";
    }
    void fileTypes() {
        QFETCH(FileTypeFn, type);
        QFETCH(QString, name);
        QFETCH(QStringList, extensions);
        QFETCH(QString, uti);
        QFETCH(QString, filter);
        QCOMPARE(type().name, name);
        QCOMPARE(type().extensions, extensions);
        QCOMPARE(type().uti, uti);
        QCOMPARE(type().filter(), filter);
        // The same address on each call shows one descriptor is kept for the whole process.
        QCOMPARE(&type(), &type()); // held for the process
    }

    void allFileTypesInOrder() {
        QStringList names;
        for (const FileTypes::FileType& t : FileTypes::pAllFileTypes())
            names << t.name;
        // All three types are listed in the order appli, text, any.
        QCOMPARE(names, (QStringList{"appli", "text", "any"}));
    }
};

QM_TEST_MAIN(TestResources)
#include "tst_resources.moc"
