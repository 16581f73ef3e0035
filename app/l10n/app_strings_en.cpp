/*
 * Produces the English wording of the interface, either as a fixed literal or by joining literals
 * with the values passed in. Whole numbers go through one helper and quoted names through another,
 * while times, sizes, rates and ages arrive as text the caller has already formatted and are
 * inserted untouched. Texts that change between singular and plural compare the count with 1, so 0
 * takes the plural. Nothing is kept between calls, so texts can be asked for in any order, and the
 * caller owns the QString it gets. Two texts are built on another label of the same object, so
 * editing that label changes them too.
 */
#include "app/l10n/app_strings_en.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Counts are whole numbers written in decimal, without grouping.
QString num(int n) {
    // QString::number() writes base 10 and ignores the locale: 12345 gives 12345, 0 gives 0 and a
    // negative count keeps its minus sign. A QLocale conversion here would put group separators
    // into the texts built on this helper.
    return QString::number(n);
}

// A name between straight double quotes.
QString quoted(const QString& text) {
    // The text goes between the quotes exactly as it is, with nothing escaped or trimmed, so an
    // empty name gives two quotes side by side. Because text is a QString, each + joins strings;
    // two bare char16_t characters would be added as numbers instead.
    return u'"' + text + u'"';
}
} // namespace

const AppStringsEn& AppStringsEn::instance() {
    // A function-local static is built on the first call, and C++ guarantees that this happens
    // once even when several threads arrive together. Later calls return a reference to the same
    // object, which lives until static objects are destroyed at program exit. Callers may keep the
    // reference, but they don't own the object and must not delete it.
    static AppStringsEn strings;
    return strings;
}

// The address comes last, without quotes or a full stop, so the text ends in exactly what the
// caller passed.
QString AppStringsEn::accountResetSent(const QString& email) const {
    return u"Password reset link sent to "_s + email;
}

QString AppStringsEn::accountVerificationSent(const QString& email) const {
    return u"Verification link sent to "_s + email;
}

// time is ready-made text, so 1:05 gives Add bookmark at 1:05. No unit or zero padding is added
// here.
QString AppStringsEn::addBookmarkAt(const QString& time) const {
    return u"Add bookmark at "_s + time;
}

// No noun follows the count, so the sentence needs no singular branch: 1 gives Added 1 to "Road"
// and 3 gives Added 3 to "Road". copied() and moved() avoid the branch in the same way.
QString AppStringsEn::addedToPlaylist(int n, const QString& playlist) const {
    return u"Added "_s + num(n) + u" to "_s + quoted(playlist);
}

QString AppStringsEn::addedToQueue(int n) const {
    // The conditional operator binds more loosely than +, so the whole join belongs to the second
    // branch. With n at 1 the count is left out altogether; at 3 the text is 3 songs added to the
    // queue. The other counted texts rely on the same precedence, so an ending common to both
    // branches would need brackets around the whole choice.
    return n == 1 ? u"Added to the queue"_s : num(n) + u" songs added to the queue"_s;
}

// Zero is the special case here, not one: 0 gives plain Add, 1 gives Add (1) and 4 gives Add (4).
// The text can therefore be used while nothing is selected without showing a zero in brackets.
QString AppStringsEn::addSelected(int n) const {
    return n == 0 ? u"Add"_s : u"Add ("_s + num(n) + u")"_s;
}

// The singular branch has its 1 written into the literal, so num() runs only for other counts.
// Both branches hold the surrounding words in full, and a change of wording has to be made in
// each.
QString AppStringsEn::albumTagsHint(int n) const {
    return n == 1 ? u"Applies to the 1 MP3 song of this album"_s
                  : u"Applies to the "_s + num(n) + u" MP3 songs of this album"_s;
}

// Equality picks the short text: 12 of 12 gives Tags saved, 9 of 12 gives Tags saved for 9 of 12
// songs. 0 of 0 also counts as complete, because the numbers are equal. The short text repeats the
// wording of tagsSaved() as a literal of its own, so editing one leaves the other as it was.
QString AppStringsEn::albumTagsSaved(int saved, int total) const {
    return saved == total
               ? u"Tags saved"_s
               : u"Tags saved for "_s + num(saved) + u" of "_s + num(total) + u" songs"_s;
}

// seconds is ready-made text, so its sign and decimals are the caller's choice; only the unit is
// added, without a space. 0.5 gives Audio delay: 0.5s and -0.5 gives Audio delay: -0.5s.
// subtitleSync() treats its value in the same way.
QString AppStringsEn::audioDelay(const QString& seconds) const {
    return u"Audio delay: "_s + seconds + u"s"_s;
}

// The verb changes along with the nouns, is hidden for 1 and are hidden otherwise, so the branches
// can't share an ending. 0 reads 0 short clips and recordings are hidden.
QString AppStringsEn::audioFilesHidden(int n) const {
    return n == 1 ? u"1 short clip or recording is hidden"_s
                  : num(n) + u" short clips and recordings are hidden"_s;
}

QString AppStringsEn::backupMissing(int n) const {
    return num(n) + u" videos are not on this device"_s;
}

// Both parameters are int, so swapped arguments would compile and give each kind the other's
// count. Favorites come first here and in the sentence: 12 and 3 read Restored 12 favorites and 3
// playlists.
QString AppStringsEn::backupRestored(int favorites, int playlists) const {
    return u"Restored "_s + num(favorites) + u" favorites and "_s + num(playlists) +
           u" playlists"_s;
}

QString AppStringsEn::backupSaved(const QString& path) const {
    return u"Backup saved to "_s + path;
}

// Starts with the same words as backupSaved() but isn't built from it, so the two need editing
// together. The path stands mid-sentence without quotes, and the words about the clipboard follow
// it directly.
QString AppStringsEn::backupSavedAndCopied(const QString& path) const {
    return u"Backup saved to "_s + path + u" and copied to the clipboard"_s;
}

QString AppStringsEn::castingTo(const QString& device) const {
    return u"Casting to "_s + device;
}

QString AppStringsEn::channelCount(int n) const {
    return n == 1 ? u"1 channel"_s : num(n) + u" channels"_s;
}

QString AppStringsEn::cloudBackupLast(const QString& when) const {
    return u"Last backup: "_s + when;
}

// when lands right after the word from and directly before a full stop, so it has to read as a
// phrase without punctuation of its own: yesterday gives a backup from yesterday.
// cloudBackupLast() puts its value after a colon, where a bare date or time fits as well.
QString AppStringsEn::cloudBackupReplace(const QString& when) const {
    return u"Your account already has a backup from "_s + when +
           u". Replace it with what's on this computer?"_s;
}

QString AppStringsEn::copied(int n, const QString& folder) const {
    return u"Copied "_s + num(n) + u" to "_s + quoted(folder);
}

// total is the first parameter although the sentence prints done first. Both are int, so the
// compiler won't catch a swap: 5, 3 and Trips give Copied 3 of 5 to "Trips", while the reverse
// would claim 5 of 3. movedPartial() has the same order, but albumTagsSaved() and
// playlistImported() take the part before the total.
QString AppStringsEn::copiedPartial(int total, int done, const QString& folder) const {
    return u"Copied "_s + num(done) + u" of "_s + num(total) + u" to "_s + quoted(folder);
}

// The unit is the caller's decision. This method, hoursAgo() and minutesAgo() print the number
// they get and convert nothing, so 48 passed to hoursAgo() stays 48 hours ago and doesn't become 2
// days ago.
QString AppStringsEn::daysAgo(int n) const {
    return n == 1 ? u"1 day ago"_s : num(n) + u" days ago"_s;
}

// Each branch carries the warning in full, and deleteSongsMessage() does the same for songs. A
// change to the warning therefore touches four literals, two here and two there.
QString AppStringsEn::deleteMessage(int n) const {
    return n == 1 ? u"Permanently delete 1 video? This can't be undone."_s
                  : u"Permanently delete "_s + num(n) + u" videos? This can't be undone."_s;
}

// The text promises that the videos stay, so it holds only for a deletion that removes the list
// and leaves the files alone.
QString AppStringsEn::deletePlaylistMessage(const QString& name) const {
    return u"Delete "_s + quoted(name) + u"? The videos themselves are kept."_s;
}

QString AppStringsEn::deleteSongsMessage(int n) const {
    return n == 1 ? u"Permanently delete 1 song? This can't be undone."_s
                  : u"Permanently delete "_s + num(n) + u" songs? This can't be undone."_s;
}

QString AppStringsEn::downloadCount(int n) const {
    return num(n) + u" downloads"_s;
}

// The folder is named inside the literal and not passed in, so the sentence has to follow if
// downloads are stored elsewhere. The dash is a raw Unicode character, like the bullet in
// librarySummary(), so the source must be read as UTF-8 for it to come out right.
QString AppStringsEn::downloadStarted(const QString& name) const {
    return u"Downloading "_s + quoted(name) + u" to the Vexalune folder — see the notification"_s;
}

