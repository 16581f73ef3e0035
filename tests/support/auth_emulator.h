#pragma once

// The cloud back end's own authentication emulator (npm package firebase-tools, installed for
// the tests by scripts/install-deps.sh --tests) run on 127.0.0.1 for a demo project, which never
// reaches the network. Started in a folder of its own with free ports; its out-of-band codes
// (verification and reset mails) are read back through its emulator endpoint. Test thread.

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace testing_support {

class AuthEmulator {
public:
    static constexpr const char* kProjectId = "demo-vexalune";

    AuthEmulator() = default;
    ~AuthEmulator();
    AuthEmulator(const AuthEmulator&) = delete;
    AuthEmulator& operator=(const AuthEmulator&) = delete;

    // Starts it and waits until it answers; the empty text, or why it could not.
    QString start();
    void stop();

    // http://127.0.0.1:<port>
    QUrl host() const;

    // One call to the emulator (its identity paths, its /emulator/v1 paths), answered within
    // 10 s; with `owner` as an administrator. The status and the parsed answer.
    struct Answer {
        int status = 0;
        QJsonObject body;
    };
    Answer call(const QByteArray& method, const QString& path, const QJsonObject& body = {},
                bool owner = false) const;

    // The last out-of-band code of this kind ("VERIFY_EMAIL", "PASSWORD_RESET") sent to the
    // address; empty when none.
    QString lastOobCode(const QString& email, const QString& requestType) const;
    // Deletes every account (between tests).
    void clearAccounts() const;
    // Makes the account signed in with the address unable to sign in.
    void disableUser(const QString& localId) const;

    // What the emulator printed so far (for a failing test's report).
    QString output();

    // Where the command is found: VEXALUNE_FIREBASE_TOOLS, else where install-deps puts it.
    static QString command();

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_output;
};

} // namespace testing_support
