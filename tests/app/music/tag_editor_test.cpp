// The tag editors over the real music library, the real desktop scan and the real host side of
// the files channel: saves by clicks and keys on the real QML, read back with mutagen
// (tests/support/id3_oracle.py) and ffprobe; the album editor over a real album; refused saves
// of read-only files and folders; files the editor cannot open; the cover picker's conversions;
// and the write's rollback and private working folder over a stand-in of the library's write.
// With MUSIC_SHOTS set to a folder, the editors are saved there as pictures.

#include "app/l10n/app_strings.h"
#include "app/look/snackbars.h"
#include "app/music/album_tag_editor_screen_state.h"
#include "app/music/cover_picker.h"
#include "app/music/id3.h"
#include "app/music/music_art_cache.h"
#include "app/music/music_group_screen_state.h"
#include "app/music/music_tab_state.h"
#include "app/music/song_tag_writer.h"
#include "app/music/tag_editing.h"
#include "app/music/tag_editor_screen_state.h"

#include "music_screens_fixture.h"
#include "qt_print.h"
#include "song_fixtures.h"

#include "support/encoded_image.h"
#include "support/fake_pickers.h"
#include "support/find_item.h"
#include "support/gate.h"
#include "support/software_scene_graph.h"
#include "support/unprivileged_rerun.h"

#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gmock/gmock.h>

#include <sys/stat.h>

namespace music_test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing_support::runTask;
using testing_support::waitUntil;

// A file that cannot be opened gives an empty array, so to callers a missing file looks the same
// as an empty one.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What mutagen reads: {"version", "texts": {id: [values]}, "ids": [...]}.
QJsonObject oracle(const QString& path) {
    QProcess python;
    // ID3_ORACLE is the path of the helper script, set by the build. The file is read by a
    // separate program, so the checks do not depend on the Id3 class that wrote it.
    python.start(u"/usr/bin/python3"_s, {QStringLiteral(ID3_ORACLE), u"read"_s, path});
    // A timeout, a failed start and an error exit are handled alike: the test is marked as failed
    // and gets an empty object, in which each later lookup gives an empty text.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << "mutagen did not read " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Takes the first value of a frame. A frame that is absent gives an empty text, so comparing with
// a non-empty text also checks that the frame exists.
QString oracleText(const QJsonObject& read, const char* id) {
    return read[u"texts"_s].toObject()[QString::fromLatin1(id)].toArray().first().toString();
}

// ffprobe's format tags, by lower-case key.
QJsonObject probedTags(const QString& path) {
    QProcess probe;
    probe.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_format"_s, u"-show_streams"_s, u"-of"_s,
                               u"json"_s, path});
    probe.waitForFinished(30000);
    const QJsonObject all = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    QJsonObject tags;
    const QJsonObject format = all[u"format"_s].toObject()[u"tags"_s].toObject();
    for (auto it = format.begin(); it != format.end(); ++it) {
        // Keys are lower-cased because their case in ffprobe's output varies with the container
        // and the way the tag was written.
        tags[it.key().toLower()] = it.value();
    }
    // The number of streams is put beside the tags. An attached picture counts as a stream of its
    // own, so an MP3 with a cover has two.
    tags[u"streams"_s] = all[u"streams"_s].toArray().size();
    return tags;
}

// SHA-256 of what follows the tag: the audio.
QByteArray audioHash(const QByteArray& file) {
    // If no tag can be read the test is marked as failed and the whole file is hashed, which
    // avoids using an empty optional.
    const std::optional<Id3> tag = Id3::read(file);
    EXPECT_TRUE(tag);
    return QCryptographicHash::hash(file.mid(tag ? tag->tagSize() : 0), QCryptographicHash::Sha256);
}

QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    return testing_support::encodedImage(image, format, quality);
}

// A picture of noise, which no encoder makes small.
QImage noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // The seed is fixed, so the pixels and thus the encoded sizes are the same in each run; the
    // size limits checked by the cover test rely on that.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Format_RGB32 keeps the top byte at 0xff; only the lower 24 bits, the three colours,
            // are random.
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
        }
    }
    return image;
}

