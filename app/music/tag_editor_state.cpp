/*
 * Holds the state behind a tag editor and runs its background work. Fields and texts are parallel
 * lists, matched by index throughout. componentComplete() starts the derived screen's load(), and
 * startSave() its saveTask(), which reports back through finishSave(). Coroutines that touch the
 * object after a wait take an alive token first and check it before using members. Changes to the
 * cover rebuild its URL before changed() is emitted, so the view never reads an outdated one.
 */
#include "app/music/tag_editor_state.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/library_service.h"
#include "app/look/snackbars.h"
#include "app/music/cover_picker.h"
#include "app/music/id3.h"
#include "app/music/music_library.h"
#include "app/music/music_logging.h"
#include "app/music/tag_editing.h"

#include <exception>

TagEditorState::TagEditorState(QList<TagField> fields, QString name, QObject* parent)
    : QObject(parent), m_fields(std::move(fields)), m_name(std::move(name)) {
    // One empty text per field, so that setText and fieldTexts have valid indexes before anything
    // is loaded.
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        m_texts.append(QString());
    }
}

QStringList TagEditorState::labels() const {
    QStringList out;
    for (const TagField field : m_fields) {
        out.append(tagFieldLabel(field));
    }
    return out;
}

std::optional<QByteArray> TagEditorState::shownCover() const {
    if (m_removeCover) {
        return std::nullopt;
    }
    return m_newCover ? m_newCover : m_currentCover;
}

void TagEditorState::setText(int index, const QString& text) {
    if (index >= 0 && index < m_texts.size()) {
        m_texts[index] = text;
    }
}

void TagEditorState::changeCover() {
    // pickCover sets m_picking before its first wait, so a second press cannot open another
    // picker.
    if (m_saving || m_picking) {
        return;
    }
    async::detach(pickCover(), QStringLiteral("cover pick"));
}

QCoro::Task<void> TagEditorState::pickCover() {
    const async::AliveToken alive = aliveToken();
    m_picking = true;
    std::optional<QByteArray> cover;
    bool unusable = false;
    try {
        auto picking = CoverPicker::pick();
        cover = co_await picking;
    } catch (const std::exception&) {
        // Only a flag is set here, because the message must wait until the token shows that the
        // screen still exists.
        unusable = true;
    }
    if (!alive.alive()) {
        co_return;
    }
    m_picking = false;
    if (unusable) {
        // Without an error and without a picture, nothing changes and the present cover choice
        // stands.
        showMessage(AppStrings::current().coverUnusable());
    } else if (cover) {
        m_newCover = std::move(cover);
        // Picking a picture undoes an earlier removal, and removeCover() drops a picked picture,
        // so a save is never handed both a new cover and a removal.
        m_removeCover = false;
        updateCoverUrl();
        Q_EMIT changed();
    }
}

void TagEditorState::removeCover() {
    if (m_saving) {
        return;
    }
    m_newCover.reset();
    m_removeCover = true;
    updateCoverUrl();
    Q_EMIT changed();
}

// Loading starts here and not in the constructor, since QML sets the properties, such as the
// song's id, only after construction.
void TagEditorState::componentComplete() {
    async::detach(runLoad(), QStringLiteral("tag editor load"));
}

QCoro::Task<void> TagEditorState::runLoad() {
    const async::AliveToken alive = aliveToken();
    try {
        auto loading = load();
        co_await loading;
    } catch (const std::exception& error) {
        qCDebug(lcMusic).noquote() << "the" << m_name << "did not load:" << error.what();
    }
    // Reached after a failed load as well, so the view does not stay in its loading state.
    if (alive.alive()) {
        endLoading();
    }
}

void TagEditorState::startSave(const QString& taskName) {
    if (m_saving || !canSave()) {
        return;
    }
    async::detach(saveTask(), taskName);
}

// Errors stop here: the tags are already in the file by now, so a failed reload must not turn the
// save into a failure. Being static, it needs no living screen.
QCoro::Task<void> TagEditorState::reloadLibrary() {
    try {
        auto reloading = MusicLibrary::instance().load();
        co_await reloading;
    } catch (const std::exception& error) {
        qCWarning(lcMusic) << "the library did not reload after a tag save:" << error.what();
    }
}

void TagEditorState::finishSave(bool written, const QString& savedText) {
    // Saving ends before the outcome is shown, so after a failure the user can try again with the
    // texts still in place.
    setSaving(false);
    if (written) {
        showMessage(savedText);
        Q_EMIT closeRequested();
    } else {
        showMessage(AppStrings::current().tagsSaveFailed());
    }
}

QMap<TagField, QString> TagEditorState::fieldTexts() const {
    QMap<TagField, QString> out;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        out.insert(m_fields[i], m_texts[i]);
    }
    return out;
}

// With the texts "A" and "" for title and artist, a map holding "B" and "C" leaves "A" and fills
// in "C". A field the map lacks stays empty.
void TagEditorState::fillEmpty(const QMap<TagField, QString>& texts) {
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_texts[i].isEmpty()) {
            m_texts[i] = texts.value(m_fields[i]);
        }
    }
    Q_EMIT textsChanged();
}

bool TagEditorState::allFilled() const {
    for (const QString& text : m_texts) {
        if (text.isEmpty()) {
            return false;
        }
    }
    return true;
}

// The new list must have one text per field in the order of m_fields, because fieldTexts() indexes
// it without a check.
void TagEditorState::setTexts(QStringList texts) {
    m_texts = std::move(texts);
    Q_EMIT textsChanged();
}

void TagEditorState::setCurrentCover(std::optional<QByteArray> cover) {
    m_currentCover = std::move(cover);
    updateCoverUrl();
    Q_EMIT changed();
}

// The id is taken by value, so the coroutine keeps its own copy across the wait. Art that arrives
// after the screen has gone is dropped.
QCoro::Task<void> TagEditorState::loadCurrentCover(QString songId) {
    const async::AliveToken alive = aliveToken();
    auto fetching = LibraryService::albumArt(songId, kArtSize);
    std::optional<QByteArray> art = co_await fetching;
    if (alive.alive()) {
        setCurrentCover(std::move(art));
    }
}

void TagEditorState::endLoading() {
    m_loading = false;
    Q_EMIT changed();
}

void TagEditorState::setSaving(bool saving) {
    m_saving = saving;
    Q_EMIT changed();
}

void TagEditorState::showMessage(const QString& text) {
    Snackbars::instance().show(text);
}

// Searches the songs already loaded first, which needs no wait; only an unknown id goes to the
// library service.
QCoro::Task<MediaAssetPtr> TagEditorState::songWithId(QString id) {
    for (const MediaAssetPtr& song : MusicLibrary::instance().allSongs()) {
        if (song->id == id) {
            co_return song;
        }
    }
    co_return co_await LibraryService::assetById(id);
}

// Emits nothing itself: callers emit changed() afterwards. A JPEG picture, for instance, gives
// "data:image/jpeg;base64," followed by its bytes in Base64; a picture whose type is not
// recognised is labelled as PNG.
void TagEditorState::updateCoverUrl() {
    const std::optional<QByteArray> cover = shownCover();
    if (!cover) {
        m_coverUrl.clear();
        return;
    }
    const QString mime = Id3::imageMime(*cover).value_or(QStringLiteral("image/png"));
    m_coverUrl = QStringLiteral("data:") + mime + QStringLiteral(";base64,") +
                 QString::fromLatin1(cover->toBase64());
}