// n is the number of days left, not the age of the item, and the subtraction is the caller's. With
// a period of 30 days of which 18 have passed, the caller passes 12 and the text reads Deleted for
// good in 12 days.
QString AppStringsEn::expiresInDays(int n) const {
    return u"Deleted for good in "_s + num(n) + u" days"_s;
}

// when follows the first word directly and has to read on from it. daysAgo(2) yields a phrase that
// fits, giving Deleted 2 days ago.
QString AppStringsEn::deletedAt(const QString& when) const {
    return u"Deleted "_s + when;
}

// No slash is added, so a folder that should end in one must arrive with it. For Movies/ the
// result equals createdUnderMovies(), which holds the sentence as a separate literal.
QString AppStringsEn::createdUnder(const QString& folder) const {
    return u"It will be created under "_s + folder;
}

QString AppStringsEn::forwardSeconds(int n) const {
    return u"Forward "_s + num(n) + u" seconds"_s;
}

// Unlike addSelected(), this keeps its brackets at zero: 0 gives Folders left out (0) and 2 gives
// Folders left out (2).
QString AppStringsEn::hiddenMusicFolders(int n) const {
    return u"Folders left out ("_s + num(n) + u")"_s;
}

// The quoted name opens the sentence, so the fixed part starts with a space. That part is two
// adjacent literals, which the compiler merges into one before the _s suffix applies; the suffix
// is therefore needed only on the last piece.
QString AppStringsEn::hideFolderMessage(const QString& folder) const {
    return quoted(folder) +
           u" and its videos will be hidden — they can only be shown again from Settings with "
           u"the PIN."_s;
}

QString AppStringsEn::hoursAgo(int n) const {
    return n == 1 ? u"1 hour ago"_s : num(n) + u" hours ago"_s;
}

// size arrives with its unit already in it: 120 and 4.2 GB give 120 videos • 4.2 GB.
QString AppStringsEn::librarySummary(int n, const QString& size) const {
    return num(n) + u" videos • "_s + size;
}

// The abbreviation min is the same for one and for many, so no branch on 1 is needed.
// sleepRemaining() relies on the same abbreviation.
QString AppStringsEn::minutesAgo(int n) const {
    return num(n) + u" min ago"_s;
}

QString AppStringsEn::moved(int n, const QString& folder) const {
    return u"Moved "_s + num(n) + u" to "_s + quoted(folder);
}

QString AppStringsEn::movedPartial(int total, int done, const QString& folder) const {
    return u"Moved "_s + num(done) + u" of "_s + num(total) + u" to "_s + quoted(folder);
}

// Here the folder name is quoted and begins the sentence; the fixed part brings the space that
// parts them.
QString AppStringsEn::musicFolderHidden(const QString& folder) const {
    return quoted(folder) + u" is left out of Music"_s;
}

// The number is frozen into the returned text. A display that counts down has to ask for a new
// text each time the seconds left change.
QString AppStringsEn::pinLocked(int seconds) const {
    return u"Too many wrong attempts — try again in "_s + num(seconds) + u" seconds"_s;
}

// found comes before total, as in the sentence: 8 and 10 give 8 of 10 songs found. The case where
// nothing is found has a wording of its own in noSongsOfFileHere(), which a caller has to choose
// itself, as 0 here simply prints 0 of 10.
QString AppStringsEn::playlistImported(int found, int total) const {
    return u"Playlist imported: "_s + num(found) + u" of "_s + num(total) + u" songs found"_s;
}

// A single song is announced without a number, so 1 gives Will play next and 2 gives 2 songs will
// play next.
QString AppStringsEn::queuedNext(int n) const {
    return n == 1 ? u"Will play next"_s : num(n) + u" songs will play next"_s;
}

QString AppStringsEn::queueSaved(const QString& name) const {
    return u"Queue saved as "_s + quoted(name);
}

// The names and the wording cross over: this text speaks of the Trash, while trashMessage() speaks
// of the recycle bin. Choose between them by what the user should read, not by the method name.
// This question also gives no time limit for getting a video back.
QString AppStringsEn::recycleMessage(int n) const {
    return n == 1 ? u"Move 1 video to the Trash?"_s
                  : u"Move "_s + num(n) + u" videos to the Trash?"_s;
}

QString AppStringsEn::resumedFrom(const QString& time) const {
    return u"Picking up from "_s + time;
}

// The direction is in the word, so n has to be the positive length of the jump: 10 gives Back 10
// seconds, while -10 would print the minus sign too. The same goes for forwardSeconds().
QString AppStringsEn::rewindSeconds(int n) const {
    return u"Back "_s + num(n) + u" seconds"_s;
}

QString AppStringsEn::secondsValue(int n) const {
    return num(n) + u" seconds"_s;
}

QString AppStringsEn::selectedCount(int n) const {
    return num(n) + u" selected"_s;
}

QString AppStringsEn::sleepMinutes(int minutes) const {
    return num(minutes) + u" minutes"_s;
}

QString AppStringsEn::sleepRemaining(int minutes) const {
    return num(minutes) + u" min left"_s;
}

// The multiplication sign is written as an escape, so this literal doesn't depend on how the
// source is encoded. For 1.5 the result is 1.5×, whereas speedFactor() gives 1.5x with the letter
// x and speedTimes() gives 1.5x speed.
QString AppStringsEn::rateTimes(const QString& rate) const {
    return rate + u"\u00D7"_s;
}

// The first words come from volumeBoost(), so rewording that label changes this text as well. The
// value is printed unscaled: 150 gives 150%, and a factor of 1.5 has to be turned into 150 by the
// caller first.
QString AppStringsEn::volumeBoostValue(int percent) const {
    return volumeBoost() + u"  "_s + num(percent) + u"%"_s;
}

// Builds on queue() and sets the count apart with a bullet that has two spaces on each side. The
// escape yields the same character that librarySummary() holds in raw form. The count is shown
// even at 0.
QString AppStringsEn::queueHeading(int n) const {
    return queue() + u"  \u2022  "_s + num(n);
}

// place is printed as passed, so it has to be counted from 1. The first of 12 must arrive as 1 to
// give 1 / 12; a zero-based index needs 1 added by the caller, or the first song would read 0 /
// 12.
QString AppStringsEn::queuePlace(int place, int count) const {
    return num(place) + u" / "_s + num(count);
}

QString AppStringsEn::songCount(int n) const {
    return n == 1 ? u"1 song"_s : num(n) + u" songs"_s;
}

QString AppStringsEn::speedTimes(const QString& rate) const {
    return rate + u"x speed"_s;
}

QString AppStringsEn::speedFactor(const QString& rate) const {
    return rate + u"x"_s;
}

QString AppStringsEn::subtitleSync(const QString& seconds) const {
    return u"Sync: "_s + seconds + u"s"_s;
}

// The word once replaces the number for a single play. 0 takes the other branch and reads Played 0
// times, so a caller that wants silence for an unplayed song has to skip the call.
QString AppStringsEn::timesPlayed(int n) const {
    return n == 1 ? u"Played once"_s : u"Played "_s + num(n) + u" times"_s;
}

// The 30 days are written into both literals and not taken from a setting, so a change of that
// period means editing both branches. The pronoun changes with the count too, It for 1 and They
// otherwise.
QString AppStringsEn::trashMessage(int n) const {
    return n == 1 ? u"Move 1 video to the recycle bin? It can be restored for 30 days."_s
                  : u"Move "_s + num(n) +
                        u" videos to the recycle bin? They can be restored for 30 days."_s;
}

// version is inserted as it stands; nothing such as a leading v is added or removed.
QString AppStringsEn::updateAvailableTitle(const QString& version) const {
    return u"Vexalune "_s + version + u" is available"_s;
}

QString AppStringsEn::videoCount(std::optional<int> n) const {
    // This tests whether a number is present, not whether it is zero. An empty optional gives …
    // videos, while a stored 0 passes the test and gives 0 videos. The early return also protects
    // the reads of *n below, since reading an empty optional is undefined behaviour.
    if (!n) {
        return u"… videos"_s;
    }
    return *n == 1 ? u"1 video"_s : num(*n) + u" videos"_s;
}

// host stands between the word to and a semicolon, so it should be a bare name; the rest of the
// sentence speaks of it as an address to add.
QString AppStringsEn::webDavRedirectedElsewhere(const QString& host) const {
    return u"The server redirects to "_s + host + u"; add that address if you trust it"_s;
}

