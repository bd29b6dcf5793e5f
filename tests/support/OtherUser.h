// Acting as another user ("nobody") for a while, for the tests of what one
// user may do to another. Only a process that runs as root can; without it the
// test skips. The real and effective ids change for every thread of the
// process (root stays the saved user) and come back when the object goes, so
// what is made meanwhile (files, a listening socket) is nobody's, and what the
// process may do (access(2) included) is what nobody may. NobodysLock holds a
// lock as nobody in a child process, which the test's own thread starts.
#pragma once

#include <QFile>
#include <QString>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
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

// A child process of nobody that this process's own thread starts, and that
// lives until the object goes. In the child, as nobody, first is called once:
// whether the child holds what it was made for; then, while the object lives,
// again is called over and over (without it the child only waits). Both run
// between fork and exec, so they make only calls that are safe there: the
// test process may have threads.
class NobodysChild {
public:
    NobodysChild(const std::function<bool()>& first, const std::function<void()>& again = {})
    {
        const passwd* entry = ::getpwnam("nobody");
        if (::geteuid() != 0 || !entry) {
            return;
        }
        uid_ = entry->pw_uid;
        const gid_t gid = entry->pw_gid;
        int ready[2] = {-1, -1};
        if (::pipe2(ready, O_CLOEXEC) != 0) {
            return;
        }
        if (::pipe2(release_, O_CLOEXEC) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(release_[1]);
            ::close(ready[0]);
            const char held = ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
                                      ::setresuid(uid_, uid_, uid_) == 0 && first()
                                  ? '1'
                                  : '0';
            if (::write(ready[1], &held, 1) != 1 || held != '1') {
                ::_exit(1);
            }
            char end = 0;
            if (!again) {
                while (::read(release_[0], &end, 1) > 0) {}
                ::_exit(0);
            }
            for (;;) {
                again();
                pollfd released = {release_[0], POLLIN, 0};
                if (::poll(&released, 1, 0) != 0) {
                    ::_exit(0);
                }
            }
        }
        ::close(ready[1]);
        ::close(release_[0]);
        release_[0] = -1;
        char held = 0;
        held_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1 && held == '1';
        ::close(ready[0]);
    }
    ~NobodysChild()
    {
        if (release_[1] >= 0) {
            ::close(release_[1]);
        }
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    NobodysChild(const NobodysChild&) = delete;
    NobodysChild& operator=(const NobodysChild&) = delete;

    bool IsHeld() const { return held_; }
    qint64 Pid() const { return pid_; }
    uid_t Uid() const { return uid_; }

private:
    uid_t uid_ = 0;
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

// A lock on a file or a folder that a process of nobody holds from the
// object's start until it goes: another user's front end, as the kernel's
// table of locks shows it. This process opens the path, so nobody need not
// reach it; the child takes the lock as nobody and waits for the end.
class NobodysLock {
public:
    explicit NobodysLock(const QString& path)
        : opened_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)),
          child_(std::make_unique<NobodysChild>(
              [this] { return opened_ >= 0 && ::flock(opened_, LOCK_EX | LOCK_NB) == 0; }))
    {
        // The child holds the open and its lock; this process must not.
        if (opened_ >= 0) {
            ::close(opened_);
        }
    }
    NobodysLock(const NobodysLock&) = delete;
    NobodysLock& operator=(const NobodysLock&) = delete;

    bool IsHeld() const { return child_->IsHeld(); }
    qint64 Pid() const { return child_->Pid(); }
    uid_t Uid() const { return child_->Uid(); }

private:
    const int opened_;
    std::unique_ptr<NobodysChild> child_;
};

// A service of IPv6 alone that a process of nobody opens on [::]:port and
// closes again, over and over, from the object's start until it goes: the
// tables of listeners change under every look at them. It takes no
// connection to 127.0.0.1.
class NobodysFlickeringListener {
public:
    explicit NobodysFlickeringListener(int port)
        : address_(V6Any(port)), child_([this] { return ListenOnce(); }, [this] { ListenOnce(); })
    {}

    bool IsRunning() const { return child_.IsHeld(); }

private:
    static sockaddr_in6 V6Any(int port)
    {
        sockaddr_in6 address = {};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(uint16_t(port));
        address.sin6_addr = in6addr_any;
        return address;
    }
    bool ListenOnce() const
    {
        const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        const bool listens =
            fd >= 0 && ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof(on)) == 0 &&
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address_), sizeof(address_)) == 0 &&
            ::listen(fd, 4) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        return listens;
    }

    const sockaddr_in6 address_;
    NobodysChild child_;
};

}  // namespace TestSupport
