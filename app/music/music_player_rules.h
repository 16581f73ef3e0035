#pragma once

// The arithmetic and labels of the music player screen and its sheets: the layout, the seek
// bar's value, the keys, the queue sheet's scroll start and drop index, the sleep sheet's minutes,
// and the labels of rates, looks and crossfades. Pure functions; the screen's state
// (MusicPlayerScreenState) and its QML read them. Any thread.

#include "app/player/player_prefs.h"

#include <QString>

#include <chrono>
#include <optional>

class MusicPlayerRules {
public:
    // Queue sheet rows and header, in logical pixels.
    static constexpr int kQueueRowHeight = 68;
    static constexpr int kQueueHeaderHeight = 48;
    // The deck square of the tall layout: the free width and height, within these bounds.
    static constexpr double kDeckMin = 160;
    static constexpr double kDeckMax = 440;
    // The arrow keys' step.
    static constexpr std::chrono::seconds kArrowStep{10};

    // What a key does on the screen.
    enum class KeyAction { None, PlayPause, Next, Previous, Back, Forward };

    // Wide only when the width is greater than the height (equal sides are tall).
    static bool wideLayout(double width, double height);
    // min(width - 32, height - 360), clamped to 160..440.
    static double deckSide(double width, double height);
    // The seek bar's and the deck's value: position / duration in whole milliseconds, clamped to
    // 0..1; 0 while the duration is 0 or less.
    static double progress(std::chrono::milliseconds position, std::chrono::milliseconds duration);
    static KeyAction keyAction(int key);

    // "Off", "This one", "Whole list".
    static QString repeatLabel(PlayRepeat repeat);
    // The shortest decimal with at least one fractional digit and "×": "0.75×", "1.0×", "2.0×".
    static QString rateLabel(double rate);
    // "Turning record", "Cover art", "Full-screen cover"; any unknown look is the record.
    static QString lookLabel(const QString& look);
    // "Off" for 0, else "n seconds".
    static QString crossfadeLabel(int seconds);
    // The menu's title: "Volume boost  150%" (rounded).
    static QString volumeTitle(double percent);

    // The queue sheet opens with the song before the current one at its top: 0 for the first
    // song, else (index - 1) * 68 + 48.
    static int queueInitialOffset(int index);
    // Where a queue row dragged by `dy` pixels from its place would be dropped, as an insertion
    // index into the list before the move (0..count): past the rows whose middles it passed.
    static int queueDropInsertion(int from, double dy, int count);
    // The queue index a row dropped at the insertion index `to` goes to: one less when it moved
    // down, since its old place no longer counts.
    static int queueMoveTarget(int from, int to);

    // The minutes dialog's answer: the trimmed text as a whole number of 1 to 999 (at most three
    // digits, nothing else); none otherwise (empty, 0, not a number).
    static std::optional<int> parseMinutes(const QString& text);
    // The whole minutes left until the sleep timer's end, rounded up, at least 1.
    static int sleepMinutesLeft(std::chrono::milliseconds remaining);
};
