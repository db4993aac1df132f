#pragma once
// The road from the process entry to the event loop: module flags, file types, the application object
// with its version data and menu bar, the menu handlers, the application's opening work, then the main
// window. Each step is announced to an optional observer, so the order can be checked.

#include <QString>
#include <functional>
#include <memory>

namespace qm {

class App;

namespace Demarrage {
using Observateur = std::function<void(const QString& etape)>;
// Receives every step from now on; an empty function stops the reports.
void SetObservateur(Observateur observateur);
void Etape(const QString& etape);
// Qt's own texts (standard buttons, file dialogs, the text fields' menus) in the language of the
// program's texts: a catalogue's language when one serves the user's, else French.
void TraductionQt();
} // namespace Demarrage

// Runs start-up up to the created main window; the caller runs the event loop, then Terminer.
std::unique_ptr<App> Demarrer();
// After the event loop: the windows, then the application object.
void Terminer(std::unique_ptr<App>& app);
// The session ends or the system shuts down: no dialog is shown any more (each one's text goes to
// standard error), then the main window's orderly quit, at once or, during the opening, as soon as the
// main window is made.
void ArretSysteme();

} // namespace qm
