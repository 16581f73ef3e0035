/*
 * Checks the file jobs against real files in the folders that the shared fixture provides. A test
 * writes its files, calls one static FileJobs function and compares both the encoded answer and
 * what is left on disk. Copies answer a count, while moves and renames answer the source paths
 * that were dealt with; the trash listing answers a list of maps. Refused work shows as a zero
 * count or an empty list, not as an exception.
 */
#include "host/file_jobs.h"

#include "engine/files_channel_names.h"

#include "host/platform/freedesktop_trash.h"

#include "support/file_test_folders.h"

#include <QFileInfo>

namespace fc = engine::files_channel;

namespace {

class FileJobsTest : public FileTestFolders {};

// The value must be a list holding only strings, since neither pointer is checked before use.
QStringList texts(const engine::EncodableValue& value) {
    QStringList list;
    for (const engine::EncodableValue& element : *value.asList()) {
        list.append(*element.asString());
    }
    return list;
}

TEST_F(FileJobsTest, ACopyOrMoveLeavesOutWhatIsTakenAndTellsTheBytes) {
    const QString into = home.filePath(QStringLiteral("Trips"));
    QDir().mkpath(into);
    const QString a = writeFile(media + QStringLiteral("/a.mp4"), 1000);
    const QString b = writeFile(media + QStringLiteral("/b.mp4"), 3000);
    // One byte already holds the name b.mp4 in the target; its size of 1 after the copy proves
    // that it was not overwritten.
    writeFile(into + QStringLiteral("/b.mp4"), 1, 'x');
    std::int64_t lastDone = -1;
    std::int64_t lastTotal = -1;
    const auto progress = [&](std::int64_t done, std::int64_t total) {
        lastDone = done;
        lastTotal = total;
    };
    const engine::EncodableValue copied =
        FileJobs::transfer({a, b, media + QStringLiteral("/gone.mp4")}, into, false, {}, progress);
    EXPECT_EQ(copied.asInteger(), std::optional<std::int64_t>(1));
    // The total counts the taken b.mp4 too, 1000 + 3000, while the missing source adds nothing;
    // only a.mp4 is copied, so the done count ends at 1000.
    EXPECT_EQ(lastTotal, 4000);
    EXPECT_EQ(lastDone, 1000);
    EXPECT_EQ(QFileInfo(into + QStringLiteral("/b.mp4")).size(), 1);

    // Without this, the copy made above would hold the name and the move would leave a.mp4 out as
    // well.
    QFile::remove(into + QStringLiteral("/a.mp4"));
    const engine::EncodableValue moved = FileJobs::transfer({a, b}, into + u'/', true, {});
    EXPECT_EQ(texts(moved), QStringList{a});
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
}

TEST_F(FileJobsTest, ACancelledCopyEndsTheBatchAndLeavesNoPartialFile) {
    const QString into = home.filePath(QStringLiteral("Trips"));
    QDir().mkpath(into);
    const QString first = writeFile(media + QStringLiteral("/first.mp4"), 12 * 1024 * 1024);
    const QString second = writeFile(media + QStringLiteral("/second.mp4"), 1000);
    std::stop_source cancel;
    // The user cancels as soon as the first bytes are told.
    const auto progress = [&](std::int64_t, std::int64_t) { cancel.request_stop(); };
    const engine::EncodableValue copied =
        FileJobs::transfer({first, second}, into, false, cancel.get_token(), progress);
    EXPECT_EQ(copied.asInteger(), std::optional<std::int64_t>(0));
    // Hidden entries are listed too, so a partial file under a dot name would also be found.
    EXPECT_TRUE(
        QDir(into).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QFileInfo(first).size(), 12 * 1024 * 1024);
}

TEST_F(FileJobsTest, NoTransferIntoAPathThatIsNotAPlainFolder) {
    const QString a = writeFile(media + QStringLiteral("/a.mp4"), 10);
    for (const QString& folder : {media + QStringLiteral("/../Videos"), QStringLiteral("Videos/"),
                                  media + QStringLiteral("/missing")}) {
        EXPECT_TRUE(texts(FileJobs::transfer({a}, folder, true, {})).isEmpty())
            << folder.toStdString();
        EXPECT_EQ(FileJobs::transfer({a}, folder, false, {}).asInteger(),
                  std::optional<std::int64_t>(0));
    }
    EXPECT_TRUE(QFileInfo::exists(a));
}

TEST_F(FileJobsTest, RenameKeepsTheExtensionAndTheFolder) {
    const QString clip = writeFile(media + QStringLiteral("/clip.mp4"), 10);
    // In turn: another extension, none, nothing but the extension, a way out of the folder, and a
    // subfolder.
    for (const QString& name :
         {QStringLiteral("holiday.mkv"), QStringLiteral("holiday"), QStringLiteral(".mp4"),
          QStringLiteral("../holiday.mp4"), QStringLiteral("a/b.mp4")}) {
        EXPECT_TRUE(texts(FileJobs::renameVideo({clip}, name)).isEmpty()) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(clip));
    // The answer names the old path, not the new one.
    EXPECT_EQ(texts(FileJobs::renameVideo({clip}, QStringLiteral("holiday.mp4"))),
              QStringList{clip});
    EXPECT_TRUE(QFileInfo::exists(media + QStringLiteral("/holiday.mp4")));
}

TEST_F(FileJobsTest, TrashedVideosAreMapsOfTheChannel) {
    const QString clip = writeFile(media + QStringLiteral("/clip.mp4"), 77);
    ASSERT_EQ(FreedesktopTrash().recycle({clip}), QStringList{clip});
    // The upper-case filter matches clip.mp4, so extensions are compared without regard to case.
    const engine::EncodableValue listed = FileJobs::trashedVideos({media}, {QStringLiteral("MP4")});
    ASSERT_EQ(listed.asList()->size(), 1u);
    const engine::EncodableMap& map = *listed.asList()->front().asMap();
    EXPECT_EQ(*map.find(fc::kName)->asString(), QStringLiteral("clip.mp4"));
    EXPECT_EQ(map.find(fc::kSize)->asInteger(), std::optional<std::int64_t>(77));
    EXPECT_TRUE(map.find(fc::kId)->asString()->endsWith(QStringLiteral("/Trash/files/clip.mp4")));
    EXPECT_NEAR(double(*map.find(fc::kDeleted)->asInteger()),
                double(QDateTime::currentSecsSinceEpoch()), 5.0);
}

} // namespace
