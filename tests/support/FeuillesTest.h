#pragma once
// Driving the account editor's modal sheets in tests: what the user does in a sheet is queued before the
// sheet opens, and runs from the sheet's own modal loop once it is up. A sheet that opens with nothing
// queued is cancelled after a while and counted, so a test never waits for ever.

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

namespace qm::test {

template <typename W> class Feuilles {
public:
    // The next sheet of this kind that opens gets this done to it (in order, one per opening; an action
    // that leaves the sheet open hands it to the next action).
    static void quandOuvert(std::function<void(W&)> action) {
        etat().file.push_back(std::move(action));
        demarrer();
    }
    // Forgets what is queued; returns how many actions were left unused and how many sheets opened with
    // nothing queued since the last call.
    static int nonUtilisees() {
        const int n = int(etat().file.size());
        etat().file.clear();
        return n;
    }
    static int ouvertesSansAction() {
        const int n = etat().sansAction;
        etat().sansAction = 0;
        return n;
    }
    static void demarrer() {
        Etat& e = etat();
        if (!e.minuterie.isNull()) return;
        e.minuterie = new QTimer(qApp);
        e.minuterie->setInterval(5);
        QObject::connect(e.minuterie.data(), &QTimer::timeout, [] { tic(); });
        e.minuterie->start();
    }

private:
    struct Etat {
        std::deque<std::function<void(W&)>> file;
        QPointer<QTimer> minuterie;
        int attente = 0;
        int sansAction = 0;
    };
    static Etat& etat() {
        static Etat e;
        return e;
    }
    static void tic() {
        Etat& e = etat();
        W* w = W::instance();
        if (w == nullptr || !w->isVisible()) {
            e.attente = 0;
            return;
        }
        if (e.file.empty()) {
            if (++e.attente < 400) return;
            e.attente = 0;
            ++e.sansAction;
            w->PushButtonAnnul->click();
            return;
        }
        e.attente = 0;
        const std::function<void(W&)> action = std::move(e.file.front());
        e.file.pop_front();
        action(*w);
        // A check that failed inside must not leave the sheet waiting.
        if (QTest::currentTestFailed() && W::instance() != nullptr && W::instance()->isVisible())
            W::instance()->PushButtonAnnul->click();
    }
};

} // namespace qm::test
