// The one owner of the application's teardown: every object that owns a thread
// or a process registers its stop here when it is created or starts one, and
// StopAll runs the stops newest first, so that an object goes before whatever
// it was built on. Register and Unregister from any thread; StopAll on the GUI
// thread while the application object still exists.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class StopOrder {
public:
    // Null once the instance has been destroyed at exit.
    static StopOrder* GetInstance();

    // Adds owner's stop named name after every stop registered so far. An
    // owner that registers the same name again keeps its place and its stop.
    void Register(const void* owner, const QString& name, std::function<void()> stop);
    // Forgets every stop of owner: its destructor's call, for an object that
    // may go before StopAll.
    void Unregister(const void* owner);
    // Registers owner->Stop() under name on the process-wide instance.
    template <typename Owner>
    static void Add(Owner* owner, const QString& name)
    {
        if (StopOrder* order = GetInstance()) {
            order->Register(owner, name, [owner] { owner->Stop(); });
        }
    }
    // Unregister on the process-wide instance, if it still exists.
    static void Forget(const void* owner);

    // Runs each registered stop once, the newest first, writing "stopping" and
    // its name to the log before it; a stop registered meanwhile runs too.
    // Nothing stays registered afterwards.
    void StopAll();

    // The names in registration order.
    QStringList Names() const;

private:
    struct Entry {
        const void* owner = nullptr;
        QString name;
        std::function<void()> stop;
    };

    mutable QMutex mutex;  // guards entries
    QVector<Entry> entries;
};
