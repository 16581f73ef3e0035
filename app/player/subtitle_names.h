#pragma once

// The names the subtitle features use: file extensions, libmpv's bitmap subtitle codecs, the
// values of the subtitle sheet's entries, and everything the OpenSubtitles client says to the
// service and keeps in the stores. Code and tests use these constants only.

namespace subtitle_names {

// Subtitle files offered beside a video, and what the file picker accepts.
inline constexpr const char* sidecarExtensions[] = {".srt", ".vtt"};
inline constexpr const char* pickedExtensions[] = {".srt", ".vtt", ".ass", ".ssa", ".sub"};

// Codecs of subtitle tracks libmpv draws itself: pictures, not text (libmpv reports no sub-text
// for them), and SSA/ASS, whose own fonts, colours and placement our plain text would lose.
inline constexpr const char* playerDrawnCodecs[] = {
    "hdmv_pgs_subtitle", "dvd_subtitle", "dvb_subtitle", "xsub", "dvb_teletext", "ass", "ssa",
};

// Values of the subtitle sheet's entries besides track ids and "file:" + path.
inline constexpr char offValue[] = "no";
inline constexpr char fileValuePrefix[] = "file:";
inline constexpr char pickAction[] = "action:pick";
inline constexpr char findAction[] = "action:find";

namespace open_subtitles {
// The service's address; the preferences key below may name another one (a test server).
inline constexpr char defaultAddress[] = "https://api.opensubtitles.com";
inline constexpr char searchPath[] = "/api/v1/subtitles";
inline constexpr char downloadPath[] = "/api/v1/download";
inline constexpr char languagesParameter[] = "languages";
inline constexpr char queryParameter[] = "query";

// Request headers.
inline constexpr char apiKeyHeader[] = "Api-Key";
inline constexpr char userAgentHeader[] = "user-agent";
inline constexpr char userAgent[] = "Vexalune v1.0.0";
inline constexpr char acceptHeader[] = "accept";
inline constexpr char contentTypeHeader[] = "content-type";
inline constexpr char json[] = "application/json";

// Fields of the answers.
inline constexpr char data[] = "data";
inline constexpr char attributes[] = "attributes";
inline constexpr char files[] = "files";
inline constexpr char fileId[] = "file_id";
inline constexpr char fileName[] = "file_name";
inline constexpr char release[] = "release";
inline constexpr char language[] = "language";
inline constexpr char downloadCount[] = "download_count";
inline constexpr char link[] = "link";

// Preferences keys: the search language, the service's address, and where older versions kept
// the API key in the clear (only read to move it into the credential store).
inline constexpr char languageKey[] = "opensubtitles_language";
inline constexpr char addressKey[] = "opensubtitles_address";
inline constexpr char legacyApiKeyKey[] = "opensubtitles_api_key";

// The API key's entry in the credential store.
inline constexpr char credentialService[] = "Vexalune OpenSubtitles";
inline constexpr char credentialKey[] = "api_key";

// The folder under the user's cache folder that downloads go to.
inline constexpr char folder[] = "subtitles";
} // namespace open_subtitles

} // namespace subtitle_names
