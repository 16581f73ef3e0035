/*
 * Puts one handler on the host messenger for as long as the object lives. handle() picks the
 * branch by method name, records or counts the call, then answers from the mode, table, value or
 * callback the test has set, read anew at each call. Calls to the application go the other way,
 * one way and without a reply. The messenger is held by reference and must outlive this object,
 * whose destructor still uses it.
 */
#include "support/fake_desktop_host.h"

#include "engine/desktop_channel_names.h"

#include "engine/method_channel.h"

#include <QFile>

namespace names = engine::desktop_channel;

namespace testing_support {

namespace {

// Arguments that are no map, a missing key or a value that is no list all give an empty list.
// Items that are not strings are skipped, so the result can be shorter than the list sent.
QStringList textsAt(const engine::EncodableValue& arguments, const QString& key) {
    QStringList texts;
    const engine::EncodableMap* map = arguments.asMap();
    const engine::EncodableValue* value = map ? map->find(key) : nullptr;
    if (const engine::EncodableList* list = value ? value->asList() : nullptr) {
        for (const auto& item : *list) {
            if (const QString* text = item.asString()) {
                texts.append(*text);
            }
        }
    }
    return texts;
}

engine::EncodableList listOf(const QStringList& texts) {
    engine::EncodableList list;
    for (const QString& text : texts) {
        list.emplace_back(text);
    }
    return list;
}

} // namespace

engine::EncodableValue
probeMap(std::initializer_list<std::pair<QString, engine::EncodableValue>> entries) {
    engine::EncodableMap map;
    for (const auto& [key, value] : entries) {
        map.insert(key, value);
    }
    return map;
}

FakeDesktopHost::FakeDesktopHost(engine::BinaryMessenger& host) : host_(host) {
    engine::MethodChannel(host_, names::kChannel)
        .setMethodCallHandler([this](engine::MethodCall call, engine::MethodResult result) {
            handle(call.method, call.arguments, std::move(result));
        });
}

FakeDesktopHost::~FakeDesktopHost() {
    // The handler captured this, so it has to go before the object does, or a later call would
    // reach a destroyed host.
    engine::MethodChannel(host_, names::kChannel).setMethodCallHandler({});
}

void FakeDesktopHost::forwardFiles(const QStringList& paths) {
    // The paths travel as a bare list here, while probe and recycle calls carry theirs in a map
    // under kPaths.
    engine::MethodChannel(host_, names::kChannel).invokeOneWay(names::kOpenFiles, listOf(paths));
}

void FakeDesktopHost::sendCall(const QString& method, const engine::EncodableValue& arguments) {
    engine::MethodChannel(host_, names::kChannel).invokeOneWay(method, arguments);
}

qsizetype FakeDesktopHost::probedPaths() const {
    qsizetype total = 0;
    // Counts paths, not calls: batches of 3 and 2 give 5, and a path probed twice counts twice.
    for (const QStringList& call : probeCalls) {
        total += call.size();
    }
    return total;
}

void FakeDesktopHost::handle(const QString& method, const engine::EncodableValue& arguments,
                             engine::MethodResult result) {
    if (method == names::kProbe) {
        const QStringList paths = textsAt(arguments, names::kPaths);
        // Recorded before the mode is looked at, so dropped and held probes count as well.
        probeCalls.append(paths);
        switch (probeMode) {
        case ProbeMode::Null:
            result.success();
            return;
        case ProbeMode::Drop:
            return; // destroyed unanswered
        case ProbeMode::Hold:
            // Moving the reply out keeps it alive past this call; left in the parameter it would
            // be destroyed on return, which is what Drop does.
            heldReplies.push_back(std::move(result));
            return;
        case ProbeMode::Answer:
        case ProbeMode::Short:
            break;
        }
        engine::EncodableList answer;
        // Short turns 3 paths into 2 answers and 1 into none; the max keeps an empty batch at 0
        // instead of -1.
        const qsizetype count =
            probeMode == ProbeMode::Short ? std::max<qsizetype>(0, paths.size() - 1) : paths.size();
        for (qsizetype i = 0; i < count; ++i) {
            if (probeAnswer) {
                answer.push_back(probeAnswer(paths[i]));
            } else {
                // Answers go out in the order of the paths, one for each, since they carry no path
                // of their own.
                answer.push_back(probeTable.value(paths[i]));
            }
        }
        result.success(answer);
        return;
    }
    if (method == names::kKnownFolders) {
        ++knownFoldersCalls;
        if (knownFoldersAnswer) {
            result.success(*knownFoldersAnswer);
        } else {
            result.notImplemented();
        }
        return;
    }
    if (method == names::kRecycle) {
        const QStringList paths = textsAt(arguments, names::kPaths);
        recycleCalls.append(paths);
        QStringList gone;
        if (recycleAnswer) {
            gone = recycleAnswer(paths);
        } else {
            for (const QString& path : paths) {
                // This deletes real files, so a test must pass paths it owns. A path that was
                // already absent counts as gone; one that exists and cannot be removed is left out
                // of the answer.
                if (QFile::remove(path) || !QFile::exists(path)) {
                    gone.append(path);
                }
            }
        }
        result.success(listOf(gone));
        return;
    }
    if (method == names::kThumbnail) {
        thumbnailCalls.append(arguments);
        result.success(thumbnailAnswer);
        return;
    }
    if (method == names::kReveal) {
        const engine::EncodableMap* map = arguments.asMap();
        const engine::EncodableValue* path = map ? map->find(names::kPath) : nullptr;
        // A call without a usable path adds an empty string, so revealCalls keeps one entry per
        // call.
        revealCalls.append(path && path->asString() ? *path->asString() : QString());
        result.success(revealShows);
        return;
    }
    if (method == names::kSetFullscreen) {
        fullscreenCalls.append(arguments);
        result.success();
        return;
    }
    ++otherCalls;
    result.notImplemented();
}

} // namespace testing_support
