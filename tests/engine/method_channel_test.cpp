/*
 * Runs method calls between the two ends of an in-process messenger pair and checks how each call
 * ends for the side that awaits it. A call goes from invoke through the messenger to the handler
 * set on the other end, and the answer travels back through the MethodResult given to that
 * handler. outcomeOf turns the finished task into a plain Outcome, so that a table of host
 * behaviours can be compared with what the caller saw. The fixture tests after the table cover
 * calls from host to app, undecodable bytes, and channels or messengers destroyed while a call is
 * open.
 */
#include "engine/method_channel.h"

#include "engine/local_messenger_pair.h"

#include "engine_test_helpers.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>

namespace {

using engine::BinaryMessenger;
using engine::BinaryReply;
using engine::BinaryResponse;
using engine::ChannelException;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::LocalMessengerPair;
using engine::MethodCall;
using engine::MethodChannel;
using engine::MethodResult;
using engine::StandardCodec;
using testing_support::runTask;
using testing_support::waitUntil;

// outcomeOf tells the failures apart by their own types. These asserts keep the other way open
// too: code that doesn't care about the reason can catch ChannelException, or just
// std::runtime_error.
static_assert(std::is_base_of_v<ChannelException, engine::ChannelError>);
static_assert(std::is_base_of_v<ChannelException, engine::NotImplementedError>);
static_assert(std::is_base_of_v<ChannelException, engine::MissingHandlerError>);
static_assert(std::is_base_of_v<ChannelException, engine::NoReplyError>);
static_assert(std::is_base_of_v<ChannelException, engine::DecodeError>);
static_assert(std::is_base_of_v<std::runtime_error, ChannelException>);

// Both ends must use the same name, because handlers are registered and messages are sent under
// it.
const QString kChannelName = QStringLiteral("vexalune/test");

// How an awaited invoke ended, caught outside the coroutine.
struct Outcome {
    enum class Kind { Value, ChannelError, NotImplemented, MissingHandler, NoReply, Decode };

