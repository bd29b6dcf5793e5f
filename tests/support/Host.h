// For tests that run the connector, the start-up checks and the accelerator in
// process: a host of their own in a temporary folder laid out as the sample
// device's (user home, data folder with an SDK holding the stand-in connector,
// engine run files, the connector's state folder), and the connector's record
// and rules.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "tests/support/TestSupport.h"

namespace TestSupport {

// Points the process (and every child it starts) at a temporary host.
class Host {
public:
    Host() : own_(std::make_unique<QTemporaryDir>()), root_(own_->path()) { PointAt(); }

    // A host already laid out under root (a SampleDevice's), kept by its owner.
    explicit Host(const QString& root) : root_(root) { PointAt(); }

    bool IsValid() const { return own_ ? own_->isValid() : !root_.isEmpty(); }
    QString Root() const { return root_; }
    QString UserHome() const { return Layout().UserHome(); }
    QString DataDir() const { return Layout().DataDir(); }
    QString SdkDir() const { return Layout().SdkDir(); }
    QString LocalAppData() const { return Layout().LocalAppData(); }
    QString StateDir() const { return Layout().StateDir(); }
    QString DeviceDir() const { return Layout().AcceleratorDir(); }
    QString RecordPath() const { return StateDir() + "/connector-record.jsonl"; }
    QString KeyPath() const { return UserHome() + "/.android/adbkey"; }

    static QString ConnectorProgram() { return TestSupport::AppDir() + "/tools/kup"; }

    // An SDK with a system-image folder and the stand-in connector in toolchains.
    bool MakeSdk(bool withConnector = true) const
    {
        if (!QDir().mkpath(SdkDir() + "/system-image") ||
            !QDir().mkpath(SdkDir() + "/toolchains")) {
            return false;
        }
        return !withConnector || QFile::copy(ConnectorProgram(), SdkDir() + "/toolchains/kup");
    }

    // The engine's run file for a live process: the connector lists its target.
    bool WriteRunFile(qint64 pid, int serial) const
    {
        return Write(QStringLiteral("%1/Temp/ovm/running/pid_%2.ini").arg(LocalAppData()).arg(pid),
                     QStringLiteral("port.serial=%1\n").arg(serial).toUtf8());
    }

    bool WriteKey() const { return Write(KeyPath(), "key\n"); }

    bool SetRules(const QJsonArray& rules, bool createKey = true) const
    {
        const QJsonObject root{{"createKey", createKey}, {"rules", rules}};
        return Write(StateDir() + "/connector-rules.json", QJsonDocument(root).toJson());
    }

    // Merges values into the guest state (no connector runs meanwhile).
    bool SetState(const QJsonObject& values) const
    {
        QJsonObject state = State();
        for (auto it = values.begin(); it != values.end(); ++it) {
            state.insert(it.key(), it.value());
        }
        return Write(StateDir() + "/guest.json", QJsonDocument(state).toJson());
    }

    QJsonObject State() const
    {
        QFile file(StateDir() + "/guest.json");
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QList<QJsonObject> Record() const { return TestSupport::ReadJsonLines(RecordPath()); }

    // The argument lists of the calls that ended, in the order they ended.
    QList<QStringList> EndedCalls() const { return TestSupport::ConnectorCalls(StateDir()); }

    static bool Write(const QString& path, const QByteArray& content)
    {
        return TestSupport::WriteFile(path, content);
    }

private:
    HostLayout Layout() const { return HostLayout{root_}; }

    void PointAt()
    {
        const QStringList dirs{UserHome(), DataDir(), LocalAppData() + "/Temp/ovm/running",
                               StateDir(), DeviceDir()};
        for (const QString& dir : dirs) {
            QDir().mkpath(dir);
        }
        qputenv("HOME", UserHome().toUtf8());
        qputenv("XDG_DATA_HOME", DataDir().toUtf8());
        qputenv("XDG_CONFIG_HOME", (UserHome() + "/.config").toUtf8());
        qputenv("XDG_CACHE_HOME", (UserHome() + "/.cache").toUtf8());
        qputenv("LOCALAPPDATA", LocalAppData().toUtf8());
        qputenv("STANDIN_STATE_DIR", StateDir().toUtf8());
        qputenv("OVM_HOST_DEVICE_DIR", DeviceDir().toUtf8());
    }

    std::unique_ptr<QTemporaryDir> own_;
    QString root_;
};

}  // namespace TestSupport
