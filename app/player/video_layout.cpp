/*
 * Works out the video item's box from the view, the picture, the aspect mode and the rotation. The
 * mode picks a ratio, a sideways turn inverts it, and comparing it with the view's ratio decides
 * which side of the view limits the box. The other functions map stored indexes to modes, labels
 * and forced ratios.
 */
#include "app/player/video_layout.h"

#include "app/l10n/app_strings.h"

#include <algorithm>

VideoAspect VideoLayout::aspectAt(int index) {
    return index >= 0 && index < kAspectCount ? static_cast<VideoAspect>(index) : VideoAspect::fit;
}

VideoAspect VideoLayout::next(VideoAspect aspect) {
    return aspectAt((indexOf(aspect) + 1) % kAspectCount);
}

QString VideoLayout::label(VideoAspect aspect) {
    const AppStrings& strings = AppStrings::current();
    switch (aspect) {
    case VideoAspect::fit:
        return strings.aspectFit();
    case VideoAspect::crop:
        return strings.aspectCrop();
    case VideoAspect::stretch:
        return strings.aspectStretch();
    case VideoAspect::wide:
        return strings.aspectWide();
    case VideoAspect::classic:
        return strings.aspectClassic();
    }
    return strings.aspectFit();
}

std::optional<double> VideoLayout::forcedRatio(VideoAspect aspect) {
    switch (aspect) {
    case VideoAspect::wide:
        return 16.0 / 9.0;
    case VideoAspect::classic:
        return 4.0 / 3.0;
    default:
        return std::nullopt;
    }
}

QRectF VideoLayout::box(double viewWidth, double viewHeight, double pictureWidth,
                        double pictureHeight, int aspectIndex, int quarterTurns) {
    // Written as negated tests so that NaN is refused along with zero and negative sizes.
    if (!(viewWidth > 0) || !(viewHeight > 0)) {
        return QRectF();
    }
    const VideoAspect aspect = aspectAt(aspectIndex);
    // Adding 4 makes negative turns work: -1 gives 3, which is odd and so sideways.
    const bool sideways = ((quarterTurns % 4) + 4) % 4 % 2 == 1;
    double ratio = viewWidth / viewHeight;
    if (const auto forced = forcedRatio(aspect)) {
        ratio = *forced;
    } else if (pictureWidth > 0 && pictureHeight > 0) {
        ratio = pictureWidth / pictureHeight;
    }
    // The shape the picture takes on screen, once turned.
    const double shown = sideways ? 1.0 / ratio : ratio;
    double width = viewWidth;
    double height = viewHeight;
    if (aspect != VideoAspect::stretch) {
        // A 2:1 picture in a 400 × 400 view is wider: fit gives 400 × 200, crop 800 × 400 with its
        // left edge at -200.
        const bool widerThanView = shown > viewWidth / viewHeight;
        // Fit: the side that would overflow is the view's; crop: the other one.
        if (widerThanView == (aspect != VideoAspect::crop)) {
            height = viewWidth / shown;
        } else {
            width = viewHeight * shown;
        }
    }
    // The view turns the box later, so the sides go back to their unturned order: an on-screen 450
    // × 800 becomes 800 × 450.
    if (sideways) {
        std::swap(width, height);
    }
    return QRectF((viewWidth - width) / 2, (viewHeight - height) / 2, width, height);
}
