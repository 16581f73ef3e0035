/*
 * Passes one boolean preference through to StoredOption, holding no copy in memory between calls.
 */
#include "app/music/music_replay_gain.h"

#include "app/music/stored_option.h"
#include "app/stores/preference_keys.h"

bool MusicReplayGain::enabled() {
    return StoredOption::flag(PreferenceKeys::musicReplayGain, false);
}

void MusicReplayGain::set(bool on) {
    StoredOption::write(PreferenceKeys::musicReplayGain, on);
}
