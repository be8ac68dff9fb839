#include "ports/PortAvailability.h"

#include "ports/PortError.h"
#include "ports/SerialPort.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempHome.h"
#include "tests/support/WaitFor.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Runs as the user nobody while it lives, when the test runs as root: root may open any device,
// so a check of rights needs another user. Ends as it began otherwise.
class AsOrdinaryUser
{
public:
    AsOrdinaryUser()
    {
        if (::geteuid() != 0) {
            FActive = true;
            return;
        }
        FSwitched = ::seteuid(65534) == 0;
        FActive = FSwitched;
    }
    ~AsOrdinaryUser()
    {
        if (FSwitched)
            (void)::seteuid(0);
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;
    bool Active() const { return FActive; }

private:
    bool FSwitched = false;
    bool FActive = false;
};

class PortAvailability : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(pty.isReady()); }

    QString Node() const { return QFileInfo(pty.deviceA()).canonicalFilePath(); }

    PtyPair pty;
};

// The pty's maker (socat) keeps the slave open as well; it is the device, not a user of it.
TEST_F(PortAvailability, FreePtyAndAbsentDevice)
{
    const TPortAvailability free = CheckPortAvailability(pty.deviceA());
    EXPECT_EQ(free.FState, TPortState::Free) << free.FReason.toStdString();
    EXPECT_TRUE(free.Usable());
    EXPECT_EQ(free.FNode, Node());
    EXPECT_TRUE(free.FReason.isEmpty());

    const TPortAvailability absent = CheckPortAvailability(u"/dev/tolvane-no-such-device"_s);
    EXPECT_EQ(absent.FState, TPortState::Absent);
    EXPECT_EQ(absent.FReason,
              u"/dev/tolvane-no-such-device: not present (No such file or directory)"_s);
}

TEST_F(PortAvailability, HeldByAnotherProcessOrItsLockFile)
{
    QProcess holder;
    holder.setStandardInputFile(pty.deviceA());
    holder.start(u"sleep"_s, {u"30"_s});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(WaitFor(
        [&] { return CheckPortAvailability(pty.deviceA()).FState == TPortState::HeldElsewhere; }));
    const TPortAvailability held = CheckPortAvailability(pty.deviceA());
    EXPECT_EQ(held.FHolderPid, holder.processId());
    EXPECT_EQ(held.FReason,
              pty.deviceA() + u": in use by sleep (process %1)"_s.arg(holder.processId()));

    // A serial port held so is not opened, and says by whom.
    TempHome home;
    QFile ini(home.file(u"Tolvane.ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ports]\nCOM3=" + pty.deviceA().toUtf8() + "\n");
    ini.close();
    TApdComPort port;
    port.SetIniFileName(ini.fileName());
    port.SetComNumber(3);
    try {
        port.SetOpen(true);
        // Qt's lock file only binds programs that look for it; the open may succeed.
        port.SetOpen(false);
    } catch (const TPortError &e) {
        EXPECT_TRUE(e.message().contains(u"in use by sleep"_s)) << e.message().toStdString();
    }
    holder.kill();
    holder.waitForFinished();

    // A lock file of a live process, as QSerialPort leaves one, holds the device too.
    QProcess locker;
    locker.start(u"sleep"_s, {u"30"_s});
    ASSERT_TRUE(locker.waitForStarted());
    const QString lockName = u"/run/lock/LCK.."_s + Node().mid(5).replace(u'/', u'_');
    QFile lock(lockName);
    if (!lock.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        GTEST_SKIP() << "cannot write " << lockName.toStdString();
    lock.write(QByteArray::number(locker.processId()) + "\nsleep\nhost\n");
    lock.close();
    const TPortAvailability locked = CheckPortAvailability(pty.deviceA());
    EXPECT_EQ(locked.FState, TPortState::HeldElsewhere);
    EXPECT_EQ(locked.FHolderPid, locker.processId());
    locker.kill();
    locker.waitForFinished();
    EXPECT_EQ(CheckPortAvailability(pty.deviceA()).FState, TPortState::Free) << "stale lock";
    QFile::remove(lockName);
}

// Rights are checked, not tried: a device the user may not use is reported with its group and
// the cure where joining the group would help, and an open names the same.
TEST_F(PortAvailability, PermissionDeniedNamesTheGroupAndTheCure)
{
    struct stat info
    {};
    ASSERT_EQ(::stat(QFile::encodeName(Node()).constData(), &info), 0);
    const group *owner = ::getgrgid(info.st_gid);
    ASSERT_NE(owner, nullptr);
    const QString groupName = QString::fromLocal8Bit(owner->gr_name);

    // The other user reaches the node and the settings, not the test's private folders.
    const QString node = Node();
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0755), 0);
    QFile ini(shared.filePath(u"Tolvane.ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ports]\nCOM3=" + node.toUtf8() + "\n");
    ini.close();
    ASSERT_EQ(::chmod(QFile::encodeName(ini.fileName()).constData(), 0644), 0);

    const struct
    {
        mode_t mode;
        bool cure; // the group may use it: joining helps
    } cases[] = {{0000, false}, {0660, true}};
    for (const auto &c : cases) {
        ASSERT_EQ(::chmod(QFile::encodeName(node).constData(), c.mode), 0);
        TPortAvailability state;
        QString openError;
        {
            AsOrdinaryUser user;
            if (!user.Active())
                GTEST_SKIP() << "cannot act as another user";
            if (c.cure && ::getegid() == info.st_gid)
                continue;
            state = CheckPortAvailability(node);
            TApdComPort port;
            port.SetIniFileName(ini.fileName());
            port.SetComNumber(3);
            try {
                port.SetOpen(true);
            } catch (const TPortError &e) {
                openError = e.message();
            }
        }
        EXPECT_EQ(state.FState, TPortState::NoAccess) << c.mode;
        EXPECT_TRUE(state.FReason.startsWith(node + u": permission denied"_s))
            << state.FReason.toStdString();
        EXPECT_TRUE(state.FReason.contains(u"group "_s + groupName)) << state.FReason.toStdString();
        EXPECT_EQ(state.FReason.contains(
                      u"add yourself to the group %1 and log in again"_s.arg(groupName)),
                  c.cure)
            << state.FReason.toStdString();
        EXPECT_EQ(openError, u"COM3: "_s + state.FReason) << openError.toStdString();
    }
}

} // namespace
