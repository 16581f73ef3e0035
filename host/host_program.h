#pragma once

// The desktop program from entry to exit: single instance and forwarding, the application
// object, the messenger between host and application, the main window, the application's
// entry, the event loop and the ordered shutdown. Runs on the process's main thread, which
// becomes the UI thread.

#include "engine/binary_messenger.h"
#include "engine/engine_view.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <functional>

class HostProgram {
public:
    // The application's entry: gets the launch arguments, its end of the messenger and the
    // view to show its root item in.
    using AppEntry = std::function<QCoro::Task<void>(
        QStringList arguments, engine::BinaryMessenger& messenger, engine::EngineView& view)>;

    // The process exit code: 0 after a normal end and after a forward to the running instance;
    // 1 when the window or the application's root item cannot be created, when the application
    // fails before its window shows (after its fatal report), and when the arguments are too
    // many to forward (with a message on standard error).
    static int run(int argc, char** argv, const AppEntry& entry);

    // The arguments from the second on, decoded as the file system's names are
    // (QFile::decodeName), each in its place: a name in another encoding than UTF-8 keeps its
    // readable parts and gets U+FFFD for each byte that is not UTF-8, so it still arrives.
    static QStringList entryArguments(int argc, char** argv);

    // The arguments as another launch forwards them: relative paths are made absolute against
    // this process's working directory (the running instance has another one); options
    // ("--..."), empty arguments and URLs stay as they are.
    static QStringList forwardedArguments(const QStringList& arguments, const QString& workingDir);

    static const QString kVersion;
    static const QString kDesktopFileName;
};
