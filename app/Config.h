// One INI file read and written through QSettings: typed reads that fall back to
// a default when a value is missing or out of bounds, and checked writes that
// reach the disk before they return. Safe on any thread: one lock per file.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

class Config {
public:
    // Doubles may lie this far outside their bounds and still count as inside.
    static constexpr double kDoubleSlack = 0.000001;

    explicit Config(const QString& path);
    virtual ~Config();

    // (Re)opens the file; false when it exists but cannot be read or parsed.
    virtual bool Load();

    int GetInt(const QString& key, int min, int max, int def) const;
    double GetDouble(const QString& key, double min, double max, double def) const;
    QString GetString(const QString& key, const QStringList& allowed, const QString& def) const;
    QString GetString(const QString& key, const QString& def) const;

    // Sets and syncs at once; false when the file could not be written.
    bool SetValue(const QString& key, const QVariant& value);

    const QString& Path() const { return path; }

protected:
    // Checked writes for the named setters: a rejected value writes nothing.
    bool SetInt(const QString& key, int value, int min, int max);
    bool SetDouble(const QString& key, double value, double min, double max);
    bool SetListed(const QString& key, const QString& value, const QStringList& allowed);

    static bool InRange(double value, double min, double max);

private:
    QVariant Read(const QString& key, const QVariant& def) const;

    const QString path;
    mutable QMutex mutex;  // guards settings, which QSettings does not make thread-safe
    std::unique_ptr<QSettings> settings;
    bool readable = false;
};
