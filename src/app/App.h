#pragma once
// The application object: version data, the program's global settings and shared run-time values.
// One instance for the whole run, reached through App::instance().

#include "store/PasswordStore.h"
#include "store/Settings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QWidget;

namespace qm {

class App : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;
    static App& instance();

    // The application's opening work: the encodings of the program's own files and of decoded mail.
    void Event_Opening();

    // The program's open windows in stacking order, front-most first.
    int Fnct_NbFenetrs() const;
    QWidget* Fnct_FenetrNo(int index) const;

    const QString ShortVersion = QStringLiteral(QM_VERSION);
    const QString LongVersion = QStringLiteral("© 2026 Quillmoat");

    // --- preferences and history (the accounts are the main window's) ---
    // Reads the preferences file of Fncts::DossierPref: True when no account was read or the load failed.
    bool PrefsCharger();
    // Writes the preferences file (from the closing of the main window or of the preferences window).
    void PrefsSauver(bool quitting);
    // Loads / saves the history of removed messages. The history file is never written over after it
    // could not be read; copies elsewhere always can be.
    void HistCharger(const QString& file, const QByteArray& encoding);
    void HistSauver(const QString& file, const QByteArray& encoding);
    // The history file in the preferences folder; "" without a folder.
    QString FichierHistorique() const;
    // The stored form of a program path (relative to the applications folder when inside it), or with an
    // empty path the absolute form of MailAppPath.
    QString FaireMailAppPath(const QString& path) const;
    // Where the programs live on this system.
    static QString DossierApplications();

    AppSettings Settings;
    WindowSettings Fenetres;
    store::PasswordStore MotsDePasse;

    QByteArray DefMailEncod;
    bool DrapEventEnCours = false;

private:
    bool m_histLoadFailed = false;
};

} // namespace qm
