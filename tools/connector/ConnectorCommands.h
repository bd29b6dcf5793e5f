// What the stand-in connector does for each command line: its server, the
// target listing, installs and pushes. The guest's shell is GuestShell.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "tools/connector/GuestShell.h"

namespace Connector {

namespace StateKeys {
constexpr char kServerRunning[] = "kupServerRunning";
constexpr char kServerStarts[] = "kupServerStarts";
constexpr char kKills[] = "kupKills";
constexpr char kTargets[] = "kupTargets";
constexpr char kInstalled[] = "installedPackages";
constexpr char kPushed[] = "pushedFiles";
}  // namespace StateKeys

constexpr char kGuestFilesDir[] = "guest-files";

// A server that is not running starts (counted in the state) and creates the
// user's connector key when asked to and it is missing; returns the notice
// the tool prints then, or an empty text.
QString StartServerIfStopped(QJsonObject& state, bool createKey);
void StopServer(QJsonObject& state);

// The state folder of the engine that serves this call: of the live engines
// with a state note, the ones started by the process that started this call
// (the front end starts its engine and every connector call), narrowed to
// the target's serial when there are several; empty unless exactly one is
// left.
QString CallerEngineStateDir(const QString& target);

// Every connected target: "emulator-<port.serial>" of each engine run file
// whose process lives, then the state's extra targets.
QStringList ListTargets(const QJsonObject& state);
Answer TargetListing(const QStringList& targets);
Answer UnknownTarget(const QString& target);

// Checks the package; on success records it in state. Runs under the lock.
Answer InstallPackage(const QString& target, const QString& package, QJsonObject& state);

// Copies the local file or folder under "<state dir>/guest-files"; outside
// the lock. On success pushed holds what to record with RecordPush.
Answer SendToGuest(const QString& stateDir, const QString& local, const QString& guest,
                   QJsonObject* pushed);
void RecordPush(const QJsonObject& pushed, QJsonObject& state);

}  // namespace Connector
