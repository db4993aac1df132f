/*
 * Attaches localized tooltips to window controls from a fixed table of (window class, control
 * name, text function) rows. It also keeps per-window-class lists of names that AffMasqHelpTag
 * hands to Fncts::CmAffMasqHelpTag. SetHelpTags matches rows by both window class and control
 * name, so the same name can carry different texts in different windows, and it reports the names
 * it could not find. GroupedNumber and SliderHistHelpTag build the history slider's tooltip from a
 * size.
 */
#include "texts/HelpTags.h"

#include "util/Fabrique.h"
#include "util/fncts_windows.h"

#include <QHash>
#include <QWidget>
#include <array>

namespace qm::Localisation {
namespace {

// The size 43 must match the rows: more rows would not compile, and fewer would leave zero-filled
// rows at the end. Several controls share one text function.
constexpr std::array<HelpTagOf, 43> kHelpTags{{
    {"WinMain", "PushButtRelever", &Btn_Relever_HT},
    {"WinMain", "PushButtPurger", &Btn_Purger_HT},
    {"WinMain", "PushButtTtPasser", &Btn_Tt_Laiss_Pass_HT},
    {"WinMain", "PushButtTtBloquer", &Btn_Tt_Bloquer_HT},
    {"WinMain", "PushButtVerifListe", &Btn_Verif_liste_HT},
    {"WinMain", "PushButtBloquerInc", &Btn_Bloquer_Inc_HT},
    {"WinMain", "PushButtTouchFd", &BevBtn_Touch_HT},
    {"WinMain", "PushButtTouchFg", &BevBtn_Touch_HT},
    {"WinMain", "PushButtTouchV", &BevBtn_Touch_HT},
    {"WinMain", "PushButtTouchB", &BevBtn_Touch_HT},
    {"WinMain", "BevButtTouchEsp", &BevBtn_Touch_HT},
    {"WinMain", "PushButtPasserPlus", &BevButtPassBloqPlus_HT},
    {"WinMain", "PushButtBloquerPlus", &BevButtPassBloqPlus_HT},
    {"WinMain", "PushButtPasserMoins", &BevButtPassBloqMoins_HT},
    {"WinMain", "PushButtBloquerMoins", &BevButtPassBloqMoins_HT},
    {"WinMain", "CheckBoxVerifDest", &ChBoxVerifDest_HT},
    {"WinMain", "CheckBoxAutoRel", &ChBoxAutoRel_HT},
    {"WinMain", "CheckBoxAutoPurg", &ChBoxAutoPurg_HT},
    {"WinMain", "CheckBoxRelApPurge", &ChBoxRelApPurge_HT},
    {"WinMain", "PopupTailleTextListes", &PopupTtList_HT},
    {"WinMain", "PopupTailleTextEdField", &PopupTtEdF_HT},
    {"WinMain", "PushButtRepOutApp", &BevBtn_RepOutApp_HT},
    {"WinMain", "PushButtRepInApp", &BevBtn_RepInApp_HT},
    {"WinMain", "SegButtDetails", &BevBtn_Details_HT},
    {"WinMain", "SegButtCpteMess", &BevBtn_CpteMess_HT},
    {"WinMain", "SegButtAffLog", &Btn_AffLog_HT},
    {"WinMain", "SegButtConnect", &BevBtn_Connect_HT},
    {"WinPrefs", "StaticTextCompte", &StText_Mcpte_HT},
    {"WinPrefs", "StaticTextNomUser", &StText_UserName_HT},
    {"WinPrefs", "StaticTextEmailAdr", &StText_UserEmail_HT},
    {"WinPrefs", "CheckBoxPassCrypt", &ChBoxPassCrypt_HT},
    {"WinPrefs", "PushButtAdd", &BevBtn_Add_HT},
    {"WinPrefs", "PushButtSupp", &BevBtn_Supp_HT},
    {"WinPrefs", "PushButtRenom", &BevBtn_Renom_HT},
    {"WinPrefs", "PushButtReord", &BevBtn_Reord_HT},
    {"WinPrefs", "PushButtIntKey", &BevBtn_IntKey_HT},
    {"WinPrefs", "StTextAppPassW", &StText_AppPassW_HT},
    {"WinPrefs", "CheckBoxBounceDock", &ChBoxBounceDock_HT},
    {"WinPrefs", "CheckBoxQueSiNouvMess", &ChBoxQueSiNouvMess_HT},
    {"WinPrefs", "CheckBoxMobPref", &ChBoxMobPref_HT},
    {"WinPrefs", "PushButtLBsortDir", &BevBtn_LBsortDir_HT},
    {"WinSMTP", "PushButtIntKey", &BevBtn_CopiFprec_HT},
    {"WinMessage", "ListboxPJ", &ListboxPJ_HT},
}};

// A function-local static, built on first use, holding one list per window class; HelpTagRecord
// creates each list empty on its first call for that class.
QHash<QString, QStringList>& records() {
    static QHash<QString, QStringList> r;
    return r;
}

} // namespace

std::span<const HelpTagOf> HelpTagTable() {
    return kHelpTags;
}

QStringList SetHelpTags(QWidget* window, const QString& windowClass) {
    QHash<QString, QWidget*> byName;
    // Controls are indexed by Fncts::NameKey; when two controls share a key, QHash::insert keeps
    // the later one.
    for (QWidget* c : Fncts::ControlsOf(window))
        byName.insert(Fncts::NameKey(c), c);
    QStringList missing;
    for (const HelpTagOf& tag : kHelpTags) {
        if (windowClass != QLatin1String(tag.window)) continue;
        QWidget* control = byName.value(QLatin1String(tag.control));
        // A row whose control this window lacks is reported back to the caller instead of being
        // skipped silently.
        if (control == nullptr)
            missing.append(QLatin1String(tag.control));
        else
            control->setToolTip(Fncts::AideAffichee(tag.text(QString())));
    }
    return missing;
}

QString GroupedNumber(qint64 value) {
    // Through the unsigned magnitude, so the most negative value keeps its digits.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    const QString digits = QString::number(magnitude);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A space goes before each position whose remaining digit count is a multiple of three:
        // 1234567 gives "1 234 567", and -1000 gives "-1 000".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += QLatin1Char(' ');
        out += digits[i];
    }
    return value < 0 ? QLatin1Char('-') + out : out;
}

QString SliderHistHelpTag(qint64 size) {
    // The number comes first, joined directly to the localized text.
    return GroupedNumber(size) + SliderHistMaxTaille_HT();
}

QStringList& HelpTagRecord(const QString& windowClass) {
    // operator[] inserts an empty list for a class not seen yet, so the caller always gets a list
    // to edit.
    return records()[windowClass];
}

void AffMasqHelpTag(QWidget* window, const QString& windowClass, const QString& control,
                    const QString& text) {
    Fncts::CmAffMasqHelpTag(window, HelpTagRecord(windowClass), control, text);
}

// Drops the lists of all classes; the next HelpTagRecord for any class starts from an empty list.
void ResetHelpTagRecords() {
    records().clear();
}

} // namespace qm::Localisation