    // Value is the default, so an untouched Outcome stands for a call that succeeded with null.
    Kind kind = Kind::Value;
    EncodableValue value;
    QString code;
    // Empty optional means the error carried no message, which is not the same as an empty string.
    std::optional<QString> message;
    EncodableValue details;
};

// Takes over the task, runs it to its end and sorts the result by exception type. An exception of
// another type is not caught here and fails the test that called it.
Outcome outcomeOf(QCoro::Task<EncodableValue> task) {
    Outcome outcome;
    try {
        // When runTask throws, this assignment does not happen, so value stays null for every kind
        // of failure.
        outcome.value = runTask(std::move(task));
    } catch (const engine::ChannelError& error) {
        outcome.kind = Outcome::Kind::ChannelError;
        outcome.code = error.code();
        outcome.message = error.message();
        outcome.details = error.details();
    } catch (const engine::NotImplementedError&) {
        outcome.kind = Outcome::Kind::NotImplemented;
    } catch (const engine::MissingHandlerError&) {
        outcome.kind = Outcome::Kind::MissingHandler;
    } catch (const engine::NoReplyError&) {
        outcome.kind = Outcome::Kind::NoReply;
    } catch (const engine::DecodeError&) {
        outcome.kind = Outcome::Kind::Decode;
    }
    return outcome;
}

// ---- Every way a call can end, as the awaiting caller sees it ----

struct InvokeCase {
    // Shown in test listings instead of the bytes of the case.
    friend void PrintTo(const InvokeCase& c, std::ostream* out) { *out << c.name; }
    std::string name;
    // Installs the host's side of the channel.
    std::function<void(LocalMessengerPair& pair)> host;
    Outcome expected;
};

// The channel object is a temporary that is gone when this statement ends. The handler keeps
// working because it stays registered with the messenger. Passing an empty handler removes the one
// set before.
void answerWith(LocalMessengerPair& pair, MethodChannel::MethodCallHandler handler) {
    MethodChannel(pair.host(), kChannelName).setMethodCallHandler(std::move(handler));
}

class InvokeOutcome : public testing::TestWithParam<InvokeCase> {
protected:
    // GoogleTest builds a new fixture for each case, so a handler installed by one case can't be
    // seen by the next.
    LocalMessengerPair pair;
};

TEST_P(InvokeOutcome, AwaitedCallEndsAsExpected) {
    // The host side has to be in place before the call goes out, or each case would end like the
    // one with no handler.
    GetParam().host(pair);
    const MethodChannel channel(pair.app(), kChannelName);
    const Outcome outcome = outcomeOf(channel.invoke(QStringLiteral("method"), 42));
    const Outcome& expected = GetParam().expected;
    // Stops at the first mismatch of kind, since comparing the other fields would then only add
    // noise.
    ASSERT_EQ(outcome.kind, expected.kind);
    EXPECT_EQ(outcome.value, expected.value);
    // Checked apart from the value, so the test does not depend on equality telling the kinds
    // apart.
    EXPECT_EQ(outcome.value.type(), expected.value.type());
    EXPECT_EQ(outcome.code, expected.code);
    EXPECT_EQ(outcome.message, expected.message);
    EXPECT_EQ(outcome.details, expected.details);
}

Outcome valueOutcome(EncodableValue value) {
    Outcome outcome;
    outcome.value = std::move(value);
    return outcome;
}

// Leaves value, code, message and details at their defaults, so the comparison also proves that
// these failures carry none of them.
Outcome kindOutcome(Outcome::Kind kind) {
    Outcome outcome;
    outcome.kind = kind;
    return outcome;
}

Outcome errorOutcome(QString code, std::optional<QString> message, EncodableValue details) {
    Outcome outcome;
    outcome.kind = Outcome::Kind::ChannelError;
    outcome.code = std::move(code);
    outcome.message = std::move(message);
    outcome.details = std::move(details);
    return outcome;
}

// Each row pairs a host behaviour with the outcome the caller must see. Note the two silent
// endings: a channel without a handler gives MissingHandler, while a handler that lets its result
// go unanswered gives NoReply.
INSTANTIATE_TEST_SUITE_P(
    Answers, InvokeOutcome,
    testing::Values(
        InvokeCase{"SuccessWithValue",
                   [](LocalMessengerPair& pair) {
                       // Echoes the name and the arguments in one list, so the expected answer,
                       // "method" and 42, shows that both crossed the channel intact.
                       answerWith(pair, [](MethodCall call, MethodResult result) {
                           result.success(EncodableList{call.method, call.arguments});
                       });
                   },
                   valueOutcome(EncodableList{QStringLiteral("method"), 42})},
        InvokeCase{"SuccessWithNull",
                   [](LocalMessengerPair& pair) {
                       answerWith(pair, [](MethodCall, MethodResult result) { result.success(); });
                   },
                   valueOutcome({})},
        InvokeCase{"ErrorWithMessageAndDetails",
                   [](LocalMessengerPair& pair) {
                       answerWith(pair, [](MethodCall, MethodResult result) {
                           result.error(QStringLiteral("E_BAD"), QStringLiteral("went wrong"),
                                        EncodableMap{{QStringLiteral("at"), 3}});
                       });
                   },
                   errorOutcome(QStringLiteral("E_BAD"), QStringLiteral("went wrong"),
                                EncodableMap{{QStringLiteral("at"), 3}})},
        InvokeCase{"ErrorWithNullMessage",
                   [](LocalMessengerPair& pair) {
                       // With the message and details left out, the caller must get an empty
                       // optional and a null value.
                       answerWith(pair, [](MethodCall, MethodResult result) {
                           result.error(QStringLiteral("E_QUIET"));
                       });
                   },
                   errorOutcome(QStringLiteral("E_QUIET"), std::nullopt, {})},
        InvokeCase{"NotImplemented",
                   [](LocalMessengerPair& pair) {
                       answerWith(pair,
                                  [](MethodCall, MethodResult result) { result.notImplemented(); });
                   },
                   kindOutcome(Outcome::Kind::NotImplemented)},
        InvokeCase{"NobodyHandlesTheChannel", [](LocalMessengerPair&) {},
                   kindOutcome(Outcome::Kind::MissingHandler)},
        InvokeCase{"HandlerRemoved",
                   [](LocalMessengerPair& pair) {
                       // Sets a real handler first, so that the removal below has something to
                       // remove. The caller must then see the same outcome as if no handler had
                       // ever been set.
                       answerWith(pair, [](MethodCall, MethodResult result) { result.success(); });
                       answerWith(pair, {});
                   },
                   kindOutcome(Outcome::Kind::MissingHandler)},
        InvokeCase{
            "ResultDropped",
            [](LocalMessengerPair& pair) { answerWith(pair, [](MethodCall, MethodResult) {}); },
            kindOutcome(Outcome::Kind::NoReply)},
        InvokeCase{"ResultAnsweredOnAWorkerThread",
                   [](LocalMessengerPair& pair) {
                       answerWith(pair, [](MethodCall, MethodResult result) {
                           // The join makes the answer arrive before the handler returns, so this
                           // case is about the answering thread and not about a late answer.
                           std::thread([result = std::move(result)]() mutable {
                               result.success(QStringLiteral("worker"));
                           }).join();
                       });
                   },
                   valueOutcome(QStringLiteral("worker"))},
        InvokeCase{"AnsweredTwiceKeepsTheFirst",
                   [](LocalMessengerPair& pair) {
                       // The second answer must be ignored: the caller gets 1, and the later error
                       // neither replaces it nor shows up anywhere.
                       answerWith(pair, [](MethodCall, MethodResult result) {
                           result.success(1);
                           result.error(QStringLiteral("late"));
                       });
                   },
                   valueOutcome(1)},
        InvokeCase{"MalformedReply",
                   [](LocalMessengerPair& pair) {
                       // Goes around MethodChannel on the host side, because its MethodResult
                       // would encode a well-formed reply.
                       pair.host().setMessageHandler(kChannelName,
                                                     [](QByteArray, BinaryReply reply) {
                                                         // The first byte marks a success, and 05 is no tag
                                                         // the codec knows. The length must be given: the
                                                         // bytes start with a NUL, so without it the array
                                                         // would be empty, and an empty reply means not
                                                         // implemented.
                                                         reply.send(QByteArray("\x00\x05", 2));
                                                     });
                   },
                   kindOutcome(Outcome::Kind::Decode)}),
    engine_test::caseName<InvokeCase>);

// ---- Calls both ways, one-way calls and lifetimes ----

class MethodChannelTest : public testing::Test {
protected:
    // Must stay the first member. Both channels are built from its ends, and members are destroyed
    // in reverse order, so the pair outlives them.
    LocalMessengerPair pair;
    MethodChannel host{pair.host(), kChannelName};
    MethodChannel app{pair.app(), kChannelName};
};

TEST_F(MethodChannelTest, HandlerGetsTheDecodedCall) {
    std::optional<MethodCall> received;
    // Stores the call before answering. The task ends only after the answer, so received is set by
    // the time runTask returns.
    host.setMethodCallHandler([&](MethodCall call, MethodResult result) {
        received = call;
        result.success();
    });
    const EncodableValue arguments = EncodableMap{
        {QStringLiteral("paths"), EncodableList{QStringLiteral("/a"), 5, QStringLiteral("/b")}}};
    runTask(app.invoke(QStringLiteral("probe"), arguments));
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->method, QStringLiteral("probe"));
    EXPECT_EQ(received->arguments, arguments);
}

