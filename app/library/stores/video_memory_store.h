#pragma once

// What the user chose and marked per video: the audio track and subtitle choice under
// "video_choices_v1" (a JSON object of video id to {"a", "s", "t"}, at most 200 videos, the ones
// changed longest ago falling off) and bookmarks under "video_bookmarks_v1" (video id to an
// ascending array of positions in ms). Static; UI thread. Reads are not queued; every change of
// both keys runs on the store's one serial queue and fails with PreferenceWriteError when the
// preferences store refuses the write.

#include "app/library/video_choices.h"
#include "app/stores/stored_value.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class PreferenceBatch;

class VideoMemoryStore {
public:
    static constexpr int kMaxChoices = 200;
    // Bookmarks added through the store stand at least this far apart.
    static constexpr std::chrono::milliseconds kBookmarkSpacing{1000};

    // A position as the player has it; stored in whole milliseconds (fractions dropped).
    using Position = std::chrono::duration<double, std::milli>;
    using Bookmarks = QList<std::chrono::milliseconds>;

    // The video's "a" and "s" when its member is an object; a field that is not text reads as
    // absent. VideoChoices::none() otherwise.
    static VideoChoices choicesFor(const QString& id);
    // Set "a" or "s" (absent stores JSON null) and the change time "t".
    static QCoro::Task<void> setAudioTrack(QString id, std::optional<QString> trackId);
    static QCoro::Task<void> setSubtitle(QString id, std::optional<QString> choice);

    // The integer elements of the video's array, in stored order.
    static Bookmarks bookmarksFor(const QString& id);
    // Adds the position unless a bookmark lies less than a second from it.
    static QCoro::Task<void> addBookmark(QString id, Position position);
    // Several bookmarks staged together: the bookmarks read once by beginBookmarks, changed in
    // memory by stageAddBookmark (addBookmark's staged form, which it uses too) and put into the
    // caller's batch by stageBookmarks. Synchronous from beginBookmarks to the batch's commit.
    class BookmarkDraft {
        friend class VideoMemoryStore;
        StoredValue::JsonRead m_stored;
        bool m_lossy = false;
    };
    static BookmarkDraft beginBookmarks();
    // True when the position was added.
    static bool stageAddBookmark(BookmarkDraft& draft, const QString& id, Position position);
    static void stageBookmarks(PreferenceBatch& batch, const BookmarkDraft& draft);

    // Removes the bookmarks at that whole millisecond; the member goes when none remain.
    static QCoro::Task<void> removeBookmark(QString id, Position position);
    // Every video whose member is an array, with its integer elements.
    static QMap<QString, Bookmarks> allBookmarks();

    // Forgets both kinds of memory for the ids.
    static QCoro::Task<void> forget(QStringList ids);
    // Puts the choices and bookmarks of every id that is a key of `moves` under its new id.
    static void stageCarry(PreferenceBatch& batch, const QHash<QString, QString>& moves);
};
