#pragma once

// Whether replay gain applies, under "music_replay_gain" (a boolean, off by default). Static; UI
// thread. A value of another type reads as off and is kept aside (key + ".damaged") by the write
// that replaces it; set throws PreferenceWriteError when the preferences store refuses it.

class MusicReplayGain {
public:
    MusicReplayGain() = delete;

    static bool enabled();
    static void set(bool on);
};
