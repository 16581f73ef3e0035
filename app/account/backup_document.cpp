/*
 * Converts between the stores' contents and one compact JSON text, using one table of setting keys
 * in both directions. Writing gathers the video ids that favourites, playlists and bookmarks refer
 * to, and describes those videos by title and size. Reading checks the text, matches the described
 * videos to the present library, and passes each favourite, playlist item and bookmark through the
 * resulting map of old id to present id. A document that is wrong as a whole throws, while a
 * single setting, name or position of the wrong type is skipped. The functions share only constant
 * tables, so calls need no particular order.
 */
#include "app/account/backup_document.h"

#include "app/player/player_prefs.h"
#include "app/player/subtitle_names.h"
#include "app/stores/preference_keys.h"
#include "app/stores/shell_preference_keys.h"

#include <QSet>

#include <limits>
#include <string>

using Json = nlohmann::ordered_json;

namespace {

// Written as "app" and compared exactly on reading, so changing it makes every document written
// before unreadable.
const QString kApp = QStringLiteral("Vexalune");
// The highest version readDocument takes: 2 is refused, 1 or lower passes. Raising it makes the
// new documents unreadable to builds that still hold the lower number.
constexpr qint64 kVersion = 1;

// How a settings key is stored, and so which JSON values a restore accepts for it.
enum class Stored { Text, Flag, Integer, TextList, ObjectText, ArrayText };

struct SettingKey {
    QString key;
    Stored type;
};

// The order here is the order of "settings" in the document and of the planned writes. The list is
// built on the first call, not at program start, and the returned reference stays valid from then
// on.
const QList<SettingKey>& settingKeys() {
    static const QList<SettingKey> keys = {
        {PreferenceKeys::librarySortOrder, Stored::Text},
        {PreferenceKeys::libraryListView, Stored::Flag},
        {shell_keys::themeMode, Stored::Text},
        {shell_keys::themeAccent, Stored::Integer},
        {shell_keys::appLanguage, Stored::Text},
        {PreferenceKeys::alwaysOpenExternally, Stored::Flag},
        {QString::fromLatin1(player_prefs_key::store), Stored::ObjectText},
        {PreferenceKeys::streamHistoryLegacy, Stored::TextList},
        {PreferenceKeys::streamHistory, Stored::ArrayText},
        {QString::fromLatin1(subtitle_names::open_subtitles::languageKey), Stored::Text},
    };
    return keys;
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// A JSON integer that fits in 64 bits signed; 1.0 is not an integer.
template <class J> std::optional<qint64> integerOf(const J& value) {
    // This test has to come first, because is_number_integer is true for unsigned numbers as well.
    // Without the range check 9223372036854775808, one above the signed maximum, would turn
    // negative in the cast.
    if (value.is_number_unsigned()) {
        const auto number = value.template get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }
    if (value.is_number_integer()) {
        return value.template get<std::int64_t>();
    }
    return std::nullopt;
}

// The pointer leads into the object and lives no longer than it does. Null means "not an object"
// or "no such member"; a member holding JSON null still gives a valid pointer.
template <class J> const J* memberOf(const J& object, const char* name) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

Json jsonOf(const PreferenceValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return utf8(v);
            } else if constexpr (std::is_same_v<T, QStringList>) {
                Json array = Json::array();
                for (const QString& text : v) {
                    array.push_back(utf8(text));
                }
                return array;
            } else {
                // The Qt types above need converting by hand; what remains converts to Json
                // directly, so a bool stays a JSON boolean, which settingOf requires of a Flag.
                return v;
            }
        },
        value);
}

std::optional<Json> decodeText(const std::string& text) {
    // The false turns parse exceptions off, so bad text comes back as a discarded value. The text
    // "null" is valid JSON and gives a null value, not none, so callers still check the kind they
    // need.
    Json decoded = Json::parse(text, nullptr, false);
    if (decoded.is_discarded()) {
        return std::nullopt;
    }
    return decoded;
}

