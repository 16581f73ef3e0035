// The desktop's download service against our own HTTP server on loopback, into temporary
// Downloads and Music folders.

#include "httplib_server.h"

#include "app/l10n/app_strings.h"
#include "app/network/part_file_writer.h"
#include "app/network/stream_download.h"
#include "app/network/stream_downloads.h"

#include "support/run_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

using network_test::HttplibServer;
using testing_support::runTask;
using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

// Makes a body whose pattern repeats after 251 bytes, a length that does not divide the chunk
// sizes. Byte 16384 is therefore 232 and not 0 as at the start, so a lost or swapped chunk changes
// the content instead of going unnoticed.
std::string bytes(int size) {
    std::string body(size_t(size), '\0');
    for (int i = 0; i < size; ++i) {
        body[size_t(i)] = char(i * 7 % 251);
    }
    return body;
}

// Points the process-wide download service at temporary folders and a recording notifier, and
// scripts a server with one route per kind of outcome. Most tests go through download(), which
// starts one download and waits for its end; the others call start themselves because they need to
// act before it ends.
class StreamDownloadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(videos.isValid() && music.isValid());
        StreamDownloads::instance().setFoldersForTesting(videos.path(), music.path());
        // Keeps each notification as "summary: text", the form in which the tests compare them.
        StreamDownloads::instance().setNotifierForTesting(
            [this](const QString& summary, const QString& text) {
                notes.append(summary + u": "_qs + text);
            });
        server.routes().Get("/film.mp4",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                // Written by the server while it handles the request, so a test
                                // reads it only after the download has ended.
                                agent = request.get_header_value("User-Agent");
                                response.set_content(body, "video/mp4");
                            });
        server.routes().Get("/song.mp3",
                            [this](const httplib::Request&, httplib::Response& response) {
                                response.set_content(body, "audio/mpeg");
                            });
        server.routes().Get(
            "/missing.mp4",
            [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        // Announces a length, sends a part and hangs up.
        server.routes().Get(
            "/dropped.mp4", [](const httplib::Request&, httplib::Response& response) {
                response.set_content_provider(100000, "video/mp4",
                                              [](size_t offset, size_t, httplib::DataSink& sink) {
                                                  // The first call, at offset 0, sends 4096 of the
                                                  // announced 100000 bytes. The second comes with
                                                  // offset 4096 and returns false, which breaks the
                                                  // transfer off.
                                                  if (offset > 0) {
                                                      return false;
                                                  }
                                                  static const std::string part = bytes(4096);
                                                  sink.write(part.data(), part.size());
                                                  return true;
                                              });
            });
        // A few megabytes in many small chunks, a little apart, as a real network delivers them.
        server.routes().Get("/paced.mkv", [this](const httplib::Request&,
                                                 httplib::Response& response) {
            response.set_content_provider(paced.size(), "video/x-matroska",
                                          [this](size_t offset, size_t, httplib::DataSink& sink) {
                                              // The body is 123 bytes longer than 256 whole
                                              // chunks, so the last piece is a short one and min
                                              // keeps it from reading past the end.
                                              const size_t size =
                                                  std::min(kPacedChunk, paced.size() - offset);
                                              sink.write(paced.data() + offset, size);
                                              return server.pause(std::chrono::milliseconds(1));
                                          });
        });
        // More than any disk has.
        server.routes().Get(
            "/huge.mp4", [this](const httplib::Request&, httplib::Response& response) {
                // Announces 4 PiB, but the pieces sent are only 4096 bytes each, so the size
                // matters to the client and costs the server nothing.
                response.set_content_provider(size_t(1) << 52, "video/mp4",
                                              [this](size_t, size_t, httplib::DataSink& sink) {
                                                  static const std::string part = bytes(4096);
                                                  sink.write(part.data(), part.size());
                                                  // Ends when the server stops, whoever reads.
                                                  return server.pause(std::chrono::milliseconds(5));
                                              });
            });
        // Started last, when all routes are in place.
        server.start();
    }

    void TearDown() override {
        // The ended downloads' network clients go now, closing their connections before the
        // server stops.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The service outlives the fixture. Its notifier captures this fixture, so leaving it set
        // would let a later notification write to a destroyed object.
        StreamDownloads::instance().setFoldersForTesting(QString(), QString());
        StreamDownloads::instance().setNotifierForTesting({});
    }

    // Starts through StreamDownload::start and waits for the end; the path, empty on failure.
    QString download(const QString& path, const QString& name,
                     StreamDownload::Headers headers = {}) {
        // The spy is made before the start, so that even a download that ends at once is counted.
        QSignalSpy finished(&StreamDownloads::instance(), &StreamDownloads::finished);
        // The started task tells only whether the download was taken on; its outcome arrives later
        // through finished.
        EXPECT_TRUE(runTask(StreamDownload::start(server.url(path), name, headers)));
        EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }, 10s));
        // The path is the signal's second argument. After a timeout there is no signal to read, so
        // the result is empty as for a failure.
        return finished.isEmpty() ? QString() : finished[0][1].toString();
    }

    // Sorted by name, so that a test can compare the whole list whatever order the files were made
    // in.
    static QStringList filesIn(const QTemporaryDir& dir) {
        return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir videos;
    QTemporaryDir music;
    HttplibServer server;
    static constexpr size_t kPacedChunk = 16 * 1024;
    static constexpr int kPacedChunks = 256;
    std::string body = bytes(300000);
    std::string paced = bytes(int(kPacedChunk) * kPacedChunks + 123);
    std::string agent;
    QStringList notes;
};

