/*
 * Lists the fonts fontconfig knows, finds web font files that double a desktop file's face, and
 * installs a configuration that rejects them. The list comes from a full configuration; if it
 * yields rules, a second one is loaded and given them before its fonts are built, with the first
 * kept as the fallback. A pending flag under a mutex ties this to other threads: it is raised
 * before the work is queued, lowered when the work ends, and font users block in between.
 */
#include "host/platform/desktop_font_copies.h"

#include "host/platform/host_log.h"

#include <QSet>

#include <fontconfig/fontconfig.h>

#include <condition_variable>
#include <mutex>

namespace {

std::mutex g_leaveOutMutex;
std::condition_variable g_leftOut;
bool g_leaveOutPending = false;

bool isWebFont(const QString& path) {
    return path.endsWith(QLatin1String(".woff"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".woff2"), Qt::CaseInsensitive);
}

QString faceKey(const desktop_font_copies::FontFile& file) {
    // The line feed keeps the two parts apart: without it, family "ab" with style "c" and family
    // "a" with style "bc" would share a key.
    return file.family.toCaseFolded() + QLatin1Char('\n') + file.style.toCaseFolded();
}

QString stringOf(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) {
        return {};
    }
    // fontconfig hands out a pointer into the pattern, so the text is copied before filesOf
    // destroys the set.
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

QList<desktop_font_copies::FontFile> filesOf(FcConfig* config) {
    QList<desktop_font_copies::FontFile> files;
    // A pattern with no properties matches every font; the object set limits what is returned for
    // each to the three fields read below.
    FcPattern* any = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, nullptr);
    if (FcFontSet* set = FcFontList(config, any, objects)) {
        files.reserve(set->nfont);
        for (int i = 0; i < set->nfont; ++i) {
            files.append({stringOf(set->fonts[i], FC_FAMILY), stringOf(set->fonts[i], FC_STYLE),
                          stringOf(set->fonts[i], FC_FILE)});
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(any);
    return files;
}

// fontconfig's rules that reject the given files. A glob names a path exactly unless it holds
// one of fontconfig's two wildcards: such a path is left in rather than let it reject others.
QByteArray rejectionRules(const QStringList& paths) {
    QByteArray globs;
    for (const QString& path : paths) {
        if (path.contains(QLatin1Char('*')) || path.contains(QLatin1Char('?'))) {
            continue;
        }
        // Escaping keeps a path with an ampersand or angle bracket from breaking the XML.
        globs += "<glob>" + path.toHtmlEscaped().toUtf8() + "</glob>";
    }
    if (globs.isEmpty()) {
        return {};
    }
    return "<?xml version=\"1.0\"?>"
           "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
           "<fontconfig><selectfont><rejectfont>" +
           globs + "</rejectfont></selectfont></fontconfig>";
}

// Makes `config` the process's configuration and lets go of the caller's reference.
void makeCurrent(FcConfig* config) {
    if (!FcConfigSetCurrent(config)) {
        qCWarning(lcHost) << "fontconfig kept its own configuration";
    }
    // A configuration made current is held by fontconfig's own reference, so this frees it only
    // when it was refused.
    FcConfigDestroy(config);
}

} // namespace

QStringList desktop_font_copies::webCopies(const QList<FontFile>& files) {
    QSet<QString> desktopFaces;
    // Desktop faces are gathered in a first pass because a web file may be listed before its
    // desktop twin. With a.ttf and a.woff2 of one face and b.woff2 of another, only a.woff2 is
    // returned.
    for (const FontFile& file : files) {
        if (!file.family.isEmpty() && !isWebFont(file.path)) {
            desktopFaces.insert(faceKey(file));
        }
    }
    QStringList copies;
    for (const FontFile& file : files) {
        if (!file.family.isEmpty() && isWebFont(file.path) &&
            desktopFaces.contains(faceKey(file))) {
            copies.append(file.path);
        }
    }
    return copies;
}

void desktop_font_copies::expectLeaveOut() {
    std::lock_guard lock(g_leaveOutMutex);
    g_leaveOutPending = true;
}

void desktop_font_copies::awaitLeftOut() {
    std::unique_lock lock(g_leaveOutMutex);
    g_leftOut.wait(lock, [] { return !g_leaveOutPending; });
}

void desktop_font_copies::leaveOutWebCopies() {
    // Releasing in a destructor covers the early returns too; a missed one would leave waiters
    // blocked for good. Declared first, it runs last, after the new configuration has been made
    // current.
    struct Release {
        ~Release() {
            {
                std::lock_guard lock(g_leaveOutMutex);
                g_leaveOutPending = false;
            }
            g_leftOut.notify_all();
        }
    } release;
    FcConfig* full = FcInitLoadConfigAndFonts();
    if (full == nullptr) {
        return; // fontconfig's own start reports its failure when Qt asks
    }
    const QByteArray rules = rejectionRules(webCopies(filesOf(full)));
    if (rules.isEmpty()) {
        makeCurrent(full); // what Qt would have loaded, read once
        return;
    }
    // Rejections apply as the font list is built: a configuration of its own, built after them.
    FcConfig* trimmed = FcInitLoadConfig();
    if (trimmed == nullptr ||
        !FcConfigParseAndLoadFromMemory(
            trimmed, reinterpret_cast<const FcChar8*>(rules.constData()), FcTrue) ||
        !FcConfigBuildFonts(trimmed)) {
        qCWarning(lcHost) << "fontconfig took no rule to leave out web font copies";
        if (trimmed != nullptr) {
            FcConfigDestroy(trimmed);
        }
        makeCurrent(full);
        return;
    }
    FcConfigDestroy(full);
    makeCurrent(trimmed);
}
