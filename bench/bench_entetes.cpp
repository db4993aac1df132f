// Hostile subjects and senders: 3 MB header values of every shape decoded as the list shows them. For
// each shape, the time of one decoding and the most memory it held at once, as a multiple of the
// header's size; the bound is 100 ms and 10 x.

#include "decode/CodeTable.h"
#include "decode/Encodings.h"
#include "fetch/Sujet.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <time.h>

// Every allocation of the process is counted here, Qt's strings included (they do not go through
// operator new). Under a sanitizer, which owns malloc, nothing is counted.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long long> g_enCours{0};
std::atomic<long long> g_pic{0};

void compter(void* p) {
    if (!p) return;
    const long long n =
        g_enCours.fetch_add((long long)malloc_usable_size(p)) + (long long)malloc_usable_size(p);
    long long pic = g_pic.load();
    while (n > pic && !g_pic.compare_exchange_weak(pic, n)) {
    }
}
void decompter(void* p) {
    if (p) g_enCours.fetch_sub((long long)malloc_usable_size(p));
}
} // namespace

extern "C" {
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    compter(p);
    return p;
}
void* calloc(size_t a, size_t b) {
    void* p = __libc_calloc(a, b);
    compter(p);
    return p;
}
void* realloc(void* old, size_t n) {
    decompter(old);
    void* p = __libc_realloc(old, n);
    // A failed realloc leaves the old block where it was.
    compter(p ? p : (n ? old : nullptr));
    return p;
}
void free(void* p) {
    decompter(p);
    __libc_free(p);
}
void* memalign(size_t a, size_t n) {
    void* p = __libc_memalign(a, n);
    compter(p);
    return p;
}
void* aligned_alloc(size_t a, size_t n) {
    return memalign(a, n);
}
int posix_memalign(void** out, size_t a, size_t n) {
    void* p = memalign(a, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}
constexpr bool kMemoireComptee = true;
#else
namespace {
std::atomic<long long> g_enCours{0};
std::atomic<long long> g_pic{0};
} // namespace
constexpr bool kMemoireComptee = false;
#endif

using namespace qm;

namespace {

constexpr qsizetype kTaille = 3 * 1024 * 1024;
constexpr double kBorneMs = 100.0;
constexpr double kBorneFois = 10.0;

const QList<decode::Encodage>& encodages() {
    static const QList<decode::Encodage> l = [] {
        QList<decode::Encodage> e;
        decode::CreerEncodTab(e);
        return e;
    }();
    return l;
}

const decode::CodeTable& codes() {
    static const decode::CodeTable t = decode::CreerTabCodes();
    return t;
}

// A header value of about kTaille characters (one per byte, as the message object gives them): the
// head, then the unit again and again.
QString repete(const QString& tete, const QString& unite) {
    QString s = tete;
    s.reserve(kTaille + unite.size());
    while (s.size() < kTaille)
        s += unite;
    return s;
}

QString base64De(qsizetype octets) {
    QByteArray texte;
    texte.reserve(octets);
    while (texte.size() < octets)
        texte += "Offre sp\xc3\xa9"
                 "ciale, caf\xc3\xa9 et th\xc3\xa9 ";
    return QString::fromLatin1(texte.toBase64());
}

struct Forme {
    const char* nom;
    bool expediteur;
    std::function<QString()> valeur;
};

const Forme kFormes[] = {
    {"mots_B_utf8", false, [] { return repete({}, QStringLiteral("=?utf-8?B?Y2Fmw6kgY3LDqG1l?= ")); }},
    {"mots_Q_latin1", false, [] { return repete({}, QStringLiteral("=?iso-8859-1?Q?caf=E9_cr=E8me?= ")); }},
    {"mots_colles", false, [] { return repete({}, QStringLiteral("=?UTF-8?Q?a?=")); }},
    {"charsets_alternes", false,
     [] { return repete({}, QStringLiteral("=?utf-8?Q?caf=C3=A9?= =?iso-8859-1?Q?caf=E9?= ")); }},
    {"charsets_inconnus", false, [] { return repete({}, QStringLiteral("=?x-inconnu?Q?caf=E9?= ")); }},
    {"charsets_inconnus_tous_differents", false,
     [] {
         QString s;
         for (int i = 0; s.size() < kTaille; ++i)
             s += QStringLiteral("=?x-%1?Q?caf=E9?= ").arg(i);
         return s;
     }},
    {"charsets_icu_alternes", false,
     [] { return repete({}, QStringLiteral("=?koi8-r?Q?=C1?= =?windows-1251?Q?=E0?= ")); }},
    {"charset_utf16", false, [] { return repete({}, QStringLiteral("=?UTF-16BE?B?2D3eAABB?= ")); }},
    {"un_mot_B", false,
     [] { return QStringLiteral("=?UTF-8?B?") + base64De(kTaille * 3 / 4) + QStringLiteral("?="); }},
    {"un_mot_Q", false,
     [] { return repete(QStringLiteral("=?iso-8859-1?Q?"), QStringLiteral("caf=E9_cr=E8me_")) + "?="; }},
    {"texte_ascii", false, [] { return repete({}, QStringLiteral("Offre speciale pour vous ")); }},
    {"texte_codes", false,
     [] {
         return repete({}, QString::fromLatin1("Tom &amp; Jerry caf=C3=A9 &#233;t&#233; relev\xc3\xa9 "));
     }},
    {"texte_sans_blanc", false, [] { return repete({}, QStringLiteral("caf=C3=A9&amp;=3D41&#65;")); }},
    {"texte_charsets_nommes", false,
     [] { return repete({}, QStringLiteral("utf-8 latin1 x-mac-ce koi8 ")); }},
    {"melange", false,
     [] {
         return repete(QStringLiteral("Re: "),
                       QStringLiteral("=?UTF-8?Q?caf=C3=A9?= et =?UTF-8?B?Y3LDqG1l?= ! "));
     }},
    {"mots_casses", false, [] { return repete({}, QStringLiteral("=?utf-8?B?SGk ")); }},
    {"ouvertures_seules", false, [] { return repete({}, QStringLiteral("=?")); }},
    {"sans_fermeture", false, [] { return repete(QStringLiteral("=?utf-8?Q?"), QStringLiteral("a")); }},
    {"charset_trop_long", false, [] { return repete({}, QStringLiteral("=?") + QString(120, u'a')); }},
    {"base64_casse", false, [] { return repete({}, QStringLiteral("=?UTF-8?B?S*Gk?= ")); }},
    {"expediteur_plie", true,
     [] { return repete({}, QStringLiteral("=?UTF-8?Q?Andr=C3=A9?=\r\n <a@b.example>, ")); }},
    {"expediteur_ascii", true,
     [] { return repete({}, QStringLiteral("\"Tom &amp; Jerry\" <t@j.example>, ")); }},
};

// Processor time of this thread, page faults included.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void BM_Entete(benchmark::State& state, const Forme& forme) {
    const QString brut = forme.valeur();
    // The tables are built once at the program's start, not per message.
    encodages();
    codes();
    (void)fetch::DecoderMotsCodes(QStringLiteral("=?UTF-8?Q?a?= b"), encodages(), codes());
    long long pic = 0;
    double pireMs = 0;
    double totalMs = 0;
    double totalCpuMs = 0;
    long long fois = 0;
    for (auto _ : state) {
        const long long avant = g_enCours.load();
        g_pic.store(avant);
        const auto debut = std::chrono::steady_clock::now();
        const double debutCpu = cpuMs();
        QString texte = forme.expediteur ? fetch::TexteExpediteur(brut, encodages(), codes())
                                         : fetch::CreerSujet(brut, encodages(), codes());
        totalCpuMs += cpuMs() - debutCpu;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
        pic = std::max(pic, g_pic.load() - avant);
        pireMs = std::max(pireMs, ms);
        totalMs += ms;
        ++fois;
        benchmark::DoNotOptimize(texte);
    }
    const double memoire = double(pic) / double(brut.size());
    const double moyenneMs = totalMs / double(std::max(1LL, fois));
    const double moyenneCpuMs = totalCpuMs / double(std::max(1LL, fois));
    state.counters["octets"] = double(brut.size());
    state.counters["pire_ms"] = pireMs;
    state.counters["moyenne_ms"] = moyenneMs;
    state.counters["cpu_ms"] = moyenneCpuMs;
    if (kMemoireComptee) state.counters["memoire_x"] = memoire;
    // The machine is shared: the bound is held against the processor time of the decoding thread, the
    // wall times are shown beside it.
    const bool dansBornes = moyenneCpuMs < kBorneMs && (!kMemoireComptee || memoire < kBorneFois);
    state.SetLabel(std::string(dansBornes ? "dans les bornes" : "HORS BORNES") + " (< 100 ms, < 10 x)");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::Dialogs::enableTestMode();
    for (const Forme& forme : kFormes) {
        benchmark::RegisterBenchmark((std::string("BM_Entete/") + forme.nom).c_str(), BM_Entete, forme)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.3);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
