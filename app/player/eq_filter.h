#pragma once

// The audio-filter side of the equaliser, shared by the video player and music: the filter text
// of five band gains, and putting a filter text in force on a player. UI thread (the player's).

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>

#include <array>

class AbstractMediaPlayer;

namespace eq_filter {

// The centre frequencies of the five bands, in Hz.
inline constexpr std::array<int, 5> kBandFrequencies{60, 230, 910, 3600, 14000};
// Gains smaller than this (in dB, either way) leave their band out.
inline constexpr double kMinimumGain = 0.05;

// The libmpv filter text for the gains (the first five are used): one peaking band per gain of
// at least kMinimumGain, behind a volume cut of half the largest boost so that boosted bands do
// not clip. Empty (no filter) when no band remains. Reads no state and cannot fail.
QString customEqFilter(const QList<double>& gains);

// Puts the filter text in force on the player's audio chain; true when it is. An empty text
// clears the chain. A text libmpv cannot build fails (false) and leaves the chain that was in
// force before; a player not on libmpv gives false.
QCoro::Task<bool> applyFilter(AbstractMediaPlayer& player, QString text);

} // namespace eq_filter
