#include <core/StalePortLock.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using lmt::config::StalePortLock;

namespace {
void WriteLock(const QString& path, const QByteArray& content, int ageSeconds) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                 QFileDevice::FileModificationTime));
}
} // namespace

TEST(StalePortLock, OnlyALockWhoseOwnerIsGoneIsTaken) {
    EXPECT_EQ(StalePortLock::LockFileName("/dev/pts/3"), "LCK..pts_3");
    EXPECT_EQ(StalePortLock::LockFileName("ttyUSB0"), "LCK..ttyUSB0");
    QTemporaryDir first, second;
    const QString path = second.filePath("LCK..ttyUSB0");
    struct Row {
        const char* name;
        QByteArray content;
        int ageSeconds;
        bool taken;
    } rows[] = {
        {"empty and old", "", 5, true},
        {"empty and new: its owner is writing", "", 0, false},
        {"owner runs", QByteArray::number(qint64(::getpid())) + "\nlmtconfig\nhost\n", 100, false},
        {"owner gone", "999999999\nlmtconfig\nhost\n", 0, true},
        {"not a number", "x\n", 100, false},
    };
    for (const Row& r : rows) {
        WriteLock(path, r.content, r.ageSeconds);
        const QString removed =
            StalePortLock::Remove("/dev/ttyUSB0", {first.path(), second.path()});
        EXPECT_EQ(removed, r.taken ? path : QString()) << r.name;
        EXPECT_EQ(QFile::exists(path), !r.taken) << r.name;
        QFile::remove(path);
    }
}
