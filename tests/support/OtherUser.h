// Acting as another user ("nobody") for a while, for the tests of what one
// user may do to another. Only a process that runs as root can; without it the
// test skips. The real and effective ids change for every thread of the
// process (root stays the saved user) and come back when the object goes, so
// what is made meanwhile (files, a listening socket) is nobody's, and what the
// process may do (access(2) included) is what nobody may.
#pragma once

#include <QFile>
#include <QString>

#include <cstdlib>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace TestSupport {

class AsNobody {
public:
    AsNobody()
    {
        const passwd* entry = ::getpwnam("nobody");
        if (::geteuid() != 0 || !entry) {
            return;
        }
        uid_ = entry->pw_uid;
        gid_ = ::getgid();
        groups_.resize(size_t(qMax(0, ::getgroups(0, nullptr))));
        if (::getgroups(int(groups_.size()), groups_.data()) < 0 || ::setgroups(0, nullptr) != 0) {
            return;
        }
        changed_ = true;
        // The group first: once the user is nobody, it may not change it.
        if (::setresgid(entry->pw_gid, entry->pw_gid, gid_) != 0 ||
            ::setresuid(uid_, uid_, 0) != 0) {
            Restore();
            return;
        }
        active_ = true;
    }
    ~AsNobody() { Restore(); }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

    bool IsActive() const { return active_; }
    uid_t Uid() const { return uid_; }

    // Hands the file to nobody; false when this process may not.
    static bool GiveToNobody(const QString& path)
    {
        const passwd* entry = ::getpwnam("nobody");
        return entry && ::geteuid() == 0 &&
               ::chown(QFile::encodeName(path).constData(), entry->pw_uid, entry->pw_gid) == 0;
    }

private:
    void Restore()
    {
        if (!changed_) {
            return;
        }
        // The rest of the run would act as the wrong user.
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(gid_, gid_, gid_) != 0 ||
            ::setgroups(groups_.size(), groups_.data()) != 0) {
            std::abort();
        }
        changed_ = false;
        active_ = false;
    }

    uid_t uid_ = 0;
    gid_t gid_ = 0;  // the group to come back to
    std::vector<gid_t> groups_;
    bool changed_ = false;
    bool active_ = false;
};

}  // namespace TestSupport
