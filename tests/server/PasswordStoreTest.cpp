/*
 * Tests PasswordStore's file format and its failure handling. A saved file is 21 fixed-size
 * records of 554 bytes: a header, then ten read-only and ten read-write entries, each enciphered
 * on its own so the test Cipher helpers can decode any single record. On save, entries are cut to
 * 20 characters. On load, only non-empty texts are kept, matching is case-sensitive, and reading
 * stops at the first record that fails to decode.
 */
#include <core/PasswordStore.h>

#include "Cipher.h"

#include <support/TempDir.h>

#include <QFile>

#include <gtest/gtest.h>

using lmt::server::PasswordStore;

using lmt::test::ReadFile;
using lmt::test::WriteFile;

TEST(PasswordStore, SavesTwentyOneRecordsAndLoadsThemBack) {
    lmt::test::TempDir dir;
    const QString path = dir.filePath("LMT9.SPF");
    PasswordStore store;
    ASSERT_TRUE(store.Save(path, {"alpha", "beta", "gamma", "Delta"},
                           {"writer", "a-password-longer-than-twenty"}));
    const QByteArray file = ReadFile(path);
    // 21 × 554 = 11634 bytes; because every record has the same size, the offsets below are
    // multiples of 554.
    ASSERT_EQ(file.size(), 21 * 554);

    // Each record deciphers on its own: header, R+entry x10, W+entry x10.
    QByteArray text;
    ASSERT_TRUE(lmt::ExtractData(QString::fromLatin1(file.mid(0, 554)), text));
    EXPECT_EQ(text, "LUMOR LMT9 Server password file");
    ASSERT_TRUE(lmt::ExtractData(QString::fromLatin1(file.mid(554 * 2, 554)), text));
    EXPECT_EQ(text, "Rbeta");
    ASSERT_TRUE(lmt::ExtractData(QString::fromLatin1(file.mid(554 * 10, 554)), text));
    EXPECT_EQ(text, "R");
    // Record 12 is the second read-write entry: W followed by the first 20 characters of the long
    // password.
    ASSERT_TRUE(lmt::ExtractData(QString::fromLatin1(file.mid(554 * 12, 554)), text));
    EXPECT_EQ(text, "Wa-password-longer-th");

    PasswordStore loaded;
    loaded.Load(path);
    EXPECT_EQ(loaded.ReadOnlyTexts(), QStringList({"alpha", "beta", "gamma", "Delta"}));
    EXPECT_EQ(loaded.ReadWriteTexts(), QStringList({"writer", "a-password-longer-th"}));
    // ReadOnly() holds all ten slots, empty ones included, while ReadOnlyTexts() lists only the
    // filled ones.
    EXPECT_EQ(loaded.ReadOnly().size(), 10);
    EXPECT_TRUE(loaded.IsReadOnly("Delta"));
    EXPECT_FALSE(loaded.IsReadOnly("delta")); // exact case
    EXPECT_FALSE(loaded.IsReadOnly(""));      // empty entries never match
    EXPECT_TRUE(loaded.IsReadWrite("writer"));
}

TEST(PasswordStore, CorruptedFifthRecordKeepsRecordsTwoToFour) {
    lmt::test::TempDir dir;
    const QString path = dir.filePath("LMT9.SPF");
    PasswordStore store;
    ASSERT_TRUE(store.Save(path, {"one", "two", "three", "four", "five"}, {"rw"}));
    QByteArray file = ReadFile(path);
    // Offset 2316 falls in record index 4, which holds four. Records after it are not loaded
    // either, so five and the read-write entry are lost as well.
    const int digit = 554 * 4 + 100; // inside record 5
    // The byte is always changed: a '0' becomes '1' and anything else becomes '0'.
    file[digit] = file[digit] == '0' ? '1' : '0';
    WriteFile(path, file);

    PasswordStore loaded;
    loaded.Load(path);
    EXPECT_EQ(loaded.ReadOnlyTexts(), QStringList({"one", "two", "three"}));
    EXPECT_TRUE(loaded.ReadWriteTexts().isEmpty());
}

TEST(PasswordStore, MissingFileOrWrongHeaderGivesNoPasswords) {
    lmt::test::TempDir dir;
    PasswordStore store;
    store.Load(dir.filePath("none.SPF"));
    EXPECT_TRUE(store.ReadOnly().isEmpty());

    const QString path = dir.filePath("bad.SPF");
    QString text = lmt::EncodePassword("Some other file", 261);
    for (int i = 0; i < 20; ++i)
        text += lmt::EncodePassword("Rsecret", 261);
    WriteFile(path, text.toLatin1());
    // Twenty valid entries behind a wrong header still load nothing.
    store.Load(path);
    EXPECT_TRUE(store.ReadOnly().isEmpty());
    EXPECT_FALSE(store.IsReadOnly("secret"));
}

TEST(PasswordStore, FailedSaveKeepsListsAndFile) {
    lmt::test::TempDir dir;
    const QString path = dir.filePath("LMT9.SPF");
    PasswordStore store;
    ASSERT_TRUE(store.Save(path, {"kept"}, {}));
    QString error;
    // The directory does not exist, so the save fails, fills error, and leaves the earlier
    // in-memory lists in place.
    EXPECT_FALSE(store.Save(dir.filePath("missing/LMT9.SPF"), {"new"}, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(store.IsReadOnly("kept"));
    EXPECT_FALSE(store.IsReadOnly("new"));
}

TEST(PasswordStore, TheFileIsTheOwnersOnly) {
    lmt::test::TempDir dir;
    const QString path = dir.filePath("LMT9.SPF");
    WriteFile(path, "old");
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                     QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path, all));
    PasswordStore store;
    ASSERT_TRUE(store.Save(path, {"reader"}, {"writer"}));
    // After saving over a file with wider permissions, only owner read and owner write remain
    // among the owner, group and other read/write bits.
    EXPECT_EQ(QFile::permissions(path) & (all | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
