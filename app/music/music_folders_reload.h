#pragma once

// Reloads the music library after its folders changed. A change made while a load runs is not
// lost: one load is remembered and starts as soon as the running one has ended, however many
// changes came meanwhile. Process-wide (static), over MusicLibrary::instance(); UI thread.

class MusicFoldersReload {
public:
    MusicFoldersReload() = delete;

    // Starts MusicLibrary::load without waiting, or remembers it while the library is loading.
    static void request();
    // True while a load waits for the running one (tests).
    static bool pending();
};
