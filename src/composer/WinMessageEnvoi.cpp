// The composer's send: the check of the fields, the message handed to the window's client, the client's
// events, the time-out and the closing that follows a good send.
#include "composer/WinMessage.h"

#include "platform/SmtpSocket.h"
#include "platform/Sound.h"
#include "store/AccountRecord.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace qm::composer {

// Cancel acts by the busy flag: during a send it stops that send and leaves the window open for
// another try; when idle it starts the close, the flag then marking the window as closing.
void WinMessage::PushButtonCancel_Pressed() {
    TimerTimeOut->stop();
    if (DrapEnvMail) {
        // The client's queue is emptied when it holds a message and its connection closed; with
        // one queued message the argument is 0, so clearMessages runs.
        WM_SocketVideReset(int(WM_SocketSMTP->messages().size()) - 1);
        ProgBarSend->setVisible(false);
        TabDestEmlErr.clear();
        DrapEnvMail = false;
        if (s_services) s_services->JouerSon(QStringLiteral("Zoum"));
        EnabDisBtns(true, true);
        return;
    }
    // Buttons disabled and the flag set before the close timer starts, so TimerClose_Action's
    // first tick finds the window busy and closes it at once.
    EnabDisBtns(false, false);
    DrapEnvMail = true;
    DemarrerFermeture();
}

void WinMessage::DemarrerFermeture() {
    // Nothing of a send may time out while the window is on its way to closing.
    TimerTimeOut->stop();
    TimerClose->start();
}

void WinMessage::PushButtonSend_Pressed() {
    const int r = FormatTxtFields();
    // 2 means the check has already shown the problem; the fields stay open to correction and
    // nothing is sent.
    if (r == 2) return;
    // Both lists are expected empty between sends; the report gives their last indexes (size - 1,
    // so -1 when empty), and the send goes on regardless.
    if (!TabDestEmlErr.isEmpty() || !WM_SocketSMTP->messages().isEmpty())
        Fncts::ErreurInterne(
            {QStringLiteral("They should be empty"), QStringLiteral("TabDestEmlErr: %1, Messages: %2")
                                                         .arg(TabDestEmlErr.size() - 1)
                                                         .arg(WM_SocketSMTP->messages().size() - 1)},
            QStringLiteral("PushButtonSend"));
    DrapEnvMail = true;
    ProgBarSend->setVisible(true);
    // Cancel stays enabled so that it can stop this send.
    EnabDisBtns(false, true);
    // The second argument is the reply queue's last index, -1 when it is empty or there are no
    // services; SendMessage reads neither argument.
    SendMessage(r, s_services ? int(s_services->FileComposeur().size()) - 1 : -1);
}

int WinMessage::FormatTxtFields() {
    const int compte = PopupMenuCompte->currentIndex();
    const bool compteValide = s_services && compte >= 0 && compte < s_services->NbComptes();
    Champs c;
    // Without a valid selected account the sender is empty, and VerifierChamps judges it as such.
    c.expediteur = compteValide ? AdresseExpediteur(s_services->Compte(compte)) : QString();
    c.a = EditFieldDestEmail->text();
    c.cc = EditFieldDestEmCc->text();
    c.cci = EditFieldDestEmBcc->text();
    c.objet = EditFieldObjet->text();
    const Verification v = VerifierChamps(c);
    // Written back by code: never cut, whatever their length.
    EditFieldDestEmail->setText(v.normalises.a);
    EditFieldDestEmCc->setText(v.normalises.cc);
    EditFieldDestEmBcc->setText(v.normalises.cci);
    m_champs = v.normalises;
    if (v.ok()) return 0;
    platform::beep();
    Fncts::MyDialogBox(MessageFaute(v), ExplicationFaute(v), Localisation::Btn_Ok(), QString(), QString(),
                       Fncts::IconeAttention, this);
    return 2;
}

void WinMessage::SendMessage(int, int) {
    const int compte = PopupMenuCompte->currentIndex();
    if (!s_services || compte < 0 || compte >= s_services->NbComptes()) {
        Fncts::ErreurInterne({QStringLiteral("No account %1").arg(compte)}, QStringLiteral("SendMessage"));
        // The time-out's handling, run at once, closes the client and returns the window to idle
        // with its buttons enabled.
        TimerTimeOut_Action();
        return;
    }
    const AccountRecord& a = s_services->Compte(compte);
    ConfigurerSocket(*WM_SocketSMTP, a);
    QStringList illisibles;
    // Built from m_champs, the checked fields, not from the fields' current text; files that
    // cannot be read are collected in illisibles.
    const platform::EmailMessage message =
        ConstruireMessage(a, m_champs, TxtAreaMessage->toPlainText(), s_services->WmessPJ(),
                          CheckBoxExpCc->isChecked(), &illisibles);
    if (!illisibles.isEmpty()) {
        // A message never leaves without a file the user attached.
        platform::beep();
        Fncts::MyDialogBox(Localisation::Txt_PJillisible(), illisibles.join(QLatin1Char('\n')),
                           Localisation::Btn_Ok(), QString(), QString(), Fncts::IconeAttention, this);
        // Back to idle with nothing queued, so the fields and attachments can be corrected.
        DrapEnvMail = false;
        ProgBarSend->setVisible(false);
        EnabDisBtns(true, true);
        return;
    }
    // The key is recorded before the client gets the message; MessageSent removes it, so a key
    // still present at MailSent means that message was not accepted.
    TabDestEmlErr.append(CleMessage(message));
    WM_SocketSMTP->appendMessage(message);
    // The time-out is armed before the send, so a send that never ends still returns the window to
    // idle.
    TimerTimeOut->setInterval(s_services->DelaiEnvoiMs());
    TimerTimeOut->start();
    if (!WM_SocketSMTP->send())
        Fncts::ErreurInterne({QStringLiteral("A send is already under way")}, QStringLiteral("SendMessage"));
}

