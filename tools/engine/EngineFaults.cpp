/*
 * Turns environment variables with a common prefix into the set of faults that an engine should
 * show, and carries out the crash among them. FromEnvironment() starts from the defaults and lets
 * a Reader overwrite a field only when its variable holds a usable value. A bad value is reported
 * in the error list and reading goes on, so one pass finds all the mistakes.
 */
#include "tools/engine/EngineFaults.h"

#include <sys/resource.h>

#include <cstdlib>

#include "tools/engine/EngineRecord.h"

namespace {
// gRPC's status codes by number.
const QStringList kStatusNames = {
    "OK",        "CANCELLED",      "UNKNOWN",           "INVALID_ARGUMENT",   "DEADLINE_EXCEEDED",
    "NOT_FOUND", "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION",
    "ABORTED",   "OUT_OF_RANGE",   "UNIMPLEMENTED",     "INTERNAL",           "UNAVAILABLE",
    "DATA_LOSS", "UNAUTHENTICATED"};
constexpr int kDefaultFailCode = 13;  // INTERNAL

// Keeps a reference to the environment and the caller's list pointer, so both must outlive it.
class Reader {
public:
    Reader(const QProcessEnvironment& env, QStringList* errors) : env(env), errors(errors) {}

    QString Text(const char* name) const
    {
        return env.value(QLatin1String(EngineFaults::kPrefix) + QLatin1String(name)).trimmed();
    }

    // Unset and blank variables leave the value alone. So does a refused one: "-5" or "5s" with a
    // minimum of 0 is reported and the default stays.
    void Int(const char* name, int* value, int min) const
    {
        const QString text = Text(name);
        if (text.isEmpty()) {
            return;
        }
        bool ok = false;
        const int parsed = text.toInt(&ok);
        if (!ok || parsed < min) {
            Error(name, text);
            return;
        }
        *value = parsed;
    }

    void Bool(const char* name, bool* value) const
    {
        // Lower case lets "Yes" and "ON" pass; an error therefore quotes the text in lower case
        // too.
        const QString text = Text(name).toLower();
        if (text.isEmpty()) {
            return;
        }
        if (text == "1" || text == "true" || text == "yes" || text == "on") {
            *value = true;
        } else if (text == "0" || text == "false" || text == "no" || text == "off") {
            *value = false;
        } else {
            Error(name, text);
        }
    }

    void Error(const char* name, const QString& text) const
    {
        // A caller that passes no list gets the same result without the messages.
        if (errors) {
            *errors << QStringLiteral("%1%2: cannot use \"%3\"")
                           .arg(QLatin1String(EngineFaults::kPrefix), QLatin1String(name), text);
        }
    }

private:
    const QProcessEnvironment& env;
    QStringList* errors;
};
}  // namespace

// Takes a number or a name in either case: "14" and "unavailable" both give 14. The list holds 17
// names, so 16 is the highest number accepted; "17", an unknown name and an empty text give -1.
int EngineFaults::ParseStatusCode(const QString& text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok) {
        return number >= 0 && number < kStatusNames.size() ? number : -1;
    }
    return kStatusNames.indexOf(text.toUpper());
}

EngineFaults EngineFaults::FromEnvironment(const QProcessEnvironment& env, QStringList* errors)
{
    EngineFaults faults;
    // Shares the caller's error list, so messages appear in the order in which the variables are
    // read.
    const Reader read(env, errors);
    read.Int("LISTEN_DELAY_MS", &faults.listenDelayMs, 0);
    faults.listenWhile = read.Text("LISTEN_WHILE").trimmed();
    read.Int("BOOT_MS", &faults.bootMs, 0);
    read.Bool("NEVER_RUNNING", &faults.neverRunning);
    read.Int("GUEST_BOOT_MS", &faults.guestBootMs, 0);
    read.Bool("SCREEN_ON", &faults.screenOnAtBoot);
    read.Int("SAVE_MS", &faults.saveMs, 0);
    faults.saveWhile = read.Text("SAVE_WHILE").trimmed();
    faults.exitWhile = read.Text("EXIT_WHILE").trimmed();
    read.Bool("KEEP_LISTENER", &faults.keepListener);
    read.Int("CRASH_AFTER_MS", &faults.crashAfterMs, 0);
    faults.crashOnCall = read.Text("CRASH_ON_CALL").trimmed();
    read.Int("EXIT_AFTER_MS", &faults.exitAfterMs, 0);
    read.Int("EXIT_CODE", &faults.exitCode, 0);
    // Any number, so that tests can hand the front end a serial it must refuse.
    read.Int("SERIAL_PORT", &faults.serialPort, 0);
    read.Bool("HEARTBEAT_FAIL", &faults.heartbeatFails);
    read.Bool("PARENT_WATCH", &faults.parentWatch);

    const QString shutdown = read.Text("SHUTDOWN").toLower();
    if (shutdown == "fail") {
        faults.shutdown = Shutdown::Fail;
    } else if (shutdown == "hang") {
        faults.shutdown = Shutdown::Hang;
    } else if (shutdown == "ignore") {
        // An unset variable and "ok" both keep the default; other words are reported and keep it
        // as well.
        faults.shutdown = Shutdown::Ignore;
    } else if (!shutdown.isEmpty() && shutdown != "ok") {
        read.Error("SHUTDOWN", shutdown);
    }

    // method[:CODE],...
    for (const QString& item : read.Text("FAIL").split(',', Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(':');
        const QString method = parts.value(0).trimmed();
        // "a:UNAVAILABLE,b" makes a fail with 14 and b with the default 13.
        const int code =
            parts.size() > 1 ? ParseStatusCode(parts.at(1).trimmed()) : kDefaultFailCode;
        // The test for code <= 0 refuses two cases at once: -1 for a code that could not be read,
        // as in "a:", and 0, since OK is no failure.
        if (method.isEmpty() || parts.size() > 2 || code <= 0) {
            read.Error("FAIL", item);
            continue;
        }
        faults.failCalls.insert(method, code);
    }
    // method:MS,...
    for (const QString& item : read.Text("DELAY").split(',', Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(':');
        bool ok = false;
        // value(1) is empty when the colon is missing, so toInt() fails and the item is refused
        // below. A delay of 0 is accepted.
        const int ms = parts.value(1).trimmed().toInt(&ok);
        if (parts.size() != 2 || parts.at(0).trimmed().isEmpty() || !ok || ms < 0) {
            read.Error("DELAY", item);
            continue;
        }
        faults.delayCalls.insert(parts.at(0).trimmed(), ms);
    }
    const QString camera = read.Text("CAMERA_EVENTS");
    if (!camera.isEmpty()) {
        // Set as soon as the variable has some text, even if no item turns out usable: "," gives
        // an empty list that still counts as given.
        faults.hasCameraEvents = true;
        for (const QString& item : camera.split(',', Qt::SkipEmptyParts)) {
            const QString value = item.trimmed().toLower();
            if (value == "1" || value == "true") {
                faults.cameraEvents << true;
            } else if (value == "0" || value == "false") {
                faults.cameraEvents << false;
            } else {
                read.Error("CAMERA_EVENTS", item);
            }
        }
    }
    return faults;
}

// Does not return. The record may be null; otherwise its line is written first, as nothing can be
// added after abort().
void EngineFaults::Crash(EngineRecord* record, const QJsonObject& fields)
{
    if (record) {
        record->Write(QStringLiteral("crash"), fields);
    }
    // A crash on request leaves no core file in the application folder.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    std::abort();
}