// The songs are made once for the suite in extras_, since each needs ffmpeg, and a test copies the
// ones it wants into its music folder. The copies have to be there before load() or show(), which
// bring them into the library. Tests then drive an editor state directly through open(), or click
// through the real pages with the view helpers.
class TagEditorTest : public MusicShownTest {
protected:
    // Assertions here could not stop the tests one by one, so any failure resets extras_ and
    // returns; SetUp() then fails each test with a message.
    static void SetUpTestSuite() {
        MusicShownTest::SetUpTestSuite();
        extras_ = std::make_unique<QTemporaryDir>();
        testing_support::MediaFixtures make(extras_->path());
        QImage red(120, 90, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QString picture = extras_->filePath(u"red.png"_s);
        const QString tone = make.taggedMp3(u"tone.mp3"_s, {}, 3, 32.0);
        if (!red.save(picture) || tone.isEmpty()) {
            extras_.reset();
            return;
        }
        // A song with every field, a comment and an attached picture.
        QDir().mkpath(extras_->filePath(u"Covered"_s));
        // "-map_metadata -1" drops the metadata of the source, so the song carries just the fields
        // listed here. They fill all seven fields of the editor, plus a comment the editor does
        // not show and must preserve.
        const QStringList tags{
            u"-map_metadata"_s,     u"-1"_s,           u"-metadata"_s,
            u"title=Pictured"_s,    u"-metadata"_s,    u"artist=Cleo"_s,
            u"-metadata"_s,         u"album=Frames"_s, u"-metadata"_s,
            u"album_artist=Cleo"_s, u"-metadata"_s,    u"genre=Pop"_s,
            u"-metadata"_s,         u"date=2001"_s,    u"-metadata"_s,
            u"track=4"_s,           u"-metadata"_s,    u"comment=kept as it was"_s};
        if (make.coveredMp3(u"Covered/pictured.mp3"_s, tone, picture, tags).isEmpty()) {
            extras_.reset();
            return;
        }
        // An album of three: no genre, then Jazz, then a tag this editor cannot rewrite.
        const QList<testing_support::MediaFixtures::TaggedCopy> mix{
            {u"Mix/m1.mp3"_s, {u"title=One"_s, u"artist=Dee"_s, u"album=Mix"_s, u"track=1"_s}},
            {u"Mix/m2.mp3"_s,
             {u"title=Two"_s, u"artist=Dee"_s, u"album=Mix"_s, u"genre=Jazz"_s, u"track=2"_s,
              u"date=1999"_s}},
            {u"Mix/m3.mp3"_s, {u"title=Three"_s, u"artist=Dee"_s, u"album=Mix"_s}},
        };
        if (make.taggedCopies(tone, mix).isEmpty()) {
            extras_.reset();
        }
    }
    // Resetting the pointer deletes the temporary folder while the base fixture is still set up.
    static void TearDownTestSuite() {
        extras_.reset();
        MusicShownTest::TearDownTestSuite();
    }

    void SetUp() override {
        MusicShownTest::SetUp();
        // A failed assertion in the base SetUp() only returns from that function, so it has to be
        // checked for before going on.
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(extras_) << "ffmpeg could not make the covered songs";
        pickers_ = std::make_shared<testing_support::FakePickers>();
        // Stands in for the desktop's file dialog: a test queues the answer first and then
        // triggers the cover change.
        DesktopMedia::setPickersForTesting(pickers_);
    }

    void TearDown() override {
        closeView();
        SongTagWriter::setReplaceForTesting({});
        MusicShownTest::TearDown();
    }

    // Copies an extra song into the music folder; its path there.
    QString addSong(const QString& relative) {
        const QString path = song(relative);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(QFile::copy(extras_->filePath(relative), path));
        // Makes the copy writable whatever the permissions of its source: addMix() rewrites its
        // third song, and the editors have to be able to save.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }
    // The Mix album, its third song with a version 2.2 tag in front of the audio, which this
    // editor does not rewrite.
    QStringList addMix() {
        const QStringList songs{addSong(u"Mix/m1.mp3"_s), addSong(u"Mix/m2.mp3"_s),
                                addSong(u"Mix/m3.mp3"_s)};
        QFile third(songs[2]);
        EXPECT_TRUE(third.open(QIODevice::ReadWrite));
        // Both reads must happen before the file is emptied. The tag's size comes from parsing the
        // complete file, and cutting that many bytes leaves the audio alone.
        const QByteArray audio = third.readAll().mid(Id3::read(readAll(songs[2]))->tagSize());
        third.resize(0);
        third.seek(0);
        // A ten-byte header: the ID3 mark, major version 2, then zeros for revision, flags and
        // size, so the tag is empty and the audio follows at once. The length is passed explicitly
        // because the literal contains zero bytes, at which a plain C string would end.
        third.write(QByteArray("ID3\x02\x00\x00\x00\x00\x00\x00", 10) + audio);
        return songs;
    }

    // Finds a song by its path, which is its id in the library. The library must be loaded first;
    // a path it does not know marks the test as failed and gives null.
    MediaAssetPtr asset(const QString& path) const {
        for (const MediaAssetPtr& song : library_.allSongs()) {
            if (song->id == path) {
                return song;
            }
        }
        ADD_FAILURE() << "not in the library: " << path.toStdString();
        return nullptr;
    }

    // Plays the part of the QML engine, which calls componentComplete() once an element's
    // properties are set. The song or song list must therefore be set before this. The assertion
    // returns only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    template <class State> void open(State& editor) {
        editor.componentComplete();
        ASSERT_TRUE(waitUntil([&] { return !editor.loading(); }, 20s));
    }

    // ---- the view ----
    void show(int songs) { showView(u"qrc:/music_views/MusicView.qml"_s, songs); }
    void clickOnPage(const QString& name) {
        clickWhenShown([&] { return onPage(name); }, name);
    }
    // Replaces the focused field's text by typing.
    void typeOver(const QString& text) {
        // Select all, then delete, so the typed text replaces what the field held instead of being
        // added to it.
        QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view_.get(), Qt::Key_Backspace);
        for (const QChar c : text) {
            // The character travels as the event's text with an unknown key code, so characters
            // such as "&" and "/" need no mapping to keys or modifiers.
            QTest::sendKeyEvent(QTest::Click, view_.get(), Qt::Key_unknown, c, {});
        }
    }
    QQuickItem* focused() const { return view_->activeFocusItem(); }
    // The depth can already be right while the page is still sliding in, so this waits for the
    // navigator to stop being busy as well. A click sent earlier could miss its target.
    void waitForPages(int depth) {
        ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == depth; }, 20s))
            << "depth " << Navigator::instance().depth();
        ASSERT_TRUE(waitUntil([&] { return !item(u"navigator"_s)->property("busy").toBool(); }));
        QTest::qWait(100);
    }

    // Null when the songs could not be made; shared by the suite and only copied from by the
    // tests.
    static inline std::unique_ptr<QTemporaryDir> extras_;
    std::shared_ptr<testing_support::FakePickers> pickers_;
};

