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
    QMutexLocker locker(&mutex_);
    for (const Entry& entry : entries_) {
        if (entry.owner == owner && entry.name == name) {
            return;
        }
    }
    entries_.append({owner, name, std::move(stop)});
}

void StopOrder::Unregister(const void* owner)
{
    QMutexLocker locker(&mutex_);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [owner](const Entry& entry) { return entry.owner == owner; }),
                   entries_.end());
}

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
            QMutexLocker locker(&mutex_);
            if (entries_.isEmpty()) {
                return;
            }
            entry = entries_.takeLast();
        }
        // Unlocked: a stop may register, unregister or log.
        qInfo("stopping %s", qPrintable(entry.name));
        entry.stop();
    }
}

QStringList StopOrder::Names() const
{
    QMutexLocker locker(&mutex_);
    QStringList names;
    for (const Entry& entry : entries_) {
        names << entry.name;
    }
    return names;
}
