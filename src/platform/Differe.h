#pragma once
// Work held back until the events already waiting have been handled. A socket event that wakes a worker
// has what the worker does not read done once the worker has gone back to its wait, so that work is no
// longer between a server's answer and the next command.

#include <QObject>
#include <functional>
#include <vector>

namespace qm::platform {

class Differe : public QObject {
public:
    explicit Differe(QObject* parent = nullptr) : QObject(parent) {}
    ~Differe() override;

    // Done once the events waiting now have been handled, after the jobs added before it.
    void ajouter(std::function<void()> travail);

protected:
    bool event(QEvent* event) override;

private:
    std::vector<std::function<void()>> m_travaux;
};

} // namespace qm::platform
