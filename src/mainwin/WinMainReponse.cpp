// The main window's reply buttons: the reply itself is built by run control.

#include "mainwin/WinMain.h"
#include "platform/Desktop.h"
#include "platform/Sound.h"
#include "util/fncts_windows.h"

#include <QComboBox>

namespace qm {
namespace {

// Adapts the reply's outside effects to this program: the beep and link opening go to the platform
// layer, and the composer goes to the application services given at construction.
class SortieReponse : public run::ServicesReponse {
public:
    explicit SortieReponse(ServicesApp& app) : m_app(app) {}
    void Bip() override { platform::beep(); }
    void OuvrirLien(const QUrl& link) override { platform::Desktop::openUrl(link); }
    void OuvrirComposeur(const run::EntreeComposeur& entree, int compte, int taillePolice) override {
        m_app.OuvrirComposeur(entree, compte, taillePolice);
    }

private:
    ServicesApp& m_app;
};

} // namespace

void WinMain::RepEnvEmail(bool inside) {
    Q_EMIT ReponseDemandee(inside);
    const int row = SelectedRowIndex();
    // Built on the stack, so it holds good only for the one call to run::RepEnvEmail below.
    SortieReponse sortie(m_app);
    // The Alt state is read at the moment of the call, so holding Alt while clicking changes the
    // reply.
    run::RepEnvEmail(State, row, SiLignesSel(row, true), inside, Fncts::AltAsync(),
                     PopupTailleTextEdField->currentText().toInt(), sortie);
}

} // namespace qm
