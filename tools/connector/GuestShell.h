// The guest's shell as far as the front end uses it: the window policy's
// screen state, the focused window, force-stopping and starting activities,
// the settings service and the settings tables, all answered from the shared
// guest state. Nothing is handed to a real shell.
#pragma once

#include <QJsonObject>
#include <QString>

namespace Connector {

struct Answer {
    QString out;
    QString err;
    int exitCode = 0;
};

namespace GuestKeys {
constexpr char kFocusedPackage[] = "focusedPackage";
constexpr char kFocusedActivity[] = "focusedActivity";
constexpr char kForceStopped[] = "forceStopped";
constexpr char kSettings[] = "settings";
constexpr char kLauncherPackage[] = "com.marlek.android.launcher";
constexpr char kLauncherActivity[] = ".hublo.HubloLauncher";
}  // namespace GuestKeys

// Answers one shell command; state is the guest state, changed in place by
// the commands that change the guest.
Answer RunGuestShell(const QString& command, QJsonObject& state);

// True for the commands that change the state (they need the state's lock).
bool ChangesGuest(const QString& command);

}  // namespace Connector
