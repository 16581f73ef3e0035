/*
 * Turns the XML of a media server into entries and pages, and writes the small XML description
 * that goes with a URL. pageOf takes the list document out of a Browse answer as text and hands it
 * to parseDidl, then uses the counts beside it to place the next page. Text that cannot be read as
 * a number becomes an empty optional in the readers, and the caller picks the fallback: zero for a
 * duration, the parsed count for a page. Nothing is kept between calls.
 */
#include "app/network/dlna_format.h"

#include "app/network/text_trim.h"
#include "app/network/upnp_names.h"
#include "app/network/xml_document.h"
#include "app/network/xml_element.h"
#include "app/platform/media_input_check.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
using std::chrono::milliseconds;

constexpr qint64 kMaxCount = 4294967295LL;

// Compared for equality with what mimeTypeOf returns, which is lower case, so a new type must be
// listed in lower case too.
const QStringList& subtitleTypes() {
    static const QStringList types{QStringLiteral("text/srt"),
                                   QStringLiteral("text/vtt"),
                                   QStringLiteral("text/x-ssa"),
                                   QStringLiteral("text/x-ass"),
                                   QStringLiteral("application/x-subrip"),
                                   QStringLiteral("smi/caption")};
    return types;
}

// A URL a player may open: it parses and its scheme is one of the player's allowed ones.
std::optional<QUrl> playableUrl(const QString& text) {
    // Strict mode rejects malformed text instead of repairing it, so surrounding whitespace has to
    // be trimmed first.
    const QUrl url(trimText(text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() ||
        !MediaInputCheck::allowedSchemes().contains(url.scheme().toLower())) {
        return std::nullopt;
    }
    return url;
}

bool isWebUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

// Album art from its own element: an http or https URL.
std::optional<QUrl> artUrl(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || !isWebUrl(url)) {
        return std::nullopt;
    }
    return url;
}

// The type is the third colon-separated field: "http-get:*:Video/MP4:*" gives "video/mp4". With
// fewer than three fields the result is empty, which matches no kind in parseDidl, so that
// resource is ignored.
QString mimeTypeOf(const XmlElement& res) {
    const QStringList fields =
        res.attribute(UpnpNames::attribute::protocolInfo).value_or(QString()).split(u':');
    return fields.size() >= 3 ? fields[2].toLower() : QString();
}

// A non-negative decimal integer (an optional "+"), or none; no range but qint64's.
std::optional<qint64> readWhole(const QString& text) {
    // The pattern keeps out a minus sign, which toLongLong would accept. It sets no length limit,
    // so the ok flag below is still needed for digits that overflow.
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
    const QString trimmed = trimText(text);
    if (!digits.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

// Seconds as a decimal number, in milliseconds rounded half away from zero. The plain form
// (digits, a point and digits) is read exactly; other forms of a number go through double.
std::optional<qint64> readSeconds(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^\\+?([0-9]*)(?:\\.([0-9]*))?$"));
    const QString trimmed = trimText(text);
    const auto match = plain.match(trimmed);
    if (match.hasMatch() && (match.capturedLength(1) > 0 || match.capturedLength(2) > 0)) {
        qint64 whole = 0;
        if (match.capturedLength(1) > 0) {
            bool ok = false;
            whole = match.captured(1).toLongLong(&ok);
            // Leaves room for the steps below: whole * 1000, up to 999 ms of fraction and one more
            // for rounding must still fit in qint64.
            if (!ok || whole > std::numeric_limits<qint64>::max() / 1000 - 1) {
                return std::nullopt;
            }
        }
        // The padding guarantees three digits to read and a fourth to round by, even with no
        // fraction at all. "1.5" becomes 1000 + 500 ms; "1.2345" reads 234, sees the 5 and ends at
        // 1235 ms.
        const QString fraction = match.captured(2) + QStringLiteral("0000");
        qint64 ms = whole * 1000 + fraction.left(3).toLongLong();
        if (fraction[3] >= u'5') {
            ++ms;
        }
        return ms;
    }
    bool ok = false;
    const double seconds = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 ||
        seconds * 1000 >= static_cast<double>(std::numeric_limits<qint64>::max())) {
        return std::nullopt;
    }
    return std::llround(seconds * 1000);
}

// An attribute can only be written while its element's start tag is still open, so each element
// gets its attributes before any child or text. A type that does not start with "audio/" is
// described as video.
void writeItemDescription(QXmlStreamWriter& writer, const QUrl& url, const QString& mimeType,
                          const QString& title) {
    using namespace UpnpNames;
    writer.writeStartElement(written::item);
    writer.writeAttribute(written::id, QStringLiteral("0"));
    writer.writeAttribute(written::parentId, QStringLiteral("-1"));
    writer.writeAttribute(written::restricted, QStringLiteral("1"));
    writer.writeTextElement(written::title, title);
    writer.writeTextElement(written::itemClass, mimeType.startsWith(QLatin1String("audio/"))
                                                    ? audioItemClass
                                                    : videoItemClass);
    writer.writeStartElement(written::res);
    writer.writeAttribute(written::protocolInfo, written::httpGetAnyNetwork + mimeType +
                                                     QLatin1Char(':') + dlnaContentFeatures);
    // The URL is percent-encoded first, then the writer escapes XML characters such as the
    // ampersands of a query string.
    writer.writeCharacters(url.toString(QUrl::FullyEncoded));
    writer.writeEndElement();
    writer.writeEndElement();
}
} // namespace

