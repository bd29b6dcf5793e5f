#include "app/Config.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>

#include <cmath>

namespace {
// QSettings queues a deferred sync to itself on every change. Every write here
// syncs at once, so that event would only re-read the file on the settings'
// own thread, outside the lock: swallow it.
class DeferredSyncFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::UpdateRequest;
    }
};
}  // namespace

Config::Config(const QString& path) : path(path) {}

Config::~Config() = default;

bool Config::Load()
{
    QMutexLocker lock(&mutex);
    settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    settings->installEventFilter(new DeferredSyncFilter(settings.get()));
    // A file that could not be parsed is never written back: QSettings would
    // replace it with what little it understood.
    readable = settings->status() == QSettings::NoError;
    return readable;
}

QVariant Config::Read(const QString& key, const QVariant& def) const
{
    QMutexLocker lock(&mutex);
    if (!settings) {
        return def;
    }
    return settings->value(key, def);
}

bool Config::InRange(double value, double min, double max)
{
    // Written so that NaN is never inside.
    return value >= min - kDoubleSlack && value <= max + kDoubleSlack;
}

int Config::GetInt(const QString& key, int min, int max, int def) const
{
    const int value = Read(key, QVariant(def)).toInt();
    return (value >= min && value <= max) ? value : def;
}

double Config::GetDouble(const QString& key, double min, double max, double def) const
{
    const double value = Read(key, QVariant(def)).toDouble();
    return InRange(value, min, max) ? value : def;
}

QString Config::GetString(const QString& key, const QStringList& allowed, const QString& def) const
{
    const QString value = Read(key, QVariant(def)).toString();
    return allowed.contains(value, Qt::CaseSensitive) ? value : def;
}

QString Config::GetString(const QString& key, const QString& def) const
{
    return Read(key, QVariant(def)).toString();
}

bool Config::SetValue(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&mutex);
    if (!settings || !readable) {
        return false;
    }
    settings->setValue(key, value);
    settings->sync();
    QCoreApplication::removePostedEvents(settings.get(), QEvent::UpdateRequest);
    return settings->status() == QSettings::NoError;
}

bool Config::SetInt(const QString& key, int value, int min, int max)
{
    return value >= min && value <= max && SetValue(key, QVariant(value));
}

bool Config::SetDouble(const QString& key, double value, double min, double max)
{
    return InRange(value, min, max) && SetValue(key, QVariant(value));
}

bool Config::SetListed(const QString& key, const QString& value, const QStringList& allowed)
{
    return allowed.contains(value, Qt::CaseSensitive) && SetValue(key, QVariant(value));
}
