/*
 * Each getter reads its key from the preferences store and falls back to a fixed default, and each
 * setter writes under the key its getter reads. No value is kept in the class itself, so a getter
 * needs no earlier setup call.
 */
#include "app/music/music_prefs.h"

#include "app/music/music_sort_label.h"
#include "app/music/stored_option.h"
#include "app/stores/preference_keys.h"

#include <algorithm>

QSet<QString> MusicPrefs::excludedFolders() {
    const std::optional<QStringList> stored =
        Preferences::instance().getStringList(PreferenceKeys::musicExcludedFolders);
    // A stored list that names a folder twice collapses to one entry here.
    return stored ? QSet<QString>(stored->cbegin(), stored->cend()) : QSet<QString>();
}

void MusicPrefs::setExcludedFolders(const QSet<QString>& folders) {
    // A QSet has no stable iteration order; sorting makes equal sets store the same list.
    QStringList sorted(folders.cbegin(), folders.cend());
    std::sort(sorted.begin(), sorted.end());
    StoredOption::write(PreferenceKeys::musicExcludedFolders, sorted);
}

bool MusicPrefs::fade() {
    return StoredOption::flag(PreferenceKeys::musicFade, true);
}

void MusicPrefs::setFade(bool on) {
    StoredOption::write(PreferenceKeys::musicFade, on);
}

bool MusicPrefs::splitArtists() {
    return StoredOption::flag(PreferenceKeys::musicSplitArtists, false);
}

void MusicPrefs::setSplitArtists(bool on) {
    StoredOption::write(PreferenceKeys::musicSplitArtists, on);
}

bool MusicPrefs::hideRecordings() {
    return StoredOption::flag(PreferenceKeys::musicHideRecordings, true);
}

void MusicPrefs::setHideRecordings(bool on) {
    StoredOption::write(PreferenceKeys::musicHideRecordings, on);
}

bool MusicPrefs::hideShort() {
    return StoredOption::flag(PreferenceKeys::musicHideShort, true);
}

void MusicPrefs::setHideShort(bool on) {
    StoredOption::write(PreferenceKeys::musicHideShort, on);
}

MusicSort MusicPrefs::sort() {
    const std::optional<QString> name =
        Preferences::instance().getString(PreferenceKeys::musicSort);
    // The outer test covers an absent value, value_or a name that maps to no MusicSort.
    return name ? MusicSortLabel::fromName(*name).value_or(MusicSort::titleAZ) : MusicSort::titleAZ;
}

void MusicPrefs::setSort(MusicSort sort) {
    // Storing the name rather than the enum's number keeps saved choices valid when the
    // enumerators are reordered.
    StoredOption::write(PreferenceKeys::musicSort, MusicSortLabel::name(sort));
}