QList<DlnaEntry> DlnaFormat::parseDidl(const QString& text) {
    const auto root = XmlDocument::parse(text);
    if (!root) {
        return {};
    }
    using namespace UpnpNames;
    QList<DlnaEntry> entries;
    for (const XmlElement& element : root->childElements()) {
        const QString name = element.localName();
        if (name != element::container && name != element::item) {
            continue;
        }
        const auto id = element.attribute(attribute::id);
        if (!id) {
            continue;
        }
        DlnaEntry entry;
        entry.id = *id;
        // The id stands in for a missing title, so a row has something to show.
        entry.title = element.text(element::title).value_or(*id);
        entry.art = artUrl(element.text(element::albumArtUri));
        if (name == element::container) {
            entry.isContainer = true;
            entries.append(std::move(entry));
            continue;
        }

        bool playable = false;
        // One pass sorts the resources by type. The first usable one of each kind wins, and an
        // image serves as art only when the album art element gave none. Duration and size come
        // from the same resource as the chosen URL, since other resources may be different
        // encodings.
        for (const XmlElement& res : element.children(element::res)) {
            const QString mimeType = mimeTypeOf(res);
            const auto url = playableUrl(res.content());
            if (!url) {
                continue;
            }
            if (subtitleTypes().contains(mimeType)) {
                if (!entry.subtitle) {
                    entry.subtitle = url;
                }
            } else if (mimeType.startsWith(QLatin1String("image/"))) {
                if (!entry.art && isWebUrl(*url)) {
                    entry.art = url;
                }
            } else if (!playable && (mimeType.startsWith(QLatin1String("video/")) ||
                                     mimeType.startsWith(QLatin1String("audio/")))) {
                playable = true;
                entry.url = url;
                entry.mimeType = mimeType;
                entry.duration = parseDuration(res.attribute(attribute::duration));
                entry.size = readSize(res.attribute(attribute::size));
            }
        }
        // Dropping the item here is what lets other code rely on a URL and a type in every entry
        // that is not a container. pageOf allows for entries lost this way.
        if (!playable) {
            continue;
        }
        // Caption elements are consulted only when no subtitle resource was found.
        if (!entry.subtitle) {
            auto caption = element.text(element::captionInfoEx);
            if (!caption) {
                caption = element.text(element::captionInfo);
            }
            if (caption) {
                entry.subtitle = playableUrl(*caption);
            }
        }
        entries.append(std::move(entry));
    }
    return entries;
}

