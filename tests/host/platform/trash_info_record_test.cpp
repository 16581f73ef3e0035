/*
 * Checks how TrashInfoRecord::encodeWrittenPath() mends the Path line of a .trashinfo record. Each
 * case writes a record into a temporary trash, passes the file's path in the trash and its
 * original path, and compares the whole record afterwards. The written path is escaped only if it
 * is the original path in raw form; the last test covers records that cannot be mended.
 */
#include "host/platform/trash_info_record.h"

#include "support/case_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One record before and after; expectedPath equals writtenPath where nothing may change.
struct RecordCase {
    const char* name;
    QByteArray writtenPath; // the Path the record holds before
    QString original;       // where the file came from
    QByteArray expectedPath;
    friend void PrintTo(const RecordCase& value, std::ostream* out) { *out << value.name; }
};

class TrashInfoRecordTest : public ::testing::TestWithParam<RecordCase> {};

// A record in a trash folder of its own, as Qt leaves it: the mended one keeps every other line.
TEST_P(TrashInfoRecordTest, ThePathIsEscapedOnlyWhereItWasLeftRaw) {
    QTemporaryDir trash;
    ASSERT_TRUE(trash.isValid());
    // Only the info folder is made: the trashed file itself does not exist, and the record alone
    // is enough.
    ASSERT_TRUE(QDir(trash.path()).mkpath(QStringLiteral("info")));
    const QString pathInTrash = trash.filePath(QStringLiteral("files/a b.mkv"));
    // Head and tail are the same before and after, so a change outside the path fails the
    // comparison.
    const QByteArray head = "[Trash Info]\nPath=";
    const QByteArray tail = "\nDeletionDate=2026-12-24T10:00:00\n";
    QFile record(trash.filePath(QStringLiteral("info/a b.mkv.trashinfo")));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(head + GetParam().writtenPath + tail);
    record.close();

    // True also for the cases whose path stays as it was: it does not tell whether anything was
    // rewritten.
    EXPECT_TRUE(TrashInfoRecord::encodeWrittenPath(pathInTrash, GetParam().original));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(record.readAll(), head + GetParam().expectedPath + tail);
}

// Comparing with the original settles what the text alone cannot. "/m/%41.mkv" equals its
// original, so the percent sign is raw and becomes %25; "a%20b%25c.mkv" differs from "a b%c.mkv",
// so it is already escaped. A relative path is matched against the end of the original.
const RecordCase kRecordCases[] = {
    {"RawAbsolutePath", "/media/x/a b%c#d.mkv", QStringLiteral("/media/x/a b%c#d.mkv"),
     "/media/x/a%20b%25c%23d.mkv"},
    {"RawPathRelativeToTheTopFolderOfADisk", "x/a b.mkv", QStringLiteral("/mnt/disk/x/a b.mkv"),
     "x/a%20b.mkv"},
    {"NonAsciiAsUtf8Bytes", "/m/\xC3\xA9t\xC3\xA9.mkv", QStringLiteral("/m/été.mkv"),
     "/m/%C3%A9t%C3%A9.mkv"},
    {"AlreadyEscapedStays", "/media/x/a%20b%25c.mkv", QStringLiteral("/media/x/a b%c.mkv"),
     "/media/x/a%20b%25c.mkv"},
    {"ANameThatLooksEscapedIsEscapedAgain", "/m/%41.mkv", QStringLiteral("/m/%41.mkv"),
     "/m/%2541.mkv"},
    {"ALineBreakInTheNameIsTakenWhole", "/m/one\ntwo.mkv", QStringLiteral("/m/one\ntwo.mkv"),
     "/m/one%0Atwo.mkv"},
    {"APathOfAnotherFileStays", "/elsewhere/a b.mkv", QStringLiteral("/media/x/a b.mkv"),
     "/elsewhere/a b.mkv"},
};
INSTANTIATE_TEST_SUITE_P(Cases, TrashInfoRecordTest, ::testing::ValuesIn(kRecordCases),
                         testing_support::CaseName{});

TEST(TrashInfoRecord, AMissingOrShapelessRecordIsReportedAndLeftAlone) {
    QTemporaryDir trash;
    ASSERT_TRUE(trash.isValid());
    const QString pathInTrash = trash.filePath(QStringLiteral("files/a.mkv"));
    // Not even the info folder exists yet, so there is no record to open.
    EXPECT_FALSE(TrashInfoRecord::encodeWrittenPath(pathInTrash, QStringLiteral("/m/a.mkv")));

    ASSERT_TRUE(QDir(trash.path()).mkpath(QStringLiteral("info")));
    QFile record(TrashInfoRecord::recordPathOf(pathInTrash));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    // The raw path matches the original, but Path does not directly follow the header, so the
    // record is refused.
    record.write("[Trash Info]\nDeletionDate=2026-12-24T10:00:00\nPath=/m/a b.mkv\n");
    record.close();
    EXPECT_FALSE(TrashInfoRecord::encodeWrittenPath(pathInTrash, QStringLiteral("/m/a b.mkv")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // A refusal must leave the record unchanged byte for byte.
    EXPECT_EQ(record.readAll(),
              "[Trash Info]\nDeletionDate=2026-12-24T10:00:00\nPath=/m/a b.mkv\n");
}

} // namespace
