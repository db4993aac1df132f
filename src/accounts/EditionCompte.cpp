// The account editor's checks on the preferences window: the shown account against its stored record,
// and the two uniqueness tests of the account list.

#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "store/AccountRecord.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_email.h"
#include "util/fncts_text.h"

#include <QCheckBox>
#include <QLineEdit>
#include <utility>

namespace qm::prefs {
namespace {

constexpr int kMaxAdresses = 300;

// The addresses as compared and stored: line ends and control characters gone, blanks single, none at
// either end. Never cut: a cut can leave another address that still looks well formed.
QString nettoyerAdresses(const QString& texte) {
    return Fncts::PurgeTexte(texte, 0, QString(), QStringLiteral(" "), true, true);
}

// The own addresses are kept separated by single blanks; a comma would pass the list check below and be
// stored in a form the recipient check does not split.
bool adressesValides(const QString& nettoye) {
    if (nettoye.size() > kMaxAdresses || nettoye.contains(QLatin1Char(','))) return false;
    return Fncts::ValidEmails(QString(nettoye).replace(QLatin1Char(' '), QStringLiteral(", ")));
}

// The number a port or type field holds; 0 when it holds none (an emptied field).
int nombre(const QLineEdit* champ) {
    return champ->text().trimmed().toInt();
}

QString placer(Localisation::Getter texte, const QString& nom) {
    return Fncts::FracTexte(texte(QString()), 1) + nom + Fncts::FracTexte(texte(QString()), 2);
}

qint16 demander(const QString& message, const QString& action, const QString& cancel,
                const QString& alternate = QString()) {
    return Fncts::MyDialogBox(message, QString(), action, cancel, alternate, Fncts::IconeNote, nullptr);
}

} // namespace

bool WinPrefs::DiagSiModif(int index) {
    if (s_services == nullptr) return true;
    ComptesPrefs& comptes = s_services->Comptes();
    // The list is empty only before any account exists: there is nothing to compare.
    if (index < 0 || index >= comptes.NbComptes()) return true;
    const AccountRecord& stocke = std::as_const(comptes).Compte(index);

    // The shown account. Texts compare byte for byte: a change of letter case in a password, a user name
    // or a server is a change, and is saved.
    AccountRecord vu;
    vu.UserNameIn = EditFieldUserNameIn->text();
    vu.ServerPOP = EditFieldServerPOP->text();
    vu.UserPassIn = EditFieldUserPassIn->text();
    vu.UserNameOut = WsmtpUserName;
    vu.ServerSMTP = WsmtpServer;
    vu.UserPassOut = WsmtpUserPass;
    vu.UserEmail = nettoyerAdresses(EditFieldUserEmail->text());
    vu.PortIn = nombre(EditFieldPortIn);
    vu.PortOut = WsmtpPort;
    vu.SecureSLin = CheckBoxSSLin->isChecked();
    vu.SSLTypeIn = nombre(EditFieldSSLTypeIn);
    vu.PassCrypt = CheckBoxPassCrypt->isChecked();
    vu.Include = CheckBoxInclude->isChecked();
    vu.SecureSLout = WsmtpSecureSL;
    vu.SSLTypeOut = WsmtpSSLType;
    vu.ModeSMTP = WsmtpMode;
    vu.AuthentifOut = WsmtpAuthentif;
    vu.SignaturEm = WsmtpSignatur;

    const bool identifiantsInchanges =
        vu.UserNameIn == stocke.UserNameIn && vu.ServerPOP == stocke.ServerPOP &&
        vu.UserPassIn == stocke.UserPassIn && vu.UserNameOut == stocke.UserNameOut &&
        vu.ServerSMTP == stocke.ServerSMTP && vu.UserPassOut == stocke.UserPassOut;
    const bool resteInchange = vu.UserEmail == stocke.UserEmail && vu.PortIn == stocke.PortIn &&
                               vu.PortOut == stocke.PortOut && vu.SecureSLin == stocke.SecureSLin &&
                               vu.SSLTypeIn == stocke.SSLTypeIn && vu.PassCrypt == stocke.PassCrypt &&
                               vu.Include == stocke.Include && vu.SecureSLout == stocke.SecureSLout &&
                               vu.SSLTypeOut == stocke.SSLTypeOut && vu.ModeSMTP == stocke.ModeSMTP &&
                               vu.AuthentifOut == stocke.AuthentifOut && vu.SignaturEm == stocke.SignaturEm;
    if (identifiantsInchanges && resteInchange) return true;

    platform::beep();
    namespace L = Localisation;

    // An emptied port or type field reads 0, which is no port and no type: it is refused like an empty
    // name. The outgoing half is checked where it is edited.
    const bool valide = adressesValides(vu.UserEmail) && !vu.UserNameIn.isEmpty() &&
                        !vu.UserPassIn.isEmpty() && !vu.ServerPOP.isEmpty() && vu.PortIn >= 1 &&
                        vu.PortIn <= 65535 && !EditFieldSSLTypeIn->text().trimmed().isEmpty();
    if (!valide)
        return demander(L::Txt_EmailChamps_pas_valides(), L::Btn_NePasEnreg(), L::Btn_Annuler()) ==
               Fncts::ReponseAction;

    if (VerifUserExiste(index, vu.UserNameIn, vu.ServerPOP))
        return demander(placer(&L::Txt_Params_changes_Annul_modif, stocke.UserCpte), L::Btn_NePasEnreg(),
                        L::Btn_Annuler()) != Fncts::ReponseAnnuler;

    const qint16 reponse = demander(placer(&L::Txt_Params_changes_Enreg_modif, stocke.UserCpte),
                                    L::Btn_Enreg(), L::Btn_Annuler(), L::Btn_NePasEnreg());
    if (reponse == Fncts::ReponseAnnuler) return false;
    if (reponse != Fncts::ReponseAction) return true;

    DrapCptesChgt = true;
    if (!identifiantsInchanges) DrapPassChgt = true;
    // Only the edited fields of this one account; its name, message count and identity stay.
    AccountRecord& a = comptes.Compte(index);
    a.UserEmail = vu.UserEmail;
    a.UserNameIn = vu.UserNameIn;
    a.UserPassIn = vu.UserPassIn;
    a.PassCrypt = vu.PassCrypt;
    a.ServerPOP = vu.ServerPOP;
    a.PortIn = vu.PortIn;
    a.SecureSLin = vu.SecureSLin;
    a.SSLTypeIn = vu.SSLTypeIn;
    a.Include = vu.Include;
    a.UserNameOut = vu.UserNameOut;
    a.UserPassOut = vu.UserPassOut;
    a.ServerSMTP = vu.ServerSMTP;
    a.PortOut = vu.PortOut;
    a.SecureSLout = vu.SecureSLout;
    a.SSLTypeOut = vu.SSLTypeOut;
    a.ModeSMTP = vu.ModeSMTP;
    a.AuthentifOut = vu.AuthentifOut;
    a.SignaturEm = vu.SignaturEm;
    return true;
}

bool WinPrefs::VerifCpteExiste(int sauf, const QString& nom) const {
    if (s_services == nullptr) return false;
    const ComptesPrefs& comptes = s_services->Comptes();
    for (int i = 0; i < comptes.NbComptes(); ++i)
        if (i != sauf && comptes.Compte(i).UserCpte == nom) return true;
    return false;
}

bool WinPrefs::VerifUserExiste(int sauf, const QString& user, const QString& server) const {
    if (s_services == nullptr) return false;
    const ComptesPrefs& comptes = s_services->Comptes();
    for (int i = 0; i < comptes.NbComptes(); ++i) {
        const AccountRecord& a = comptes.Compte(i);
        if (i != sauf && a.UserNameIn == user && a.ServerPOP == server) return true;
    }
    return false;
}

} // namespace qm::prefs
