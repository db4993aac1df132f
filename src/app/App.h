#pragma once
// The application object: version data, the program's global settings and shared run-time values.
// One instance for the whole run, reached through App::instance().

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

    QByteArray DefMailEncod;
    bool DrapEventEnCours = false;
};

} // namespace qm
