/*
 * Reads a list of rules from a JSON file and picks the one that decides a given command. Load()
 * turns each entry into a Rule through ReadRule(), which fills in defaults and refuses unknown
 * commands and actions. Apply() then walks the rules in file order and keeps its counts in the
 * state object it is given, not in the class, so they last only if the caller stores that state.
 */
#include "tools/connector/ConnectorRules.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace Connector {

namespace {
const QStringList& Commands()
{
    static const QStringList commands{QStringLiteral("*"),    QStringLiteral("list"),
                                      QStringLiteral("kill"), QStringLiteral("install"),
                                      QStringLiteral("send"), QStringLiteral("shell")};
    return commands;
}

const QStringList& Actions()
{
    static const QStringList actions{QStringLiteral("fail"), QStringLiteral("print"),
                                     QStringLiteral("hang"), QStringLiteral("crash"),
                                     QStringLiteral("delay")};
    return actions;
}

bool ReadRule(const QJsonObject& object, int index, Rule* rule, QString* error)
{
    // A rule without an id is named by its position from zero, so the third one becomes "#2".
    // Apply() counts by id, so rules that share an id also share their count.
    rule->id = object.value(QStringLiteral("id")).toString(QStringLiteral("#%1").arg(index));
    rule->command = object.value(QStringLiteral("command")).toString(QStringLiteral("*"));
    rule->target = object.value(QStringLiteral("target")).toString();
    // Presence is kept apart from the text because an empty text is a condition too: an empty
    // "equals" matches only an empty subject, while an absent one matches everything.
    rule->hasContains = object.contains(QStringLiteral("contains"));
    rule->contains = object.value(QStringLiteral("contains")).toString();
    rule->hasEquals = object.contains(QStringLiteral("equals"));
    rule->equals = object.value(QStringLiteral("equals")).toString();
    rule->action = object.value(QStringLiteral("action")).toString();
    rule->out = object.value(QStringLiteral("stdout")).toString();
    rule->err = object.value(QStringLiteral("stderr")).toString();
    // The default depends on the action, which therefore has to be read first: "fail" gives 1, the
    // others 0.
    rule->exitCode = object.value(QStringLiteral("exitCode"))
                         .toInt(rule->action == QLatin1String("fail") ? 1 : 0);
    rule->ms = object.value(QStringLiteral("ms")).toInt(0);
    rule->times = object.value(QStringLiteral("times")).toInt(-1);
    rule->untilKill = object.value(QStringLiteral("untilKill")).toBool(false);
    if (!Commands().contains(rule->command)) {
        *error = QStringLiteral("rule %1: unknown command '%2'").arg(rule->id, rule->command);
        return false;
    }
    if (!Actions().contains(rule->action)) {
        *error = QStringLiteral("rule %1: unknown action '%2'").arg(rule->id, rule->action);
        return false;
    }
    return true;
}
}  // namespace

bool Rules::Load(const QString& stateDir, QString* error)
{
    rules.clear();
    createKey = true;
    QFile file(stateDir + QLatin1Char('/') + QLatin1String(kFileName));
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        *error =
            QStringLiteral("%1 is not a JSON object: %2").arg(file.fileName(), parse.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    createKey = root.value(QStringLiteral("createKey")).toBool(true);
    // A missing "rules" key, or one that is not an array, gives an empty list and no error.
    const QJsonArray list = root.value(QStringLiteral("rules")).toArray();
    for (int i = 0; i < list.size(); ++i) {
        if (!list.at(i).isObject()) {
            *error = QStringLiteral("rule #%1 is not an object").arg(i);
            return false;
        }
        Rule rule;
        if (!ReadRule(list.at(i).toObject(), i, &rule, error)) {
            return false;
        }
        rules << rule;
    }
    return true;
}

const Rule* Rules::Apply(const Invocation& invocation, QJsonObject& state) const
{
    QJsonObject hits = state.value(QLatin1String(kHitsKey)).toObject();
    const int kills = state.value(QStringLiteral("kupKills")).toInt(0);
    for (const Rule& rule : rules) {
        if (rule.command != QLatin1String("*") && rule.command != invocation.kind) {
            continue;
        }
        if (!rule.target.isEmpty() && rule.target != invocation.target) {
            continue;
        }
        if (rule.hasContains && !invocation.subject.contains(rule.contains)) {
            continue;
        }
        if (rule.hasEquals && invocation.subject != rule.equals) {
            continue;
        }
        if (rule.untilKill && kills > 0) {
            continue;
        }
        // With times 2 the rule applies at counts 0 and 1 and is passed over at 2, so a later rule
        // can take its turn. With times 0 it never applies; a negative value sets no limit.
        const int used = hits.value(rule.id).toInt(0);
        if (rule.times >= 0 && used >= rule.times) {
            continue;
        }
        // Every applied rule is counted, with or without a limit.
        hits.insert(rule.id, used + 1);
        state.insert(QLatin1String(kHitsKey), hits);
        // The pointer leads into the list of this object, so it holds only until the next Load().
        return &rule;
    }
    return nullptr;
}

}  // namespace Connector
