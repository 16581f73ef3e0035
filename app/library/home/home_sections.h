#pragma once

// The frame of the home screen: the section shown (0 Video, 1 Music, 2 Network, 3 Me), the
// sections built so far (music and network are built at their first visit and kept), the music
// section's state, and the back order. A plain value; UI thread.

#include <QObject>
#include <QPointer>
#include <QSet>

class HomeSections {
public:
    // What one back does: the first step that applies.
    enum class BackStep {
        EndSelection, // selection mode is on
        CloseSearch,  // the search field is open
        Music,        // the music section handled it (closed its own search or selection)
        ToVideos,     // another section than the videos shows
        None,         // the home route may close
    };

    int index() const { return m_index; }
    bool visited(int section) const { return m_visited.contains(section); }

    // Shows the section; false for the same section or one outside 0..3.
    bool open(int section);

    void setMusicTab(QObject* musicTab) { m_musicTab = musicTab; }

    // The back order; a Music step has already asked the music section, which handled it.
    BackStep backStep(bool selecting, bool searching) const;

private:
    int m_index = 0;
    QSet<int> m_visited{0};
    QPointer<QObject> m_musicTab;
};