// The second download has the same name as a finished file, so it must move to "My film (2).mp4"
// and leave the first in place. In the sorted list the numbered one comes first, as a space sorts
// before a dot.
TEST_F(StreamDownloadsTest, AVideoLandsWithItsNameAndBytesAndASecondOneGetsTheNextName) {
    const QString first =
        download(u"/film.mp4"_qs, u"My film.mp4"_qs, {{u"User-Agent"_qs, u"Tester/1"_qs}});
    EXPECT_EQ(first, QDir(videos.path()).filePath(u"My film.mp4"_qs));
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), body);
    EXPECT_EQ(agent, "Tester/1");

    const QString second = download(u"/film.mp4"_qs, u"My film.mp4"_qs);
    EXPECT_EQ(second, QDir(videos.path()).filePath(u"My film (2).mp4"_qs));
    EXPECT_EQ(filesIn(videos), (QStringList{u"My film (2).mp4"_qs, u"My film.mp4"_qs}));
    EXPECT_EQ(notes.last(), AppStrings::current().downloadFinished() + u": My film (2).mp4"_qs);
    EXPECT_TRUE(StreamDownloads::instance().active().isEmpty());
}

TEST_F(StreamDownloadsTest, AFewMegabytesInManyChunksLandWholeWithFewProgressChanges) {
    QSignalSpy changes(&StreamDownloads::instance(), &StreamDownloads::activeChanged);
    QElapsedTimer clock;
    clock.start();
    const QString path = download(u"/paced.mkv"_qs, u"Paced.mkv"_qs);
    const qint64 elapsed = clock.elapsed();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A plain truth check, because comparing with EXPECT_EQ would print megabytes when the bytes
    // differ.
    EXPECT_TRUE(file.readAll().toStdString() == paced) << "the file differs from what was sent";
    // The start, one per interval while bytes came, the end.
    const qint64 bound = 3 + elapsed / StreamDownloads::kProgressInterval.count();
    // This bound grows with the time taken, so a slow run could let almost anything pass. The next
    // check adds a fixed one: 256 / 3 is 85, so fewer than 85 changes for 257 chunks, far from one
    // per chunk.
    EXPECT_LE(changes.count(), bound) << "in " << elapsed << " ms";
    EXPECT_LT(changes.count(), kPacedChunks / 3) << "in " << elapsed << " ms";
}

// The second start does not wait for the first to end, so a free name has to be claimed at the
// start and not when a file is complete.
TEST_F(StreamDownloadsTest, TwoAtOnceOfOneNameNeverShareAFile) {
    QSignalSpy finished(&StreamDownloads::instance(), &StreamDownloads::finished);
    EXPECT_TRUE(runTask(StreamDownload::start(server.url(u"/film.mp4"_qs), u"Same.mp4"_qs)));
    EXPECT_TRUE(runTask(StreamDownload::start(server.url(u"/film.mp4"_qs), u"Same.mp4"_qs)));
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }, 10s));
    EXPECT_EQ(filesIn(videos), (QStringList{u"Same (2).mp4"_qs, u"Same.mp4"_qs}));
    // Two names alone would not show that both files are whole, so the sizes are checked too.
    for (const QString& name : filesIn(videos)) {
        EXPECT_EQ(QFileInfo(QDir(videos.path()).filePath(name)).size(), qint64(body.size()));
    }
}

// The video folder must stay empty, which also rules out a leftover there.
TEST_F(StreamDownloadsTest, ASongGoesToTheMusicFolder) {
    const QString path = download(u"/song.mp3"_qs, u"Tune.mp3"_qs);
    EXPECT_EQ(path, QDir(music.path()).filePath(u"Tune.mp3"_qs));
    EXPECT_TRUE(filesIn(videos).isEmpty());
}

