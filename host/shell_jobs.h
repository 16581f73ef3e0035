#pragma once

// The three worker jobs of the desktop channel, as channel values: "probe" (a list of maps of
// the probe keys, or null per path), "thumbnail" (JPEG bytes or null) and "recycle" (the list of
// paths gone). Stateless; run on the media workers.

#include "engine/encodable_value.h"
#include "host/platform/shell_services.h"

#include <stop_token>

class ShellJobs {
public:
    static engine::EncodableValue probeFiles(ShellServices& shell, const QStringList& paths,
                                             std::stop_token stop);
    static engine::EncodableValue thumbnail(ShellServices& shell, const QString& path, int width,
                                            int height, std::stop_token stop);
    static engine::EncodableValue recycleFiles(ShellServices& shell, const QStringList& paths);

    // The map of one probe: number keys, then text keys, each only when present.
    static engine::EncodableMap probeMap(const MediaProbe& probe);
};
