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

    // Holds what is added from now until the events waiting now have been handled.
    void retenir();
    bool retient() const { return m_retenu; }
    // Held: done later, once per key (a later call replaces an earlier one of the same key, in the first
    // one's place). Not held: done now.
    void faire(int cle, std::function<void()> travail);
    // Holds, and adds a job no other replaces: done after what is held already.
    void ajouter(std::function<void()> travail);
    // Does now what is held, and holds no more.
    void vider();

protected:
    bool event(QEvent* event) override;

private:
    struct Travail {
        int cle;
        std::function<void()> faire;
    };
    std::vector<Travail> m_travaux;
    bool m_retenu = false;
    bool m_poste = false;
};

} // namespace qm::platform