TEST_F(TagEditorTest, OnlyMp3NamesAreEditable) {
    // A scanned song goes by its row's path, one the library has no row for by its title.
    const QString caps = song(u"Caps/Song.MP3"_s);
    // The copy is made before load() so that the scan finds it. Its capital extension checks that
    // the comparison ignores case.
    QDir().mkpath(QFileInfo(caps).path());
    ASSERT_TRUE(QFile::copy(song(u"untagged.mp3"_s), caps));
    load();
    const auto loose = [](const QString& title) {
        auto asset = std::make_shared<TestSong>();
        asset->id = u"/elsewhere/"_s + title;
        asset->title = title;
        return asset;
    };
    auto untitled = loose(QString());
    // An empty title and an absent one are different values of the optional; this makes it absent,
    // leaving nothing to judge the song by.
    untitled->title.reset();
    const struct {
        const char* name;
        MediaAssetPtr song;
        bool editable;
    } cases[] = {
        {"a scanned Song.MP3", asset(caps), true},
        {"a scanned song.mp3", asset(song(u"Leaves/01.mp3"_s)), true},
        {"song.m4a without a row", loose(u"song.m4a"_s), false},
        {"loose.mp3 without a row", loose(u"loose.mp3"_s), true},
        {"no row and no title", untitled, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.song) << c.name;
        EXPECT_EQ(canEditTags(*c.song), c.editable) << c.name;
    }
}

TEST_F(TagEditorTest, TheAlbumEditorIsOfferedOnlyForAnAlbumWithAnMp3) {
    testing_support::MediaFixtures make(music());
    QDir().mkpath(song(u"Tunes"_s));
    // A synthetic sine tone encoded as AAC gives an album whose only song is not an MP3.
    ASSERT_FALSE(make.make(u"Tunes/a.m4a"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=32"_s,
                                              u"-c:a"_s, u"aac"_s, u"-metadata"_s, u"album=Tunes"_s,
                                              u"-metadata"_s, u"title=Tune"_s})
                     .isEmpty());
    load();
    const auto keyOf = [&](const QString& name) {
        for (const SongGroup& album : library_.albums()) {
            if (album.name == name) {
                return album.key;
            }
        }
        ADD_FAILURE() << "no album " << name.toStdString();
        return QString();
    };
    // The third case uses an artist, to show that the kind of group matters and not just its
    // songs: the editor is for albums alone.
    const struct {
        const char* name;
        QString kind;
        QString key;
        bool offered;
    } cases[] = {
        {"an album of MP3s", u"album"_s, keyOf(u"Leaves"_s), true},
        {"an album of one M4A", u"album"_s, keyOf(u"Tunes"_s), false},
        {"an artist", u"artist"_s, library_.artists().value(0).key, false},
    };
    for (const auto& c : cases) {
        MusicGroupScreenState screen;
        screen.setKind(c.kind);
        screen.setGroupId(c.key);
        screen.componentComplete();
        // Checked first, because a group that was not found might also refuse editing and would
        // make the negative cases pass for the wrong reason.
        ASSERT_TRUE(screen.found()) << c.name;
        EXPECT_EQ(screen.canEditAlbum(), c.offered) << c.name;
    }
}