TEST_F(StreamDownloadsTest, FailuresLeaveNoPartFileAndSaySo) {
    struct Case {
        const char* path;
        QString note;
    };
    // The three cases are a transfer cut short, an error status and a size that cannot fit. Only
    // the last has a message of its own; all use one file name, so a leftover from one case would
    // show in the next.
    for (const Case& c : {Case{"/dropped.mp4", AppStrings::current().downloadFailed()},
                          Case{"/missing.mp4", AppStrings::current().downloadFailed()},
                          Case{"/huge.mp4", AppStrings::current().downloadNoSpace()}}) {
        SCOPED_TRACE(c.path);
        // The fixture lives through all three cases, so earlier notes would spoil the count below.
        notes.clear();
        EXPECT_EQ(download(QString::fromLatin1(c.path), u"Broken.mp4"_qs), QString());
        EXPECT_TRUE(filesIn(videos).isEmpty()) << filesIn(videos).join(u' ').toStdString();
        // Stops before the index below if no note came.
        ASSERT_EQ(notes.size(), 1);
        EXPECT_EQ(notes[0], c.note + u": Broken.mp4"_qs);
    }
}

// Uses the huge body because it cannot complete before the cancel, so the download is sure to be
// active.
TEST_F(StreamDownloadsTest, CancelStopsAndRemovesThePart) {
    QSignalSpy finished(&StreamDownloads::instance(), &StreamDownloads::finished);
    ASSERT_TRUE(runTask(StreamDownload::start(server.url(u"/huge.mp4"_qs), u"Big.mkv"_qs)));
    const QVariantList active = StreamDownloads::instance().active();
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active[0].toMap().value(u"name"_qs).toString(), u"Big.mkv"_qs);
    StreamDownloads::instance().cancel(active[0].toMap().value(u"id"_qs).toInt());
    // The event loop does not run between the cancel and this check, so cancel has to emit
    // finished and remove the part file before it returns.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(filesIn(videos).isEmpty());
    EXPECT_TRUE(notes.isEmpty()) << "a cancel needs no notification";
}

// Each start breaks one rule only: a good name with a file address, then a good address with a
// name that leads to the parent folder. Both must be refused without leaving an active entry.
TEST_F(StreamDownloadsTest, OnlyHttpAddressesAndPlainNamesStart) {
    EXPECT_FALSE(runTask(StreamDownload::start(QUrl(u"file:///etc/passwd"_qs), u"x.mp4"_qs)));
    EXPECT_FALSE(runTask(StreamDownload::start(server.url(u"/film.mp4"_qs), u"../x.mp4"_qs)));
    EXPECT_TRUE(StreamDownloads::instance().active().isEmpty());
}

// The writer on a thread of its own: the chunks in order, and a disk that refuses them.
TEST(PartFileWriterTest, WritesTheChunksInOrderOrSaysTheDiskRefused) {
    QTemporaryDir folder;
    struct Case {
        const char* name;
        QString path;
        QIODevice::OpenMode mode;
        bool closesOk;
    };
    const QString fresh = QDir(folder.path()).filePath(u"film.mkv.part"_qs);
    // /dev/full is a Linux device that opens normally but fails writes for lack of space, so the
    // error can only come up while writing or closing. NewOnly makes the open fail if the file
    // already exists.
    for (const Case& c :
         {Case{"a new file", fresh, QIODevice::WriteOnly | QIODevice::NewOnly, true},
          Case{"a full disk", u"/dev/full"_qs, QIODevice::WriteOnly, false}}) {
        SCOPED_TRACE(c.name);
        auto file = std::make_unique<QFile>(c.path);
        ASSERT_TRUE(file->open(c.mode));
        QThread thread;
        thread.start();
        // Made without a parent, since Qt does not move an object that has one to another thread.
        auto* writer = new PartFileWriter(std::move(file));
        writer->moveToThread(&thread);
        QSignalSpy closed(writer, &PartFileWriter::closed);
        QSignalSpy written(writer, &PartFileWriter::written);
        std::string sent;
        for (int i = 0; i < 40; ++i) {
            // The sizes run from 5000 to 5039, so chunks written in the wrong order would not line
            // up with what was sent.
            const std::string chunk = bytes(5000 + i);
            sent += chunk;
            writer->write(QByteArray::fromStdString(chunk));
        }
        writer->finish();
        EXPECT_TRUE(waitUntil([&] { return closed.count() == 1; }, 10s));
        thread.quit();
        // Once the thread has ended, the writer can no longer emit from it, so the counts below
        // are final.
        thread.wait();
        // Holds for the full disk too: a refused chunk is still reported as dealt with, and the
        // failure shows only in the closed signal.
        EXPECT_EQ(written.count(), 40);
        ASSERT_EQ(closed.count(), 1);
        EXPECT_EQ(closed[0][0].toBool(), c.closesOk);
        // Reading /dev/full back would yield zeros without end.
        if (c.closesOk) {
            QFile back(c.path);
            ASSERT_TRUE(back.open(QIODevice::ReadOnly));
            EXPECT_TRUE(back.readAll().toStdString() == sent);
        }
    }
}

} // namespace