// Although the handler answers at once, the task must still be pending when invoke returns.
// Callers can thus count on the code after invoke running before the result is there.
TEST_F(MethodChannelTest, InvokeNeverCompletesInsideTheCall) {
    host.setMethodCallHandler([](MethodCall, MethodResult result) { result.success(true); });
    QCoro::Task<EncodableValue> task = app.invoke(QStringLiteral("isFullscreen"));
    EXPECT_FALSE(task.isReady());
    EXPECT_EQ(runTask(std::move(task)), EncodableValue(true));
}

TEST_F(MethodChannelTest, HostInvokesTheApplicationOneWay) {
    std::optional<MethodCall> received;
    app.setMethodCallHandler([&](MethodCall call, MethodResult result) {
        received = call;
        result.success();
    });
    const EncodableList files{QStringLiteral("/v/one.mkv"), QStringLiteral("/v/two.mkv")};
    // A one-way call gives no task to await, so the test has to wait for the handler's side effect
    // instead.
    host.invokeOneWay(QStringLiteral("openFiles"), files);
    ASSERT_TRUE(waitUntil([&] { return received.has_value(); }));
    EXPECT_EQ(received->method, QStringLiteral("openFiles"));
    EXPECT_EQ(received->arguments, EncodableValue(files));
}

TEST_F(MethodChannelTest, MalformedCallIsDroppedUnanswered) {
    bool handled = false;
    host.setMethodCallHandler([&](MethodCall, MethodResult result) {
        handled = true;
        result.success();
    });
    std::optional<BinaryResponse> response;
    // Tag 07 announces a string and 09 its size, but only five bytes follow, so the call can't be
    // decoded. It is sent through the messenger directly, since invoke would encode a valid call.
    pair.app().send(kChannelName, QByteArray("\x07\x09short", 7),
                    [&](BinaryResponse answer) { response = std::move(answer); });
    ASSERT_TRUE(waitUntil([&] { return response.has_value(); }));
    EXPECT_EQ(response->status, BinaryResponse::Status::NoReply);
    // Looked at only after the response has come, when the message has been dealt with and the
    // handler would already have run.
    EXPECT_FALSE(handled);
}

