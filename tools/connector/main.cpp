// The stand-in device-connector tool: answers the connector's command lines
// from the guest state that it shares with the stand-in engine, records every
// call, and follows the rules of its state folder (README.md).
//
//   kup list targets
//   kup kill
//   kup -t TARGET app install PACKAGE
//   kup -t TARGET file send LOCAL GUEST
//   kup -t TARGET shell COMMAND
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

#include "tools/connector/ConnectorCommands.h"
#include "tools/connector/ConnectorRecord.h"
#include "tools/connector/ConnectorRules.h"
#include "tools/connector/GuestShell.h"
#include "tools/standin/GuestState.h"

using namespace Connector;

namespace {
// The first code is for a command line that Parse() refuses, the second for a rules file or guest
// state that cannot be used.
constexpr int kUsageExit = 2;
constexpr int kStateExit = 3;
constexpr char kUsage[] =
    "usage: kup list targets\n"
    "       kup kill\n"
    "       kup -t TARGET app install PACKAGE\n"
    "       kup -t TARGET file send LOCAL GUEST\n"
    "       kup -t TARGET shell COMMAND\n";

// Flushes at once, because main() may abort or hang after writing, and abort() need not write out
// what is still buffered.
void Write(FILE* stream, const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Fills the invocation that the rules are matched against, and in words the operands that main()
// uses later: the package for install, both paths for send, one joined command for shell. For list
// and kill words stays empty, so main() must not index it there.
bool Parse(const QStringList& args, Invocation* invocation, QStringList* words)
{
    if (args == QStringList{QStringLiteral("list"), QStringLiteral("targets")}) {
        *invocation = {QStringLiteral("list"), QString(), QStringLiteral("list targets")};
        return true;
    }
    if (args == QStringList{QStringLiteral("kill")}) {
        *invocation = {QStringLiteral("kill"), QString(), QStringLiteral("kill")};
        return true;
    }
    // The shortest command with a target, "-t TARGET shell COMMAND", has four words.
    if (args.size() < 4 || args.at(0) != QLatin1String("-t") || args.at(1).isEmpty()) {
        return false;
    }
    const QString target = args.at(1);
    const QStringList rest = args.mid(2);
    if (rest.size() == 3 && rest.at(0) == QLatin1String("app") &&
        rest.at(1) == QLatin1String("install")) {
        *invocation = {QStringLiteral("install"), target, rest.at(2)};
        *words = QStringList{rest.at(2)};
        return true;
    }
    if (rest.size() == 4 && rest.at(0) == QLatin1String("file") &&
        rest.at(1) == QLatin1String("send")) {
        *invocation = {QStringLiteral("send"), target, rest.at(2) + QLatin1Char(' ') + rest.at(3)};
        *words = QStringList{rest.at(2), rest.at(3)};
        return true;
    }
    // Separate words make the same command as one quoted argument: "shell am start a/b" and "shell
    // 'am start a/b'" both give "am start a/b".
    if (rest.size() >= 2 && rest.at(0) == QLatin1String("shell")) {
        const QString command = QStringList(rest.mid(1)).join(QLatin1Char(' '));
        *invocation = {QStringLiteral("shell"), target, command};
        *words = QStringList{command};
        return true;
    }
    return false;
}

// An interactive shell: whatever comes on the input until it ends.
void DrainInput()
{
    // The bytes read are thrown away; only the end of the input, or an error other than an
    // interrupted read, ends the loop.
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n > 0) {
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        break;
    }
}

// Ends each call that returns an exit code, so that its output is written before its end line is
// recorded. Crashes and hangs do not come through here and leave an event line instead.
int Finish(Record& record, const Answer& answer, const QString& rule)
{
    Write(stdout, answer.out);
    Write(stderr, answer.err);
    record.End(answer.exitCode, rule);
    return answer.exitCode;
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const QString program = args.isEmpty() ? QStringLiteral("kup") : args.takeFirst();
    Invocation invocation;
    QStringList words;
    const bool parsed = Parse(args, &invocation, &words);
    // The guest of the device whose front end calls; the shared fallback only
    // when no engine of the caller is there to say which.
    QString stateDir = Standin::GuestState::StateDirFromEnvironment();
    if (stateDir.isEmpty()) {
        stateDir = CallerEngineStateDir(invocation.target);
    }
    if (stateDir.isEmpty()) {
        stateDir = Standin::GuestState::FallbackStateDir();
    }

    // The record is opened before the result of Parse() is looked at, so that refused command
    // lines are recorded too. For those the target above is empty.
    Record record(stateDir, program, args);
    record.Start();

    if (!parsed) {
        return Finish(record, {QString(), QString::fromLatin1(kUsage), kUsageExit}, QString());
    }

    Rules rules;
    QString error;
    if (!rules.Load(stateDir, &error)) {
        return Finish(record, {QString(), QStringLiteral("kup: %1\n").arg(error), kStateExit},
                      QString());
    }

    // The server and the rules, in one locked step; whatever a rule asks for
    // waiting happens outside the lock.
    Standin::GuestState guest(stateDir);
    // These carry the outcome out of the locked step, so that it can be printed and acted on once
    // the lock is released.
    QString notice;
    Rule rule;
    bool ruled = false;
    const bool updated = guest.Update(
        [&](QJsonObject& state) {
            // The server is stopped or started first, so the rules are matched against the state
            // that this leaves. Each command but kill may start the server.
            if (invocation.kind == QLatin1String("kill")) {
                StopServer(state);
            } else {
                notice = StartServerIfStopped(state, rules.CreateKey());
            }
            if (const Rule* applied = rules.Apply(invocation, state)) {
                rule = *applied;
                ruled = true;
            }
        },
        &error);
    if (!updated) {
        return Finish(record, {QString(), QStringLiteral("kup: %1\n").arg(error), kStateExit},
                      QString());
    }
    // Printed before the rule is carried out, so that the notice also appears when the call
    // crashes or hangs.
    Write(stderr, notice);

    if (ruled) {
        if (rule.action == QLatin1String("crash")) {
            // Has to be recorded first, since nothing after abort() runs.
            record.Event(QStringLiteral("crash"), rule.id);
            const struct rlimit noCore = {0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            std::abort();
        }
        if (rule.action == QLatin1String("hang")) {
            record.Event(QStringLiteral("hang"), rule.id);
            // pause() returns when a signal handler has run, so the loop goes back to waiting.
            while (true) {
                ::pause();
            }
        }
        if (rule.action == QLatin1String("delay")) {
            // A delay only postpones the command, which then runs as usual; the rule's output and
            // exit code are not used. A negative time counts as 0.
            QThread::msleep(static_cast<unsigned long>(qMax(0, rule.ms)));
        } else {
            // Both "fail" and "print" end here without running the command. They differ only in
            // the default exit code, 1 against 0.
            return Finish(record, {rule.out, rule.err, rule.exitCode}, rule.id);
        }
    }
    const QString ruleId = ruled ? rule.id : QString();

    // The stop was already done in the locked step above, so only an empty answer with code 0 is
    // left.
    if (invocation.kind == QLatin1String("kill")) {
        return Finish(record, {}, ruleId);
    }
    if (invocation.kind == QLatin1String("list")) {
        return Finish(record, TargetListing(ListTargets(guest.Read())), ruleId);
    }
    if (!ListTargets(guest.Read()).contains(invocation.target)) {
        return Finish(record, UnknownTarget(invocation.target), ruleId);
    }

    Answer answer;
    if (invocation.kind == QLatin1String("install")) {
        guest.Update([&](QJsonObject& state) {
            answer = InstallPackage(invocation.target, words.at(0), state);
        });
    } else if (invocation.kind == QLatin1String("send")) {
        QJsonObject pushed;
        // The file is sent before the state is updated, so the lock is taken only for the short
        // entry, and only when the sending succeeded.
        answer = SendToGuest(stateDir, words.at(0), words.at(1), &pushed);
        if (answer.exitCode == 0) {
            pushed.insert(QStringLiteral("target"), invocation.target);
            guest.Update([&](QJsonObject& state) { RecordPush(pushed, state); });
        }
    } else if (words.at(0).trimmed().isEmpty()) {
        // A blank command leaves the answer at its defaults, so the call ends without output and
        // with code 0.
        DrainInput();
    } else if (ChangesGuest(words.at(0))) {
        guest.Update([&](QJsonObject& state) { answer = RunGuestShell(words.at(0), state); });
    } else {
        // The command works on a local copy that is never written back, which is why
        // ChangesGuest() has to catch each command that edits the state.
        QJsonObject state = guest.Read();
        answer = RunGuestShell(words.at(0), state);
    }
    return Finish(record, answer, ruleId);
}
