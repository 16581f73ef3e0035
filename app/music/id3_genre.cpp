/*
 * Turns genre references into names in three steps: named() splits the text at "; ", codeOf()
 * reads a number out of each piece, and tableName() looks that number up in kNames. A piece is
 * replaced only when both the reading and the lookup succeed, so unknown codes and free text pass
 * through unchanged. The table is constant and the functions keep no state between calls.
 */
#include "app/music/id3_genre.h"

#include <QStringList>

#include <iterator>

namespace {

// ID3v1 with the Winamp additions, as FFmpeg 5.1 names them (except 133, given its later name).
constexpr const char* kNames[] = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "Alt. Rock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta Rap",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychedelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast-Fusion",
    "Bebop",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A Cappella",
    "Euro-House",
    "Dance Hall",
    "Goa",
    "Drum & Bass",
    "Club-House",
    "Hardcore",
    "Terror",
    "Indie",
    "BritPop",
    "Afro-Punk",
    "Polsk Punk",
    "Beat",
    "Christian Gangsta Rap",
    "Heavy Metal",
    "Black Metal",
    "Crossover",
    "Contemporary Christian",
    "Christian Rock",
    "Merengue",
    "Salsa",
    "Thrash Metal",
    "Anime",
    "JPop",
    "Synthpop",
    "Abstract",
    "Art Rock",
    "Baroque",
    "Bhangra",
    "Big Beat",
    "Breakbeat",
    "Chillout",
    "Downtempo",
    "Dub",
    "EBM",
    "Eclectic",
    "Electro",
    "Electroclash",
    "Emo",
    "Experimental",
    "Garage",
    "Global",
    "IDM",
    "Illbient",
    "Industro-Goth",
    "Jam Band",
    "Krautrock",
    "Leftfield",
    "Lounge",
    "Math Rock",
    "New Romantic",
    "Nu-Breakz",
    "Post-Punk",
    "Post-Rock",
    "Psytrance",
    "Shoegaze",
    "Space Rock",
    "Trop Rock",
    "World Music",
    "Neoclassical",
    "Audiobook",
    "Audio Theatre",
    "Neue Deutsche Welle",
    "Podcast",
    "Indie Rock",
    "G-Funk",
    "Dubstep",
    "Garage Rock",
    "Psybient",
};

// The code of a piece "(n)...", or of a piece that is all digits; none otherwise.
std::optional<int> codeOf(const QString& piece) {
    // A view into the piece, not a copy, so it is valid only while the piece is left alone; the
    // code is returned as a plain int before named() overwrites the piece.
    QStringView digits = piece;
    if (piece.startsWith(u'(')) {
        const qsizetype close = piece.indexOf(u')');
        // An unclosed "(17" is ordinary text. Otherwise the bracket at index 0 puts close at 1 or
        // later, so the length below is never negative; "()" gives an empty view, refused further
        // down.
        if (close < 0) {
            return std::nullopt;
        }
        digits = QStringView(piece).sliced(1, close - 1);
    }
    // At most three digits: a longer number is no code (and never overflows).
    if (digits.isEmpty() || digits.size() > 3) {
        return std::nullopt;
    }
    int code = 0;
    for (const QChar c : digits) {
        // Only ASCII digits count, so a sign, a letter as in "(RX)" or a digit of another script
        // makes the whole piece no reference.
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        // For "(17)" this goes 0 * 10 + 1 = 1, then 1 * 10 + 7 = 17. Leading zeros do no harm:
        // "017" is 17 too.
        code = code * 10 + (c.unicode() - u'0');
    }
    return code;
}

} // namespace

// The code is the array index, so the order of kNames is part of the format: an entry inserted or
// removed in the middle would rename every code after it. New names can only go at the end, and
// the bound follows the array's size by itself.
std::optional<QString> Id3Genre::tableName(int code) {
    if (code < 0 || code >= static_cast<int>(std::size(kNames))) {
        return std::nullopt;
    }
    return QString::fromLatin1(kNames[code]);
}

// "(17)Rock; 8; Live" becomes "Rock; Jazz; Live". The split needs the semicolon and the space, so
// "17;8" is one piece and stays as it is. An empty text is one empty piece and comes back empty.
QString Id3Genre::named(const QString& text) {
    QStringList pieces = text.split(QStringLiteral("; "));
    for (QString& piece : pieces) {
        const std::optional<int> code = codeOf(piece);
        // A well-formed number outside the table, such as "(999)", gets a code but no name, and
        // the piece keeps its brackets and digits.
        if (const std::optional<QString> name = code ? tableName(*code) : std::nullopt) {
            piece = *name;
        }
    }
    return pieces.join(QStringLiteral("; "));
}
