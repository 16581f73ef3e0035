#pragma once

// The libmpv outputs a player's core is created with. The environment variables
// VEXALUNE_MPV_AO and VEXALUNE_MPV_VO override them (tests run with ao=null).

#include <QString>

struct MediaPlayerConfig {
    QString vo = QStringLiteral("libmpv"); // "null" where nothing renders (logic tests, the tail)
    QString ao;                            // empty: libmpv's default output

    // The configuration with the environment's overrides applied.
    MediaPlayerConfig withEnvironment() const;
};
