#include "ports/PortAvailability.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Where QSerialPort and other UUCP-style programs put their lock files.
const char *const LockDirs[] = {"/run/lock", "/var/lock", "/var/lock/lockdev", "/tmp", "/var/tmp"};

QString AbsentReason(const QString &path)
{
    return u"%1: not present (%2)"_s.arg(path, QString::fromLocal8Bit(::strerror(ENOENT)));
}

bool ProcessAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

QString ProcessName(qint64 pid)
{
    QFile comm(u"/proc/%1/comm"_s.arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

// The live process named in a lock file of the node, as Qt names them: "LCK.." and the node
// below /dev with "/" as "_".
qint64 LockHolder(const QString &node)
{
    QString name = node.startsWith(u"/dev/"_s) ? node.mid(5) : node;
    name.replace(u'/', u'_');
    for (const char *dir : LockDirs) {
        QFile lock(QString::fromLatin1(dir) + u"/LCK.."_s + name);
        if (!lock.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const qint64 pid = QString::fromLatin1(lock.readLine(32)).trimmed().toLongLong(&ok);
        if (ok && ProcessAlive(pid))
            return pid;
    }
    return 0;
}

// The number of a pty slave node (/dev/pts/N); -1 for other nodes.
int PtyIndex(const QString &node)
{
    if (!node.startsWith(u"/dev/pts/"_s))
        return -1;
    bool ok = false;
    const int index = QStringView(node).mid(9).toInt(&ok);
    return ok ? index : -1;
}

// Whether the open file `fd` of a process is the master of pty `index`: the process that made
// the pty (socat, a terminal) keeps its slave open too, and is the device rather than a user.
bool IsPtyMaster(const QString &procDir, const QString &fd, int index)
{
    QFile info(procDir + u"/fdinfo/"_s + fd);
    if (!info.open(QIODevice::ReadOnly))
        return false;
    const QByteArray key = "tty-index:";
    for (QByteArray line = info.readLine(); !line.isEmpty(); line = info.readLine()) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().toInt() == index;
    }
    return false;
}

// A process with an open file on the node, as fuser finds it; this process itself is tried
// first. Processes of other users are hidden from an ordinary user and are left out.
qint64 FileHolder(const QString &node)
{
    const QByteArray target = QFile::encodeName(node);
    const int ptyIndex = PtyIndex(node);
    const auto holds = [&](const QString &procDir) {
        const QString fdDir = procDir + u"/fd"_s;
        const QStringList fds = QDir(fdDir).entryList(QDir::AllEntries | QDir::System
                                                      | QDir::NoDotAndDotDot);
        char link[4096];
        bool found = false;
        for (const QString &fd : fds) {
            const ssize_t n = ::readlink(QFile::encodeName(fdDir + u'/' + fd).constData(), link,
                                         sizeof link);
            if (n <= 0)
                continue;
            const QByteArrayView name(link, n);
            if (name == target)
                found = true;
            else if (ptyIndex >= 0 && (name == "/dev/ptmx" || name == "/dev/pts/ptmx")
                     && IsPtyMaster(procDir, fd, ptyIndex))
                return false;
        }
        return found;
    };
    const qint64 self = ::getpid();
    if (holds(u"/proc/self"_s))
        return self;
    const QStringList pids = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : pids) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok && pid != self && holds(u"/proc/"_s + entry))
            return pid;
    }
    return 0;
}

bool InGroupNow(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count), 0);
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[size_t(i)] == gid)
            return true;
    }
    return false;
}

// Whether the user database puts the user in the group, whether or not this session has it.
bool InGroupByDatabase(gid_t gid)
{
    const passwd *user = ::getpwuid(::geteuid());
    if (!user)
        return false;
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count), 0);
    if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) {
        groups.resize(size_t(count));
        if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    for (int i = 0; i < count; ++i) {
        if (groups[size_t(i)] == gid)
            return true;
    }
    return false;
}

} // namespace

QString PermissionDeniedReason(const QString &path)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return u"%1: permission denied"_s.arg(path);
    const group *owner = ::getgrgid(info.st_gid);
    const QString groupName = owner ? QString::fromLocal8Bit(owner->gr_name)
                                    : QString::number(info.st_gid);
    const bool groupMayUse = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    QString reason = u"%1: permission denied (the device belongs to group %2, mode %3)"_s.arg(
        path, groupName, QString::number(info.st_mode & 07777, 8).rightJustified(4, u'0'));
    if (!groupMayUse || InGroupNow(info.st_gid))
        return reason;
    if (InGroupByDatabase(info.st_gid))
        return reason
            + u"; you are in the group %1 but this session is not: log in again"_s.arg(groupName);
    return reason + u"; add yourself to the group %1 and log in again"_s.arg(groupName);
}

TPortAvailability CheckPortAvailability(const QString &path)
{
    TPortAvailability result;
    result.FNode = QFileInfo(path).canonicalFilePath();
    if (result.FNode.isEmpty()) {
        result.FState = TPortState::Absent;
        result.FReason = AbsentReason(path);
        return result;
    }
    // With the effective ids, as open() checks them.
    if (::faccessat(AT_FDCWD, QFile::encodeName(result.FNode).constData(), R_OK | W_OK, AT_EACCESS)
        != 0) {
        if (errno == ENOENT) {
            result.FState = TPortState::Absent;
            result.FReason = AbsentReason(path);
        } else {
            result.FState = TPortState::NoAccess;
            result.FReason = errno == EACCES || errno == EPERM
                ? PermissionDeniedReason(path)
                : u"%1: %2"_s.arg(path, QString::fromLocal8Bit(::strerror(errno)));
        }
        return result;
    }
    qint64 holder = FileHolder(result.FNode);
    if (holder == 0)
        holder = LockHolder(result.FNode);
    if (holder == 0)
        return result;
    result.FHolderPid = holder;
    if (holder == ::getpid()) {
        result.FState = TPortState::HeldHere;
        result.FReason = u"%1: in use by another monitor of this program"_s.arg(path);
        return result;
    }
    result.FState = TPortState::HeldElsewhere;
    const QString name = ProcessName(holder);
    result.FReason = name.isEmpty()
        ? u"%1: in use by process %2"_s.arg(path).arg(holder)
        : u"%1: in use by %2 (process %3)"_s.arg(path, name).arg(holder);
    return result;
}
