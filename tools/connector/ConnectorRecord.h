// The connector's record: one compact JSON object per line, appended to
// "<state dir>/connector-record.jsonl" with one write under an exclusive
// lock, so that calls running at the same time never mix their lines.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace Connector {

class Record {
public:
    static constexpr char kFileName[] = "connector-record.jsonl";

    Record(const QString& stateDir, const QString& program, const QStringList& arguments);

    // Before the command runs.
    void Start();
    // After it; rule is the id of the rule that decided it, or empty.
    void End(int exitCode, const QString& rule);
    // Just before the process aborts or starts hanging on a rule.
    void Event(const QString& event, const QString& rule);

private:
    void Append(QJsonObject line);

    QString path;
    QString program;
    QStringList arguments;
    qint64 pid;
    qint64 startMs = 0;
};

}  // namespace Connector
