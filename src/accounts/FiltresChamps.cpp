// The incoming-mail fields of the preferences window correct what is typed or loaded into them, with a
// beep; the same rules serve the outgoing-mail window.

#include "accounts/FiltresChamps.h"

#include "platform/AnchorLayout.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "store/AccountRecord.h"
#include "store/PrefsValues.h"
#include "texts/Localisation.h"
#include "util/fncts_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qm::accounts {

QString RegleNom(const QString& text) {
    return Fncts::PurgeTexte(text, 60, QStringLiteral("\t"), QString(), false, true);
}

QString RegleMotDePasse(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

QString RegleAdresses(const QString& text) {
    return Fncts::PurgeTexte(text, 300, QStringLiteral("\"\t,"), QStringLiteral(" "), false, true);
}

QString ReglePort(const QString& text, int defaut) {
    // 0 (an emptied field, a text with no number) stays on screen rather than become the default: the
    // digits typed after it then make the port, leading zeros dropped as they come ("0587" is 587, not
    // the default followed by 587). It is never stored: the windows' checks refuse port 0.
    const qint64 n = store::ValEntier(text);
    if (n == 0) return QStringLiteral("0");
    // Read whole, never narrowed: 40000 is a port, and 70000 is none rather than some other port.
    return QString::number(VrifPort(n, defaut));
}

QString RegleTypeConnexion(const QString& text, bool ssl) {
    return QString::number(VrifSockType(store::ValEntier(text), ssl));
}

QString RegleSignature(const QString& text) {
    return Fncts::PurgeTexte(text, 300, QStringLiteral("\t"), QString(), false, false);
}

void Corriger(QLineEdit* champ, QString (*regle)(const QString&)) {
    const QString corrige = regle(champ->text());
    if (corrige == champ->text()) return;
    platform::beep();
    champ->setText(corrige);
}

void Corriger(QPlainTextEdit* zone, QString (*regle)(const QString&)) {
    const QString corrige = regle(zone->toPlainText());
    if (corrige == zone->toPlainText()) return;
    platform::beep();
    zone->setPlainText(corrige);
}

void SignalerRefus(QLineEdit* champ) {
    // A text the program sets is refused too, but kept, and its rule then corrects it with its own beep;
    // only an edit by the user (the field then counts as modified) is undone without one.
    QObject::connect(champ, &QLineEdit::inputRejected, champ, [champ] {
        if (champ->isModified()) platform::beep();
    });
}

} // namespace qm::accounts

namespace qm::prefs {

using namespace accounts;

void WinPrefs::EditFieldUserNameIn_TextChanged() {
    Corriger(EditFieldUserNameIn, &RegleNom);
}

void WinPrefs::EditFieldUserPassIn_TextChanged() {
    Corriger(EditFieldUserPassIn, &RegleMotDePasse);
}

void WinPrefs::EditFieldServerPOP_TextChanged() {
    Corriger(EditFieldServerPOP, &RegleNom);
}

void WinPrefs::EditFieldAppPassW_TextChanged() {
    Corriger(EditFieldAppPassW, &RegleMotDePasse);
}

void WinPrefs::EditFieldUserEmail_TextChanged() {
    Corriger(EditFieldUserEmail, &RegleAdresses);
}

void WinPrefs::EditFieldPortIn_TextChanged() {
    Corriger(EditFieldPortIn, [](const QString& t) { return ReglePort(t, kPortPopDefaut); });
}

void WinPrefs::EditFieldSSLTypeIn_TextChanged() {
    Corriger(EditFieldSSLTypeIn, [](const QString& t) { return RegleTypeConnexion(t, true); });
}

void WinPrefs::MajAlerteSansTLSin() {
    // APOP sends a digest, never the password itself.
    StaticTextSansTLSin->setVisible(!CheckBoxSSLin->isChecked() && !CheckBoxPassCrypt->isChecked() &&
                                    !EditFieldUserPassIn->text().isEmpty());
}

void WinPrefs::ConnecterFiltresChamps() {
    // A warning in the free room between the port and the SSL box, shown while a password is set and
    // neither SSL nor APOP is on: the password would then go to the POP server in the clear, and nothing
    // else on the sheet says so. It warns only; the settings stay the user's to choose.
    StaticTextSansTLSin = new QLabel(this);
    StaticTextSansTLSin->setObjectName(QStringLiteral("StaticTextSansTLSin"));
    StaticTextSansTLSin->setTextFormat(Qt::PlainText);
    StaticTextSansTLSin->setText(Localisation::Txt_MdpSansTLSin());
    StaticTextSansTLSin->setWordWrap(true);
    StaticTextSansTLSin->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette p = StaticTextSansTLSin->palette();
    p.setColor(QPalette::WindowText, QColor(176, 0, 0));
    StaticTextSansTLSin->setPalette(p);
    QFont f = StaticTextSansTLSin->font();
    f.setPixelSize(11);
    StaticTextSansTLSin->setFont(f);
    if (auto* l = qobject_cast<platform::AnchorLayout*>(layout()))
        l->place(StaticTextSansTLSin, QRect(228, 202, 200, 34), {.left = true, .top = true});
    MajAlerteSansTLSin();
    connect(CheckBoxSSLin, &QCheckBox::toggled, this, &WinPrefs::MajAlerteSansTLSin);
    connect(CheckBoxPassCrypt, &QCheckBox::toggled, this, &WinPrefs::MajAlerteSansTLSin);
    connect(EditFieldUserPassIn, &QLineEdit::textChanged, this, &WinPrefs::MajAlerteSansTLSin);

    connect(EditFieldUserNameIn, &QLineEdit::textChanged, this, &WinPrefs::EditFieldUserNameIn_TextChanged);
    connect(EditFieldUserPassIn, &QLineEdit::textChanged, this, &WinPrefs::EditFieldUserPassIn_TextChanged);
    connect(EditFieldServerPOP, &QLineEdit::textChanged, this, &WinPrefs::EditFieldServerPOP_TextChanged);
    connect(EditFieldAppPassW, &QLineEdit::textChanged, this, &WinPrefs::EditFieldAppPassW_TextChanged);
    connect(EditFieldUserEmail, &QLineEdit::textChanged, this, &WinPrefs::EditFieldUserEmail_TextChanged);
    connect(EditFieldPortIn, &QLineEdit::textChanged, this, &WinPrefs::EditFieldPortIn_TextChanged);
    connect(EditFieldSSLTypeIn, &QLineEdit::textChanged, this, &WinPrefs::EditFieldSSLTypeIn_TextChanged);
    // The port, type and password fields refuse some keystrokes outright (a sixth digit, a port past
    // 65535, a line end); the user hears each refusal as he hears a correction.
    for (QLineEdit* champ : {EditFieldPortIn, EditFieldSSLTypeIn, EditFieldUserPassIn, EditFieldAppPassW})
        SignalerRefus(champ);
}

} // namespace qm::prefs
