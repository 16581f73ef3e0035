/*
 * Computes the layout numbers, key actions and texts of the music player, holding no state of its
 * own. The label functions ask for the current AppStrings on each call. A queue drag takes two
 * steps in order: queueDropInsertion finds the gap in the list as it was before the move, and
 * queueMoveTarget turns that gap into the row's index after it.
 */
#include "app/music/music_player_rules.h"

#include "app/l10n/app_strings.h"

#include <QLocale>
#include <qnamespace.h>

#include <algorithm>
#include <cmath>

bool MusicPlayerRules::wideLayout(double width, double height) {
    return width > height;
}

double MusicPlayerRules::deckSide(double width, double height) {
    // A 400 by 800 area gives min(368, 440) = 368. A height below 360 makes the second term
    // negative, and the lower bound then holds.
    return std::clamp(std::min(width - 32, height - 360), kDeckMin, kDeckMax);
}

double MusicPlayerRules::progress(std::chrono::milliseconds position,
                                  std::chrono::milliseconds duration) {
    if (duration.count() <= 0) {
        return 0;
    }
    return std::clamp(double(position.count()) / double(duration.count()), 0.0, 1.0);
}

MusicPlayerRules::KeyAction MusicPlayerRules::keyAction(int key) {
    switch (key) {
    case Qt::Key_Space:
    // Separate play and pause keys give the same action as the toggle key and the space bar.
    case Qt::Key_MediaTogglePlayPause:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
        return KeyAction::PlayPause;
    case Qt::Key_MediaNext:
        return KeyAction::Next;
    case Qt::Key_MediaPrevious:
        return KeyAction::Previous;
    case Qt::Key_Left:
        return KeyAction::Back;
    case Qt::Key_Right:
        return KeyAction::Forward;
    default:
        return KeyAction::None;
    }
}

QString MusicPlayerRules::repeatLabel(PlayRepeat repeat) {
    const AppStrings& texts = AppStrings::current();
    switch (repeat) {
    case PlayRepeat::one:
        return texts.repeatOne();
    case PlayRepeat::all:
        return texts.repeatAll();
    // Leaves the switch for the return below, which also answers a value outside the enum.
    case PlayRepeat::off:
        break;
    }
    return texts.repeatOff();
}

QString MusicPlayerRules::rateLabel(double rate) {
    // The shortest form writes 2.0 as "2", so ".0" is added; a number in exponent form is left as
    // it is.
    QString number = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    if (!number.contains(u'.') && !number.contains(u'e')) {
        number += QStringLiteral(".0");
    }
    return AppStrings::current().rateTimes(number);
}

QString MusicPlayerRules::lookLabel(const QString& look) {
    const AppStrings& texts = AppStrings::current();
    if (look == u"cover") {
        return texts.lookCover();
    }
    if (look == u"full") {
        return texts.lookFull();
    }
    return texts.lookRecord();
}

QString MusicPlayerRules::crossfadeLabel(int seconds) {
    const AppStrings& texts = AppStrings::current();
    return seconds == 0 ? texts.sleepOff() : texts.secondsValue(seconds);
}

QString MusicPlayerRules::volumeTitle(double percent) {
    return AppStrings::current().volumeBoostValue(int(std::lround(percent)));
}

int MusicPlayerRules::queueInitialOffset(int index) {
    // Index 3 gives 2 * 68 + 48 = 184, and index 1 gives the header's 48 alone.
    return index <= 0 ? 0 : (index - 1) * kQueueRowHeight + kQueueHeaderHeight;
}

int MusicPlayerRules::queueDropInsertion(int from, double dy, int count) {
    // An index outside the list comes back unchanged, which queueMoveTarget then reads as no move.
    if (count <= 0 || from < 0 || from >= count) {
        return from;
    }
    // The dragged row's middle, and the rows whose middles lie above it.
    const double middle = (from + 0.5) * kQueueRowHeight + dy;
    int above = 0;
    for (int i = 0; i < count; ++i) {
        if (i != from && (i + 0.5) * kQueueRowHeight < middle) {
            ++above;
        }
    }
    // Passing rows below counts its own old place too.
    return above > from ? above + 1 : above;
}

int MusicPlayerRules::queueMoveTarget(int from, int to) {
    return to > from ? to - 1 : to;
}

std::optional<int> MusicPlayerRules::parseMinutes(const QString& text) {
    const QString trimmed = text.trimmed();
    // The length limit also keeps toInt() far from overflow. "007" passes as 7, while "000" fails
    // the lower bound.
    if (trimmed.isEmpty() || trimmed.size() > 3) {
        return std::nullopt;
    }
    for (const QChar c : trimmed) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    const int minutes = trimmed.toInt();
    if (minutes < 1) {
        return std::nullopt;
    }
    return minutes;
}

int MusicPlayerRules::sleepMinutesLeft(std::chrono::milliseconds remaining) {
    // Milliseconds are cut off before the rounding up: 60,999 ms counts as 60 s and gives 1
    // minute, 61,000 ms gives 2.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining).count();
    return std::max<int>(1, int((std::max<long long>(seconds, 0) + 59) / 60));
}
