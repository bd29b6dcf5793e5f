// For the input-module, window-record and guest-watcher tests: the sample
// device laid out as for the end-to-end tests, with an empty device folder so
// that the settings are the defaults, the process pointed at its host, the
// stand-in engine served in process and sharing the guest state with the
// connector, an engine client of its own and the window record pointed at it,
// and the connection announced as the engine manager would. One per test
// program: the process-wide connector client remembers the tool it found.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTest>

#include <atomic>
#include <memory>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/SignalStation.h"
#include "app/UiConfig.h"
#include "engine/EmulatorClient.h"
#include "engine/KupClient.h"
#include "engine/SubWindMemory.h"
#include "tests/support/Host.h"
#include "tests/support/InProcessEngine.h"
#include "tests/support/TestSupport.h"
#include "tools/engine/EngineRecord.h"
#include "tools/engine/StandinEngine.h"
#include "tools/standin/GuestState.h"

namespace TestSupport {

class FeatureDevice {
public:
    static constexpr int kSerial = 5556;
    static inline const QString kTarget = QStringLiteral("emulator-5556");

    static EngineFaults QuickBoot()
    {
        EngineFaults faults = InProcessEngine::QuickBoot();
        faults.serialPort = kSerial;
        return faults;
    }

    explicit FeatureDevice(const EngineFaults& faults = QuickBoot())
        : device_(NewName(), SampleDevice::Files::None),
          host_(device_.Root()),
          record_(QString(), true)
    {
        g_ovmName = device_.Name();
        SetOvmHome(device_.Home());
        configLoaded_ = ConfigManager::GetInstance()->Load();
        EngineSettings settings;
        settings.ovmName = device_.Name();
        settings.deviceDir = GetDeviceDir();
        settings.stateDir = host_.StateDir();
        settings.runFilePath = GetRunningPidFile(static_cast<int>(OwnPid()));
        engine_ = std::make_unique<StandinEngine>(settings, faults, &record_);
        QString error;
        const bool hasConnector = QFile::exists(host_.SdkDir() + QStringLiteral("/toolchains/kup"));
        started_ = device_.IsValid() && hasConnector && configLoaded_ && engine_->Start(0, &error);
        if (!started_) {
            qWarning("device fixture did not start: %s", qPrintable(error));
            return;
        }
        client_.SetChannel(EmulatorClient::CreateChannel(engine_->Port()));
        SubWindMemory::GetInstance()->SetKey(Key());
    }

    ~FeatureDevice()
    {
        if (engine_) {
            engine_->Finish(false);
        }
    }

    bool IsStarted() const { return started_; }
    // The client a test hands the modules it builds.
    EmulatorClient* Client() { return &client_; }
    // For what the program builds with the process-wide client (the
    // process-wide input, camera and power-button modules): points that one
    // here as well.
    bool ServeProcessWideClient() { return started_ && PointProcessWideClient(engine_->Port()); }
    QString Name() const { return device_.Name(); }
    QString Key() const { return QLatin1String(SubWindMemory::kKeyPrefix) + device_.Name(); }
    TestSupport::Host& Host() { return host_; }
    StandinEngine& Engine() { return *engine_; }
    EngineControl& Service() { return engine_->Service(); }
    EngineRecord& Record() { return record_; }
    UiConfig* Ui() const { return ConfigManager::GetInstance()->GetUiConfig(); }
    Standin::GuestState Guest() const { return Standin::GuestState(host_.StateDir()); }

    // Until the engine runs, has written its run file and the guest's screen
    // is on (or the guest has booted, when it boots with the screen off).
    bool WaitBooted()
    {
        return QTest::qWaitFor(
            [this] {
                for (const QJsonObject& event : record_.Events("guest")) {
                    if (event.value("bootCompleted").toBool()) {
                        return true;
                    }
                }
                return false;
            },
            TestSupport::kComesWithinMs);
    }

    // The engine manager's announcement: the run file read, then OnGrpcInit;
    // waits until the connector client has found the device.
    bool Connect()
    {
        if (!ConfigManager::GetInstance()->LoadRuntimeConfig(static_cast<int>(OwnPid()))) {
            return false;
        }
        KupClient::GetInstance();  // its slot is connected when it is made
        // Announced once the engine has answered, or the announcement's calls
        // may be lost.
        if (!WaitAnswered(client_)) {
            return false;
        }
        emit SignalStation::GetInstance()->OnGrpcInit(true);
        return QTest::qWaitFor([] { return KupClient::GetInstance()->IsDeviceFound(); },
                               TestSupport::kComesWithinMs);
    }

    // The guest shell commands the connector has answered, in the order they ended.
    QStringList ShellCommands() const { return TestSupport::ShellCommands(host_.EndedCalls()); }

    // Rules replaced by a rename, so a connector never reads half a file.
    bool SetRules(const QJsonArray& rules) const
    {
        QSaveFile file(host_.StateDir() + QStringLiteral("/connector-rules.json"));
        const QByteArray text =
            QJsonDocument(QJsonObject{{"createKey", true}, {"rules", rules}}).toJson();
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    }

    // A rule that answers one guest shell command with the given output.
    static QJsonObject Answer(const QString& command, const QString& out, int times = -1,
                              int exitCode = 0)
    {
        QJsonObject rule{{"command", "shell"},
                         {"equals", command},
                         {"action", "print"},
                         {"stdout", out},
                         {"exitCode", exitCode}};
        if (times > 0) {
            // Hits are counted per id for the state's life: each rule its own.
            static std::atomic_int serial{0};
            rule.insert("times", times);
            rule.insert("id", QStringLiteral("answer-%1").arg(serial++));
        }
        return rule;
    }

    // Engine calls of these methods, in arrival order.
    QStringList CallsOf(const QStringList& methods) const
    {
        QStringList calls;
        for (const QJsonObject& call : record_.Events("call")) {
            const QString method = call.value("method").toString();
            if (methods.contains(method)) {
                calls << method;
            }
        }
        return calls;
    }

    QList<QJsonObject> Requests(const QString& method) const { return record_.Requests(method); }
    QList<QJsonObject> Events(const QString& name) const { return record_.Events(name); }

private:
    static qint64 OwnPid() { return QCoreApplication::applicationPid(); }

    // Shared-memory keys are machine-wide: a device name of its own.
    static QString NewName()
    {
        static std::atomic_int serial{0};
        return QStringLiteral("Feature%1_%2").arg(OwnPid()).arg(serial++);
    }

    SampleDevice device_;
    TestSupport::Host host_;
    EngineRecord record_;
    std::unique_ptr<StandinEngine> engine_;
    EmulatorClient client_;
    bool configLoaded_ = false;
    bool started_ = false;
};

}  // namespace TestSupport
