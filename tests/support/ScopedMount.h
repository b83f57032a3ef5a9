#pragma once

// Mounts for tests that need a file system of their own (a small tmpfs that fills up, one
// remounted read-only); only root may mount, so a test skips when mounted() is false.

#include <QByteArray>

#include <sched.h>
#include <sys/mount.h>

// A file system mounted for one test and detached again when the test ends, however it ends.
class ScopedMount {
public:
    ScopedMount(const QByteArray& target, const char* type, const char* options)
        : m_target(target), m_mounted(::mount(type, target.constData(), type, 0, options) == 0)
    {
    }
    ~ScopedMount()
    {
        if (m_mounted)
            ::umount2(m_target.constData(), MNT_DETACH);
    }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    bool mounted() const { return m_mounted; }
    // Moves this process (and the programs it starts) into a mount namespace of its own, so
    // that what it mounts next is seen by no other test running beside it: one that empties
    // every trash of every mount would otherwise empty this test's too. False when the system
    // does not allow it; the mount is then shared as before.
    static bool mountPrivately()
    {
        return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    bool remountReadOnly() const
    {
        return ::mount(nullptr, m_target.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray m_target;
    bool m_mounted;
};
