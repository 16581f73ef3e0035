#pragma once

// The size text of the whole application (library summary, video details, trash, music, network
// and settings screens). Stateless; any thread.

#include <QString>
#include <QtGlobal>

// The byte count in steps of 1024 up to TB: whole bytes below 1024 ("1023 B"), otherwise one
// decimal ("1.5 KB"); a negative count stays in bytes ("-5 B"); 1 PiB reads "1024.0 TB".
QString formatBytes(qint64 bytes);
