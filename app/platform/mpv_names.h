#pragma once

// The libmpv option, property, command and value names Vexalune uses, in one place for the player,
// the video item and their tests. Checked against libmpv 0.35.

namespace mpv_names {

// Options set once on every core before mpv_initialize.
namespace option {
inline constexpr char keepOpen[] = "keep-open";
inline constexpr char idle[] = "idle";
inline constexpr char ytdl[] = "ytdl";
inline constexpr char loadScripts[] = "load-scripts";
// libmpv's built-in scripts, each a client with a thread of its own (none is used).
inline constexpr char loadStatsOverlay[] = "load-stats-overlay";
inline constexpr char loadOsdConsole[] = "load-osd-console";
inline constexpr char loadAutoProfiles[] = "load-auto-profiles";
inline constexpr char config[] = "config";
inline constexpr char inputDefaultBindings[] = "input-default-bindings";
inline constexpr char osc[] = "osc";
inline constexpr char inputVoKeyboard[] = "input-vo-keyboard";
inline constexpr char terminal[] = "terminal";
inline constexpr char osdLevel[] = "osd-level";
inline constexpr char vo[] = "vo";
inline constexpr char ao[] = "ao";
inline constexpr char audioFallbackToNull[] = "audio-fallback-to-null";
inline constexpr char hwdec[] = "hwdec";
inline constexpr char gpuHwdecInterop[] = "gpu-hwdec-interop";
// Set for each file before its video decoder starts (MpvDecoderThreadsHook).
inline constexpr char vdLavcThreads[] = "vd-lavc-threads";
} // namespace option

// Properties the player reads, observes or sets.
namespace property {
inline constexpr char pause[] = "pause";
inline constexpr char idleActive[] = "idle-active";
inline constexpr char eofReached[] = "eof-reached";
inline constexpr char timePos[] = "time-pos";
inline constexpr char duration[] = "duration";
inline constexpr char demuxerCacheTime[] = "demuxer-cache-time";
inline constexpr char pausedForCache[] = "paused-for-cache";
inline constexpr char speed[] = "speed";
inline constexpr char volume[] = "volume";
inline constexpr char volumeMax[] = "volume-max";
inline constexpr char loopFile[] = "loop-file";
inline constexpr char trackList[] = "track-list";
inline constexpr char aid[] = "aid";
inline constexpr char vid[] = "vid";
inline constexpr char sid[] = "sid";
inline constexpr char width[] = "width";
inline constexpr char height[] = "height";
inline constexpr char playlist[] = "playlist";
inline constexpr char playlistPos[] = "playlist-pos";
inline constexpr char httpHeaderFields[] = "http-header-fields";
inline constexpr char currentVo[] = "current-vo";
inline constexpr char prefetchPlaylist[] = "prefetch-playlist";
inline constexpr char af[] = "af";
// Set by the video player screen and its controls.
inline constexpr char subAuto[] = "sub-auto";
inline constexpr char subDelay[] = "sub-delay";
inline constexpr char audioDelay[] = "audio-delay";
inline constexpr char brightness[] = "brightness";
inline constexpr char contrast[] = "contrast";
inline constexpr char saturation[] = "saturation";
// The picture fills the video item: the player screen lays out its aspect itself.
inline constexpr char keepaspect[] = "keepaspect";
// The frame shown, counted from the start (the frame steps' tests).
inline constexpr char estimatedFrameNumber[] = "estimated-frame-number";
// The text of the subtitle on screen, which the player screen draws itself; libmpv draws its own
// only while "sub-visibility" is on.
inline constexpr char subText[] = "sub-text";
inline constexpr char subVisibility[] = "sub-visibility";
} // namespace property

// Commands and their flags.
namespace command {
inline constexpr char loadfile[] = "loadfile";
inline constexpr char replace[] = "replace";
inline constexpr char append[] = "append";
inline constexpr char playlistRemove[] = "playlist-remove";
inline constexpr char seek[] = "seek";
inline constexpr char absolute[] = "absolute";
inline constexpr char absoluteKeyframes[] = "absolute+keyframes";
inline constexpr char relativeKeyframes[] = "relative+keyframes";
inline constexpr char stop[] = "stop";
inline constexpr char quit[] = "quit";
inline constexpr char subAdd[] = "sub-add";
inline constexpr char select[] = "select";
inline constexpr char autoFlag[] = "auto";
inline constexpr char cached[] = "cached";
// The audio filter chain ("af set <text>") and the frame steps of the picture sheet.
inline constexpr char af[] = "af";
inline constexpr char set[] = "set";
inline constexpr char frameStep[] = "frame-step";
inline constexpr char frameBackStep[] = "frame-back-step";
// A message to one client of the core (a script); refused when no such client runs.
inline constexpr char scriptMessageTo[] = "script-message-to";
} // namespace command

// Per-file options of loadfile and the values of the options above.
namespace value {
inline constexpr char start[] = "start";
inline constexpr char yes[] = "yes";
inline constexpr char no[] = "no";
inline constexpr char autoValue[] = "auto";
inline constexpr char inf[] = "inf";
inline constexpr char null[] = "null";
inline constexpr char libmpv[] = "libmpv";
inline constexpr char playlistEntryId[] = "playlist_entry_id";
} // namespace value

// Keys of the nodes mpv reports for track-list and playlist entries.
namespace key {
inline constexpr char id[] = "id";
inline constexpr char type[] = "type";
inline constexpr char title[] = "title";
inline constexpr char lang[] = "lang";
inline constexpr char codec[] = "codec";
inline constexpr char external[] = "external";
inline constexpr char externalFilename[] = "external-filename";
inline constexpr char albumart[] = "albumart";
inline constexpr char image[] = "image";
inline constexpr char demuxWidth[] = "demux-w";
inline constexpr char demuxHeight[] = "demux-h";
inline constexpr char demuxFps[] = "demux-fps";
inline constexpr char defaultFlag[] = "default";
inline constexpr char filename[] = "filename";
inline constexpr char current[] = "current";
inline constexpr char typeVideo[] = "video";
inline constexpr char typeAudio[] = "audio";
inline constexpr char typeSub[] = "sub";
} // namespace key

// The hook that runs after a file's demuxer opened and before its decoders start.
namespace hook {
inline constexpr char onPreloaded[] = "on_preloaded";
} // namespace hook

// Names of the core's extra clients.
namespace client {
inline constexpr char decoderThreads[] = "decoder_threads";
} // namespace client

// Log level of the error texts the player reports; never raised above "warn" in production,
// because mpv's debug output prints request headers.
inline constexpr char errorLogLevel[] = "error";

// Environment overrides for tests and benchmarks: VEXALUNE_MPV_AO=null keeps tests silent.
inline constexpr char aoEnvironment[] = "VEXALUNE_MPV_AO";
inline constexpr char voEnvironment[] = "VEXALUNE_MPV_VO";

} // namespace mpv_names
