/*
 * Tests how StalePortLock names a port's lock file, reads the owner's process id from the lock's
 * bytes, and judges a lock found in a given folder. Clear reports Free when there is no lock,
 * Removed when it deleted a stale one, Held when the owner runs or an empty lock is still new, and
 * Refused, with a reason, otherwise. The helpers write lock contents in the text and binary forms,
 * and backdate the file so that its age can be tested. ClearWithin runs Clear on another thread,
 * so a judgement that blocks fails the test instead of hanging it. The last test checks that
 * OpenPort honours the same verdicts.
 */
#include <core/CommandLink.h>
#include <core/PortAccess.h>
#include <core/StalePortLock.h>

#include <support/FakeSerialLine.h>
#include <support/ScriptedPrompts.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using lmt::config::PortLock;
using lmt::config::StalePortLock;

namespace {

// No process has this id: ids stay below the kernel's largest pid_max, 2^22.
constexpr qint64 GonePid = 4194304;

// Writes the id as the four bytes of a 32-bit integer in host byte order, which is the binary lock
// form; larger ids are cut to 32 bits.
QByteArray Binary(qint64 pid) {
    const std::int32_t value = std::int32_t(pid);
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

// Writes ten characters, right-aligned, then a newline. For example, 1234 becomes six blanks
// followed by 1234, as in the first row of the parser table.
QByteArray Uucp(qint64 pid) {
    return QByteArray::number(pid).rightJustified(10, ' ') + '\n';
}

// Sets the modification time ageSeconds into the past, because an empty lock is judged by its age.
// A failed ASSERT here only leaves this helper, so the calling test continues.
void WriteLock(const QString& path, const QByteArray& content, int ageSeconds) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                 QFileDevice::FileModificationTime));
}

// Clear() on a lock a hostile user may have planted must return; should it
// ever wait on a FIFO again, the writer opened here releases it and the case fails.
PortLock ClearWithin(const QString& port, const QString& folder, const QString& lockPath) {
    // The lambda's references stay valid because this function waits for the result before it
    // returns.
    auto result =
        std::async(std::launch::async, [&] { return StalePortLock::Clear(port, folder); });
    if (result.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_NONBLOCK);
        // Once the writer is open, wait() lets the unblocked Clear finish before its outcome is
        // read.
        result.wait();
        if (fd >= 0)
            ::close(fd);
        ADD_FAILURE() << "judging the lock " << lockPath.toStdString() << " blocked";
    }
    // get() also rethrows anything that Clear threw.
    return result.get();
}

} // namespace

TEST(StalePortLock, LockFileNameAndOwner) {
    // A leading /dev/ is dropped, every remaining slash becomes an underscore, and LCK.. goes in
    // front. For example, /tmp/lmt67 gives LCK.._tmp_lmt67.
    EXPECT_EQ(StalePortLock::LockFileName("/dev/pts/3"), "LCK..pts_3");
    EXPECT_EQ(StalePortLock::LockFileName("ttyUSB0"), "LCK..ttyUSB0");
    EXPECT_EQ(StalePortLock::LockFileName("/tmp/lmt67"), "LCK.._tmp_lmt67");
    // ParseOwner returns 0 for anything that is not a single positive id: a sign, letters, blanks
    // only, zero, or eleven digits.
    const struct {
        QByteArray bytes;
        qint64 pid;
    } rows[] = {
        {"      1234\n", 1234},            // UUCP/HDB text
        {"1234\nlmtconfig\nhost\n", 1234}, // the serial library's own
        {"1234", 1234},
        {Binary(1234), 1234}, // HDB binary
        {Binary(-7), 0},
        {Binary(4194305), 0}, // no process id: four bytes of text
        {"", 0},
        {"   \n", 0},
        {"lmtconfig\n", 0},
        {"12a\n", 0},
        {"-1\n", 0}, // kill(-1, 0) would ask about every process
        {"0\n", 0},
        {"12345678901\n", 0},
    };
    // The bytes are printed as hex because the binary rows are not readable text.
    for (const auto& r : rows)
        EXPECT_EQ(StalePortLock::ParseOwner(r.bytes), r.pid) << r.bytes.toHex().toStdString();
}

TEST(StalePortLock, OnlyALockWhoseOwnerIsGoneIsTaken) {
    QTemporaryDir folder;
    const QString path = folder.filePath("LCK..ttyUSB0");
    using S = PortLock::State;
    // An empty lock's outcome depends on its age: one 5 s old is removed, a new one is held. A
    // lock naming a live process is held at any age, even one run by another user, and a lock
    // naming a gone process is removed even when it is new.
    const struct Row {
        const char* name;
        QByteArray content;
        int ageSeconds;
        S outcome;
    } rows[] = {
        {"empty and old", "", 5, S::Removed},
        {"empty and new: its owner is writing", "", 0, S::Held},
        {"owner runs", QByteArray::number(qint64(::getpid())) + "\nlmtconfig\nhost\n", 100,
         S::Held},
        {"owner runs, UUCP text", Uucp(::getpid()), 100, S::Held},
        {"owner runs, binary", Binary(::getpid()), 100, S::Held},
        {"init's, another user's for most", Uucp(1), 100, S::Held},
        {"owner gone", QByteArray::number(GonePid) + "\nlmtconfig\nhost\n", 0, S::Removed},
        {"owner gone, UUCP text", Uucp(GonePid), 0, S::Removed},
        {"owner gone, binary", Binary(GonePid), 0, S::Removed},
        {"names no process", "x\n", 100, S::Refused},
        {"a negative id", "-1\n", 100, S::Refused},
    };
    for (const Row& r : rows) {
        WriteLock(path, r.content, r.ageSeconds);
        // The port's /dev/ prefix is dropped, so Clear looks for LCK..ttyUSB0 in the folder.
        const PortLock lock = StalePortLock::Clear("/dev/ttyUSB0", folder.path());
        EXPECT_EQ(lock.Outcome, r.outcome) << r.name;
        EXPECT_EQ(lock.Path, path) << r.name;
        // Only a Removed lock is gone from disk, and only a Refused lock carries a reason.
        EXPECT_EQ(QFile::exists(path), r.outcome != S::Removed) << r.name;
        EXPECT_EQ(lock.Reason.isEmpty(), r.outcome != S::Refused) << r.name;
        // Each row starts from an empty folder, and with no file at all Clear reports Free.
        QFile::remove(path);
    }
    EXPECT_EQ(StalePortLock::Clear("/dev/ttyUSB0", folder.path()).Outcome, S::Free);
}