// The stored form of a document's setting, or none when it is not of the key's type.
template <class J> std::optional<PreferenceValue> settingOf(Stored type, const J& value) {
    switch (type) {
    case Stored::Text:
        if (value.is_string()) {
            return fromUtf8(value.template get<std::string>());
        }
        return std::nullopt;
    case Stored::Flag:
        if (value.is_boolean()) {
            return value.template get<bool>();
        }
        return std::nullopt;
    case Stored::Integer:
        if (auto number = integerOf(value)) {
            return *number;
        }
        return std::nullopt;
    case Stored::TextList: {
        if (!value.is_array()) {
            return std::nullopt;
        }
        QStringList texts;
        // Elements of another type are dropped without refusing the list: ["a", 5, "b"] gives a
        // and b, and [5] gives an empty list, which still counts as present.
        for (const auto& element : value) {
            if (element.is_string()) {
                texts.append(fromUtf8(element.template get<std::string>()));
            }
        }
        return texts;
    }
    case Stored::ObjectText:
    case Stored::ArrayText: {
        if (!value.is_string()) {
            return std::nullopt;
        }
        // Decoded only to check the outermost kind; the text itself is returned unchanged, so its
        // spacing and member order survive. An empty string does not parse and so gives none.
        const std::optional<Json> decoded = decodeText(value.template get<std::string>());
        const bool fits =
            decoded && (type == Stored::ObjectText ? decoded->is_object() : decoded->is_array());
        if (!fits) {
            return std::nullopt;
        }
        return fromUtf8(value.template get<std::string>());
    }
    }
    return std::nullopt;
}

// Appends a member the caller knows to be new, without the ordered map's linear search for it
// (which would make a document of n videos cost n² comparisons).
void appendMember(Json& object, std::string name, Json value) {
    auto& members = object.get_ref<Json::object_t&>();
    // The cast reaches the vector beneath the ordered map, whose emplace_back does not look for an
    // equal name. A repeated name would leave two members of that name in the object, which is why
    // callers track the names they have used.
    static_cast<Json::object_t::Container&>(members).emplace_back(std::move(name),
                                                                  std::move(value));
}

// The word "null" must stay the same as the default size part in matchVideosIn: that is how a
// library video of unknown size pairs with a document entry without "s".
QString sizeText(const std::optional<qint64>& size) {
    return size ? QString::number(*size) : QStringLiteral("null");
}

// Restore's `translate`: the known ids of an array; every other element counts as missing.
template <class J>
QStringList translate(const J* value, const QHash<QString, QString>& map, int& missing) {
    QStringList ids;
    // A value that is absent or not an array leaves the missing count alone; only elements of a
    // real array can be missing.
    if (!value || !value->is_array()) {
        return ids;
    }
    for (const auto& element : *value) {
        if (element.is_string()) {
            const auto found = map.constFind(fromUtf8(element.template get<std::string>()));
            if (found != map.constEnd()) {
                ids.append(*found);
                continue;
            }
        }
        // With a map of only a to x, ["a", 7, "b", "a"] gives x, x and adds 2 to missing: order
        // and repeats are kept. The count is added to, not reset, so one counter can serve several
        // calls.
        ++missing;
    }
    return ids;
}

// Matches each described video by title and size first, then by title alone where that title is
// unique in the library. Entries without a text title are skipped, and two old ids may end up at
// the same present id.
template <class J>
QHash<QString, QString> matchVideosIn(const J& videos, const QList<BackupVideo>& library) {
    QHash<QString, QString> byKey;
    QHash<QString, QStringList> byTitle;
    for (const BackupVideo& video : library) {
        // A video titled Intro of 1200 bytes gets the key "Intro", a newline, "1200". Of two
        // library videos with equal title and size the later one stays, since insert replaces.
        byKey.insert(video.title + u'\n' + sizeText(video.size), video.id);
        byTitle[video.title].append(video.id);
    }
    QHash<QString, QString> matched;
    if (!videos.is_object()) {
        return matched;
    }
    for (const auto& [oldId, entry] : videos.items()) {
        const J* name = memberOf(entry, "n");
        if (!name || !name->is_string()) {
            continue;
        }
        const QString title = fromUtf8(name->template get<std::string>());
        QString sizePart = QStringLiteral("null");
        if (const J* size = memberOf(entry, "s")) {
            const std::optional<qint64> bytes = integerOf(*size);
            // A size that is no 64-bit integer is compared as its JSON text: null becomes "null"
            // and matches an unknown size, while 1200.0 stays "1200.0" and matches no library
            // size. The replace handler keeps dump from throwing on text that is not UTF-8.
            sizePart = bytes ? QString::number(*bytes)
                             : fromUtf8(size->dump(-1, ' ', false, J::error_handler_t::replace));
        }
        auto found = byKey.constFind(title + u'\n' + sizePart);
        if (found != byKey.constEnd()) {
            matched.insert(fromUtf8(oldId), *found);
            continue;
        }
        const auto holders = byTitle.constFind(title);
        // A lone holder of the title is taken even when the sizes differ, say 900 in the document
        // and 1200 in the library. With two holders the choice would be a guess, so the id stays
        // unmatched.
        if (holders != byTitle.constEnd() && holders->size() == 1) {
            matched.insert(fromUtf8(oldId), holders->first());
        }
    }
    return matched;
}

} // namespace

const QStringList& BackupDocument::settingsKeys() {
    static const QStringList keys = [] {
        QStringList list;
        for (const SettingKey& setting : settingKeys()) {
            list.append(setting.key);
        }
        return list;
    }();
    return keys;
}

