#pragma once

// The tag editor of one MP3 song: its seven fields, read from the file on a worker (a file over
// 96 MiB, missing or with a tag that cannot be edited shows "This file's tags are stored in a way
// that can't be edited here." at once), and its cover row over the song's album art. Save asks
// the library for write access, writes the tag (SongTagWriter), reloads the music library and
// closes with "Tags saved", or says "Couldn't save the tags. The file is unchanged."
//
// Owns: its texts and covers. UI thread.

#include "app/music/tag_editor_state.h"

class TagEditorScreenState : public TagEditorState {
    Q_OBJECT
    QML_ELEMENT
    // The song's id, set once by the page.
    Q_PROPERTY(QString songId READ songId WRITE setSongId NOTIFY changed FINAL)
    Q_PROPERTY(bool readable READ readable NOTIFY changed FINAL)

public:
    explicit TagEditorScreenState(QObject* parent = nullptr);

    const QString& songId() const { return m_songId; }
    void setSongId(const QString& id) { m_songId = id; }
    // The song itself (tests, before the component completes); else found by its id.
    void setSong(MediaAssetPtr song) { m_song = std::move(song); }
    bool readable() const { return m_readable; }
    bool canSave() const override { return !loading() && m_readable; }
    QString caption() const override { return m_fileName; }

    void save() override;

protected:
    QCoro::Task<void> load() override;
    QCoro::Task<void> saveTask() override;

private:
    QString m_songId;
    MediaAssetPtr m_song;
    QString m_fileName;
    bool m_readable = false;
};
