#include "app/LogTail.h"

#include <QByteArray>
#include <QFile>
#include <QList>

QStringList ReadLogTail(const QString& path, int maxLines, qint64 maxBytes)
{
    QFile file(path);
    if (maxLines <= 0 || maxBytes <= 0 || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const qint64 size = file.size();
    const qint64 from = size > maxBytes ? size - maxBytes : 0;
    // One byte before the bound tells whether the bound starts a line.
    const qint64 readFrom = from > 0 ? from - 1 : 0;
    if (!file.seek(readFrom)) {
        return {};
    }
    QByteArray tail = file.read(size - readFrom);
    if (from > 0) {
        // What comes before the first line end belongs to a line that began
        // before the bound.
        const int firstEnd = tail.indexOf('\n');
        tail.remove(0, firstEnd >= 0 && firstEnd < tail.size() - 1 ? firstEnd + 1 : 1);
    }
    QStringList lines;
    const QList<QByteArray> pieces = tail.split('\n');
    for (auto it = pieces.crbegin(); it != pieces.crend() && lines.size() < maxLines; ++it) {
        QByteArray line = *it;
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (!line.isEmpty()) {
            lines.prepend(QString::fromLocal8Bit(line));
        }
    }
    return lines;
}
