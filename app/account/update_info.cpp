/*
 * Reads one platform's offer out of a parsed manifest. Small helpers fetch a member and turn a
 * wrong type or a blank into "none", and fromManifest() then decides which gaps end the offer and
 * which only leave a field empty. Build and version are required; address and notes are not.
 */
#include "app/account/update_info.h"

#include "app/network/text_trim.h"

#include <QUrl>

#include <cmath>

using Json = nlohmann::ordered_json;

namespace {

// The largest integer up to which every JSON number is exact.
constexpr double kExactLimit = 9007199254740992.0; // 2^53

// The pointer leads into the given object and is valid only as long as that is. A member that is
// present but JSON null gives a non-null pointer, so callers still test the type.
const Json* memberOf(const Json& object, const char* name) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// A string member without surrounding blanks; none when absent, not text or blank.
std::optional<QString> textOf(const Json& object, const char* name) {
    const Json* value = memberOf(object, name);
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    const QString text = trimText(QString::fromStdString(value->get<std::string>()));
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// "build" cut to a whole number; 0 when absent; none when it is no number we can hold.
std::optional<qint64> buildOf(const Json& object) {
    const Json* value = memberOf(object, "build");
    if (!value) {
        return 0;
    }
    // Must come before the signed test, because is_number_integer() is true for unsigned values as
    // well. Read as signed, 2^64 - 1 would turn into -1 and pass the range check.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(kExactLimit)) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }
    if (value->is_number_integer()) {
        const auto number = value->get<std::int64_t>();
        constexpr std::int64_t limit = std::int64_t(1) << 53;
        if (number > limit || number < -limit) {
            return std::nullopt;
        }
        return number;
    }
    if (value->is_number_float()) {
        // The fraction goes first, then the range is checked, because casting a double outside
        // qint64's range is undefined. 41.9 gives 41, 0.5 gives 0 and 1e30 gives none.
        const double number = std::trunc(value->get<double>());
        if (!std::isfinite(number) || std::abs(number) > kExactLimit) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }
    return std::nullopt;
}

} // namespace

std::optional<UpdateInfo> UpdateInfo::fromManifest(const Json& manifest, const QString& platform,
                                                   const UpdateHosts& hosts) {
    if (platform != QStringLiteral("linux") && platform != QStringLiteral("windows")) {
        return std::nullopt;
    }
    const Json* member = memberOf(manifest, platform.toStdString().c_str());
    if (!member || !member->is_object()) {
        return std::nullopt;
    }
    const std::optional<qint64> build = buildOf(*member);
    const std::optional<QString> version = textOf(*member, "version");
    // An absent "build" arrives here as 0 and is refused together with negative ones, while a
    // build of the wrong type arrives as none.
    if (!build || *build < 1 || !version) {
        return std::nullopt;
    }
    UpdateInfo info;
    info.version = *version;
    info.build = *build;
    const std::optional<QString> url = textOf(*member, "url");
    // An address that is refused does not cost the offer: the field stays empty and download()
    // turns to the product page.
    info.url = url && isTrustedUrl(*url, hosts) ? *url : QString();
    // Each language falls back on its own, from the platform's member to the top level of the
    // manifest. An offer may thus pair its own English notes with the shared Burmese ones.
    info.notesEn = textOf(*member, "notes_en");
    if (!info.notesEn) {
        info.notesEn = textOf(manifest, "notes_en");
    }
    info.notesMy = textOf(*member, "notes_my");
    if (!info.notesMy) {
        info.notesMy = textOf(manifest, "notes_my");
    }
    return info;
}

bool UpdateInfo::isTrustedUrl(const QString& url, const UpdateHosts& hosts) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QStringLiteral("https") ||
        parsed.host().isEmpty()) {
        return false;
    }
    // Any port of its own, 443 too. (An empty port, "host:", names none: it is the default.)
    if (parsed.port() != -1) {
        return false;
    }
    // Whole host names are compared, so a subdomain of a listed host does not match. With both
    // hosts empty the list is empty and no address passes.
    return hosts.trusted().contains(parsed.host().toLower());
}

std::optional<QString> UpdateInfo::notes(const QString& language) const {
    if (language == QStringLiteral("my") && notesMy) {
        return notesMy;
    }
    return notesEn;
}
