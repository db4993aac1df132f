#pragma once
// The check of the downloaded update notice against the running version.

#include <QString>
#include <QUrl>

namespace qm::Fncts {

// The maker's web site: the notice comes from there, and only its pages are opened from the notice.
inline const QString kHoteEditeur = QStringLiteral("www.quillmoat.net");
inline const QString kUrlNoticeMaJ = QStringLiteral("https://www.quillmoat.net/prg/Zelvo/Quillmoat_V.txt");
inline const QString kUrlFaq = QStringLiteral("https://www.quillmoat.net/prg/Zelvo/Quillmoat_FAQ.html");

// True for an https address on the maker's host (or http too, for links the program itself writes).
enum class SchemaEditeur { HttpsSeul, HttpOuHttps };
bool LienDeLEditeur(const QUrl& url, SchemaEditeur schemas = SchemaEditeur::HttpsSeul);

// Handles TexteVerMaJ ("address\nbody" after a reply, "errno message" after a failure). Returns True when
// the interface was busy and nothing was done (call again later), False once the notice is handled.
bool VrfVerMaJ(const QString& runningVersion, const QString& txtAJour, const QString& txtNouv,
               const QString& txtImpossible, const QString& btnOk, const QString& btnHistorique,
               const QString& btnSiteWeb, const QString& btnFermer);

} // namespace qm::Fncts