// The count stays in brackets from the start, so 0 gives Received (0).
QString AppStringsEn::wifiTransferReceived(int n) const {
    return u"Received ("_s + num(n) + u")"_s;
}
// networkReceiveOverWifi() returns the same words from its own literal, so rewording this one
// leaves that one unchanged.
QString AppStringsEn::wifiTransferTitle() const {
    return u"Receive files over Wi-Fi"_s;
}
QString AppStringsEn::wifiTransferUnsupported() const {
    return u"Receiving files over Wi-Fi needs Android 11 or newer"_s;
}
QString AppStringsEn::wifiTransferStoppedTitle() const {
    return u"Receiving was stopped"_s;
}
// Trying again is said to bring a new address, so the message holds only where a restart makes a
// fresh one and doesn't reuse the one that was being guessed at.
QString AppStringsEn::wifiTransferStoppedMessage() const {
    return u"Something on the network kept trying wrong addresses. Try again to get a new one."_s;
}
// The wording matches notOnWifi(), but the advice that goes with it differs:
// wifiTransferOfflineMessage() speaks of joining phone and computer, notOnWifiHint() of finding
// media servers.
QString AppStringsEn::wifiTransferOfflineTitle() const {
    return u"Not connected to Wi-Fi"_s;
}
QString AppStringsEn::wifiTransferOfflineMessage() const {
    return u"Connect the phone and the computer to the same Wi-Fi first"_s;
}
// Ends in a colon because the address is meant to come right after it; the address itself is not
// part of the text.
QString AppStringsEn::wifiTransferOpenBrowser() const {
    return u"On a computer connected to the same Wi-Fi, open a browser and go to:"_s;
}
QString AppStringsEn::wifiTransferCopyLink() const {
    return u"Copy link"_s;
}
QString AppStringsEn::wifiTransferLinkCopied() const {
    return u"Link copied"_s;
}
// Both folder names are fixed words in the sentence, one for videos and one for music. They have
// to agree with the places where received files are stored.
QString AppStringsEn::wifiTransferKeepOpen() const {
    return u"Keep this screen open while files are being sent. They are saved to the Vexalune folder in Movies (or Music)."_s;
}

// Plain texts of the video player screen and its controls.
QString AppStringsEn::fileNotFound() const {
    return u"File not found"_s;
}
// sectionVideo() and untitledVideo() return the same word from literals of their own. Choose by
// the place of use, since a later change to one doesn't reach the others.
QString AppStringsEn::video() const {
    return u"Video"_s;
}
QString AppStringsEn::couldntPlayLink() const {
    return u"Couldn't play this link"_s;
}
// couldNotOpenVideo() has nearly the same name and returns the same text. The two are separate
// literals, so a new wording has to go into both to keep them alike.
QString AppStringsEn::couldntOpenVideo() const {
    return u"Couldn't open the video"_s;
}
QString AppStringsEn::checkLinkConnection() const {
    return u"Check the link and your internet connection"_s;
}
QString AppStringsEn::tryAgain() const {
    return u"Try again"_s;
}
QString AppStringsEn::back() const {
    return u"Back"_s;
}
QString AppStringsEn::subtitles() const {
    return u"Subtitles"_s;
}
QString AppStringsEn::lockScreen() const {
    return u"Lock screen"_s;
}
QString AppStringsEn::moreOptions() const {
    return u"More options"_s;
}
QString AppStringsEn::previous() const {
    return u"Previous"_s;
}
QString AppStringsEn::playPause() const {
    return u"Play / pause"_s;
}
QString AppStringsEn::next() const {
    return u"Next"_s;
}
QString AppStringsEn::abRepeat() const {
    return u"A-B repeat"_s;
}
// Fits the step where point A is set and B is still missing. abRepeat() just names the feature,
// and abRepeatOn() fits the running loop, where the next tap clears it.
QString AppStringsEn::abSetPointB() const {
    return u"Tap to set point B"_s;
}
QString AppStringsEn::abRepeatOn() const {
    return u"A-B repeat is on (tap to clear)"_s;
}
QString AppStringsEn::speed() const {
    return u"Speed"_s;
}
QString AppStringsEn::mute() const {
    return u"Mute"_s;
}
QString AppStringsEn::fullscreen() const {
    return u"Fullscreen"_s;
}
QString AppStringsEn::tapToUnlock() const {
    return u"Tap to unlock"_s;
}

