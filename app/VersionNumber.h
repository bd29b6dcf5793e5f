// A dotted version text with an optional pre-release tag ("1.2.3", "1.0.0-rc1"):
// parsed, printed back and ordered. A plain value type.
#pragma once

#include <QString>

#include <iosfwd>

class QDebug;

class VersionNumber {
public:
    enum Status { Unknown = -400, Alpha = -300, Beta = -200, ReleaseCandidate = -100, Release = 0 };

    VersionNumber(int major = 0, int minor = 0, int patch = 0, int status = Release, int build = 0);
    ~VersionNumber() = default;

    static VersionNumber FromString(const QString& text);
    QString ToString() const;
    QString ToShortString() const;

    bool operator<(const VersionNumber& other) const;

    int major = 0;
    int minor = 0;
    int patch = 0;
    int status = Release;
    int build = 0;
};

QDebug operator<<(QDebug debug, const VersionNumber& version);
std::ostream& operator<<(std::ostream& out, const VersionNumber& version);
