#pragma once

// A preferences store in a temporary folder, installed as Preferences::instance() for the
// lifetime of the object; the store that was installed before is installed again afterwards
// (nest them last in, first out). Lives on the test's thread.

#include "app/platform/preferences.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

class TemporaryPreferences {
public:
    TemporaryPreferences() : m_previous(Preferences::installed()) {
        if (!m_folder.isValid()) {
            ADD_FAILURE() << "cannot create a temporary folder for the preferences";
        }
        install(Preferences::open(path()));
    }

    ~TemporaryPreferences() { Preferences::setInstance(m_previous); }

    TemporaryPreferences(const TemporaryPreferences&) = delete;
    TemporaryPreferences& operator=(const TemporaryPreferences&) = delete;

    Preferences& store() { return *m_store; }
    Preferences* operator->() { return m_store.get(); }

    QString folder() const { return m_folder.path(); }
    QString path() const {
        return QDir(m_folder.path()).filePath(QStringLiteral("preferences.sqlite3"));
    }

    // Closes the store and opens its file again, as the next start of the program would.
    Preferences& reopen() {
        m_store.reset();
        install(Preferences::open(path()));
        return *m_store;
    }

private:
    void install(std::unique_ptr<Preferences> store) {
        m_store = std::move(store);
        Preferences::setInstance(m_store.get());
    }

    QTemporaryDir m_folder;
    Preferences* m_previous;
    std::unique_ptr<Preferences> m_store;
};

} // namespace testing_support