TEST_F(TagEditorTest, SavingByKeysAndClicksWritesEveryFieldAndKeepsTheAudioAndOtherFrames) {
    const QString path = addSong(u"Covered/pictured.mp3"_s);
    const QByteArray before = readAll(path);
    const QJsonObject old = oracle(path);
    // Makes sure there is a picture to replace and, below, a comment to keep; without them the
    // later checks of the frames would prove nothing.
    ASSERT_TRUE(old[u"ids"_s].toArray().contains(u"APIC"_s));
    // ffmpeg writes the comment as a TXXX frame.
    ASSERT_TRUE(old[u"ids"_s].toArray().contains(u"TXXX"_s));
    QImage blue(640, 480, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString newCover = at(u"blue.jpg"_s);
    ASSERT_TRUE(blue.save(newCover, "JPEG", 90));
    // Queued ahead of time, because the picker is asked as soon as the button is clicked.
    pickers_->queue(testing_support::FakePickers::chosen(newCover));

    // Seven songs: the six of the fixture, as the album test shows, and the one just added.
    ASSERT_NO_FATAL_FAILURE(show(7));
    // The row is looked up by path because the menu button's name carries the row number, which
    // depends on the list's order.
    const int row = tab_->songs()->ids().indexOf(path);
    ASSERT_GE(row, 0);
    clickWhenShown([&] { return item(u"songMenu:"_s + QString::number(row)); }, u"menu"_s);
    QQuickItem* entry = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        entry = item(u"songMenu:editTags"_s);
        return entry && entry->isVisible();
    }));
    QTest::qWait(250); // the menu's opening transition
    click(entry);
    ASSERT_NO_FATAL_FAILURE(waitForPages(2));
    TagEditorScreenState* editor = pageState<TagEditorScreenState>();
    ASSERT_TRUE(editor);
    // The cover is waited for separately from the loading flag, since the picture taken below
    // should show it.
    ASSERT_TRUE(waitUntil([&] { return !editor->loading() && !editor->coverUrl().isEmpty(); }));
    EXPECT_TRUE(editor->readable());
    EXPECT_EQ(editor->caption(), u"pictured.mp3"_s);
    // The order is title, artist, album, album artist, genre, year and track. The typed texts and
    // the frame ids further down follow the same order.
    EXPECT_EQ(editor->texts(), (QStringList{u"Pictured"_s, u"Cleo"_s, u"Frames"_s, u"Cleo"_s,
                                            u"Pop"_s, u"2001"_s, u"4"_s}));
    ASSERT_NO_FATAL_FAILURE(settle());
    snap(u"tag-editor"_s);

    // Into the first field, then each next one by Return.
    const QStringList typed{u"Renamed"_s, u"Dana"_s, u"Other album"_s, u"Dana & Co"_s,
                            u"Jazz"_s,    u"2024"_s, u"7/9"_s};
    clickOnPage(u"tagField:Title"_s);
    for (qsizetype i = 0; i < typed.size(); ++i) {
        ASSERT_TRUE(focused() && focused()->objectName().startsWith(u"tagField:"_s));
        // Comparing the focused field with the label at the same index proves that Return moved
        // exactly one field on; otherwise a text would land in the wrong frame.
        EXPECT_EQ(focused()->objectName(), u"tagField:"_s + editor->labels()[i]);
        typeOver(typed[i]);
        QTest::keyClick(view_.get(), Qt::Key_Return);
    }
    clickOnPage(u"changeCover"_s);
    // The picker answers asynchronously, so saving right after the click could write the tag
    // without the new cover.
    ASSERT_TRUE(waitUntil([&] { return editor->newCover().has_value(); }));
    EXPECT_EQ(*editor->newCover(), readAll(newCover)) << "a small JPEG is used as it is";
    // Read just before saving, so that a change from loading or choosing the cover does not count.
    const int artRevision = MusicArtCache::instance().revision();
    clickOnPage(u"saveTags"_s);
    // Back to one page: the editor closes by itself after a successful save.
    ASSERT_NO_FATAL_FAILURE(waitForPages(1));
    EXPECT_EQ(Snackbars::instance().property("text").toString(), u"Tags saved"_s);
    EXPECT_GT(MusicArtCache::instance().revision(), artRevision) << "the covers look again";

    const QByteArray after = readAll(path);
    // The tag in front may grow or shrink, so whole files cannot be compared; what follows the tag
    // must be the same to the byte.
    EXPECT_EQ(audioHash(after), audioHash(before));
    const QJsonObject read = oracle(path);
    // The frames for the seven fields, in the order of the typed texts, so one index serves both.
    // TYER is the year frame of version 2.3.
    const char* ids[] = {"TIT2", "TPE1", "TALB", "TPE2", "TCON", "TYER", "TRCK"};
    for (qsizetype i = 0; i < typed.size(); ++i) {
        EXPECT_EQ(oracleText(read, ids[i]), typed[i]) << ids[i];
    }
    const QJsonArray frames = read[u"ids"_s].toArray();
    EXPECT_TRUE(frames.contains(u"TXXX"_s)) << "the comment was kept";
    // Exactly one picture: the new cover replaces the old one and is not added beside it.
    EXPECT_EQ(std::count(frames.begin(), frames.end(), QJsonValue(u"APIC"_s)), 1);
    const std::optional<Id3> tag = Id3::read(after);
    ASSERT_TRUE(tag);
    bool newPicture = false;
    for (const QByteArrayView frame : tag->otherFrames()) {
        // Looks for the complete bytes of the chosen JPEG inside a picture frame, which shows that
        // it was stored without being encoded again.
        newPicture = newPicture || (Id3::isPicture(frame) && frame.contains(readAll(newCover)));
    }
    EXPECT_TRUE(newPicture);
    const QJsonObject probed = probedTags(path);
    EXPECT_EQ(probed[u"title"_s].toString(), u"Renamed"_s);
    EXPECT_EQ(probed[u"album_artist"_s].toString(), u"Dana & Co"_s);
    EXPECT_EQ(probed[u"streams"_s].toInt(), 2) << "the audio and the picture";
    // The library reloaded with the new tags; no working file is left beside the song.
    EXPECT_EQ(library_.titleOf(*asset(path)), std::optional<QString>(u"Renamed"_s));
    // Hidden files are listed too, so a leftover with a leading dot would be noticed.
    EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden),
              QStringList{u"pictured.mp3"_s});
    EXPECT_THAT(warnings_, ::testing::IsEmpty());
}

