#pragma once

// The application font names a generic family ("Sans Serif"), which the desktop's font
// configuration maps to a face. Qt loads a font engine for the generic name and another for the
// face it falls back to, at every size and weight, on the UI thread and again on the render
// thread. Naming the face itself draws the same letters with half the engines.
namespace default_font_family {

// Names the face the application font resolves to as its family (on the UI thread, before the
// first texts are made). Waits for the font database when another thread is still reading it.
void pinToResolvedFace();

} // namespace default_font_family
