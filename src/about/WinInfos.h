#pragma once
// The about box: the program's icon, its name and version, the maker's web page and contact links, the
// development tool's logo for the current appearance, the about text and the rights line, and one OK
// button. Modal without a nested event loop; while it is up it holds the menus and refuses every close but
// its own button's.

#include "util/FenetreDialogue.h"

#include <QIcon>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qm::about {

// What the box takes from the program, so that it needs nothing of the application object.
class ServicesInfos {
public:
    virtual ~ServicesInfos() = default;
    // The window the box opens over (none before it exists).
    virtual QWidget* Parent() const = 0;
    virtual QIcon IconApp() const = 0;
    virtual QIcon LogoClair() const = 0;
    virtual QIcon LogoSombre() const = 0;
    // The rights line's head: the rights sign, the years and the holder.
    virtual QString LongVersion() const = 0;
    // The running version, as "3.2.3".
    virtual QString ShortVersion() const = 0;
};

class WinInfos : public Fncts::FenetreDialogue {
    Q_OBJECT
public:
    static constexpr QSize kTaille{500, 420};
    static constexpr int kCoteIcone = 128;
    static constexpr QSize kTailleLogo{128, 64};

    static void SetServices(ServicesInfos* services);
    // The single box, created on the first call and discarded once closed.
    static WinInfos& instance();
    static bool exists();
    static void Detruire();
    // Opens the box modally (QDialog::open: the caller goes on); a box already up is only raised.
    static void Afficher();

    // A dark appearance: the window colour darker than mid-grey.
    static bool Sombre(const QPalette& palette);
    // The notice the about text ends with.
    static QString NoticeFixe();

    // The program's name; the maker's page and the addresses that reach the maker.
    static const QString kNomProduit;
    static const QString kPageEditeur;
    static const QString kAdresseContact;
    static const QString kAdresseSupport;
    // A message to the maker: its subject names the program, its version and its build.
    static QUrl LienCourriel(const QString& adresse, const QString& version);
    // Only links to the maker are opened: an http or https page on the maker's host, or a message to one
    // address of the maker's domain with at most a subject and a body.
    static bool LienPermis(const QUrl& url);

    // --- controls ---
    QLabel* CanvIcon = nullptr;
    QLabel* StTextNomVersion = nullptr;
    QPushButton* LienSiteWeb = nullptr;
    QPushButton* LienContact = nullptr;
    QPushButton* LienSupport = nullptr;
    QLabel* CanvDevLogo = nullptr;
    QPlainTextEdit* TexteInfo = nullptr;
    QLabel* StTextCopRight = nullptr;
    QPushButton* BoutonOk = nullptr;

    // The logo drawn now: light or dark, as the appearance is.
    bool LogoSombreAffiche() const { return m_logoSombre; }

    void AffMasqHelpTag(const QString& controlName, const QString& helpTag);
    void BoutonOk_Pressed();
    // Hands the link to the user's own programs when it leads to the maker; else one beep.
    void OuvrirLien(const QUrl& url);

public Q_SLOTS:
    // Escape presses OK.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    explicit WinInfos(QWidget* parent);
    ~WinInfos() override;
    void Event_Opening();
    void DessinerImages();
    QPushButton* Lien(const char* nom, const QString& texte, const QRect& place);

    bool m_logoSombre = false;
    static inline WinInfos* s_instance = nullptr;
    static inline ServicesInfos* s_services = nullptr;
    static inline QStringList s_helpTags;
};

} // namespace qm::about
