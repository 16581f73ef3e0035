#pragma once

// A test over a temporary preferences store with the music resume positions forgotten before
// and after, for the tests of the music stores and of what keeps the session.

#include "app/music/music_resume_store.h"

#include "../stores/store_test.h"

namespace music_test {

class MusicStoreTestBase : public store_test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        MusicResumeStore::resetForTesting();
    }
    void TearDown() override {
        MusicResumeStore::resetForTesting();
        StoreTest::TearDown();
    }
};

} // namespace music_test