// What another user can put in the world-writable lock folder instead of a
// file: each is left alone, refused with a reason, and judged without waiting.
TEST(StalePortLock, WhatIsNoRegularFileIsLeftAlone) {
    QTemporaryDir folder;
    const QString path = folder.filePath("LCK..ttyS0");
    // The target reads as a stale lock, so following the link would delete it; the final check
    // that target still exists rules that out.
    const QString target = folder.filePath("target");
    WriteLock(target, Uucp(GonePid), 100);
    const struct {
        const char* name;
        std::function<bool()> plant;
        const char* reason;
    } rows[] = {
        {"FIFO", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0; },
         "is not a regular file"},
        {"directory", [&] { return QDir().mkdir(path); }, "is not a regular file"},
        {"link to a stale lock", [&] { return QFile::link(target, path); }, "is a symbolic link"},
    };
    for (const auto& r : rows) {
        ASSERT_TRUE(r.plant()) << r.name;
        const PortLock lock = ClearWithin("ttyS0", folder.path(), path);
        EXPECT_EQ(lock.Outcome, PortLock::State::Refused) << r.name;
        EXPECT_TRUE(lock.Reason.contains(path)) << lock.Reason.toStdString();
        EXPECT_TRUE(lock.Reason.contains(QLatin1String(r.reason))) << lock.Reason.toStdString();
        // isSymLink also covers a link whose target has gone, which exists() would report as
        // missing.
        EXPECT_TRUE(QFileInfo(path).exists() || QFileInfo(path).isSymLink()) << r.name;
        // remove() clears a FIFO or a link and rmdir() clears the directory; each row needs only
        // one of the two.
        QFile::remove(path);
        QDir().rmdir(path);
    }
    EXPECT_TRUE(QFile::exists(target));
}

// The port is not opened while its lock is kept, and the user is told why.
TEST(StalePortLock, OpenPortHonoursTheLock) {
    QTemporaryDir folder;
    // The port path is an empty plain file so that it exists, and the lock name is derived from
    // its full path.
    const QString port = folder.filePath("ttyFake"); // a device that exists
    WriteLock(port, {}, 0);
    const QString path = folder.filePath(StalePortLock::LockFileName(port));
    // A stale lock is cleared silently and the port opens. A kept lock and a FIFO each give one
    // Error prompt, captioned Error and Error! respectively.
    const struct {
        const char* name;
        std::function<void()> plant;
        const char* caption;
        const char* text; // a part of it
        bool opens;
    } rows[] = {
        {"no lock", [] {}, nullptr, nullptr, true},
        {"stale lock", [&] { WriteLock(path, Uucp(GonePid), 0); }, nullptr, nullptr, true},
        {"owner runs", [&] { WriteLock(path, Uucp(::getpid()), 100); }, "Error",
         "This port is already opened!", false},
        {"FIFO", [&] { ::mkfifo(QFile::encodeName(path).constData(), 0666); }, "Error!",
         "is not a regular file; remove it if no program uses the port.", false},
    };
    for (const auto& r : rows) {
        r.plant();
        lmt::FakeSerialLine line;
        lmt::config::CommandLink link(line);
        lmt::ScriptedPrompts prompts;
        // The fourth argument is the folder where OpenPort looks for the lock.
        EXPECT_EQ(lmt::config::OpenPort(link, port, prompts, folder.path()), r.opens) << r.name;
        // line.opened stays empty whenever OpenPort refuses, so the lock is judged before the line
        // is opened.
        EXPECT_EQ(line.opened.isEmpty(), !r.opens) << r.name;
        if (r.caption) {
            ASSERT_EQ(prompts.Log().size(), 1) << r.name;
            EXPECT_EQ(prompts.Log().first().kind, lmt::Prompts::Kind::Error);
            EXPECT_EQ(prompts.Log().first().caption, QLatin1String(r.caption)) << r.name;
            EXPECT_TRUE(prompts.Log().first().text.contains(QLatin1String(r.text)))
                << prompts.Log().first().text.toStdString();
        } else {
            EXPECT_TRUE(prompts.Log().isEmpty()) << r.name;
        }
        // The lock goes after each row, while the port file stays for all rows.
        QFile::remove(path);
    }
}