TEST_F(MethodChannelTest, HandlerStaysInstalledWhenItsChannelObjectIsDestroyed) {
    MethodChannel(pair.host(), QStringLiteral("other"))
        .setMethodCallHandler([](MethodCall, MethodResult result) { result.success(7); });
    EXPECT_EQ(
        runTask(MethodChannel(pair.app(), QStringLiteral("other")).invoke(QStringLiteral("x"))),
        EncodableValue(7));
}

TEST_F(MethodChannelTest, InvokeCompletesAfterItsChannelObjectIsDestroyed) {
    // Holds the result after the handler has returned, which keeps the call open until the test
    // answers it.
    std::optional<MethodResult> kept;
    host.setMethodCallHandler(
        [&](MethodCall, MethodResult result) { kept.emplace(std::move(result)); });
    auto caller = std::make_unique<MethodChannel>(pair.app(), kChannelName);
    QCoro::Task<EncodableValue> task = caller->invoke(QStringLiteral("thumbnail"));
    // The channel goes away while its call is still unanswered, so the task must not depend on the
    // object that started it.
    caller.reset();
    ASSERT_TRUE(waitUntil([&] { return kept.has_value(); }));
    kept->success(QByteArray("jpeg"));
    EXPECT_EQ(runTask(std::move(task)), EncodableValue(QByteArray("jpeg")));
}

TEST(MethodChannelLifetime, InvokeFailsWithNoReplyWhenTheMessengerIsDestroyed) {
    // Held by pointer instead of in a fixture, because the test has to destroy it halfway.
    auto pair = std::make_unique<LocalMessengerPair>();
    std::optional<MethodResult> kept;
    MethodChannel(pair->host(), kChannelName)
        .setMethodCallHandler(
            [&](MethodCall, MethodResult result) { kept.emplace(std::move(result)); });
    QCoro::Task<EncodableValue> task =
        MethodChannel(pair->app(), kChannelName).invoke(QStringLiteral("probe"));
    // Makes sure the call has reached the host, so the failure below comes from the destroyed pair
    // and not from a call that was never delivered.
    ASSERT_TRUE(waitUntil([&] { return kept.has_value(); }));
    // Ends both messengers with the call open. The awaiting task must fail and not wait forever.
    pair.reset();
    EXPECT_EQ(outcomeOf(std::move(task)).kind, Outcome::Kind::NoReply);
    // Answering afterwards reaches nobody and harms nothing.
    kept->success();
}

// A messenger that loses every reply handler without calling it.
class ForgetfulMessenger final : public BinaryMessenger {
public:
    void send(const QString&, QByteArray, engine::BinaryReplyHandler onReply) override {
        // Destroys the handler together with what it captured. That destruction is the one sign
        // invoke gets that no reply will come.
        onReply = nullptr;
    }
    void setMessageHandler(const QString&, engine::BinaryMessageHandler) override {}
};

// The handler is already gone when send returns, so the failure has to be kept for whoever awaits
// the task later.
TEST(MethodChannelLifetime, InvokeFailsWithNoReplyWhenTheMessengerLosesTheHandler) {
    ForgetfulMessenger messenger;
    const MethodChannel channel(messenger, kChannelName);
    EXPECT_EQ(outcomeOf(channel.invoke(QStringLiteral("probe"))).kind, Outcome::Kind::NoReply);
}

} // namespace
