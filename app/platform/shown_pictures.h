#pragma once

// Tells who waits for it that a video item has drawn the first picture of its video: the home
// screen of a launch with a file builds its content only after the launch item's first picture,
// so that picture comes first. UI thread.

#include <QObject>

class ShownPictures : public QObject {
    Q_OBJECT

public:
    static ShownPictures& instance();

    // A video item drew its first picture. Also counted, for those that come later.
    void firstPictureShown();
    int count() const { return m_count; }

Q_SIGNALS:
    void firstPicture();

private:
    int m_count = 0;
};
