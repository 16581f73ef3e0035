#pragma once

// Faces installed twice, as a desktop font file (TrueType, OpenType) and as a web font (WOFF,
// WOFF2) of the same family and style, as Debian installs the Material Icons font the views draw
// their icons with. Qt keeps one file per face and can keep the web one, which FreeType unpacks
// at every open (WOFF2 with Brotli: 5 ms for the icon font), and each thread that draws text
// opens its own: the UI thread at the first layout, the render thread in the first frame. This
// leaves the web copies of such faces out of fontconfig's font list for this process; a face
// installed only as a web font stays.

#include <QList>
#include <QString>
#include <QStringList>

namespace desktop_font_copies {

// One font file as fontconfig lists it.
struct FontFile {
    QString family; // its first family name
    QString style;
    QString path;
};

// The web font files among `files` whose family and style a desktop font file holds too.
QStringList webCopies(const QList<FontFile>& files);

// Makes this process's fontconfig configuration one without those web copies. Called before Qt
// reads the font list (the first use of the font database), so that Qt registers the desktop
// files; later, only fontconfig's own matching would see the change. Any thread; at its end it
// releases those waiting in awaitLeftOut().
void leaveOutWebCopies();

// Says that a leaveOutWebCopies() is on its way on another thread (before it is queued there).
void expectLeaveOut();

// Returns once the expected leaveOutWebCopies() has ended, or at once when none is expected:
// the first font use waits here rather than read the font list before the web copies left it.
void awaitLeftOut();

} // namespace desktop_font_copies
