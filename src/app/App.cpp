#include "app/App.h"

#include "platform/WindowStack.h"
#include "util/fncts_state.h"

#include <QtGlobal>

namespace qm {
namespace {
App* g_app = nullptr;
}

App::App() {
    Q_ASSERT(!g_app);
    g_app = this;
}

App::~App() {
    g_app = nullptr;
}

App& App::instance() {
    Q_ASSERT(g_app);
    return *g_app;
}

void App::Event_Opening() {
    Fncts::DefAppEncod = QByteArrayLiteral("UTF-8");
    DrapEventEnCours = false;
    DefMailEncod = QByteArrayLiteral("UTF-16");
}

int App::Fnct_NbFenetrs() const {
    return int(platform::WindowStack::windows().size());
}

QWidget* App::Fnct_FenetrNo(int index) const {
    return platform::WindowStack::windows().value(index);
}

} // namespace qm