milliseconds DlnaFormat::parseDuration(const std::optional<QString>& text) {
    return readDuration(text).value_or(milliseconds(0));
}

std::optional<milliseconds> DlnaFormat::readDuration(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    const QStringList parts = trimText(*text).split(u':');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const auto hours = readWhole(parts[0]);
    const auto minutes = readWhole(parts[1]);
    const auto seconds = readSeconds(parts[2]);
    if (!hours || !minutes || !seconds) {
        return std::nullopt;
    }
    // "1:02:03.5" adds 3600000, 120000 and 3500 to 3723500 ms. Minutes and seconds may exceed 59
    // and simply add up. Hours and minutes are bounded only by qint64, so each product and sum is
    // checked, as signed overflow is undefined.
    qint64 total = 0;
    qint64 hourMs = 0;
    qint64 minuteMs = 0;
    if (__builtin_mul_overflow(*hours, qint64{3600000}, &hourMs) ||
        __builtin_mul_overflow(*minutes, qint64{60000}, &minuteMs) ||
        __builtin_add_overflow(hourMs, minuteMs, &total) ||
        __builtin_add_overflow(total, *seconds, &total)) {
        return std::nullopt;
    }
    return milliseconds(total);
}

QString DlnaFormat::formatDuration(milliseconds duration) {
    // Clamping before the division keeps negative remainders out of the fields. 3723500 ms is 3723
    // whole seconds, shown as 1:02:03.
    const qint64 seconds = std::max<qint64>(duration.count(), 0) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString DlnaFormat::didlFor(const QUrl& url, const QString& mimeType, const QString& title) {
    using namespace UpnpNames;
    QString text;
    QXmlStreamWriter writer(&text);
    // The namespace declarations are written as plain attributes, so they must come before the
    // item, which closes this start tag.
    writer.writeStartElement(written::didlLite);
    writer.writeAttribute(written::defaultNamespace, didlNs);
    writer.writeAttribute(written::dublinCorePrefix, dublinCoreNs);
    writer.writeAttribute(written::upnpPrefix, upnpMetadataNs);
    writeItemDescription(writer, url, mimeType, title);
    writer.writeEndElement();
    return text;
}

DlnaPage DlnaFormat::pageOf(const XmlElement& answer, qint64 start) {
    using namespace UpnpNames;
    DlnaPage page;
    if (const auto result = answer.firstDescendant(element::result)) {
        page.entries = parseDidl(result->content());
    }
    const qint64 parsed = page.entries.size();
    const auto numberReturned = answer.firstDescendant(element::numberReturned);
    const auto totalMatches = answer.firstDescendant(element::totalMatches);
    // A missing or unreadable count falls back to the entries parsed; an explicit zero stays zero
    // and ends the paging below.
    const qint64 returned =
        readCount(numberReturned ? std::optional(numberReturned->content()) : std::nullopt)
            .value_or(parsed);
    const auto total =
        readCount(totalMatches ? std::optional(totalMatches->content()) : std::nullopt);
    // The larger number is taken so that entries parseDidl dropped still count as read, and a
    // server that reports too few does not send the same ones again. From start 100, with 100
    // returned and 97 parsed, the next start is 200; a total of 250 then means more.
    page.nextStart = start + std::max(returned, parsed);
    // An empty page ends the paging whatever the total claims, or a caller could ask for the same
    // start forever. With the total absent or zero, paging goes on until such a page arrives.
    if (returned < 1) {
        page.hasMore = false;
    } else if (!total || *total == 0) {
        page.hasMore = true;
    } else {
        page.hasMore = page.nextStart < *total;
    }
    return page;
}

std::optional<qint64> DlnaFormat::readSize(const std::optional<QString>& text) {
    return text ? readWhole(*text) : std::nullopt;
}

std::optional<qint64> DlnaFormat::readCount(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    const auto value = readWhole(*text);
    // A count above the limit is treated like a missing one, so pageOf uses its fallbacks instead
    // of jumping far ahead.
    if (!value || *value > kMaxCount) {
        return std::nullopt;
    }
    return value;
}
