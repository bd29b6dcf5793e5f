/*
 * Keeps one list of named stop callbacks and runs them last registered first: after A, B and C,
 * StopAll runs C, B, A. Owners join with Register and leave with Unregister or Forget. A mutex
 * guards the list but is not held while a callback runs.
 */
#include "app/StopOrder.h"

#include <QGlobalStatic>
#include <QMutexLocker>
#include <QtDebug>

#include <algorithm>

namespace {
Q_GLOBAL_STATIC(StopOrder, g_stopOrder)
}  // namespace

StopOrder* StopOrder::GetInstance()
{
    return g_stopOrder.isDestroyed() ? nullptr : g_stopOrder();
}

void StopOrder::Register(const void* owner, const QString& name, std::function<void()> stop)
{
    QMutexLocker locker(&mutex);
    for (const Entry& entry : entries) {
        // A repeated pair keeps its first callback and its place in the order.
        if (entry.owner == owner && entry.name == name) {
            return;
        }
    }
    entries.append({owner, name, std::move(stop)});
}

void StopOrder::Unregister(const void* owner)
{
    QMutexLocker locker(&mutex);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [owner](const Entry& entry) { return entry.owner == owner; }),
                  entries.end());
}

// Does nothing once the global list is destroyed at exit, so an owner that outlives it can still
// call this.
void StopOrder::Forget(const void* owner)
{
    if (StopOrder* order = GetInstance()) {
        order->Unregister(owner);
    }
}

void StopOrder::StopAll()
{
    for (;;) {
        Entry entry;
        {
            QMutexLocker locker(&mutex);
            if (entries.isEmpty()) {
                return;
            }
            // Taken out before it runs, so a stop registered meanwhile is the next to run.
            entry = entries.takeLast();
        }
        // Unlocked: a stop may register, unregister or log.
        qInfo("stopping %s", qPrintable(entry.name));
        entry.stop();
    }
}

QStringList StopOrder::Names() const
{
    QMutexLocker locker(&mutex);
    QStringList names;
    for (const Entry& entry : entries) {
        names << entry.name;
    }
    return names;
}
