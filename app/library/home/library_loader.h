#pragma once

// The home screen's library load: asks the environment, in order, for the permission, the sort
// order, the sizes, then together the videos, folders, recent entries, hidden folders,
// favourites and playlists, then the videos of the hidden folders, the folders' relative paths
// and the created folders, and gathers a LibrarySnapshot.
//
// Loads may overlap (start, window activation, pull to refresh, return from a page, an edit):
// each takes a generation when it starts and answers Stale as soon as a newer one has started,
// so only the latest started load ever applies. Owned by the screen state; the state's alive
// token guards every resumption, so a load that ends after the screen went away touches nothing.
// UI thread.

#include "app/library/home/library_screen_environment.h"
#include "app/library/home/library_snapshot.h"

#include "app/async/alive_guard.h"
#include "app/async/generation.h"

#include <qcoro/qcorotask.h>

#include <memory>

class LibraryLoader {
public:
    enum class Outcome {
        Loaded,           // the snapshot is ready to apply
        PermissionDenied, // the media were refused (or asking failed)
        Failed,           // a step failed; logged
        Stale,            // a newer load started, or the screen went away
    };
    struct Result {
        Outcome outcome = Outcome::Stale;
        LibrarySnapshot snapshot;
    };

    explicit LibraryLoader(std::shared_ptr<LibraryScreenEnvironment> environment)
        : m_env(std::move(environment)) {}

    // Starts a load, which supersedes every load started before.
    QCoro::Task<Result> load(async::AliveToken alive);

    // The latest load started has not ended yet.
    bool running() const { return m_latestRunning; }

private:
    std::shared_ptr<LibraryScreenEnvironment> m_env;
    async::Generation m_loads;
    bool m_latestRunning = false;
};
