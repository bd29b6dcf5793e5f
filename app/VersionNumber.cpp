/*
 * Converts version texts to comparable numbers and back. FromString splits off a stage tag and
 * reads the dotted numbers before it, ToString writes the same form again, and both stream
 * operators print through ToString.
 */
#include "app/VersionNumber.h"

#include <QDebug>
#include <QStringList>

#include <ostream>
#include <tuple>

VersionNumber::VersionNumber(int major, int minor, int patch, int status, int build)
    : major{major}, minor{minor}, patch{patch}, status{status}, build{build}
{}

VersionNumber VersionNumber::FromString(const QString& text)
{
    VersionNumber v;
    QStringList parts;
    const struct {
        const char* tag;
        Status status;
    } kTags[] = {{"-alpha", Alpha}, {"-beta", Beta}, {"-rc", ReleaseCandidate}};
    for (const auto& tag : kTags) {
        parts = text.split(QLatin1String(tag.tag), Qt::KeepEmptyParts);
        if (parts.size() >= 2) {
            v.status = tag.status;
            break;
        }
    }
    // No tag split the text, so all of it is the dotted part.
    if (parts.size() < 2) {
        v.status = Release;
        parts = QStringList{text};
    }
    const QStringList numbers = parts.first().split(QLatin1Char('.'), Qt::KeepEmptyParts);
    int* const fields[] = {&v.major, &v.minor, &v.patch, &v.build};
    for (int i = 0; i < 4 && i < numbers.size(); ++i) {
        *fields[i] = numbers.at(i).toInt();
    }
    if (parts.size() >= 2) {
        // The number after the tag wins over a fourth dotted one: "1.2.3-rc2" gives build 2, and a
        // bare "-rc" gives 0.
        v.build = parts.at(1).toInt();
    }
    return v;
}

QString VersionNumber::ToString() const
{
    QString text = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
    switch (status) {
    case Alpha:
        return text + QStringLiteral("-alpha%1").arg(build);
    case Beta:
        return text + QStringLiteral("-beta%1").arg(build);
    case ReleaseCandidate:
        return text + QStringLiteral("-rc%1").arg(build);
    case Release:
        return build != 0 ? text + QStringLiteral(".%1").arg(build) : text;
    case Unknown:
        qCritical() << "Unknown patch status.";
        return text + QStringLiteral("-unknown");
    default:
        return text;
    }
}

QString VersionNumber::ToShortString() const
{
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

bool VersionNumber::operator<(const VersionNumber& other) const
{
    // The stage decides before the build: an rc is below its release whatever
    // its number.
    return std::tie(major, minor, patch, status, build) <
           std::tie(other.major, other.minor, other.patch, other.status, other.build);
}

QDebug operator<<(QDebug debug, const VersionNumber& version)
{
    // Restores the caller's spacing settings on return, which nospace() would otherwise change.
    QDebugStateSaver saver(debug);
    debug.nospace() << version.ToString();
    return debug;
}

std::ostream& operator<<(std::ostream& out, const VersionNumber& version)
{
    return out << version.ToString().toStdString();
}
