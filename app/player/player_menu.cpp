/*
 * Backs the player's menu: works out which rows the current item gets, supplies their texts and
 * passes changes on to the screen. State is read from the screen at each call, except the volume,
 * which is kept here, and the background flag, which lives in PlayerPrefs. One signal, changed(),
 * drives redraws: it is forwarded from the screen and three of its parts, and emitted directly by
 * setVolume() and setBackground(). What needs the screen returns an empty value or does nothing
 * when there is none.
 */
#include "app/player/player_menu.h"

#include "app/l10n/app_strings.h"
#include "app/player/player_equaliser.h"
#include "app/player/player_picture.h"
#include "app/player/player_prefs.h"
#include "app/player/player_requests.h"
#include "app/player/player_screen_state.h"
#include "app/player/player_sheets.h"
#include "app/player/sleep_timer.h"

#include <algorithm>
#include <cmath>

// A volume that is not finite starts at kMinVolume. That is settled before std::clamp, whose
// comparisons a NaN would defeat. The player itself is not told of the clamped value.
PlayerMenu::PlayerMenu(PlayerScreenState& screen, double playerVolume, QObject* parent)
    : QObject(parent), m_screen(&screen),
      m_volume(std::clamp(std::isfinite(playerVolume) ? playerVolume : kMinVolume, kMinVolume,
                          kMaxVolume)) {
    // Every change of the screen (shuffle, repeat, the sleep timer, the equaliser) redraws it.
    connect(&screen, &PlayerScreenState::changed, this, &PlayerMenu::changed);
    connect(screen.picture(), &PlayerPicture::changed, this, &PlayerMenu::changed);
    connect(screen.sleepTimer(), &SleepTimer::changed, this, &PlayerMenu::changed);
    connect(screen.equaliser(), &PlayerEqualiser::changed, this, &PlayerMenu::changed);
}

// The audio and library tests are repeated rather than merged because the order of appending is
// the order of the rows. With every fact false and a queue of one, a video gets eleven rows: the
// first five, Background, PictureAndSync, the three for subtitles and screenshots, and so on to
// the last two.
QList<PlayerMenu::Row> PlayerMenu::rowsFor(const Facts& facts) {
    QList<Row> rows{AspectRatio, Repeat, SleepTimer, VolumeBoost, Equalizer};
    if (facts.queueLength >= 2) {
        rows << Shuffle << Queue;
    }
    if (facts.hasAudioChoice) {
        rows << AudioTrack;
    }
    if (!facts.audio) {
        rows << Background;
    }
    if (facts.pipSupported) {
        rows << PictureInPicture;
    }
    if (!facts.audio) {
        rows << PictureAndSync;
    }
    if (facts.libraryVideo) {
        rows << Bookmarks;
    }
    if (!facts.audio) {
        rows << FindSubtitles << ChooseSubtitle << Screenshot;
    }
    if (facts.libraryVideo) {
        rows << SaveClip;
    }
    rows << Cast << OpenWith;
    return rows;
}

QString PlayerMenu::repeatLabel(PlayRepeat repeat) {
    const AppStrings& strings = AppStrings::current();
    switch (repeat) {
    case PlayRepeat::off:
        return strings.repeatOff();
    case PlayRepeat::one:
        return strings.repeatOne();
    case PlayRepeat::all:
        return strings.repeatAll();
    }
    // Reached only by a value outside the enumerators. Without a default label, a compiler can
    // warn about a new value that has no case.
    return strings.repeatOff();
}

// Rounded to a whole percent, halves away from zero: 129.5 reads as 130%.
QString PlayerMenu::volumeTitle(double volume) {
    return AppStrings::current().volumeBoost() + QStringLiteral("  ") +
           QString::number(std::lround(volume)) + QLatin1Char('%');
}

QList<PlayerMenu::Row> PlayerMenu::rows() const {
    return m_screen ? rowsFor(m_screen->menuFacts()) : QList<Row>{};
}

// The rows as plain ints, the form that title() and choose() take.
QVariantList PlayerMenu::rowValues() const {
    QVariantList values;
    for (const Row row : rows()) {
        values.append(static_cast<int>(row));
    }
    return values;
}