TEST_F(TagEditorTest, TheAlbumEditorSavesEverySongOfARealAlbumAndTheAlbumScreenCloses) {
    ASSERT_NO_FATAL_FAILURE(show(6));
    const QStringList leaves{song(u"Leaves/01.mp3"_s), song(u"Leaves/02.mp3"_s),
                             song(u"Leaves/03.mp3"_s)};
    // Hashes of the audio alone, taken before the edit to compare with afterwards.
    QList<QByteArray> hashes;
    for (const QString& path : leaves) {
        hashes.append(audioHash(readAll(path)));
    }
    clickWhenShown([&] { return item(u"musicTab:1"_s); }, u"albums"_s);
    ASSERT_TRUE(waitUntil([&] { return tab_->tab() == MusicTabState::Albums; }));
    QTest::qWait(400);
    int tile = -1;
    // The tile's name carries its index, so the album is searched by name; -1 remains if it is not
    // there, and the assertion below catches that.
    for (int i = 0; i < tab_->albums()->count(); ++i) {
        tile = tab_->albums()->at(i)->name == u"Leaves" ? i : tile;
    }
    ASSERT_GE(tile, 0);
    clickWhenShown([&] { return item(u"albumTile:"_s + QString::number(tile)); }, u"tile"_s);
    // Page two is the album's screen and page three, below, the editor opened from it.
    ASSERT_NO_FATAL_FAILURE(waitForPages(2));
    clickOnPage(u"editAlbumTags"_s);
    ASSERT_NO_FATAL_FAILURE(waitForPages(3));
    AlbumTagEditorScreenState* editor = pageState<AlbumTagEditorScreenState>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(waitUntil([&] { return !editor->loading(); }));
    EXPECT_EQ(editor->songCount(), 3);
    // The album editor has four fields: album, album artist, genre and year. Title, artist and
    // track differ from song to song and are not offered.
    EXPECT_EQ(editor->texts(), (QStringList{u"Leaves"_s, QString(), QString(), QString()}));
    EXPECT_EQ(editor->caption(), u"Applies to the 3 MP3 songs of this album"_s);
    ASSERT_NO_FATAL_FAILURE(settle());
    snap(u"album-tag-editor"_s);

    clickOnPage(u"tagField:Album"_s);
    typeOver(u"Fallen"_s);
    QTest::keyClick(view_.get(), Qt::Key_Return);
    QTest::keyClick(view_.get(), Qt::Key_Return); // past "Album artist", left empty
    typeOver(u"Jazz"_s);
    const int artRevision = MusicArtCache::instance().revision();
    clickOnPage(u"saveTags"_s);
    // The album screen closes too: its album is gone.
    ASSERT_NO_FATAL_FAILURE(waitForPages(1));
    EXPECT_EQ(Snackbars::instance().property("text").toString(), u"Tags saved"_s);
    // The revision must rise at least once for each of the three songs, as every file was
    // rewritten.
    EXPECT_GE(MusicArtCache::instance().revision(), artRevision + 3) << "each song's covers";
    const QStringList titles{u"First"_s, u"Second"_s, u"Third"_s};
    for (qsizetype i = 0; i < leaves.size(); ++i) {
        const QJsonObject read = oracle(leaves[i]);
        EXPECT_EQ(oracleText(read, "TALB"), u"Fallen"_s);
        EXPECT_EQ(oracleText(read, "TCON"), u"Jazz"_s);
        // Titles and track numbers are not among the album's fields, so each song has to keep its
        // own.
        EXPECT_EQ(oracleText(read, "TIT2"), titles[i]) << "each song keeps its title";
        EXPECT_EQ(oracleText(read, "TRCK"), QString::number(i + 1));
        EXPECT_EQ(audioHash(readAll(leaves[i])), hashes[i]);
    }
    EXPECT_THAT(warnings_, ::testing::IsEmpty());
}

