/*
 * Builds the preferences window afresh for each test and turns what it shows into plain strings,
 * so that records, popup rows and user input compare as QStringList values.
 */
#include "support/FenetrePrefsTest.h"

#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

namespace qm::test {

prefs::WinPrefs& ouvrirPrefs() {
    // Destroyed first, so that instance() makes a new window rather than handing back the one an
    // earlier test left behind.
    prefs::WinPrefs::Detruire();
    prefs::WinPrefs& w = prefs::WinPrefs::instance();
    platform::Dialogs::takeRecords();
    platform::takeBeepCount();
    return w;
}

prefs::WinPrefs& ouvrirPrefs(int montre) {
    prefs::WinPrefs::Detruire();
    prefs::WinPrefs& w = prefs::WinPrefs::instance();
    // The account is chosen before the records and beeps are drained, so whatever the change of
    // index raises is dropped with the opening's.
    w.PopupMenuCompte->setCurrentIndex(montre);
    platform::Dialogs::takeRecords();
    platform::takeBeepCount();
    return w;
}

QStringList champs(const AccountRecord& a) {
    // Booleans become "1" or "0" and numbers decimal text, so two records compare member by member
    // as lists; the Id is widened so the one number lambda formats it.
    auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    auto n = [](qint64 v) { return QString::number(v); };
    return {a.UserCpte,      a.UserEmail,   a.UserNameIn,      a.UserPassIn,   b(a.PassCrypt),
            a.ServerPOP,     n(a.PortIn),   b(a.SecureSLin),   n(a.SSLTypeIn), b(a.Include),
            a.UserNameOut,   a.UserPassOut, a.ServerSMTP,      n(a.PortOut),   b(a.SecureSLout),
            n(a.SSLTypeOut), n(a.ModeSMTP), b(a.AuthentifOut), a.SignaturEm,   n(a.NbMessage),
            n(qint64(a.Id))};
}

QStringList noms(const QComboBox* popup) {
    QStringList out;
    for (int i = 0; i < popup->count(); ++i)
        out << popup->itemText(i);
    return out;
}

void saisir(QLineEdit* champ, const QString& texte, bool colle) {
    champ->setFocus();
    // Selecting the whole text first makes the typed or pasted text replace the field's content
    // instead of going in at the cursor.
    champ->selectAll();
    if (colle) {
        // The paste goes through the real clipboard, so whatever it held before is lost.
        QGuiApplication::clipboard()->setText(texte);
        champ->paste();
    } else {
        QTest::keyClicks(champ, texte);
    }
}

} // namespace qm::test
