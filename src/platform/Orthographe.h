#pragma once
// Spell checking of text areas, over the desktop's own spell-check library (Enchant, which reaches
// Hunspell and the others). One checker for the whole program, in one language: the user's locale when
// a dictionary exists for it, else French. Words the user adds go to the personal dictionary Enchant
// keeps for the user; nothing of the text leaves the machine. Without any dictionary the areas stay
// plain editors and nothing is reported.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>

class QPlainTextEdit;

namespace qm::platform {

// A word of a text: where it starts and how many UTF-16 units it takes.
struct MotTexte {
    int debut = 0;
    int longueur = 0;
    friend bool operator==(const MotTexte&, const MotTexte&) = default;
};

// The words worth checking: letters joined by inner apostrophes and hyphens. Words with digits, single
// letters, and addresses or links (a run holding "@", "://" or starting with "www.") are left out.
QList<MotTexte> motsAVerifier(QStringView texte);

// The dictionary for a locale name ("fr_CA", "C"): the locale's own, else its language's, else French;
// empty when none exists.
QString langueDictionnaire(const QString& locale, const std::function<bool(const QString&)>& existe);

class Orthographe : public QObject {
    Q_OBJECT
public:
    static Orthographe& instance();
    ~Orthographe() override;

    // Test seam: the dictionary's language; empty goes back to the locale's choice.
    static void choisirLangue(const QString& langue);

    bool disponible();
    QString langue();
    // True when no dictionary is there. Answers are kept per word: a word is asked of the library once.
    bool correct(const QString& mot);
    // Whether the answer for this word is already known, without asking the library.
    bool connu(const QString& mot) const { return m_cache.contains(mot); }
    QStringList suggestions(const QString& mot, int maximum = 8);
    // Into the user's personal dictionary, for good.
    void ajouter(const QString& mot);
    // Accepted until the program ends.
    void ignorer(const QString& mot);

Q_SIGNALS:
    // A word was accepted or the dictionary changed: marked words must be checked again.
    void motsChanges();

private:
    Orthographe();
    void ouvrir();
    void fermer();
    void oublierFautes();

    struct Enchant;
    std::unique_ptr<Enchant> m_e;
    bool m_ouvert = false;
    QString m_langue;
    QHash<QString, bool> m_cache;
};

// Menu texts given by the program, which owns its texts.
struct TextesOrthographe {
    QString ajouter;
    QString ignorer;
    QString aucuneSuggestion;
};

// Spell checking on: misspelt words get a red wavy underline once finished (not the word being typed),
// and the context menu of one offers the suggestions, "add" and "ignore". A read-only area marks
// nothing while it stays read-only.
void activerOrthographe(QPlainTextEdit* zone, const TextesOrthographe& textes);
bool orthographeActive(const QPlainTextEdit* zone);

} // namespace qm::platform
