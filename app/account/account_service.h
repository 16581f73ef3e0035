#pragma once

// The account service, as far as start-up and crash reporting need it: initialising the cloud
// back end and remembering whether that worked. Static; UI thread.

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <optional>

class AccountService {
public:
    // False until init() has succeeded; read by crash reporting at every record.
    static inline bool available = false;

    // The signed-in account's identifier; none while accounts are unavailable (the back end never
    // came up), so nobody is ever signed in then.
    static std::optional<QString> uid();

    // Initialises the cloud back end; never fails. Sets `available` to the outcome.
    static QCoro::Task<void> init();

    // Replaces the back end's initialisation (tests); an empty function restores the real one.
    using Initializer = std::function<QCoro::Task<void>()>;
    static void setInitializerForTesting(Initializer initializer);
};