// Plain texts of the player menu and its sheets.
QString AppStringsEn::eqNormal() const {
    return u"Normal"_s;
}
QString AppStringsEn::eqBass() const {
    return u"Bass boost"_s;
}
QString AppStringsEn::eqTreble() const {
    return u"Treble boost"_s;
}
QString AppStringsEn::eqVocal() const {
    return u"Clear voice"_s;
}
QString AppStringsEn::eqNight() const {
    return u"Night mode"_s;
}
QString AppStringsEn::eqCustom() const {
    return u"Custom"_s;
}
QString AppStringsEn::equalizer() const {
    return u"Equalizer"_s;
}
QString AppStringsEn::equalizerUnavailable() const {
    return u"The equalizer isn't available on this device"_s;
}
QString AppStringsEn::aspectFit() const {
    return u"Fit"_s;
}
QString AppStringsEn::aspectCrop() const {
    return u"Fill (crop)"_s;
}
QString AppStringsEn::aspectStretch() const {
    return u"Stretch"_s;
}
// This and aspectClassic() are only labels. The matching values of width divided by height are
// about 1.78 for 16:9 and about 1.33 for 4:3, and code that scales the picture needs them as
// numbers of its own.
QString AppStringsEn::aspectWide() const {
    return u"16:9"_s;
}
QString AppStringsEn::aspectClassic() const {
    return u"4:3"_s;
}
QString AppStringsEn::aspectRatio() const {
    return u"Aspect ratio"_s;
}
QString AppStringsEn::repeat() const {
    return u"Repeat"_s;
}
// sleepOff() and subtitlesOff() return the same word from separate literals, so one can be
// reworded without touching the others.
QString AppStringsEn::repeatOff() const {
    return u"Off"_s;
}
QString AppStringsEn::repeatOne() const {
    return u"This one"_s;
}
QString AppStringsEn::repeatAll() const {
    return u"Whole list"_s;
}
QString AppStringsEn::sleepTimer() const {
    return u"Sleep timer"_s;
}
// Also forms the beginning of volumeBoostValue(). It has no trailing space, since that method adds
// the gap itself.
QString AppStringsEn::volumeBoost() const {
    return u"Volume boost"_s;
}
QString AppStringsEn::shuffle() const {
    return u"Shuffle"_s;
}
// queueHeading() starts with this label, so a longer wording here also lengthens that heading.
QString AppStringsEn::queue() const {
    return u"Queue"_s;
}
QString AppStringsEn::audioTrack() const {
    return u"Audio track"_s;
}
QString AppStringsEn::keepPlayingInBackground() const {
    return u"Keep playing in the background"_s;
}
QString AppStringsEn::keepPlayingInBackgroundHint() const {
    return u"Sound only when you leave the app, instead of a floating window"_s;
}
QString AppStringsEn::pictureInPicture() const {
    return u"Picture-in-Picture"_s;
}
QString AppStringsEn::pictureAndSync() const {
    return u"Picture & sync"_s;
}
QString AppStringsEn::bookmarks() const {
    return u"Bookmarks"_s;
}
QString AppStringsEn::findSubtitlesOnline() const {
    return u"Find subtitles online"_s;
}
QString AppStringsEn::chooseSubtitleFile() const {
    return u"Choose a subtitle file"_s;
}
QString AppStringsEn::takeScreenshot() const {
    return u"Take screenshot"_s;
}
QString AppStringsEn::saveAbClip() const {
    return u"Save A-B as a clip"_s;
}
QString AppStringsEn::castToTv() const {
    return u"Cast to TV"_s;
}
QString AppStringsEn::couldntStartCasting() const {
    return u"Couldn't start casting"_s;
}
// Ends in three full stops, while checkingForUpdates() ends in the single character …. Code that
// compares or searches texts has to use the matching form.
QString AppStringsEn::castSearching() const {
    return u"Searching..."_s;
}
QString AppStringsEn::castNothingFound() const {
    return u"Nothing found on this network"_s;
}
QString AppStringsEn::stopCasting() const {
    return u"Stop casting"_s;
}
QString AppStringsEn::googleCastKind() const {
    return u"Google Cast"_s;
}
QString AppStringsEn::dlnaKind() const {
    return u"DLNA"_s;
}
// No path is passed in, so the message is true only while screenshots are written to this folder.
// savedToMovies() makes the same kind of promise for another folder.
QString AppStringsEn::savedToPictures() const {
    return u"Saved to Pictures/Vexalune"_s;
}
QString AppStringsEn::couldntTakeScreenshot() const {
    return u"Couldn't take a screenshot"_s;
}
// Goes with saveAbClip(): a clip needs both a start and an end, and this tells the user how to set
// them when either is missing.
QString AppStringsEn::setAbPointsFirst() const {
    return u"Set points A and B with A-B repeat first"_s;
}
QString AppStringsEn::savingClip() const {
    return u"Saving clip..."_s;
}
QString AppStringsEn::savedToMovies() const {
    return u"Saved to Movies/Vexalune"_s;
}
// Here the word means bringing a window back. restoreAction() returns the same word for bringing
// back something else, so a more exact wording belongs in only one of them.
QString AppStringsEn::restoreWindow() const {
    return u"Restore"_s;
}
QString AppStringsEn::couldntSaveClip() const {
    return u"Couldn't save the clip (this video format may not be supported)"_s;
}
QString AppStringsEn::openWithAnotherApp() const {
    return u"Open with another app"_s;
}
QString AppStringsEn::pictureBrightness() const {
    return u"Brightness"_s;
}
QString AppStringsEn::pictureContrast() const {
    return u"Contrast"_s;
}
QString AppStringsEn::pictureSaturation() const {
    return u"Saturation"_s;
}
QString AppStringsEn::frameByFrame() const {
    return u"Frame by frame"_s;
}
QString AppStringsEn::frameBack() const {
    return u"Previous frame"_s;
}
QString AppStringsEn::frameForward() const {
    return u"Next frame"_s;
}
QString AppStringsEn::rotatePicture() const {
    return u"Rotate picture"_s;
}
QString AppStringsEn::mirrorPicture() const {
    return u"Mirror picture"_s;
}
QString AppStringsEn::reset() const {
    return u"Reset"_s;
}
QString AppStringsEn::sleepOff() const {
    return u"Off"_s;
}
// Worded for a video; sleepAtSongEnd() is the same choice worded for a song. The caller picks by
// what is playing.
QString AppStringsEn::sleepAtEnd() const {
    return u"When this video ends"_s;
}
QString AppStringsEn::nowPlayingHeading() const {
    return u"Now playing"_s;
}
QString AppStringsEn::lyricsAction() const {
    return u"Lyrics"_s;
}
// The ellipsis is one character, written as an escape, and not three full stops.
QString AppStringsEn::sleepOther() const {
    return u"Other\u2026"_s;
}
QString AppStringsEn::sleepAtSongEnd() const {
    return u"When this song ends"_s;
}
// Has no leading space, so a caller that joins it to a number must add one; 45 would otherwise
// read 45minutes. sleepMinutes() returns the number, the space and the word together.
QString AppStringsEn::minutesSuffix() const {
    return u"minutes"_s;
}
QString AppStringsEn::saveAsPlaylist() const {
    return u"Save as playlist"_s;
}
QString AppStringsEn::nowPlayingLook() const {
    return u"Now playing look"_s;
}
QString AppStringsEn::lookRecord() const {
    return u"Turning record"_s;
}
QString AppStringsEn::lookCover() const {
    return u"Cover art"_s;
}
QString AppStringsEn::lookFull() const {
    return u"Full-screen cover"_s;
}
QString AppStringsEn::crossfadeBetweenSongs() const {
    return u"Crossfade between songs"_s;
}
QString AppStringsEn::stopAction() const {
    return u"Stop"_s;
}
QString AppStringsEn::noLyricsFound() const {
    return u"No lyrics found for this song"_s;
}
// This says that the lookup itself failed, while noLyricsFound() says that it worked and found
// nothing. Mixing them up would send the user to check a connection that is fine.
QString AppStringsEn::lyricsLookupFailed() const {
    return u"Couldn't look up lyrics. Check your connection."_s;
}
QString AppStringsEn::noBookmarksYet() const {
    return u"No bookmarks yet"_s;
}
QString AppStringsEn::deleteTooltip() const {
    return u"Delete"_s;
}
// Labels of the sort orders of the video lists (library).
QString AppStringsEn::sortDateNewest() const {
    return u"Date (newest first)"_s;
}
QString AppStringsEn::sortDateOldest() const {
    return u"Date (oldest first)"_s;
}
// The range is written with an en dash, not a hyphen, as in sortNameZA() and sortArtistAZ().
QString AppStringsEn::sortNameAZ() const {
    return u"Name (A–Z)"_s;
}
QString AppStringsEn::sortNameZA() const {
    return u"Name (Z–A)"_s;
}
QString AppStringsEn::sortDurationLongest() const {
    return u"Duration (longest first)"_s;
}
QString AppStringsEn::sortDurationShortest() const {
    return u"Duration (shortest first)"_s;
}
QString AppStringsEn::sortSizeLargest() const {
    return u"Size (largest first)"_s;
}
QString AppStringsEn::sortSizeSmallest() const {
    return u"Size (smallest first)"_s;
}
// The music sort order of its own, and the names of song groups without a tag (music).
QString AppStringsEn::sortArtistAZ() const {
    return u"Artist (A–Z)"_s;
}
// This is display text and no marker. An album whose tag really says Unknown album looks just the
// same, so code that groups songs should test for the missing tag and not compare with this
// string. The same holds for unknownArtist() and unknownGenre().
QString AppStringsEn::unknownAlbum() const {
    return u"Unknown album"_s;
}
QString AppStringsEn::unknownArtist() const {
    return u"Unknown artist"_s;
}
// Later refers to the lyrics, not to the song: a line due at 10 s that is moved by half a second
// appears at 10.5 s. lyricsShowSooner() is the opposite, 9.5 s for the same line and step.
QString AppStringsEn::lyricsShowLater() const {
    return u"Show lyrics later"_s;
}
QString AppStringsEn::lyricsShowSooner() const {
    return u"Show lyrics sooner"_s;
}
// Says only that the song has no lyrics at present, whereas noLyricsFound() reports the outcome of
// a search.
QString AppStringsEn::lyricsNoneYet() const {
    return u"No lyrics for this song yet"_s;
}
QString AppStringsEn::lyricsFindOnline() const {
    return u"Find lyrics online"_s;
}
QString AppStringsEn::lyricsEdit() const {
    return u"Edit lyrics"_s;
}
QString AppStringsEn::lyricsRemove() const {
    return u"Remove lyrics"_s;
}
// The sample in square brackets is a time in minutes, seconds and hundredths. 01:23.45 means 1
// minute and 23.45 seconds, or 83.45 seconds into the song, so the sample has to stay in a form
// that the lyrics reader understands.
QString AppStringsEn::lyricsEditorHint() const {
    return u"Type or paste the lyrics. Lines like [01:23.45] keep time with the song."_s;
}
QString AppStringsEn::lyricsNotSaved() const {
    return u"Couldn't save the lyrics"_s;
}
QString AppStringsEn::unknownGenre() const {
    return u"Unknown genre"_s;
}
// The name of a song that has no title (music).
QString AppStringsEn::song() const {
    return u"Song"_s;
}
// The music tab, its song lists and screens.
QString AppStringsEn::musicTabSongs() const {
    return u"Songs"_s;
}
QString AppStringsEn::musicTabAlbums() const {
    return u"Albums"_s;
}
QString AppStringsEn::musicTabArtists() const {
    return u"Artists"_s;
}
QString AppStringsEn::musicTabGenres() const {
    return u"Genres"_s;
}
QString AppStringsEn::searchSongsHint() const {
    return u"Search songs, artists, albums..."_s;
}
QString AppStringsEn::noMusicFound() const {
    return u"No music found on this device"_s;
}
QString AppStringsEn::addedSomeRefresh() const {
    return u"Added some? Refresh to look again"_s;
}
QString AppStringsEn::noFavoriteSongsYet() const {
    return u"No favorite songs yet"_s;
}
// The symbol is the one the user is told to look for on a song, so the hint has to change if the
// button gets another sign. noSongsInPlaylistYet() names the same symbol.
QString AppStringsEn::favoriteSongsHint() const {
    return u"Tap ⋮ on a song to add it here"_s;
}
QString AppStringsEn::noSongsPlayedYet() const {
    return u"No songs played yet"_s;
}
QString AppStringsEn::historyShortcut() const {
    return u"History"_s;
}
QString AppStringsEn::lastAdded() const {
    return u"Last added"_s;
}
QString AppStringsEn::mostPlayed() const {
    return u"Most played"_s;
}
QString AppStringsEn::importPlaylistM3u() const {
    return u"Import playlist (M3U)"_s;
}
// The limit is fixed in the label and has to match the filter that the option controls. By this
// wording a clip of 29 seconds is hidden and one of exactly 30 seconds stays.
QString AppStringsEn::hideShortClips() const {
    return u"Hide clips under 30 seconds"_s;
}
QString AppStringsEn::hideCallRecordings() const {
    return u"Hide call recordings and voice notes"_s;
}
QString AppStringsEn::splitArtistsOption() const {
    return u"List songs under each of their artists"_s;
}
QString AppStringsEn::replayGainOption() const {
    return u"Even out loudness (ReplayGain)"_s;
}
QString AppStringsEn::pauseFadeOption() const {
    return u"Fade when pausing and resuming"_s;
}
QString AppStringsEn::exportAsM3u() const {
    return u"Export as M3U"_s;
}
QString AppStringsEn::leaveFolderOut() const {
    return u"Leave this folder out of Music"_s;
}
QString AppStringsEn::noSongsOfFileHere() const {
    return u"None of the songs in that file are on this device"_s;
}
QString AppStringsEn::undoAction() const {
    return u"Undo"_s;
}
QString AppStringsEn::playNextAction() const {
    return u"Play next"_s;
}
QString AppStringsEn::addToQueueAction() const {
    return u"Add to queue"_s;
}
QString AppStringsEn::addToFavorites() const {
    return u"Add to favorites"_s;
}
QString AppStringsEn::removeFromFavorites() const {
    return u"Remove from favorites"_s;
}
QString AppStringsEn::songDetails() const {
    return u"Song details"_s;
}
QString AppStringsEn::editTags() const {
    return u"Edit tags"_s;
}
QString AppStringsEn::nothingPlayedYet() const {
    return u"Nothing played yet"_s;
}
QString AppStringsEn::addSongs() const {
    return u"Add songs"_s;
}
QString AppStringsEn::noSongsInPlaylistYet() const {
    return u"No songs yet — tap ⋮ on a song, then add it here"_s;
}
QString AppStringsEn::everySongInPlaylist() const {
    return u"Every song is already in this playlist"_s;
}
QString AppStringsEn::editAlbumTags() const {
    return u"Edit album tags"_s;
}
QString AppStringsEn::artistLabel() const {
    return u"Artist"_s;
}
QString AppStringsEn::albumLabel() const {
    return u"Album"_s;
}
QString AppStringsEn::titleLabel() const {
    return u"Title"_s;
}
QString AppStringsEn::albumArtistLabel() const {
    return u"Album artist"_s;
}
QString AppStringsEn::genreLabel() const {
    return u"Genre"_s;
}
QString AppStringsEn::yearLabel() const {
    return u"Year"_s;
}
QString AppStringsEn::trackNumberLabel() const {
    return u"Track number"_s;
}
QString AppStringsEn::changeCover() const {
    return u"Change cover"_s;
}
QString AppStringsEn::removeCover() const {
    return u"Remove cover"_s;
}
QString AppStringsEn::tagsSaved() const {
    return u"Tags saved"_s;
}
// The second sentence promises that the file is as it was, so this text suits only a failure that
// left the file untouched.
QString AppStringsEn::tagsSaveFailed() const {
    return u"Couldn't save the tags. The file is unchanged."_s;
}
QString AppStringsEn::coverUnusable() const {
    return u"That file can't be used as a cover"_s;
}
QString AppStringsEn::tagsNotEditable() const {
    return u"This file's tags are stored in a way that can't be edited here."_s;
}
// The brackets hold patterns in the form that Qt's file dialogs read, with spaces between them.
// The word before them may be changed freely, but the patterns decide which files are listed.
// Several filters are joined with two semicolons by whoever opens the dialog.
QString AppStringsEn::m3uFileFilter() const {
    return u"Playlists (*.m3u *.m3u8)"_s;
}

