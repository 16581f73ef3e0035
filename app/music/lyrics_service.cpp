#include "app/music/lyrics_service.h"

QCoro::Task<void> LyricsService::forget(QSet<QString>) {
    co_return;
}
