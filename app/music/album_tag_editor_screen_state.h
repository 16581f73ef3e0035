#pragma once

// The tag editor of an album: the album, album artist, genre and year of all its MP3 songs at
// once. Each field starts with the text of the first song that has one (songs read on a worker,
// one after another, until every field has text); the cover row shows the first song's art. Save
// asks write access for every song at once, then writes them one after another, each keeping
// its own title, artist and track number, counting the finished ones for the progress bar.
//
// Owns: its texts, covers and the songs it edits. UI thread.

#include "app/music/tag_editor_state.h"

#include <QList>
#include <QStringList>

class AlbumTagEditorScreenState : public TagEditorState {
    Q_OBJECT
    QML_ELEMENT
    // The album's song ids, set once by the page.
    Q_PROPERTY(QStringList songIds READ songIds WRITE setSongIds NOTIFY changed FINAL)
    Q_PROPERTY(int songCount READ songCount NOTIFY changed FINAL)
    Q_PROPERTY(int finished READ finished NOTIFY changed FINAL)
    // finished ÷ songCount while saving.
    Q_PROPERTY(double progress READ progress NOTIFY changed FINAL)

public:
    explicit AlbumTagEditorScreenState(QObject* parent = nullptr);

    const QStringList& songIds() const { return m_songIds; }
    void setSongIds(const QStringList& ids) { m_songIds = ids; }
    // The album's songs themselves (tests, before the component completes).
    void setSongList(QList<MediaAssetPtr> songs) { m_given = std::move(songs); }
    // The songs that pass canEditTags, in album order.
    const QList<MediaAssetPtr>& songs() const { return m_songs; }
    int songCount() const { return int(m_songs.size()); }
    int finished() const { return m_finished; }
    double progress() const { return m_songs.isEmpty() ? 0.0 : double(m_finished) / songCount(); }
    bool canSave() const override { return !loading() && !m_songs.isEmpty(); }
    QString caption() const override;

    void save() override;

protected:
    QCoro::Task<void> load() override;
    QCoro::Task<void> saveTask() override;

private:
    QStringList m_songIds;
    QList<MediaAssetPtr> m_given;
    QList<MediaAssetPtr> m_songs;
    int m_finished = 0;
};
