#pragma once

// A stand-in for the host's side of the desktop channel ("vexalune/desktop"), answering on the
// host end of an engine::LocalMessengerPair, so tests and benchmarks of DesktopMedia need no
// host program. It counts and records every call and can answer a probe in the ways a real host
// can fail: null, a short list, a dropped reply, or no reply at all. UI thread.

#include "engine/binary_messenger.h"
#include "engine/encodable_value.h"
#include "engine/method_result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace testing_support {

class FakeDesktopHost {
public:
    enum class ProbeMode {
        Answer, // a list with probeAnswer(path) for each path
        Null,   // null instead of a list
        Short,  // a list one shorter than the batch
        Drop,   // the reply is dropped unanswered (the caller gets NoReplyError)
        Hold,   // the reply is kept and never answered
    };

    explicit FakeDesktopHost(engine::BinaryMessenger& host);
    ~FakeDesktopHost();
    FakeDesktopHost(const FakeDesktopHost&) = delete;
    FakeDesktopHost& operator=(const FakeDesktopHost&) = delete;

    // Sends "openFiles" with the paths, as a forward from a second launch does.
    void forwardFiles(const QStringList& paths);
    // Sends a call of any method with any argument to the application.
    void sendCall(const QString& method, const engine::EncodableValue& arguments);

    // ---- how it answers ----
    ProbeMode probeMode = ProbeMode::Answer;
    // The answer for one path; by default the entry of probeTable, else null.
    std::function<engine::EncodableValue(const QString& path)> probeAnswer;
    QHash<QString, engine::EncodableValue> probeTable;
    // The "knownFolders" answer; none answers not implemented (a failed call).
    std::optional<engine::EncodableValue> knownFoldersAnswer;
    // The "recycle" answer for the paths; by default the paths whose files could be removed.
    std::function<QStringList(const QStringList& paths)> recycleAnswer;
    // The "thumbnail" answer (null by default).
    engine::EncodableValue thumbnailAnswer;
    // The "reveal" answer: whether the file or its folder shows.
    bool revealShows = true;

    // ---- what it was asked ----
    QList<QStringList> probeCalls;
    int knownFoldersCalls = 0;
    QList<QStringList> recycleCalls;
    QList<engine::EncodableValue> thumbnailCalls;
    QStringList revealCalls;
    QList<engine::EncodableValue> fullscreenCalls;
    int otherCalls = 0;
    // Total number of paths probed.
    qsizetype probedPaths() const;
    // Replies kept by ProbeMode::Hold.
    std::vector<engine::MethodResult> heldReplies;

private:
    void handle(const QString& method, const engine::EncodableValue& arguments,
                engine::MethodResult result);

    engine::BinaryMessenger& host_;
};

// The probe answer of a file with these details (only the given ones).
engine::EncodableValue
probeMap(std::initializer_list<std::pair<QString, engine::EncodableValue>> entries);

} // namespace testing_support
