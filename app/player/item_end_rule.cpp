/*
 * Tries the cases in order of rank and the first match wins: with the sleep timer set, a next
 * entry is not played.
 */
#include "app/player/item_end_rule.h"

#include "app/player/player_prefs.h"

ItemEndRule::Step ItemEndRule::stepFor(bool sleepAtEnd, bool canNext, PlayRepeat repeat,
                                       int queueLength) {
    if (sleepAtEnd) {
        return Step::EndSleep;
    }
    if (canNext) {
        return Step::PlayNext;
    }
    if (repeat != PlayRepeat::all) {
        return Step::Stay;
    }
    return queueLength == 1 ? Step::PlayAgain : Step::PlayFirst;
}
