/*
 * Counts first pictures, raising the count before the signal goes out.
 */
#include "app/platform/shown_pictures.h"

ShownPictures& ShownPictures::instance() {
    static ShownPictures pictures;
    return pictures;
}

void ShownPictures::firstPictureShown() {
    ++m_count;
    Q_EMIT firstPicture();
}
