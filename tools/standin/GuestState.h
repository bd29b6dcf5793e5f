// The guest's state that the stand-in engine and the stand-in connector share:
// one JSON object in "<state dir>/guest.json". Every change is made under an
// exclusive lock on "<state dir>/guest.lock" and lands by an atomic rename, so
// processes working at the same time never see half a file or lose each
// other's changes. Keys other than the known ones are kept as they are.
// Safe on any thread and across processes.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>

namespace Standin {

class GuestState {
public:
    static constexpr char kStateDirEnv[] = "STANDIN_STATE_DIR";
    static constexpr char kDefaultSubDir[] = "standin";
    // Beside an engine's run file "pid_N.ini": "pid_N.standin", holding the
    // engine's state folder, so that a connector call finds the guest of the
    // engine that its caller runs.
    static constexpr char kNoteSuffix[] = ".standin";
    static constexpr char kFileName[] = "guest.json";
    static constexpr char kLockFileName[] = "guest.lock";

    // Known keys; both false until the engine boots the guest.
    static constexpr char kScreenOn[] = "screenOn";
    static constexpr char kBootCompleted[] = "bootCompleted";

    // $STANDIN_STATE_DIR, cleaned; empty when it is not set. The engine and
    // the connector both start from the front end's environment.
    static QString StateDirFromEnvironment();
    // The engine's: $STANDIN_STATE_DIR when set, else "standin" in the device
    // folder, so that two devices never share one guest.
    static QString EngineStateDir(const QString& deviceDir);
    // Where a connector call with no engine to serve it keeps its state:
    // $TMPDIR + "/standin".
    static QString FallbackStateDir();
    // The note of the engine with that run file, and the state folder it names
    // (empty when there is none).
    static QString NotePath(const QString& runFilePath);
    static bool WriteNote(const QString& runFilePath, const QString& stateDir);
    static QString ReadNote(const QString& notePath);

    explicit GuestState(const QString& stateDir);

    QString Dir() const { return dir; }
    QString FilePath() const;
    QString LockPath() const;

    // The known keys with their defaults, for a guest that has not booted.
    static QJsonObject Defaults();

    // The stored state over the defaults. A missing file reads as the
    // defaults; an unreadable or malformed one too, with false and a reason.
    bool Read(QJsonObject* state, QString* error = nullptr) const;
    QJsonObject Read() const;

    // Locks, reads, lets change edit the state, writes it back atomically.
    // A malformed file is left as it is and the change is refused.
    bool Update(const std::function<void(QJsonObject&)>& change, QString* error = nullptr);
    bool SetValue(const QString& key, const QJsonValue& value, QString* error = nullptr);

    bool ScreenOn() const;
    bool BootCompleted() const;

private:
    bool ReadUnlocked(QJsonObject* state, QString* error) const;

    QString dir;
};

}  // namespace Standin