// Texts of the subtitle and audio-track sheets and the subtitle search (player).
QString AppStringsEn::subtitlesOff() const {
    return u"Off"_s;
}
// The trailing space is part of the text, so a number or name can be appended directly: 2 gives
// Subtitle 2. Trimming it would run the two together.
QString AppStringsEn::subtitleTrackPrefix() const {
    return u"Subtitle "_s;
}
QString AppStringsEn::subtitleFontSize() const {
    return u"Font size"_s;
}
QString AppStringsEn::subtitleColor() const {
    return u"Color"_s;
}
QString AppStringsEn::subtitlePosition() const {
    return u"Position"_s;
}
QString AppStringsEn::subtitleBackground() const {
    return u"Background"_s;
}
QString AppStringsEn::subtitleOutline() const {
    return u"Outline"_s;
}
QString AppStringsEn::subtitleBold() const {
    return u"Bold"_s;
}
QString AppStringsEn::subtitlePositionLow() const {
    return u"Low"_s;
}
QString AppStringsEn::subtitlePositionRaised() const {
    return u"Raised"_s;
}
QString AppStringsEn::subtitlePositionHigh() const {
    return u"High"_s;
}
// Ends in a space for the same reason as subtitleTrackPrefix(), giving Track 2.
QString AppStringsEn::audioTrackPrefix() const {
    return u"Track "_s;
}
QString AppStringsEn::subtitleAdded() const {
    return u"Subtitle added"_s;
}
// The endings in brackets are a promise to the user, so a subtitle format added to or dropped from
// the loader needs a change here as well.
QString AppStringsEn::notASubtitleFile() const {
    return u"That is not a subtitle file (.srt, .vtt, .ass)"_s;
}
QString AppStringsEn::subtitleUnreadable() const {
    return u"Couldn't read that subtitle file"_s;
}
QString AppStringsEn::subtitleSearchHint() const {
    return u"Movie or episode name"_s;
}
QString AppStringsEn::noSubtitlesFound() const {
    return u"No subtitles found"_s;
}
// The failures of the online search have separate texts because their cures differ. A missing key
// and a refused one, subtitleBadKey(), are put right by entering a key; subtitleQuota() means
// waiting, and subtitleNetwork() points to the connection.
QString AppStringsEn::subtitleNoKey() const {
    return u"Add your OpenSubtitles API key in Settings first"_s;
}
QString AppStringsEn::subtitleBadKey() const {
    return u"OpenSubtitles rejected the API key"_s;
}
QString AppStringsEn::subtitleQuota() const {
    return u"Download limit reached for today"_s;
}
QString AppStringsEn::subtitleNetwork() const {
    return u"Couldn't reach OpenSubtitles"_s;
}

// Texts of the home screen, its Videos tab and the video tiles (home).
QString AppStringsEn::homeTitle() const {
    return u"Vexalune"_s;
}
QString AppStringsEn::searchVideosHint() const {
    return u"Search videos..."_s;
}
QString AppStringsEn::searchTooltip() const {
    return u"Search"_s;
}
QString AppStringsEn::recentTooltip() const {
    return u"Recent"_s;
}
QString AppStringsEn::moreTooltip() const {
    return u"More"_s;
}
QString AppStringsEn::sortAction() const {
    return u"Sort"_s;
}
QString AppStringsEn::showAsGrid() const {
    return u"Show as grid"_s;
}
QString AppStringsEn::showAsList() const {
    return u"Show as list"_s;
}
QString AppStringsEn::gridColumnsAction() const {
    return u"Grid columns"_s;
}
QString AppStringsEn::gridColumnsAutomatic() const {
    return u"Automatic"_s;
}
QString AppStringsEn::tabVideos() const {
    return u"Videos"_s;
}
QString AppStringsEn::tabFolders() const {
    return u"Folders"_s;
}
QString AppStringsEn::tabPlaylists() const {
    return u"Playlists"_s;
}
QString AppStringsEn::tabFavorites() const {
    return u"Favorites"_s;
}
QString AppStringsEn::sectionVideo() const {
    return u"Video"_s;
}
QString AppStringsEn::sectionMusic() const {
    return u"Music"_s;
}
QString AppStringsEn::sectionNetwork() const {
    return u"Network"_s;
}
QString AppStringsEn::sectionMe() const {
    return u"Me"_s;
}
QString AppStringsEn::untitledVideo() const {
    return u"Video"_s;
}
QString AppStringsEn::newBadge() const {
    return u"NEW"_s;
}
QString AppStringsEn::continueWatching() const {
    return u"Continue watching"_s;
}
QString AppStringsEn::noResults() const {
    return u"No results"_s;
}
// Speaks of the whole device, so it fits an empty library. A search that matched nothing needs
// noResults(), or the user would be told that there are no videos at all.
QString AppStringsEn::noVideosFound() const {
    return u"No videos found on this device"_s;
}
QString AppStringsEn::refreshAction() const {
    return u"Refresh"_s;
}
QString AppStringsEn::couldNotOpenVideo() const {
    return u"Couldn't open the video"_s;
}
QString AppStringsEn::permissionNeeded() const {
    return u"Permission is needed to show the videos on this device"_s;
}
QString AppStringsEn::openSettingsAction() const {
    return u"Open Settings"_s;
}
QString AppStringsEn::checkAgainAction() const {
    return u"Check again"_s;
}

