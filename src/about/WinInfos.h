#pragma once
// The about box: the program's icon, the development tool's logo for the current appearance, the about
// text and the rights line, and one OK button. Modal without a nested event loop; while it is up it holds
// the menus and refuses every close but its own button's.

#include "util/FenetreDialogue.h"

#include <QIcon>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QStringList>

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
};

class WinInfos : public Fncts::FenetreDialogue {
    Q_OBJECT
public:
    static constexpr QSize kTaille{460, 420};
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

    // --- controls ---
    QLabel* CanvIcon = nullptr;
    QLabel* CanvDevLogo = nullptr;
    QPlainTextEdit* TexteInfo = nullptr;
    QLabel* StTextCopRight = nullptr;
    QPushButton* BoutonOk = nullptr;

    // The logo drawn now: light or dark, as the appearance is.
    bool LogoSombreAffiche() const { return m_logoSombre; }

    void AffMasqHelpTag(const QString& controlName, const QString& helpTag);
    void BoutonOk_Pressed();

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

    bool m_logoSombre = false;
    static inline WinInfos* s_instance = nullptr;
    static inline ServicesInfos* s_services = nullptr;
    static inline QStringList s_helpTags;
};

} // namespace qm::about