std::optional<Json> BackupDocument::exported(const QString& key, const PreferenceValue& value) {
    const QString* text = std::get_if<QString>(&value);
    // A history value that is not text takes the plain path too, since there is nothing to decode.
    if (key != PreferenceKeys::streamHistory || !text) {
        return jsonOf(value);
    }
    const std::optional<Json> decoded = decodeText(utf8(*text));
    if (!decoded || !decoded->is_array()) {
        return std::nullopt;
    }
    Json array = Json::array();
    // Each element is copied because the decoded array is const. Only an entry's own "h" goes, not
    // one nested deeper, and elements that are not objects stay: [{"h":1,"a":2},5] becomes
    // [{"a":2},5].
    for (Json element : *decoded) {
        if (element.is_object()) {
            element.erase("h");
        }
        array.push_back(std::move(element));
    }
    // The result is a JSON string holding the array's text, not an array, because settingOf
    // expects a string for an ArrayText key. This dump throws on invalid UTF-8, but the parser has
    // already refused such text.
    return Json(array.dump());
}

QByteArray BackupDocument::writeDocument(const BackupContents& contents,
                                         const QList<BackupVideo>& library) {
    // Collected as a set so that the pass over the library tests each video in constant time. A
    // referenced id the library lacks is still written in its list but gets no description, so a
    // later restore cannot match it.
    QSet<QString> referenced(contents.favorites.cbegin(), contents.favorites.cend());
    for (const BackupContents::Playlist& playlist : contents.playlists) {
        for (const QString& item : playlist.items) {
            referenced.insert(item);
        }
    }
    for (const auto& [id, positions] : contents.bookmarks) {
        referenced.insert(id);
    }

    Json settings = Json::object();
    for (const SettingKey& setting : settingKeys()) {
        const auto stored = contents.settings.constFind(setting.key);
        if (stored == contents.settings.constEnd()) {
            continue;
        }
        if (std::optional<Json> value = exported(setting.key, *stored)) {
            settings[utf8(setting.key)] = std::move(*value);
        }
    }

    Json videos = Json::object();
    // Keeps appendMember's condition that the name is new; only a repeated id pays for the linear
    // search of operator[].
    QSet<QString> described;
    for (const BackupVideo& video : library) {
        if (!referenced.contains(video.id)) {
            continue;
        }
        Json entry = Json::object();
        entry["n"] = utf8(video.title);
        if (video.size) {
            entry["s"] = *video.size;
        }
        if (described.contains(video.id)) {
            // A second library entry with the same id replaces the first one's description.
            videos[utf8(video.id)] = std::move(entry);
        } else {
            described.insert(video.id);
            appendMember(videos, utf8(video.id), std::move(entry));
        }
    }

    Json favorites = Json::array();
    for (const QString& id : contents.favorites) {
        favorites.push_back(utf8(id));
    }
    Json playlists = Json::array();
    for (const BackupContents::Playlist& playlist : contents.playlists) {
        Json items = Json::array();
        for (const QString& item : playlist.items) {
            items.push_back(utf8(item));
        }
        Json entry = Json::object();
        entry["name"] = utf8(playlist.name);
        entry["items"] = std::move(items);
        playlists.push_back(std::move(entry));
    }
    Json bookmarks = Json::object();
    // Serves bookmarks the way the set above serves videos. When an id comes twice, its later
    // positions replace the earlier ones and are not merged with them.
    QSet<QString> marked;
    for (const auto& [id, positions] : contents.bookmarks) {
        Json array = Json::array();
        for (qint64 position : positions) {
            array.push_back(position);
        }
        if (marked.contains(id)) {
            bookmarks[utf8(id)] = std::move(array);
        } else {
            marked.insert(id);
            appendMember(bookmarks, utf8(id), std::move(array));
        }
    }

    Json document = Json::object();
    document["app"] = utf8(kApp);
    document["version"] = kVersion;
    document["settings"] = std::move(settings);
    document["videos"] = std::move(videos);
    document["favorites"] = std::move(favorites);
    document["playlists"] = std::move(playlists);
    document["bookmarks"] = std::move(bookmarks);
    // Titles and paths may hold any text: replace what is not UTF-8 rather than throw.
    const std::string text = document.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Runs the shared template on the ordered JSON type; readDocument calls the same template with the
// map-based type, so both follow the same matching rules.
QHash<QString, QString> BackupDocument::matchVideos(const Json& videos,
                                                    const QList<BackupVideo>& library) {
    return matchVideosIn(videos, library);
}

BackupPlan BackupDocument::readDocument(const QByteArray& text, const QList<BackupVideo>& library) {
    // Read into std::map objects: member order does not matter here, and the ordered map would
    // search linearly for every member it adds (quadratic in the videos of a large document).
    using Doc = nlohmann::json;
    const Doc document = Doc::parse(text.cbegin(), text.cend(), nullptr, false);
    // Valid JSON whose outermost value is not an object, such as [], is refused just like text
    // that does not parse.
    if (document.is_discarded() || !document.is_object()) {
        throw BackupFormatException();
    }
    const Doc* app = memberOf(document, "app");
    if (!app || !app->is_string() || fromUtf8(app->get<std::string>()) != kApp) {
        throw BackupFormatException();
    }
    const Doc* versionValue = memberOf(document, "version");
    bool versionOk = false;
    if (versionValue && versionValue->is_number_integer()) {
        // An unsigned number too big for 64 bits signed is above 1 as well.
        const std::optional<qint64> version = integerOf(*versionValue);
        versionOk = version && *version <= kVersion;
    }
    if (!versionOk) {
        throw BackupFormatException();
    }

    BackupPlan plan;
    // From here on a section that is absent or of the wrong kind is passed over, not refused;
    // apart from the playlist limits, nothing below throws BackupFormatException.
    if (const Doc* settings = memberOf(document, "settings"); settings && settings->is_object()) {
        for (const SettingKey& setting : settingKeys()) {
            const Doc* value = memberOf(*settings, utf8(setting.key).c_str());
            if (!value) {
                continue;
            }
            const std::optional<PreferenceValue> stored = settingOf(setting.type, *value);
            if (!stored) {
                continue;
            }
            if (setting.key == PreferenceKeys::streamHistory) {
                // settingOf has already found a string holding an array, so this second decoding
                // succeeds. It yields ordered JSON, which keeps the members of each entry in their
                // written order.
                plan.streamHistory = decodeText(value->get<std::string>());
            } else if (setting.key == PreferenceKeys::streamHistoryLegacy) {
                // Relies on the table listing this key as TextList; with another Stored type
                // std::get would throw.
                plan.streamHistoryLegacy = std::get<QStringList>(*stored);
            } else {
                plan.settings.append({setting.key, *stored});
            }
        }
    }

    static const Doc none;
    const Doc* videos = memberOf(document, "videos");
    // Without "videos" the null value gives an empty map, so every favourite and every item of a
    // named playlist then counts as missing.
    const QHash<QString, QString> map = matchVideosIn(videos ? *videos : none, library);

    plan.favorites = translate(memberOf(document, "favorites"), map, plan.missing);

    if (const Doc* playlists = memberOf(document, "playlists");
        playlists && playlists->is_array()) {
        if (playlists->size() > std::size_t(kMaxPlaylists)) {
            throw BackupFormatException();
        }
        // The items are totalled before any is translated, so an oversized document is refused
        // before that work starts. Unknown ids and the items of nameless playlists count towards
        // the limit; exactly kMaxPlaylistItems still passes.
        std::size_t items = 0;
        for (const Doc& element : *playlists) {
            if (const Doc* list = memberOf(element, "items"); list && list->is_array()) {
                items += list->size();
            }
        }
        if (items > std::size_t(kMaxPlaylistItems)) {
            throw BackupFormatException();
        }
        plan.playlists.reserve(static_cast<qsizetype>(playlists->size()));
        for (const Doc& element : *playlists) {
            const Doc* name = memberOf(element, "name");
            // A nameless entry is dropped whole, and its items do not add to the missing count.
            if (!name || !name->is_string()) {
                continue;
            }
            QString named = fromUtf8(name->get<std::string>());
            // Counted in code points, so a name of emoji is as long as one of letters.
            if (named.size() > kMaxNameLength && named.toUcs4().size() > kMaxNameLength) {
                throw BackupFormatException();
            }
            plan.playlists.append(
                {std::move(named), translate(memberOf(element, "items"), map, plan.missing)});
        }
    }

    if (const Doc* bookmarks = memberOf(document, "bookmarks");
        bookmarks && bookmarks->is_object()) {
        for (const auto& [oldId, positions] : bookmarks->items()) {
            const auto found = map.constFind(fromUtf8(oldId));
            // Bookmarks of an unmatched video are left out without adding to missing, which covers
            // favourites and playlist items only.
            if (found == map.constEnd() || !positions.is_array()) {
                continue;
            }
            for (const Doc& position : positions) {
                // A position before the start of the video marks nothing.
                const std::optional<qint64> ms = integerOf(position);
                // Each position is judged alone: of [1500, -1, 2.5, 0] the plan keeps 1500 and 0.
                if (ms && *ms >= 0) {
                    plan.bookmarks.append({*found, *ms});
                }
            }
        }
    }
    return plan;
}
