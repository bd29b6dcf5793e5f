/*
 * Imitates a handful of guest shell commands by reading and editing a JSON state. RunGuestShell()
 * brings the command into one spelling, picks a handler by its words and returns the output, error
 * text and exit code that the handler builds. Handlers look at the boot flag before anything else,
 * so a guest that has not booted offers no services. ChangesGuest() tells the caller beforehand
 * whether the state may be edited, and has to be kept in step with the handlers.
 */
#include "tools/connector/GuestShell.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

#include "tools/standin/GuestState.h"

namespace Connector {

namespace {
constexpr int kNotFound = 127;
constexpr int kForceStoppedKept = 100;
// Any window token will do; the front end only checks its shape.
constexpr char kWindowToken[] = "5e2a1c0";

// Collapses white space and puts one space on each side of a pipe, so "dumpsys window|grep x" and
// "dumpsys  window | grep x" compare equal. Quotes get no special treatment: runs of spaces inside
// them shrink as well.
QString Normalized(const QString& command)
{
    static const QRegularExpression pipe(QStringLiteral("\\s*\\|\\s*"));
    QString text = command.simplified();
    text.replace(pipe, QStringLiteral(" | "));
    return text;
}

bool Booted(const QJsonObject& state)
{
    return state.value(QLatin1String(Standin::GuestState::kBootCompleted)).toBool();
}

// The launcher stands in only while the key is absent or not a string. An empty string, as
// ForceStop() stores it, is returned as it is and means that nothing has the focus.
QString FocusedPackage(const QJsonObject& state)
{
    return state.value(QLatin1String(GuestKeys::kFocusedPackage))
        .toString(QString::fromLatin1(GuestKeys::kLauncherPackage));
}

QString FocusedActivity(const QJsonObject& state)
{
    return state.value(QLatin1String(GuestKeys::kFocusedActivity))
        .toString(QString::fromLatin1(GuestKeys::kLauncherActivity));
}

Answer NotBooted(const QString& service)
{
    return {QString(), QStringLiteral("Can't find service: %1\n").arg(service), 1};
}

Answer InteractiveState(const QJsonObject& state)
{
    if (!Booted(state)) {
        return NotBooted(QStringLiteral("window"));
    }
    const bool on = state.value(QLatin1String(Standin::GuestState::kScreenOn)).toBool();
    return {QStringLiteral("    interactiveState=%1\n")
                .arg(on ? QStringLiteral("INTERACTIVE_STATE_AWAKE")
                        : QStringLiteral("INTERACTIVE_STATE_SLEEP")),
            QString(), 0};
}

Answer CurrentFocus(const QJsonObject& state)
{
    if (!Booted(state)) {
        return NotBooted(QStringLiteral("window"));
    }
    const QString package = FocusedPackage(state);
    if (package.isEmpty()) {
        return {QStringLiteral("  mCurrentFocus=null\n"), QString(), 0};
    }
    QString activity = FocusedActivity(state);
    // An activity that starts with a dot is relative to its package: ".Main" in "com.a" is printed
    // as "com.a/com.a.Main".
    if (activity.startsWith(QLatin1Char('.'))) {
        activity.prepend(package);
    }
    return {QStringLiteral("  mCurrentFocus=Window{%1 u0 %2/%3}\n")
                .arg(QLatin1String(kWindowToken), package, activity),
            QString(), 0};
}

Answer ForceStop(const QString& package, QJsonObject& state)
{
    if (!Booted(state)) {
        return NotBooted(QStringLiteral("activity"));
    }
    // Each stop is logged, even for a package without the focus and even when repeated. Beyond 100
    // entries the oldest go first, which keeps the state from growing without end.
    QJsonArray stopped = state.value(QLatin1String(GuestKeys::kForceStopped)).toArray();
    stopped.append(package);
    while (stopped.size() > kForceStoppedKept) {
        stopped.removeFirst();
    }
    state.insert(QLatin1String(GuestKeys::kForceStopped), stopped);
    if (FocusedPackage(state) == package) {
        // Empty strings are stored instead of removing the keys, because FocusedPackage() would
        // read a missing key as the launcher.
        state.insert(QLatin1String(GuestKeys::kFocusedPackage), QString());
        state.insert(QLatin1String(GuestKeys::kFocusedActivity), QString());
    }
    return {};
}

Answer StartActivity(const QString& component, QJsonObject& state)
{
    if (!Booted(state)) {
        return NotBooted(QStringLiteral("activity"));
    }
    const int slash = component.indexOf(QLatin1Char('/'));
    // The first test covers both a missing slash (-1) and an empty package (0), the second an
    // empty activity. "com.a/.Main" passes and is split into "com.a" and ".Main".
    if (slash <= 0 || slash == component.size() - 1) {
        return {QString(),
                QStringLiteral("Error: Activity not started, unable to resolve Intent\n"), 1};
    }
    state.insert(QLatin1String(GuestKeys::kFocusedPackage), component.left(slash));
    state.insert(QLatin1String(GuestKeys::kFocusedActivity), component.mid(slash + 1));
    return {QStringLiteral("Starting: Intent { cmp=%1 }\n").arg(component), QString(), 0};
}

Answer CheckService(const QString& name, const QJsonObject& state)
{
    static const QStringList services{QStringLiteral("settings"), QStringLiteral("window"),
                                      QStringLiteral("activity"), QStringLiteral("package"),
                                      QStringLiteral("power")};
    // Before boot this answers "not found" with exit code 0, where the other handlers fail with
    // code 1, so callers have to read the text.
    const bool found = Booted(state) && services.contains(name);
    return {QStringLiteral("Service %1: %2\n")
                .arg(name, found ? QStringLiteral("found") : QStringLiteral("not found")),
            QString(), 0};
}

bool IsSettingsTable(const QString& table)
{
    return table == QLatin1String("system") || table == QLatin1String("secure") ||
           table == QLatin1String("global");
}

Answer Settings(const QStringList& words, QJsonObject& state)
{
    // words: settings get TABLE KEY | settings put TABLE KEY VALUE
    if (!Booted(state)) {
        return NotBooted(QStringLiteral("settings"));
    }
    // value() gives an empty string for a missing word, so a bare "settings get" is refused here.
    // Past this point words 1 and 2 are sure to exist.
    if (!IsSettingsTable(words.value(2))) {
        return {QString(), QStringLiteral("Invalid namespace '%1'\n").arg(words.value(2)), 255};
    }
    QJsonObject settings = state.value(QLatin1String(GuestKeys::kSettings)).toObject();
    QJsonObject table = settings.value(words.at(2)).toObject();
    if (words.at(1) == QLatin1String("get") && words.size() == 4) {
        // A key that was never put prints "null" and still exits with 0.
        const QJsonValue value = table.value(words.at(3));
        return {(value.isString() ? value.toString() : QStringLiteral("null")) + QLatin1Char('\n'),
                QString(), 0};
    }
    if (words.at(1) == QLatin1String("put") && words.size() >= 5) {
        // A value of several words was split at the spaces and is joined again: "settings put
        // system k a b" stores "a b".
        table.insert(words.at(3), QStringList(words.mid(4)).join(QLatin1Char(' ')));
        // toObject() returned copies, so the table has to go back into the settings and those into
        // the state; without both steps the new value would be lost.
        settings.insert(words.at(2), table);
        state.insert(QLatin1String(GuestKeys::kSettings), settings);
        return {};
    }
    return {QString(), QStringLiteral("usage: settings [get|put] NAMESPACE KEY [VALUE]\n"), 1};
}
}  // namespace

// Looks at the leading words only, so it is also true for a malformed "am start", which costs no
// more than a lock. A new command that edits the state must be added here, or main() runs it on a
// copy that is then dropped.
bool ChangesGuest(const QString& command)
{
    const QStringList words = Normalized(command).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return (words.value(0) == QLatin1String("am") &&
            (words.value(1) == QLatin1String("force-stop") ||
             words.value(1) == QLatin1String("start"))) ||
           (words.value(0) == QLatin1String("settings") && words.value(1) == QLatin1String("put"));
}

Answer RunGuestShell(const QString& command, QJsonObject& state)
{
    const QString text = Normalized(command);
    // Pipelines are known only as whole texts; with another grep pattern the command falls through
    // to the "not found" answer for "dumpsys".
    if (text == QLatin1String("dumpsys window policy | grep interactiveState")) {
        return InteractiveState(state);
    }
    if (text == QLatin1String("dumpsys window | grep mCurrentFocus")) {
        return CurrentFocus(state);
    }
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() == 3 && words.at(0) == QLatin1String("am") &&
        words.at(1) == QLatin1String("force-stop")) {
        return ForceStop(words.at(2), state);
    }
    if (words.size() == 3 && words.at(0) == QLatin1String("am") &&
        words.at(1) == QLatin1String("start")) {
        return StartActivity(words.at(2), state);
    }
    if (words.size() == 3 && words.at(0) == QLatin1String("service") &&
        words.at(1) == QLatin1String("check")) {
        return CheckService(words.at(2), state);
    }
    if (words.size() >= 2 && words.at(0) == QLatin1String("settings")) {
        return Settings(words, state);
    }
    const QString program = words.value(0);
    return {QString(),
            QStringLiteral("/system/bin/sh: %1: inaccessible or not found\n").arg(program),
            kNotFound};
}

}  // namespace Connector
