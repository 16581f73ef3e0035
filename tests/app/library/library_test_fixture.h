#pragma once

// The set-up of the library service's tests: a temporary preferences store, an in-process
// messenger pair whose app end DesktopMedia was initialised with (so the phone channels go over
// it and, unless a test answers one on the host end, nobody answers them), the road chosen by
// the test, and helpers to answer phone channel methods and to make stand-in assets and folders.
// Everything static is forgotten again afterwards.

#include "app/library/scan/desktop_media.h"
#include "app/models/media_folder.h"
#include "app/platform/media_library_client.h"
#include "app/platform/url_launcher.h"

#include "engine/local_messenger_pair.h"
#include "engine/method_channel.h"

#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace library_test {

class StubAsset final : public MediaAsset {
public:
    std::optional<QString> url;
    QCoro::Task<std::optional<QString>> file() const override { co_return id; }
    QCoro::Task<std::optional<QString>> mediaUrl() const override { co_return url; }
};

inline std::shared_ptr<StubAsset> stubAsset(const QString& id) {
    auto asset = std::make_shared<StubAsset>();
    asset->id = id;
    asset->title = id;
    asset->kind = MediaKind::Video;
    return asset;
}

// A folder that counts how often it is asked for its count and for its assets.
class CountingFolder final : public MediaFolder {
public:
    QList<MediaAssetPtr> items;
    mutable int countCalls = 0;
    mutable int assetCalls = 0;

    QCoro::Task<qsizetype> assetCount() const override {
        ++countCalls;
        co_return items.size();
    }
    QCoro::Task<QList<MediaAssetPtr>> assets(qsizetype count) const override {
        ++assetCalls;
        co_return items.mid(0, count);
    }
};

inline std::shared_ptr<CountingFolder> countingFolder(const QString& id, const QStringList& ids) {
    auto folder = std::make_shared<CountingFolder>();
    folder->id = id;
    folder->name = id;
    for (const QString& assetId : ids) {
        folder->items.append(stubAsset(assetId));
    }
    return folder;
}

// A phone media-library client that answers from what the test set and records deletions.
class FakeMediaLibraryClient final : public MediaLibraryClient {
public:
    bool access = true;
    QList<MediaFolderPtr> allFolders; // the all-media folder of each kind (first is used)
    QList<MediaFolderPtr> otherFolders;
    QStringList deletable; // ids deleteAssets reports deleted
    QList<QStringList> deleteCalls;

    QCoro::Task<bool> requestAccess(MediaKind) override { co_return access; }
    QCoro::Task<QList<MediaFolderPtr>> folders(MediaKind, bool onlyAll) override {
        co_return onlyAll ? allFolders : otherFolders;
    }
    QCoro::Task<MediaAssetPtr> assetById(QString id) override { co_return stubAsset(id); }
    QCoro::Task<QStringList> deleteAssets(QStringList ids) override {
        deleteCalls.append(ids);
        QStringList deleted;
        for (const QString& id : ids) {
            if (deletable.contains(id)) {
                deleted.append(id);
            }
        }
        co_return deleted;
    }
};

class LibraryTest : public ::testing::Test {
protected:
    // A phone method's answer: its value, or nullopt to answer with an error envelope.
    using Answer =
        std::function<std::optional<engine::EncodableValue>(const engine::EncodableValue&)>;

    void SetUp() override {
        DesktopMedia::resetForTesting();
        DesktopMedia::setActiveForTesting(true);
        DesktopMedia::setCacheFolderForTesting(QString());
        DesktopMedia::init({}, pair_.app());
    }

    void TearDown() override {
        for (const auto& [channel, methods] : answers_) {
            engine::MethodChannel(pair_.host(), channel).setMethodCallHandler({});
        }
        answers_.clear();
        UrlLauncher::setOpenerForTesting({});
        MediaLibraryClient::setInstance(nullptr);
        DesktopMedia::resetForTesting();
    }

    void usePhoneRoad() { DesktopMedia::setActiveForTesting(false); }

    // Answers the method on the host end of the phone channel; each call is recorded.
    void answer(const QString& channel, const QString& method, Answer reply) {
        const bool first = answers_.find(channel) == answers_.end();
        answers_[channel][method] = std::move(reply);
        if (!first) {
            return;
        }
        engine::MethodChannel(pair_.host(), channel)
            .setMethodCallHandler([this, channel](engine::MethodCall call,
                                                  engine::MethodResult result) {
                calls_.push_back({channel, call.method, call.arguments});
                const auto& methods = answers_[channel];
                const auto found = methods.find(call.method);
                if (found == methods.end()) {
                    result.notImplemented();
                    return;
                }
                if (auto value = found->second(call.arguments)) {
                    result.success(std::move(*value));
                } else {
                    result.error(QStringLiteral("failed"), QStringLiteral("refused by the test"));
                }
            });
    }
    void answerValue(const QString& channel, const QString& method, engine::EncodableValue value) {
        answer(channel, method, [value](const engine::EncodableValue&) { return value; });
    }

    struct Call {
        QString channel;
        QString method;
        engine::EncodableValue arguments;
    };
    const std::vector<Call>& calls() const { return calls_; }

    template <class T> T run(QCoro::Task<T> task) {
        return testing_support::runTask(std::move(task));
    }
    void run(QCoro::Task<void> task) { testing_support::runTask(std::move(task)); }

    testing_support::TemporaryPreferences prefs_;
    engine::LocalMessengerPair pair_;

private:
    std::map<QString, std::map<QString, Answer>> answers_;
    std::vector<Call> calls_;
};

} // namespace library_test
