/*
 * Pairs each observed libmpv property with the number that identifies it in change events. The
 * enum gives the numbers and the table gives the names, so one loop over the table can register
 * them and a switch over the enum can tell the events apart.
 */
#pragma once

// The properties the media player observes, by the reply id libmpv reports their changes under.

#include "app/platform/mpv_names.h"

#include <QtGlobal>

namespace mpv_observed {

enum Observed : quint64 {
    // Starts at 1 because libmpv reports 0 in events that answer no request.
    ObservedPause = 1,
    ObservedIdleActive,
    ObservedEofReached,
    ObservedTimePos,
    ObservedDuration,
    ObservedCacheTime,
    ObservedPausedForCache,
    ObservedSpeed,
    ObservedVolume,
    ObservedLoopFile,
    ObservedTrackList,
    ObservedAid,
    ObservedVid,
    ObservedSid,
    ObservedWidth,
    ObservedHeight,
    ObservedPlaylist,
    ObservedPlaylistPos,
    ObservedSubText,
    // One past the last property id (20 after 19), with no row in the table.
    ObservedLast,
};

struct ObservedName {
    Observed id;
    const char* name;
};

// A new property needs both an enumerator before ObservedLast and a row here.
inline constexpr ObservedName observedNames[] = {
    {ObservedPause, mpv_names::property::pause},
    {ObservedIdleActive, mpv_names::property::idleActive},
    {ObservedEofReached, mpv_names::property::eofReached},
    {ObservedTimePos, mpv_names::property::timePos},
    {ObservedDuration, mpv_names::property::duration},
    {ObservedCacheTime, mpv_names::property::demuxerCacheTime},
    {ObservedPausedForCache, mpv_names::property::pausedForCache},
    {ObservedSpeed, mpv_names::property::speed},
    {ObservedVolume, mpv_names::property::volume},
    {ObservedLoopFile, mpv_names::property::loopFile},
    {ObservedTrackList, mpv_names::property::trackList},
    {ObservedAid, mpv_names::property::aid},
    {ObservedVid, mpv_names::property::vid},
    {ObservedSid, mpv_names::property::sid},
    {ObservedWidth, mpv_names::property::width},
    {ObservedHeight, mpv_names::property::height},
    {ObservedPlaylist, mpv_names::property::playlist},
    {ObservedPlaylistPos, mpv_names::property::playlistPos},
    {ObservedSubText, mpv_names::property::subText},
};

} // namespace mpv_observed