// Texts of the library tabs, the selection and its actions (home).
QString AppStringsEn::noFoldersWithVideos() const {
    return u"No folders with videos"_s;
}
QString AppStringsEn::emptyCreatedFolder() const {
    return u"Empty — move or copy videos into it"_s;
}
// This is the action; removedFromList(), one letter longer in name, is the message shown once it
// is done. Both return a QString, so the compiler won't notice if they are mixed up.
QString AppStringsEn::removeFromList() const {
    return u"Remove from list"_s;
}
QString AppStringsEn::hideAction() const {
    return u"Hide"_s;
}
// Sends the user to Settings, so it is worded for use outside that screen. setPinHereSubtitle()
// gives the same condition for use inside it.
QString AppStringsEn::setPinFirst() const {
    return u"Set a PIN in Settings first to hide a folder"_s;
}
QString AppStringsEn::setPinAction() const {
    return u"Set PIN"_s;
}
QString AppStringsEn::hideFolderTitle() const {
    return u"Hide folder?"_s;
}
QString AppStringsEn::cancelAction() const {
    return u"Cancel"_s;
}
QString AppStringsEn::noPlaylistsYet() const {
    return u"No playlists yet"_s;
}
QString AppStringsEn::renameAction() const {
    return u"Rename"_s;
}
QString AppStringsEn::deletePlaylistAction() const {
    return u"Delete playlist"_s;
}
QString AppStringsEn::keepAction() const {
    return u"Keep"_s;
}
QString AppStringsEn::deleteAction() const {
    return u"Delete"_s;
}
QString AppStringsEn::noFavoritesYet() const {
    return u"No favorite videos yet"_s;
}
QString AppStringsEn::noFavoritesMessage() const {
    return u"Tap the star on a video to keep it here"_s;
}
QString AppStringsEn::dismissTooltip() const {
    return u"Dismiss"_s;
}
QString AppStringsEn::createNewFolder() const {
    return u"Create new folder"_s;
}
QString AppStringsEn::newPlaylist() const {
    return u"New playlist"_s;
}
QString AppStringsEn::moveCutTooltip() const {
    return u"Move (cut)"_s;
}
QString AppStringsEn::shareTooltip() const {
    return u"Share"_s;
}
QString AppStringsEn::selectAllAction() const {
    return u"Select all"_s;
}
QString AppStringsEn::addToPlaylistAction() const {
    return u"Add to playlist"_s;
}
QString AppStringsEn::copyAction() const {
    return u"Copy"_s;
}
QString AppStringsEn::showInFolderAction() const {
    return u"Show in folder"_s;
}
QString AppStringsEn::detailsAction() const {
    return u"Details"_s;
}
QString AppStringsEn::deleteTitle() const {
    return u"Delete?"_s;
}
// Says that not everything was deleted, so it is true both when some are left and when none could
// be deleted. couldntRestoreAll() is worded alike.
QString AppStringsEn::couldntDeleteAll() const {
    return u"Couldn't delete all of them"_s;
}
// The Android version is in both the method name and the text, and the caller has to pick the one
// its feature needs. needsAndroid11() is the same sentence for the next version, and
// wifiTransferUnsupported() states that later limit for receiving files.
QString AppStringsEn::needsAndroid10() const {
    return u"This needs Android 10 or newer"_s;
}
QString AppStringsEn::needsAndroid11() const {
    return u"This needs Android 11 or newer"_s;
}
QString AppStringsEn::couldntRestoreAll() const {
    return u"Couldn't restore all of them"_s;
}
QString AppStringsEn::couldntCreateFolder() const {
    return u"Couldn't create the folder"_s;
}
QString AppStringsEn::manageMediaTitle() const {
    return u"Stop asking every time?"_s;
}
QString AppStringsEn::manageMediaMessage() const {
    // The backslashes keep the inner quotes from ending the literal; the user sees plain quotes.
    // The quoted words name a switch on a system screen of Android, so they have to match what
    // that screen shows.
    return u"Android asks for confirmation whenever an app renames, moves or deletes a video. Turn on \"Media management\" for Vexalune on the next screen and it stops asking. You can turn it off again in Settings."_s;
}
QString AppStringsEn::notNowAction() const {
    return u"Not now"_s;
}
QString AppStringsEn::moveToWhichFolder() const {
    return u"Move to which folder?"_s;
}
QString AppStringsEn::copyToWhichFolder() const {
    return u"Copy to which folder?"_s;
}
QString AppStringsEn::movingProgress() const {
    return u"Moving..."_s;
}
QString AppStringsEn::copyingProgress() const {
    return u"Copying..."_s;
}
QString AppStringsEn::couldntMove() const {
    return u"Couldn't move"_s;
}
QString AppStringsEn::couldntCopy() const {
    return u"Couldn't copy"_s;
}
// Has dots at the end, while newFolderTitle() has the same words without them.
QString AppStringsEn::newFolderEntry() const {
    return u"New folder..."_s;
}
QString AppStringsEn::saveAction() const {
    return u"Save"_s;
}
QString AppStringsEn::renameTitle() const {
    return u"Rename"_s;
}
QString AppStringsEn::couldntRename() const {
    return u"Couldn't rename"_s;
}
QString AppStringsEn::newFolderTitle() const {
    return u"New folder"_s;
}
QString AppStringsEn::folderNameHint() const {
    return u"Folder name"_s;
}
QString AppStringsEn::createdUnderMovies() const {
    return u"It will be created under Movies/"_s;
}
QString AppStringsEn::createAction() const {
    return u"Create"_s;
}
QString AppStringsEn::addToWhichPlaylist() const {
    return u"Add to which playlist?"_s;
}
QString AppStringsEn::alreadyInPlaylist() const {
    return u"Already in that playlist"_s;
}
QString AppStringsEn::playlistNameHint() const {
    return u"Playlist name"_s;
}
QString AppStringsEn::enterName() const {
    return u"Enter a name"_s;
}
QString AppStringsEn::enterFolderName() const {
    return u"Enter a folder name"_s;
}
QString AppStringsEn::nameTooLong() const {
    return u"The name is too long"_s;
}
QString AppStringsEn::nameNotAllowed() const {
    return u"The name can't start with . or contain \\ / : * ? \" < > |"_s;
}
QString AppStringsEn::sharedToClipboard() const {
    return u"Copied to the clipboard — paste the files where you want to share them"_s;
}
QString AppStringsEn::playAllTooltip() const {
    return u"Play all"_s;
}
QString AppStringsEn::removeFromPlaylist() const {
    return u"Remove from playlist"_s;
}
QString AppStringsEn::playlistEmpty() const {
    return u"No videos yet — long-press a video to select it, then add it here"_s;
}
QString AppStringsEn::noVideosInFolder() const {
    return u"No videos"_s;
}
QString AppStringsEn::clearAllAction() const {
    return u"Clear all"_s;
}
// Fits an age too short for minutesAgo(), which would print 0 min ago. The capital letter makes it
// stand on its own.
QString AppStringsEn::justNow() const {
    return u"Just now"_s;
}
QString AppStringsEn::noVideosOpenedYet() const {
    return u"No videos opened yet"_s;
}
QString AppStringsEn::videoNoLongerFound() const {
    return u"Video no longer found (it may have been deleted)"_s;
}
// Names two effects: the entries leave the list, and the positions for resuming are lost too. The
// clearing has to do both for the message to be true.
QString AppStringsEn::clearRecentMessage() const {
    return u"Every video is taken off this list, and where you stopped in each is forgotten."_s;
}
QString AppStringsEn::detailName() const {
    return u"Name"_s;
}
QString AppStringsEn::detailLocation() const {
    return u"Location"_s;
}
QString AppStringsEn::detailSize() const {
    return u"Size"_s;
}
QString AppStringsEn::detailResolution() const {
    return u"Resolution"_s;
}
QString AppStringsEn::detailDuration() const {
    return u"Duration"_s;
}
QString AppStringsEn::detailDate() const {
    return u"Date"_s;
}
QString AppStringsEn::detailFormat() const {
    return u"Format"_s;
}
QString AppStringsEn::openStreamUrl() const {
    return u"Open stream URL"_s;
}
QString AppStringsEn::openStreamUrlSubtitle() const {
    return u"Play an http(s) / m3u8 / rtsp link, or an M3U (IPTV) playlist"_s;
}
QString AppStringsEn::networkReceiveOverWifi() const {
    return u"Receive files over Wi-Fi"_s;
}
QString AppStringsEn::networkReceiveOverWifiSubtitle() const {
    return u"Send videos and songs from a computer, without a cable"_s;
}
QString AppStringsEn::mediaServersHeading() const {
    return u"Media servers on this Wi-Fi"_s;
}
QString AppStringsEn::searchAgainTooltip() const {
    return u"Search again"_s;
}
QString AppStringsEn::searchingServers() const {
    return u"Searching..."_s;
}
QString AppStringsEn::noMediaServers() const {
    return u"No media servers found"_s;
}
QString AppStringsEn::noMediaServersHint() const {
    return u"Make sure the PC, NAS or router is on, has media sharing (DLNA) turned on, and is on the same Wi-Fi as this phone"_s;
}
QString AppStringsEn::notOnWifi() const {
    return u"Not connected to Wi-Fi"_s;
}
QString AppStringsEn::notOnWifiHint() const {
    return u"Media servers can only be found on the Wi-Fi they are on"_s;
}
QString AppStringsEn::unpinAction() const {
    return u"Unpin"_s;
}
QString AppStringsEn::pinToTopAction() const {
    return u"Pin to top"_s;
}
QString AppStringsEn::webDavHeading() const {
    return u"WebDAV servers"_s;
}
QString AppStringsEn::addWebDavServer() const {
    return u"Add WebDAV server"_s;
}
QString AppStringsEn::noWebDavServers() const {
    return u"Add a NAS, PC or cloud drive that offers WebDAV to play its files."_s;
}
QString AppStringsEn::recentStreams() const {
    return u"Recent streams"_s;
}
QString AppStringsEn::noRecentStreams() const {
    return u"Links you play are kept here, to open again with one tap"_s;
}
QString AppStringsEn::streamUrlHint() const {
    return u"https://"_s;
}
// The schemes are listed in the sentence, so a check that accepts another one, or drops one, needs
// this text changed with it.
QString AppStringsEn::invalidStreamUrl() const {
    return u"Enter a valid http, https, rtsp or rtmp URL"_s;
}
QString AppStringsEn::pasteTooltip() const {
    return u"Paste"_s;
}
QString AppStringsEn::advancedHeaders() const {
    return u"Advanced (request headers)"_s;
}
QString AppStringsEn::userAgentLabel() const {
    return u"User-Agent"_s;
}
// The HTTP header is really spelled with a single r in the middle, so the word must not be
// corrected. Like userAgentLabel(), it is a header name and not a word to translate.
QString AppStringsEn::refererLabel() const {
    return u"Referer"_s;
}
QString AppStringsEn::playAction() const {
    return u"Play"_s;
}
QString AppStringsEn::copyLinkAction() const {
    return u"Copy link"_s;
}
QString AppStringsEn::linkCopied() const {
    return u"Link copied"_s;
}
QString AppStringsEn::removedFromList() const {
    return u"Removed from the list"_s;
}
QString AppStringsEn::recentStreamsCleared() const {
    return u"Recent streams cleared"_s;
}
QString AppStringsEn::couldntStartDownload() const {
    return u"Couldn't start the download"_s;
}
QString AppStringsEn::couldntSaveServer() const {
    return u"Couldn't save the server"_s;
}
QString AppStringsEn::searchFolderHint() const {
    return u"Search this folder..."_s;
}
// Means keeping the entries in the order in which they were received, so this choice needs no
// comparison at all.
QString AppStringsEn::sortServerOrder() const {
    return u"Server's order"_s;
}
QString AppStringsEn::couldntLoad() const {
    return u"Couldn't load"_s;
}
QString AppStringsEn::nothingHere() const {
    return u"Nothing here"_s;
}
QString AppStringsEn::webDavAddressLabel() const {
    return u"Address"_s;
}
// The sample shows the parts an address can have: scheme, host, port and path. It is made up and
// leads nowhere useful.
QString AppStringsEn::webDavAddressHint() const {
    return u"https://nas.local:5006/dav/"_s;
}
QString AppStringsEn::webDavUserLabel() const {
    return u"User name (if needed)"_s;
}
QString AppStringsEn::webDavPasswordLabel() const {
    return u"Password (if needed)"_s;
}
QString AppStringsEn::connectAction() const {
    return u"Connect"_s;
}
QString AppStringsEn::notAWebAddress() const {
    return u"That isn't a web address"_s;
}
QString AppStringsEn::webDavUnreachable() const {
    return u"Couldn't reach the server. Check the address and your connection."_s;
}
QString AppStringsEn::webDavUnauthorized() const {
    return u"The server refused the user name or password"_s;
}
QString AppStringsEn::webDavNotFound() const {
    return u"There's no such folder on the server"_s;
}
// Here something did answer, but not as a WebDAV server, as an ordinary web page would.
// webDavUnreachable() is for no answer at all, and webDavNotFound() for a working server without
// that folder.
QString AppStringsEn::webDavNotWebDav() const {
    return u"That address doesn't answer as a WebDAV server"_s;
}
QString AppStringsEn::webDavFolderEmpty() const {
    return u"This folder is empty"_s;
}
QString AppStringsEn::searchChannelsHint() const {
    return u"Search channels..."_s;
}
QString AppStringsEn::allChannels() const {
    return u"All"_s;
}
QString AppStringsEn::noChannels() const {
    return u"No channels in this playlist"_s;
}
QString AppStringsEn::downloadsTitle() const {
    return u"Downloads"_s;
}
QString AppStringsEn::downloadFinished() const {
    return u"Download finished"_s;
}
// For a download that had begun. One that never got going has couldntStartDownload(), and a lack
// of space has its own text in downloadNoSpace(), which tells the user what to put right.
QString AppStringsEn::downloadFailed() const {
    return u"Download failed"_s;
}
QString AppStringsEn::downloadNoSpace() const {
    return u"Not enough free space for the download"_s;
}
QString AppStringsEn::backupNotValid() const {
    return u"That file is not a Vexalune backup"_s;
}
QString AppStringsEn::libraryReadFailed() const {
    return u"Couldn't read your video library — try again"_s;
}
QString AppStringsEn::folderNotShown() const {
    return u"Couldn't open the folder"_s;
}
QString AppStringsEn::backupFilesFilter() const {
    return u"Backups (*.json)"_s;
}
// A lone * also matches names without a dot, which the pattern *.* would leave out. The form is
// the same as in m3uFileFilter().
QString AppStringsEn::allFilesFilter() const {
    return u"All files (*)"_s;
}
QString AppStringsEn::settingsTitle() const {
    return u"Settings"_s;
}
QString AppStringsEn::backupRestoreHeading() const {
    return u"Backup & restore"_s;
}
QString AppStringsEn::exportBackupAction() const {
    return u"Export backup"_s;
}
// Lists what a backup holds, so it needs a new word when another kind of data is added to the
// export.
QString AppStringsEn::exportBackupSubtitle() const {
    return u"Settings, favorites, playlists and bookmarks"_s;
}
QString AppStringsEn::importBackupAction() const {
    return u"Import backup"_s;
}
QString AppStringsEn::hiddenFoldersTitle() const {
    return u"Hidden folders"_s;
}
QString AppStringsEn::changePinAction() const {
    return u"Change PIN"_s;
}
QString AppStringsEn::pinIsSetSubtitle() const {
    return u"A PIN is set for hiding folders"_s;
}
QString AppStringsEn::setPinHereSubtitle() const {
    return u"Set a PIN here first to hide a folder"_s;
}
QString AppStringsEn::removePinAction() const {
    return u"Remove PIN"_s;
}
// The range of 4 to 8 digits is repeated in newPinTitle() and pinMustBeDigits(). None of them
// takes it as a value, so a new range means editing all three along with the check itself.
QString AppStringsEn::pinHint() const {
    return u"4-8 digit PIN"_s;
}
QString AppStringsEn::okAction() const {
    return u"OK"_s;
}
QString AppStringsEn::foldersOnThisPc() const {
    return u"Folders on this PC"_s;
}
QString AppStringsEn::foldersOnThisPcHint() const {
    return u"Where Vexalune looks for videos and music"_s;
}
QString AppStringsEn::videoFoldersTitle() const {
    return u"Video folders"_s;
}
QString AppStringsEn::musicFoldersTitle() const {
    return u"Music folders"_s;
}
QString AppStringsEn::noFoldersYet() const {
    return u"No folders yet"_s;
}
QString AppStringsEn::addFolderAction() const {
    return u"Add folder"_s;
}
QString AppStringsEn::removeTooltip() const {
    return u"Remove"_s;
}
QString AppStringsEn::recycleBinTitle() const {
    return u"Recycle bin"_s;
}
QString AppStringsEn::recycleBinEmpty() const {
    return u"The recycle bin is empty"_s;
}
QString AppStringsEn::restoreAction() const {
    return u"Restore"_s;
}
QString AppStringsEn::deleteForeverAction() const {
    return u"Delete forever"_s;
}
QString AppStringsEn::enterCurrentPinTitle() const {
    return u"Enter current PIN"_s;
}
QString AppStringsEn::newPinTitle() const {
    return u"New PIN (4-8 digits)"_s;
}
QString AppStringsEn::enterPinAgainTitle() const {
    return u"Enter the PIN again"_s;
}
QString AppStringsEn::pinMustBeDigits() const {
    return u"The PIN must be 4 to 8 digits"_s;
}
QString AppStringsEn::pinsDontMatch() const {
    return u"The PINs don't match"_s;
}
QString AppStringsEn::pinSetMessage() const {
    return u"PIN set"_s;
}
QString AppStringsEn::wrongPin() const {
    return u"Wrong PIN"_s;
}
QString AppStringsEn::enterPinTitle() const {
    return u"Enter PIN"_s;
}
QString AppStringsEn::noHiddenFolders() const {
    return u"No hidden folders"_s;
}
QString AppStringsEn::showAction() const {
    return u"Show"_s;
}
QString AppStringsEn::checkingForUpdates() const {
    return u"Checking for updates…"_s;
}
QString AppStringsEn::updateCheckFailed() const {
    return u"Couldn't check for updates. Check your internet connection."_s;
}
QString AppStringsEn::latestVersion() const {
    return u"You have the latest version"_s;
}
// Promises that installing over the present copy keeps the library and settings, so it has to be
// read again whenever the way of updating or the place of those data changes.
QString AppStringsEn::updateDownloadNote() const {
    return u"It downloads in your browser. Open the file when it finishes to install it over this one — your library and settings stay."_s;
}
QString AppStringsEn::laterAction() const {
    return u"Later"_s;
}
QString AppStringsEn::downloadAction() const {
    return u"Download"_s;
}
QString AppStringsEn::meNotSignedIn() const {
    return u"Not signed in"_s;
}
QString AppStringsEn::accountsUnavailable() const {
    return u"Accounts aren't available yet"_s;
}
QString AppStringsEn::themeTitle() const {
    return u"Theme"_s;
}
QString AppStringsEn::themeSystem() const {
    return u"Follow system"_s;
}
QString AppStringsEn::themeLight() const {
    return u"Light"_s;
}
QString AppStringsEn::themeDark() const {
    return u"Dark"_s;
}
QString AppStringsEn::themeBlack() const {
    return u"Black (AMOLED)"_s;
}
QString AppStringsEn::aboutHeading() const {
    return u"About"_s;
}
QString AppStringsEn::versionTitle() const {
    return u"Version"_s;
}
QString AppStringsEn::checkForUpdatesAction() const {
    return u"Check for updates"_s;
}
QString AppStringsEn::openSourceLicenses() const {
    return u"Open-source licenses"_s;
}
QString AppStringsEn::licensesIntro() const {
    // Fixed text: no library, licence or folder named in it is looked up when it is shown. It has
    // to be revised by hand when a library is replaced, when a build comes under other terms, or
    // when the program is packaged for a system that keeps its licence texts elsewhere.
    return u"Vexalune is built on these libraries, as this Debian system provides them. The libmpv and FFmpeg builds it uses are licensed under the GNU GPL (libmpv under version 3 or later), so Vexalune as a whole is distributed under the GNU General Public License, version 3 or later. The licence texts are in /usr/share/common-licenses and each library's copyright file in /usr/share/doc."_s;
}
QString AppStringsEn::accentColorLabel() const {
    return u"Accent color"_s;
}
QString AppStringsEn::wallpaperColor() const {
    return u"Wallpaper color"_s;
}
QString AppStringsEn::alwaysOpenExternallyTitle() const {
    return u"Always open with another app"_s;
}
QString AppStringsEn::alwaysOpenExternallySubtitle() const {
    return u"Open videos with another video player on this computer instead of this app's player"_s;
}
QString AppStringsEn::subtitleKeyTitle() const {
    return u"OpenSubtitles API key"_s;
}
// Here the word is a state, the opposite of keyNotSet(), and not a command. setPinAction() uses it
// as a command.
QString AppStringsEn::keySet() const {
    return u"Set"_s;
}
QString AppStringsEn::keyNotSet() const {
    return u"Not set"_s;
}
// The arrow describes a path through the menus of the web site, so the words around it have to
// follow the names used there.
QString AppStringsEn::subtitleKeyHint() const {
    return u"The key is free from the OpenSubtitles web site (opensubtitles.com): sign in and find it under Profile → API consumers."_s;
}
QString AppStringsEn::subtitleKeyNotSaved() const {
    return u"Couldn't save the key: the keyring refused it"_s;
}
QString AppStringsEn::gesturesHeading() const {
    return u"Gestures"_s;
}
QString AppStringsEn::gestureDoubleTap() const {
    return u"Double-tap to seek"_s;
}
QString AppStringsEn::gestureHold() const {
    return u"Hold to speed up"_s;
}
QString AppStringsEn::gestureSwipe() const {
    return u"Swipe up/down for brightness and volume"_s;
}
QString AppStringsEn::gestureSeek() const {
    return u"Swipe sideways to seek"_s;
}
// Says Trash, as recycleMessage() does, while recycleBinTitle() and trashMessage() say recycle
// bin.
QString AppStringsEn::trashSubtitle() const {
    return u"Deleted videos and songs go to the Trash"_s;
}
QString AppStringsEn::publicDomain() const {
    return u"Public domain"_s;
}
QString AppStringsEn::accountLogInPrompt() const {
    return u"Log in to back up your playlists and settings"_s;
}
QString AppStringsEn::accountSignedIn() const {
    return u"Signed in"_s;
}
QString AppStringsEn::accountNotVerified() const {
    return u"Email not verified yet"_s;
}
QString AppStringsEn::resendLinkAction() const {
    return u"Resend link"_s;
}
QString AppStringsEn::backUpToAccountAction() const {
    return u"Back up to account"_s;
}
QString AppStringsEn::restoreFromAccountAction() const {
    return u"Restore from account"_s;
}
QString AppStringsEn::notBackedUpYet() const {
    return u"Not backed up yet"_s;
}
QString AppStringsEn::changePasswordAction() const {
    return u"Change password"_s;
}
QString AppStringsEn::currentPasswordLabel() const {
    return u"Current password"_s;
}
QString AppStringsEn::newPasswordLabel() const {
    return u"New password"_s;
}
// The minimum of 6 is repeated in accountWeakPassword(). Both are plain words, so they have to be
// kept equal to each other and to the rule the account service applies.
QString AppStringsEn::passwordRuleNote() const {
    return u"At least 6 characters"_s;
}
QString AppStringsEn::passwordChanged() const {
    return u"Password changed"_s;
}
QString AppStringsEn::showPasswordTooltip() const {
    return u"Show password"_s;
}
QString AppStringsEn::hidePasswordTooltip() const {
    return u"Hide password"_s;
}
QString AppStringsEn::signOutAction() const {
    return u"Sign out"_s;
}
QString AppStringsEn::signOutQuestion() const {
    return u"Sign out of this account?"_s;
}
QString AppStringsEn::deleteAccountAction() const {
    return u"Delete account"_s;
}
QString AppStringsEn::deleteAccountWithPassword() const {
    return u"This deletes your account and its backup for good. Videos and playlists on this computer stay. Enter your password to confirm."_s;
}
// Shares its first two sentences with deleteAccountWithPassword(); only the way to confirm
// differs. The caller chooses by how the user signed in, since someone who signed in with Google
// has no password to enter here. A change to what is deleted belongs in both.
QString AppStringsEn::deleteAccountWithGoogle() const {
    return u"This deletes your account and its backup for good. Videos and playlists on this computer stay. To confirm, you will be asked to pick your Google account again."_s;
}
QString AppStringsEn::passwordLabel() const {
    return u"Password"_s;
}
QString AppStringsEn::accountDeleted() const {
    return u"Account deleted"_s;
}
QString AppStringsEn::backedUpToAccount() const {
    return u"Backed up to your account"_s;
}
QString AppStringsEn::accountHasNoBackup() const {
    return u"This account has no backup yet"_s;
}
// Answers the question asked by cloudBackupReplace(), so the verb should stay the same in both.
QString AppStringsEn::replaceAction() const {
    return u"Replace"_s;
}
QString AppStringsEn::accountInvalidEmail() const {
    return u"That email address isn't valid"_s;
}
// Doesn't say which of the two was wrong, so the message alone doesn't reveal whether the email
// has an account. wrongPassword() is for places where only a password was asked for.
QString AppStringsEn::accountWrongCredentials() const {
    return u"Wrong email or password"_s;
}
QString AppStringsEn::accountEmailInUse() const {
    return u"An account with that email already exists"_s;
}
QString AppStringsEn::accountWeakPassword() const {
    return u"Password is too weak — use at least 6 characters"_s;
}
QString AppStringsEn::accountNetwork() const {
    return u"No connection — check your internet and try again"_s;
}
QString AppStringsEn::accountTooManyRequests() const {
    return u"Too many attempts — try again later"_s;
}
// Names no cause, so it is the one left for a failure that none of the other account messages
// describes.
QString AppStringsEn::accountUnknownError() const {
    return u"Something went wrong — try again"_s;
}
QString AppStringsEn::wrongPassword() const {
    return u"Wrong password"_s;
}
QString AppStringsEn::logInAction() const {
    return u"Log in"_s;
}
QString AppStringsEn::signUpAction() const {
    return u"Sign up"_s;
}
QString AppStringsEn::emailLabel() const {
    return u"Email"_s;
}
QString AppStringsEn::forgotPasswordAction() const {
    return u"Forgot password?"_s;
}
QString AppStringsEn::switchToLogIn() const {
    return u"Already have an account? Log in"_s;
}
QString AppStringsEn::switchToSignUp() const {
    return u"No account yet? Sign up"_s;
}
QString AppStringsEn::enterEmailAndPassword() const {
    return u"Enter your email and password"_s;
}
// Asks for the address alone, which is all that sending a reset link takes.
// enterEmailAndPassword() is for logging in or signing up, where both fields must be filled.
QString AppStringsEn::enterEmailFirst() const {
    return u"Enter your email first"_s;
}
QString AppStringsEn::forgotPinAction() const {
    return u"Forgot PIN?"_s;
}
// The words its place mean the place of the PIN, which the sentence doesn't name, so it has to be
// shown beside a PIN prompt. It also helps only users whose account has a password.
QString AppStringsEn::pinRecoveryHelp() const {
    return u"Your account password works in its place"_s;
}