TEST_F(TagEditorTest, TheAlbumFieldsComeFromTheFirstSongWithTextAndAPartialSaveCounts) {
    const QStringList mix = addMix();
    load();
    AlbumTagEditorScreenState editor;
    // The list is given directly, without a view, and its order matters: the fields are filled
    // from the first song that has a text.
    editor.setSongList({asset(mix[0]), asset(mix[1]), asset(mix[2])});
    ASSERT_NO_FATAL_FAILURE(open(editor));
    EXPECT_EQ(editor.songCount(), 3);
    // The album comes from the first song. No song has an album artist, so that stays empty. The
    // first song has neither genre nor year, so Jazz and 1999 come from the second.
    EXPECT_EQ(editor.texts(), (QStringList{u"Mix"_s, QString(), u"Jazz"_s, u"1999"_s}));
    EXPECT_TRUE(editor.canSave());
    // The bytes of the song that cannot be rewritten, kept to show that the save leaves it alone.
    const QByteArray third = readAll(mix[2]);
    // Index 1 is the album artist, which is checked below as the frame TPE2.
    editor.setText(1, u"Dee"_s);
    QSignalSpy closed(&editor, &TagEditorState::closeRequested);
    editor.save();
    // The flag is up as soon as save() returns, before any file is done, and that is what lets the
    // second call be ignored.
    EXPECT_TRUE(editor.saving());
    editor.save(); // ignored while the first runs
    ASSERT_TRUE(waitUntil([&] { return !editor.saving(); }, 30s));
    // A partial success still closes the editor, and just once in spite of the two calls.
    EXPECT_EQ(closed.size(), 1);
    // Counts the songs dealt with, the refused one included; the message counts those that were
    // saved, hence 3 here and 2 of 3 there.
    EXPECT_EQ(editor.finished(), 3);
    EXPECT_EQ(Snackbars::instance().property("text").toString(), u"Tags saved for 2 of 3 songs"_s);
    EXPECT_EQ(oracleText(oracle(mix[0]), "TPE2"), u"Dee"_s);
    EXPECT_EQ(oracleText(oracle(mix[1]), "TPE2"), u"Dee"_s);
    // The first song had no genre of its own. It gets Jazz because the save writes the shown
    // fields to each song, also those the user did not touch.
    EXPECT_EQ(oracleText(oracle(mix[0]), "TCON"), u"Jazz"_s);
    EXPECT_EQ(readAll(mix[2]), third);
}

