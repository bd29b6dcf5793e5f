// Shared by the connector, start-up check and accelerator tests: a host of
// their own in a temporary folder (user home, data folder with an SDK holding
// the stand-in connector, engine run files, the connector's state folder),
// the connector's record and rules, log capture, and closing the modal boxes
// that the code under test opens.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "uikit/DragProcessDlg.h"

namespace KupTest {

// Points the process (and every child it starts) at a temporary host.
class Host {
public:
    Host()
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

    bool IsValid() const { return dir_.isValid(); }
    QString Root() const { return dir_.path(); }
    QString UserHome() const { return Root() + "/user"; }
    QString DataDir() const { return Root() + "/data"; }
    QString SdkDir() const { return DataDir() + "/Marlek/Sdk"; }
    QString LocalAppData() const { return Root() + "/localappdata"; }
    QString StateDir() const { return Root() + "/standin"; }
    QString DeviceDir() const { return Root() + "/devices"; }
    QString RecordPath() const { return StateDir() + "/connector-record.jsonl"; }
    QString KeyPath() const { return UserHome() + "/.android/adbkey"; }

    static QString ConnectorProgram() { return TestSupport::AppDir() + "/tools/kup"; }

    // An SDK with a system-image folder and the stand-in connector in toolchains.
    bool MakeSdk(bool withConnector = true) const
    {
        if (!QDir().mkpath(SdkDir() + "/system-image") || !QDir().mkpath(SdkDir() + "/toolchains")) {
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
    QTemporaryDir dir_;
};

// Every log line of every thread while it lives, as "[Warning] text".
class LogCapture {
public:
    QStringList Lines() const
    {
        static const char* tags[] = {"Debug", "Warning", "Critical", "Fatal", "Info"};
        QStringList lines;
        for (const auto& line : capture_.Lines()) {
            lines << QStringLiteral("[%1] %2").arg(QLatin1String(tags[line.first]), line.second);
        }
        return lines;
    }
    int Count(const QString& text) const
    {
        int count = 0;
        for (const QString& line : Lines()) {
            count += line.contains(text) ? 1 : 0;
        }
        return count;
    }

private:
    TestSupport::LogCapture capture_;
};

// Closes every application-modal box as soon as it shows and keeps the texts
// of its rows, one list per box. Runs inside the box's own event loop.
class ModalBoxCloser {
public:
    ModalBoxCloser()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // The drop progress dialog is window-modal too, but it is no
            // message: its own flow closes it.
            if (!modal || closing_.contains(modal) || qobject_cast<DragProcessDlg*>(modal)) {
                return;
            }
            QStringList texts;
            for (QLabel* label : modal->findChildren<QLabel*>()) {
                if (!label->text().isEmpty()) {
                    texts << label->text();
                }
            }
            boxes_ << texts;
            closing_ << modal;
            modal->close();
        });
        timer_.start();
    }

    int Count() const { return boxes_.size(); }
    QList<QStringList> Boxes() const { return boxes_; }
    // True when one of the boxes has a row containing text.
    bool Shown(const QString& text) const
    {
        for (const QStringList& box : boxes_) {
            for (const QString& row : box) {
                if (row.contains(text)) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    QTimer timer_;
    QList<QPointer<QWidget>> closing_;
    QList<QStringList> boxes_;
};

}  // namespace KupTest
