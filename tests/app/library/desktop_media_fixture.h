#pragma once

// The set-up of DesktopMedia's tests: a temporary preferences store, the probe cache in a
// temporary folder, an in-process messenger pair whose host end is a FakeDesktopHost, a clock
// the test moves by hand, and DesktopMedia initialised on the desktop road. Everything static is
// forgotten again afterwards.

#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/library/scan/probe_cache.h"

#include "engine/local_messenger_pair.h"

#include "support/fake_desktop_host.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace media_test {

class DesktopMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        DesktopMedia::resetForTesting();
        DesktopMedia::setActiveForTesting(true);
        DesktopMedia::setCacheFolderForTesting(cacheFolder());
        DesktopMedia::setClockForTesting([this] { return now_; });
        host_ = std::make_unique<testing_support::FakeDesktopHost>(pair_.host());
    }

    void TearDown() override {
        DesktopMedia::resetForTesting();
        host_.reset();
    }

    void init(const QStringList& arguments = {}) { DesktopMedia::init(arguments, pair_.app()); }

    QString at(const QString& relative) const { return QDir(files_.path()).filePath(relative); }
    QString cacheFolder() const { return cache_.path(); }
    QString cacheFile() const {
        return QDir(cache_.path()).filePath(DesktopMediaKeys::kProbeCacheFile);
    }

    void useVideoFolders(const QStringList& folders) {
        ASSERT_TRUE(prefs_->setStringList(DesktopMediaKeys::kVideoFolders, folders));
    }
    void useMusicFolders(const QStringList& folders) {
        ASSERT_TRUE(prefs_->setStringList(DesktopMediaKeys::kMusicFolders, folders));
    }

    // Moves the scan-reuse clock on.
    void advance(qint64 ms) { now_ += ms; }

    static QStringList idsOf(const QList<DesktopAssetPtr>& assets) {
        QStringList ids;
        for (const auto& asset : assets) {
            ids.append(asset->id);
        }
        return ids;
    }

    testing_support::TemporaryPreferences prefs_;
    QTemporaryDir files_;
    QTemporaryDir cache_;
    engine::LocalMessengerPair pair_;
    std::unique_ptr<testing_support::FakeDesktopHost> host_;
    qint64 now_ = 1000000;
};

} // namespace media_test