// -1 means the queue is already empty and only the connection is closed.
void WinMessage::WM_SocketVideReset(int dernier) {
    if (dernier != -1) WM_SocketSMTP->clearMessages();
    WM_SocketSMTP->close();
}

void WinMessage::WM_SocketSMTP_MailSent() {
    // A MailSent arriving after Cancel or the time-out has ended the send is ignored.
    if (!DrapEnvMail) return;
    TimerTimeOut->stop();
    const int dernier = int(WM_SocketSMTP->messages().size()) - 1;
    if (dernier != -1)
        Fncts::ErreurInterne({QStringLiteral("Messages should be empty !")},
                             QStringLiteral("WM_Socket.MailSent"));
    WM_SocketVideReset(dernier);
    ProgBarSend->setVisible(false);
    // Every message accepted: the close starts with the flag false, so TimerClose closes only on
    // its second tick, and Cancel is disabled until then.
    if (TabDestEmlErr.isEmpty()) {
        // The files stay attached: the next composer lists them again.
        if (s_services) s_services->JouerSon(QStringLiteral("Mail_Sent_t"));
        PushButtonCancel->setEnabled(false);
        DrapEnvMail = false;
        DemarrerFermeture();
        return;
    }
    // Some message was not accepted: the window stays open and idle with its fields, ready for
    // another try.
    TabDestEmlErr.clear();
    DrapEnvMail = false;
    EnabDisBtns(true, true);
}

// Only reported, in a dialog without parent; the send's end is left to MailSent or the time-out.
void WinMessage::WM_SocketSMTP_ServerError(int code, const QString& texte, const platform::EmailMessage&) {
    if (!DrapEnvMail) return;
    platform::beep();
    Fncts::MyDialogBox(Localisation::Txt_Erreur() + QStringLiteral("WM_SocketSMTP"),
                       QStringLiteral("Err-Id n° %1 - %2").arg(code).arg(texte), Localisation::Btn_Ok(),
                       QString(), QString(), Fncts::IconeAttention, nullptr);
}

void WinMessage::WM_SocketSMTP_Error(int code, const QString& texte) {
    // Only a send under way has a failure to report; and a window on its way to closing has none.
    if (!DrapEnvMail || TimerClose->isActive()) return;
    platform::beep();
    Fncts::MyDialogBox(Localisation::Txt_Erreur() + QStringLiteral("WM_SocketSMTP"),
                       QStringLiteral("Err-Ex n° %1 - %2").arg(code).arg(texte), Localisation::Btn_Ok(),
                       QString(), QString(), Fncts::IconeAttention, nullptr);
    // The send may have been stopped while the dialog was up.
    if (!DrapEnvMail || TimerClose->isActive()) return;
    // The time-out is shortened so the reset follows the error soon; TimerTimeOut_Action restores
    // the full interval.
    TimerTimeOut->setInterval(kDelaiApresErreurMs);
    TimerTimeOut->start();
}

void WinMessage::WM_SocketSMTP_MessageSent(const platform::EmailMessage& message) {
    // One copy of the key goes per event, so two identical messages need two events.
    TabDestEmlErr.removeOne(CleMessage(message));
}

void WinMessage::TimerClose_Action() {
    if (TimerTimeOut->isActive()) {
        TimerTimeOut->stop();
        Fncts::ErreurInterne({QStringLiteral("TimerTimeOut should be Off")}, QStringLiteral("TimerClose"));
    }
    // Busy here means Cancel started the close, or the previous tick already set the flag: the
    // window closes now.
    if (DrapEnvMail) {
        FermeFentr();
        return;
    }
    // First tick of a close started while idle (after a good send): the flag is set and one more
    // tick waited.
    DrapEnvMail = true;
    TimerClose->start();
}

void WinMessage::TimerTimeOut_Action() {
    // Restores the send interval (10000 ms without services) that the error path may have
    // shortened, ready for the next send.
    const int periode = s_services ? s_services->DelaiEnvoiMs() : 10000;
    if (TimerTimeOut->interval() != periode) TimerTimeOut->setInterval(periode);
    // A closing window has no send left to reset.
    if (TimerClose->isActive()) {
        Fncts::ErreurInterne({}, QStringLiteral("TimerTimeOut.Action launched while TimerClose was On"));
        return;
    }
    WM_SocketVideReset(int(WM_SocketSMTP->messages().size()) - 1);
    if (s_services) s_services->JouerSon(QStringLiteral("ErreurDG"));
    ProgBarSend->setVisible(false);
    TabDestEmlErr.clear();
    // Idle before the buttons are set, so that Cancel reads "Annuler" again.
    DrapEnvMail = false;
    EnabDisBtns(true, true);
}

} // namespace qm::composer
