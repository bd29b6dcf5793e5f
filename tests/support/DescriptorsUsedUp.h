// While it lives, a process can open no descriptor more: its soft limit is
// the lowest number it has free, so every open fails with EMFILE and what it
// holds already goes on working. For this process or another of this user.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

namespace TestSupport {

class DescriptorsUsedUp {
public:
    // pid 0: this process.
    explicit DescriptorsUsedUp(pid_t pid = 0) : pid_(pid)
    {
        rlim_t lowestFree = 0;
        if (pid == 0) {
            const int free = ::dup(0);
            if (free < 0) {
                return;
            }
            ::close(free);
            lowestFree = rlim_t(free);
        } else {
            const QStringList open =
                QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                    .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
            if (open.isEmpty()) {
                return;
            }
            while (open.contains(QString::number(lowestFree))) {
                ++lowestFree;
            }
        }
        if (::prlimit(pid_, RLIMIT_NOFILE, nullptr, &previous_) != 0) {
            return;
        }
        rlimit limit = previous_;
        limit.rlim_cur = lowestFree;
        active_ = ::prlimit(pid_, RLIMIT_NOFILE, &limit, nullptr) == 0;
    }
    ~DescriptorsUsedUp()
    {
        if (active_) {
            ::prlimit(pid_, RLIMIT_NOFILE, &previous_, nullptr);
        }
    }
    DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
    DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;

    bool IsActive() const { return active_; }

private:
    const pid_t pid_;
    rlimit previous_{};
    bool active_ = false;
};

}  // namespace TestSupport
