// Rules that tests put in "<state dir>/connector-rules.json" to make given
// commands fail, print given text, wait, hang or crash (format in README.md).
// The file is only read here; how often a rule has applied is counted in the
// guest state, under its lock.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace Connector {

// The command as the rules see it.
struct Invocation {
    QString kind;     // "list", "kill", "install", "send", "shell"
    QString target;   // after "-t"; empty for list and kill
    QString subject;  // "list targets", "kill", the package, "local guest", the shell command
};

struct Rule {
    QString id;
    QString command = QStringLiteral("*");
    QString target;
    bool hasContains = false;
    QString contains;
    bool hasEquals = false;
    QString equals;
    QString action;  // fail, print, hang, crash, delay
    QString out;
    QString err;
    int exitCode = 0;
    int ms = 0;
    int times = -1;  // -1: every time
    bool untilKill = false;
};

class Rules {
public:
    static constexpr char kFileName[] = "connector-rules.json";
    // The counts in the guest state: rule id -> times applied.
    static constexpr char kHitsKey[] = "kupRuleHits";

    // A missing file is no rules; a malformed one is an error.
    bool Load(const QString& stateDir, QString* error);

    bool CreateKey() const { return createKey; }

    // The first rule that applies to the invocation in this state; counts it
    // in the state when it has a limit. Null when none applies.
    const Rule* Apply(const Invocation& invocation, QJsonObject& state) const;

private:
    QList<Rule> rules;
    bool createKey = true;
};

}  // namespace Connector
