#pragma once

// What the player screen does when its item plays to the end: a sleep timer set to the end of
// the video ends there, otherwise the next entry plays; at the end of the list "repeat all"
// starts a single item again or goes back to the first entry. The screen runs the step; the rule
// only decides. Stateless.

enum class PlayRepeat;

class ItemEndRule {
public:
    enum class Step {
        Stay,      // the item stays at its end
        EndSleep,  // the sleep timer at the end of the video clears; playing stops there
        PlayNext,  // the next entry of the list
        PlayAgain, // the only item, from its start
        PlayFirst, // back to the first entry of the list
    };

    static Step stepFor(bool sleepAtEnd, bool canNext, PlayRepeat repeat, int queueLength);
};
