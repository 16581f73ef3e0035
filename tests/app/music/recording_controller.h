#pragma once

// A music controller that records what the music library hands it, installed as the instance
// for the lifetime of the object. Test thread.

#include "app/music/music_controller.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace music_test {

class RecordingController final : public MusicController {
public:
    RecordingController() { MusicController::setInstanceForTesting(this); }
    ~RecordingController() override { MusicController::setInstanceForTesting(nullptr); }

    void updateInfo(LibraryService::AudioInfoMap infos) override {
        infoUpdates.append(std::move(infos));
    }
    void applyReplayGain() override { ++replayGainApplied; }
    void removeSongs(QSet<QString> ids) override { removed.append(std::move(ids)); }
    QCoro::Task<void> restore(QHash<QString, MediaAssetPtr> songs) override {
        restored.append(std::move(songs));
        co_return;
    }

    QList<LibraryService::AudioInfoMap> infoUpdates;
    int replayGainApplied = 0;
    QList<QSet<QString>> removed;
    QList<QHash<QString, MediaAssetPtr>> restored;
};

} // namespace music_test