TEST_F(TagEditorTest, AReadOnlyFileOrFolderKeepsTheFileAndSaysSo) {
    // Permission bits do not hold back root, so the test needs an ordinary user. When the helper
    // returns true there is nothing left to do in this process.
    if (testing_support::rerunUnprivileged()) {
        return;
    }
    const QString lockedFile = addSong(u"Covered/pictured.mp3"_s);
    // The first case locks the file itself, inside a folder that can still be written.
    ASSERT_TRUE(QFile::setPermissions(lockedFile, QFileDevice::ReadOwner));
    const QStringList mix = addMix();
    const QString lockedFolder = QFileInfo(mix[0]).path();
    load();
    // The second case is the reverse: the files stay writable, but in a folder with only read and
    // execute permission no entry can be created, renamed or removed. The lock comes after load(),
    // with the songs already in the library.
    ASSERT_TRUE(
        QFile::setPermissions(lockedFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    for (const QString& path : {lockedFile, mix[0]}) {
        const QByteArray before = readAll(path);
        TagEditorScreenState editor;
        editor.setSong(asset(path));
        ASSERT_NO_FATAL_FAILURE(open(editor));
        // The editor does not foresee the refusal: saving is offered, and the lock shows only when
        // the write is tried.
        ASSERT_TRUE(editor.canSave()) << path.toStdString();
        // Changes both a text and the cover, so there is certainly something to write.
        editor.setText(0, u"Changed"_s);
        editor.removeCover();
        QSignalSpy closed(&editor, &TagEditorState::closeRequested);
        editor.save();
        ASSERT_TRUE(waitUntil([&] { return !editor.saving(); }, 20s));
        EXPECT_EQ(Snackbars::instance().property("text").toString(),
                  u"Couldn't save the tags. The file is unchanged."_s);
        // The editor stays open after a failure, so the user's input is not lost.
        EXPECT_TRUE(closed.isEmpty());
        EXPECT_EQ(readAll(path), before) << path.toStdString();
    }
    // Just the three songs of the album: the failed write left no working file behind.
    EXPECT_EQ(QDir(lockedFolder).entryList(QDir::Files | QDir::Hidden).size(), 3);
    // Write permission is given back because the temporary folder cannot be deleted while its
    // entries are locked in.
    QFile::setPermissions(lockedFolder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(TagEditorTest, AFileItCannotEditShowsTheTextAtOnce) {
    // 120 MiB, sparse: over the limit, so it is not read.
    const QString big = song(u"big.mp3"_s);
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file starts like a tagged one. Growing it with resize() fills the rest with zeros,
        // which on most file systems takes up no space.
        file.write("ID3");
        ASSERT_TRUE(file.resize(120LL * 1024 * 1024));
    }
    const QStringList mix = addMix();
    load();
    // Two different reasons for refusal: a file over the size limit, and a tag of version 2.2.
    for (const QString& path : {big, mix[2]}) {
        TagEditorScreenState editor;
        editor.setSong(asset(path));
        QElapsedTimer clock;
        clock.start();
        ASSERT_NO_FATAL_FAILURE(open(editor));
        // The time stands as evidence that the large file was turned down by its size and not read
        // through first.
        EXPECT_LT(clock.elapsed(), 2000) << "the file was read";
        EXPECT_FALSE(editor.readable());
        EXPECT_FALSE(editor.canSave());
    }
    EXPECT_EQ(AppStrings::current().tagsNotEditable(),
              u"This file's tags are stored in a way that can't be edited here."_s);
}

TEST_F(TagEditorTest, CoversAreUsedAsTheyAreOrFittedAndMadePng) {
    // Noise hardly compresses, so this picture is sure to exceed the limit up to which a JPEG is
    // passed through; the assertions here guard that assumption for both pictures.
    const QByteArray bigJpeg = encoded(noise(3000, 2000), "JPEG", 95);
    ASSERT_GT(bigJpeg.size(), CoverPicker::kPassThroughBytes);
    const QByteArray smallJpeg = encoded(noise(400, 400), "JPEG", 95);
    ASSERT_LT(smallJpeg.size(), CoverPicker::kPassThroughBytes);
    // Qt writes no GIF: a small BMP stands for a small picture of another format.
    QImage gifImage(40, 30, QImage::Format_RGB32);
    gifImage.fill(Qt::green);
    // Larger pictures are fitted into a square of 1000 with their proportions kept: for 3000×2000
    // the short side is 2000 × 1000 / 3000 = 666.7, rounded to 667, and 1200×1800 gives the same
    // on its side. A picture that is already smaller keeps its size, but is still turned into PNG
    // if it is not a JPEG. The cut-off PNG has a valid start, so it is refused only once decoding
    // is tried.
    const struct {
        const char* name;
        QByteArray file;
        std::optional<QSize> size; // none: refused
        bool asIs;
    } cases[] = {
        {"a 3000×2000 JPEG over 1.5 MiB", bigJpeg, QSize(1000, 667), false},
        {"a 1200×1800 BMP", encoded(noise(1200, 1800), "BMP"), QSize(667, 1000), false},
        {"a JPEG under 1.5 MiB", smallJpeg, QSize(400, 400), true},
        {"a small BMP", encoded(gifImage, "BMP"), QSize(40, 30), false},
        {"a text file", "just some words\n", std::nullopt, false},
        {"a PNG head and nothing more", encoded(gifImage, "PNG").left(40), std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The extension says nothing about the format, so it has to be recognised by the content.
        const QString path = at(u"cover.bin"_s);
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        file.close();
        const std::optional<QByteArray> cover = CoverPicker::fromFile(path);
        ASSERT_EQ(cover.has_value(), c.size.has_value()) << c.name;
        if (!cover) {
            continue;
        }
        // Passing through means the very same bytes, not merely the same picture; all other
        // accepted pictures must come out as PNG.
        if (c.asIs) {
            EXPECT_EQ(*cover, c.file) << c.name;
        } else {
            EXPECT_EQ(Id3::imageMime(*cover), std::optional<QString>(u"image/png"_s)) << c.name;
        }
        EXPECT_EQ(QImage::fromData(*cover).size(), *c.size) << c.name;
    }
    // Too large a file is not read; too large a picture is not decoded.
    const QString huge = at(u"huge.png"_s);
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encoded(gifImage, "PNG"));
        // One byte over the limit. The file begins with a complete, valid PNG, so its size is the
        // only reason to refuse it.
        ASSERT_TRUE(file.resize(CoverPicker::kMostFileBytes + 1));
    }
    EXPECT_FALSE(CoverPicker::fromFile(huge));
    QByteArray wide = encoded(gifImage, "BMP");
    // The BMP header's width and height (offsets 18 and 22) say 20000 × 20000.
    const qint32 side = 20000;
    // Only the header is changed and the pixel data stays tiny. Decoding at the claimed size would
    // mean 400 million pixels, so the refusal has to come from the header. The bytes are copied in
    // the machine's order, which matches BMP's little-endian fields on the usual desktop
    // processors.
    std::memcpy(wide.data() + 18, &side, 4);
    std::memcpy(wide.data() + 22, &side, 4);
    EXPECT_FALSE(CoverPicker::fromBytes(wide));

    // Through the editor: a text file shows the message and keeps the cover.
    const QString text = at(u"notes.txt"_s);
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const QString path = addSong(u"Covered/pictured.mp3"_s);
    load();
    TagEditorScreenState editor;
    editor.setSong(asset(path));
    ASSERT_NO_FATAL_FAILURE(open(editor));
    ASSERT_TRUE(editor.canRemoveCover());
    const QString shown = editor.coverUrl();
    // First a file that is no picture, then, after the cover was removed, a real one; each answer
    // serves one call of changeCover().
    pickers_->queue(testing_support::FakePickers::chosen(text));
    editor.changeCover();
    ASSERT_TRUE(waitUntil([&] {
        return Snackbars::instance().property("text").toString() ==
               u"That file can't be used as a cover"_s;
    }));
    // The refused file leaves the old cover in place, the same address as before.
    EXPECT_EQ(editor.coverUrl(), shown);
    editor.removeCover();
    EXPECT_TRUE(editor.coverUrl().isEmpty());
    // With no cover left there is nothing to remove, until a new one is chosen below.
    EXPECT_FALSE(editor.canRemoveCover());
    const QString png = at(u"small.png"_s);
    ASSERT_TRUE(gifImage.save(png));
    pickers_->queue(testing_support::FakePickers::chosen(png));
    editor.changeCover();
    ASSERT_TRUE(waitUntil([&] { return !editor.coverUrl().isEmpty(); }));
    EXPECT_FALSE(editor.coverRemoved()) << "a new cover clears the removal";
    EXPECT_TRUE(editor.canRemoveCover());
}

TEST_F(TagEditorTest, AWriteThatDidNotTakePutsTheOldBytesBackFromAPrivateFolder) {
    const QString path = addSong(u"Covered/pictured.mp3"_s);
    load();
    const QByteArray before = readAll(path);
    // The writer passes in the song's present fields and writes what comes back. Starting from a
    // copy keeps the other fields as they are.
    const auto texts = [](const QMap<TagField, QString>& own) {
        QMap<TagField, QString> out = own;
        out.insert(TagField::title, u"Changed"_s);
        return out;
    };
    // Notes what each call saw at the time, since the working folder is gone once the write
    // returns.
    struct Call {
        QString source;
        QFile::Permissions folderMode;
    };
    QList<Call> calls;
    // Each case: what the stand-in does with the song at the first call, and its answer.
    const struct {
        const char* name;
        std::function<void(const QString& source)> first;
        bool answer;
        int expectedCalls;
    } cases[] = {
        {"a torn write reported as failed",
         [&](const QString&) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.resize(before.size() / 2);
         },
         false, 2},
        {"a write reported as done that did not happen", [](const QString&) {}, true, 1},
        {"a refused write that changed nothing", [](const QString&) {}, false, 1},
    };
    // The cases run on the same file, and each must leave it as it was, because the next compares
    // with the same bytes.
    for (const auto& c : cases) {
        calls.clear();
        SongTagWriter::setReplaceForTesting([&](QString id, QString source) -> QCoro::Task<bool> {
            EXPECT_EQ(id, path);
            // The permissions are read during the call, while the folder still exists.
            calls.append({source, QFileInfo(QFileInfo(source).path()).permissions()});
            // Only the first call behaves as the case says. A second one can only be the rollback,
            // and it succeeds, so the old bytes can return.
            if (calls.size() == 1) {
                c.first(source);
                co_return c.answer;
            }
            // The rollback: the old bytes go back as the host would put them.
            QFile::remove(path);
            co_return QFile::copy(source, path);
        });
        EXPECT_FALSE(runTask(SongTagWriter::write(asset(path), texts, std::nullopt, false), 20s))
            << c.name;
        // The torn write needs a second call to put the old bytes back. In the other two cases the
        // file still holds them, so there is nothing to restore and one call is enough.
        ASSERT_EQ(calls.size(), c.expectedCalls) << c.name;
        EXPECT_EQ(readAll(path), before) << c.name;
        const QString folder = QFileInfo(calls[0].source).path();
        EXPECT_NE(QDir(folder), QDir(QDir::tempPath())) << "a private folder, not the shared one";
        // Qt reports the rights of the owner and those of the current user separately, and here
        // they are the same person. Together the flags mean full access for the owner and none for
        // the group or others.
        EXPECT_EQ(calls[0].folderMode, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                           QFileDevice::WriteUser | QFileDevice::ExeUser)
            << c.name;
        EXPECT_FALSE(QFileInfo::exists(folder)) << "the working folder is removed";
    }
    // A write that took.
    SongTagWriter::setReplaceForTesting([&](QString, QString source) -> QCoro::Task<bool> {
        QFile::remove(path);
        co_return QFile::copy(source, path);
    });
    EXPECT_TRUE(runTask(SongTagWriter::write(asset(path), texts, std::nullopt, false), 20s));
    EXPECT_EQ(Id3::read(readAll(path))->fields().value(TagField::title), u"Changed"_s);
    EXPECT_EQ(audioHash(readAll(path)), audioHash(before));
}

} // namespace
} // namespace music_test