// An int that matches no row falls through to the empty string. VolumeBoost is the one title that
// carries a live value.
QString PlayerMenu::title(int row) const {
    const AppStrings& strings = AppStrings::current();
    switch (static_cast<Row>(row)) {
    case AspectRatio:
        return strings.aspectRatio();
    case Repeat:
        return strings.repeat();
    case SleepTimer:
        return strings.sleepTimer();
    case VolumeBoost:
        return volumeTitle();
    case Equalizer:
        return strings.equalizer();
    case Shuffle:
        return strings.shuffle();
    case Queue:
        return strings.queue();
    case AudioTrack:
        return strings.audioTrack();
    case Background:
        return strings.keepPlayingInBackground();
    case PictureInPicture:
        return strings.pictureInPicture();
    case PictureAndSync:
        return strings.pictureAndSync();
    case Bookmarks:
        return strings.bookmarks();
    case FindSubtitles:
        return strings.findSubtitlesOnline();
    case ChooseSubtitle:
        return strings.chooseSubtitleFile();
    case Screenshot:
        return strings.takeScreenshot();
    case SaveClip:
        return strings.saveAbClip();
    case Cast:
        return strings.castToTv();
    case OpenWith:
        return strings.openWithAnotherApp();
    }
    return QString();
}

QString PlayerMenu::aspectLabel() const {
    return m_screen ? m_screen->picture()->aspectLabel() : QString();
}

QString PlayerMenu::repeatLabel() const {
    return m_screen ? repeatLabel(m_screen->repeat()) : QString();
}

QString PlayerMenu::sleepLabel() const {
    return m_screen ? m_screen->sleepTimer()->label() : QString();
}

bool PlayerMenu::shuffled() const {
    return m_screen && m_screen->isShuffled();
}

// The index counts from zero and the label from one: index 0 in a queue of 5 reads "1 / 5".
QString PlayerMenu::queueLabel() const {
    if (!m_screen) {
        return QString();
    }
    return QString::number(m_screen->currentIndex() + 1) + QStringLiteral(" / ") +
           QString::number(m_screen->queueLength());
}

bool PlayerMenu::background() const {
    return PlayerPrefs::bgAudio;
}

PlayerEqualiser* PlayerMenu::equaliser() const {
    return m_screen ? m_screen->equaliser() : nullptr;
}

void PlayerMenu::cycleAspect() {
    if (m_screen) {
        m_screen->picture()->cycleAspect();
    }
}

void PlayerMenu::cycleRepeat() {
    if (!m_screen) {
        return;
    }
    const PlayRepeat repeat = m_screen->repeat();
    // Steps from off to one to all, then back to off.
    m_screen->setRepeat(repeat == PlayRepeat::off   ? PlayRepeat::one
                        : repeat == PlayRepeat::one ? PlayRepeat::all
                                                    : PlayRepeat::off);
}

// A value that is not finite is ignored, not turned into the minimum as in the constructor. The
// kept volume changes without waiting for the player's answer, so the title shows what was asked
// for.
void PlayerMenu::setVolume(double volume) {
    if (!m_screen || !std::isfinite(volume)) {
        return;
    }
    m_volume = std::clamp(volume, kMinVolume, kMaxVolume);
    player_requests::fireAndForget(m_screen->player().setVolume(m_volume), "menu volume");
    Q_EMIT changed();
}

void PlayerMenu::setShuffled(bool on) {
    if (m_screen) {
        m_screen->applyShuffle(on);
    }
}

// The flag changes in memory and the save starts even when there is no screen. The save is not
// waited for, and changed() is emitted here because the flag has no signal wired to this menu.
void PlayerMenu::setBackground(bool on) {
    PlayerPrefs::bgAudio = on;
    player_requests::fireAndForget(PlayerPrefs::save(), "player prefs save");
    if (m_screen) {
        m_screen->syncAutoPip();
    }
    Q_EMIT changed();
}

void PlayerMenu::openSleepSheet() {
    if (m_screen) {
        m_screen->sheets()->openSleepSheetLater();
    }
}

// The row is passed on unchecked, so a receiver of chosen() must handle values that match no row.
void PlayerMenu::choose(int row) {
    Q_EMIT chosen(row);
}
