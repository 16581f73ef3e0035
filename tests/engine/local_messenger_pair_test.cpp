/*
 * Exercises the message exchange between the two ends of a LocalMessengerPair, host and app. A
 * message sent on one end is queued, then handed with a BinaryReply to the handler set on the
 * other end, and the answer is queued back to the sender's reply handler. A sender that passes a
 * handler gets a single response, whether the reply is answered, dropped, moved to another thread
 * or outlives the pair. As delivery is queued, the tests send first and use waitUntil before they
 * check results.
 */
#include "engine/local_messenger_pair.h"

#include "engine_test_helpers.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::BinaryReply;
using engine::BinaryResponse;
using engine::LocalMessengerPair;
using testing_support::waitUntil;

const QString kChannel = QStringLiteral("test/channel");

// What the sender saw: every response in arrival order and the thread it arrived on.
struct Received {
    std::vector<BinaryResponse> responses;
    QThread* thread = nullptr;

    // The handler captures this, so the Received object has to stay in place until the last
    // response has arrived. Calling handler() again adds to the same list, which lets one object
    // collect the answers to several sends.
    engine::BinaryReplyHandler handler() {
        return [this](BinaryResponse response) {
            thread = QThread::currentThread();
            responses.push_back(std::move(response));
        };
    }
};

// ---- What the sender gets for each way the other side treats the message ----

struct OutcomeCase {
    // Shown in test listings instead of the bytes of the case.
    friend void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }
    // This also becomes the test name through caseName, so it has to be unique and free of spaces
    // and punctuation.
    std::string name;
    // Installs the receiving side's behaviour (normally on the application's end); kept holds a
    // reply the receiver keeps to answer after its handler returned.
    std::function<void(LocalMessengerPair& pair, std::optional<BinaryReply>& kept)> receiver;
    // Runs once the message was delivered (answers a kept reply).
    std::function<void(std::optional<BinaryReply>& kept)> afterDelivery;
    BinaryResponse::Status status;
    QByteArray data;
};

class MessengerOutcome : public testing::TestWithParam<OutcomeCase> {
protected:
    LocalMessengerPair pair;
};

TEST_P(MessengerOutcome, SenderGetsOneResponseOnTheUiThread) {
    // Receivers capture this by reference, so it is declared before anything is sent and has to
    // outlive delivery.
    std::optional<BinaryReply> kept;
    GetParam().receiver(pair, kept);
    Received received;
    pair.host().send(kChannel, QByteArray("ping"), received.handler());
    if (GetParam().afterDelivery) {
        // The reply reaches kept only when the queued message is delivered, so it cannot be
        // answered right after send.
        ASSERT_TRUE(waitUntil([&] { return kept.has_value(); }));
        GetParam().afterDelivery(kept);
    }
    ASSERT_TRUE(waitUntil([&] { return !received.responses.empty(); }));
    // Give a stray second response the chance to arrive.
    QCoreApplication::processEvents();
    ASSERT_EQ(received.responses.size(), 1U);
    EXPECT_EQ(received.responses[0].status, GetParam().status);
    EXPECT_EQ(received.responses[0].data, GetParam().data);
    // This holds for the worker cases too: a reply sent or dropped on another thread is carried
    // back to the application's thread.
    EXPECT_EQ(received.thread, QCoreApplication::instance()->thread());
}

INSTANTIATE_TEST_SUITE_P(
    Receivers, MessengerOutcome,
    testing::Values(
        OutcomeCase{"AnsweredAtOnce",
                    [](LocalMessengerPair& pair, std::optional<BinaryReply>&) {
                        pair.app().setMessageHandler(kChannel,
                                                     [](QByteArray message, BinaryReply reply) {
                                                         reply.send(message + "/pong");
                                                     });
                    },
                    {},
                    BinaryResponse::Status::Replied,
                    QByteArray("ping/pong")},
        OutcomeCase{"AnsweredEmpty",
                    [](LocalMessengerPair& pair, std::optional<BinaryReply>&) {
                        // An empty answer is still an answer: the status tells it apart from
                        // NoReply, as the data is empty in both.
                        pair.app().setMessageHandler(
                            kChannel, [](QByteArray, BinaryReply reply) { reply.send({}); });
                    },
                    {},
                    BinaryResponse::Status::Replied,
                    QByteArray()},
        OutcomeCase{"DroppedUnanswered",
                    [](LocalMessengerPair& pair, std::optional<BinaryReply>&) {
                        // The reply is destroyed unanswered when the handler returns, and that is
                        // what produces NoReply.
                        pair.app().setMessageHandler(kChannel, [](QByteArray, BinaryReply) {});
                    },
                    {},
                    BinaryResponse::Status::NoReply,
                    QByteArray()},
        OutcomeCase{"KeptAndAnsweredLater",
                    [](LocalMessengerPair& pair, std::optional<BinaryReply>& kept) {
                        pair.app().setMessageHandler(kChannel,
                                                     [&kept](QByteArray, BinaryReply reply) {
                                                         // Moving the reply into kept lets it outlive the
                                                         // handler, so returning does not count as dropping
                                                         // it.
                                                         kept.emplace(std::move(reply));
                                                     });
                    },
                    [](std::optional<BinaryReply>& kept) { kept->send(QByteArray("late")); },
                    BinaryResponse::Status::Replied, QByteArray("late")},
        OutcomeCase{"KeptAndAnsweredOnAWorkerThread",
                    [](LocalMessengerPair& pair, std::optional<BinaryReply>& kept) {
                        pair.app().setMessageHandler(kChannel,
                                                     [&kept](QByteArray, BinaryReply reply) {
                                                         kept.emplace(std::move(reply));
                                                     });
                    },
                    [](std::optional<BinaryReply>& kept) {
                        // The reply is moved out of kept, so the worker alone owns it and answers
                        // it.
                        std::thread worker([reply = std::move(*kept)]() mutable {
                            reply.send(QByteArray("from worker"));
                        });
                        // A std::thread destroyed while joinable ends the program, and joining
                        // also means the reply was sent before the wait for the response begins.
                        worker.join();
                    },
                    BinaryResponse::Status::Replied, QByteArray("from worker")},
        OutcomeCase{"KeptAndDroppedOnAWorkerThread",
                    [](LocalMessengerPair& pair, std::optional<BinaryReply>& kept) {
                        pair.app().setMessageHandler(kChannel,
                                                     [&kept](QByteArray, BinaryReply reply) {
                                                         kept.emplace(std::move(reply));
                                                     });
                    },
                    [](std::optional<BinaryReply>& kept) {
                        // The worker does nothing; its captured reply is destroyed with it, and
                        // that drop has to reach the sender like one on the UI thread.
                        std::thread worker([reply = std::move(*kept)]() mutable {});
                        worker.join();
                    },
                    BinaryResponse::Status::NoReply, QByteArray()},
        OutcomeCase{"AnsweredTwice",
                    [](LocalMessengerPair& pair, std::optional<BinaryReply>&) {
                        pair.app().setMessageHandler(kChannel, [](QByteArray, BinaryReply reply) {
                            reply.send(QByteArray("first"));
                            // The first send uses up the reply, so this one must neither replace
                            // the data nor cause a second response.
                            reply.send(QByteArray("second"));
                        });
                    },
                    {},
                    BinaryResponse::Status::Replied,
                    QByteArray("first")},
        OutcomeCase{"NoHandler",
                    [](LocalMessengerPair&, std::optional<BinaryReply>&) {},
                    {},
                    BinaryResponse::Status::MissingHandler,
                    QByteArray()},
        OutcomeCase{"HandlerOnTheSendingSideOnly",
                    [](LocalMessengerPair& pair, std::optional<BinaryReply>&) {
                        // A handler on one end serves what the other end sends. The host's own
                        // message goes to the app, where nothing is set.
                        pair.host().setMessageHandler(kChannel, [](QByteArray, BinaryReply reply) {
                            reply.send(QByteArray("own side"));
                        });
                    },
                    {},
                    BinaryResponse::Status::MissingHandler,
                    QByteArray()},
        OutcomeCase{"HandlerRemoved",
                    [](LocalMessengerPair& pair, std::optional<BinaryReply>&) {
                        pair.app().setMessageHandler(kChannel, [](QByteArray, BinaryReply reply) {
                            reply.send(QByteArray("should not run"));
                        });
                        // An empty handler removes the one set before, so the outcome is the same
                        // as if none had been set.
                        pair.app().setMessageHandler(kChannel, {});
                    },
                    {},
                    BinaryResponse::Status::MissingHandler,
                    QByteArray()}),
    engine_test::caseName<OutcomeCase>);

// ---- Queuing and order ----

class LocalMessenger : public testing::Test {
protected:
    LocalMessengerPair pair;
};

TEST_F(LocalMessenger, NeitherMessageNorReplyIsDeliveredInsideTheCallThatSentIt) {
    bool handled = false;
    bool repliedInsideSend = false;
    Received received;
    pair.app().setMessageHandler(kChannel, [&](QByteArray, BinaryReply reply) {
        handled = true;
        reply.send(QByteArray("r"));
        // If reply.send ran the sender's handler directly, the response would already be here.
        repliedInsideSend = !received.responses.empty();
    });
    pair.host().send(kChannel, QByteArray("m"), received.handler());
    // send has returned but the message is still queued; it is handled during the wait below.
    EXPECT_FALSE(handled);
    ASSERT_TRUE(waitUntil([&] { return !received.responses.empty(); }));
    EXPECT_TRUE(handled);
    EXPECT_FALSE(repliedInsideSend);
}

TEST_F(LocalMessenger, MissingHandlerIsNotAnsweredInsideSend) {
    Received received;
    pair.host().send(QStringLiteral("nobody"), QByteArray("m"), received.handler());
    // Even with nobody to deliver to, the response is queued, so a sender can rely on send
    // returning before its reply handler runs.
    EXPECT_TRUE(received.responses.empty());
    ASSERT_TRUE(waitUntil([&] { return !received.responses.empty(); }));
    EXPECT_EQ(received.responses[0].status, BinaryResponse::Status::MissingHandler);
}

TEST_F(LocalMessenger, MessagesArriveInTheOrderSent) {
    std::vector<QByteArray> arrived;
    pair.app().setMessageHandler(kChannel, [&](QByteArray message, BinaryReply reply) {
        arrived.push_back(message);
        reply.send({});
    });
    Received received;
    for (const char* message : {"1", "2", "3"}) {
        pair.host().send(kChannel, QByteArray(message), received.handler());
    }
    // Three responses mean that all three messages were handled before their order is compared.
    ASSERT_TRUE(waitUntil([&] { return received.responses.size() == 3; }));
    EXPECT_EQ(arrived, (std::vector<QByteArray>{"1", "2", "3"}));
}

TEST_F(LocalMessenger, EachSideHandlesWhatTheOtherSends) {
    std::vector<std::string> handledBy;
    pair.host().setMessageHandler(kChannel, [&](QByteArray, BinaryReply reply) {
        handledBy.emplace_back("host");
        reply.send(QByteArray("h"));
    });
    pair.app().setMessageHandler(kChannel, [&](QByteArray, BinaryReply reply) {
        handledBy.emplace_back("app");
        reply.send(QByteArray("a"));
    });
    Received fromHost;
    Received fromApp;
    pair.host().send(kChannel, QByteArray(), fromHost.handler());
    pair.app().send(kChannel, QByteArray(), fromApp.handler());
    ASSERT_TRUE(
        waitUntil([&] { return !fromHost.responses.empty() && !fromApp.responses.empty(); }));
    EXPECT_EQ(fromHost.responses[0].data, QByteArray("a"));
    EXPECT_EQ(fromApp.responses[0].data, QByteArray("h"));
    // The host sent first, so the app's handler ran first: the two directions are delivered in the
    // order of sending.
    EXPECT_EQ(handledBy, (std::vector<std::string>{"app", "host"}));
}

TEST_F(LocalMessenger, OneWayMessageArrivesWithAReplyNobodyWaitsFor) {
    std::optional<bool> replyPending;
    QByteArray arrived;
    pair.app().setMessageHandler(kChannel, [&](QByteArray message, BinaryReply reply) {
        // Read before send, because an answered reply might not be pending either. Here it is not
        // pending from the start, since the sender gave no handler.
        replyPending = reply.isPending();
        arrived = message;
        reply.send(QByteArray("discarded"));
    });
    pair.host().send(kChannel, QByteArray("one way"));
    ASSERT_TRUE(waitUntil([&] { return replyPending.has_value(); }));
    EXPECT_FALSE(*replyPending);
    EXPECT_EQ(arrived, QByteArray("one way"));
}

TEST_F(LocalMessenger, HandlerMayRemoveItselfWhileRunning) {
    int calls = 0;
    pair.app().setMessageHandler(kChannel, [&](QByteArray, BinaryReply reply) {
        ++calls;
        // This replaces the handler while its body is running, so the messenger has to keep the
        // running one alive until it returns. The reply is a parameter and still works afterwards.
        pair.app().setMessageHandler(kChannel, {});
        reply.send(QByteArray("once"));
    });
    Received received;
    pair.host().send(kChannel, QByteArray(), received.handler());
    // Both messages are queued while the handler is set, but it is looked up at delivery. The
    // first call removes it, so the second message ends in MissingHandler.
    pair.host().send(kChannel, QByteArray(), received.handler());
    ASSERT_TRUE(waitUntil([&] { return received.responses.size() == 2; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(received.responses[0].status, BinaryResponse::Status::Replied);
    EXPECT_EQ(received.responses[1].status, BinaryResponse::Status::MissingHandler);
}

// ---- Destroying the pair with calls in flight ----

TEST(LocalMessengerLifetime, UndeliveredCallIsDroppedAndItsSenderGetsNoReplyAfterwards) {
    auto pair = std::make_unique<LocalMessengerPair>();
    bool handled = false;
    pair->app().setMessageHandler(kChannel, [&](QByteArray, BinaryReply) { handled = true; });
    Received received;
    pair->host().send(kChannel, QByteArray("m"), received.handler());
    // The message is still queued when the pair goes. Destruction itself does not call the
    // sender's handler; NoReply arrives later, and the receiving handler does not run.
    pair.reset();
    EXPECT_TRUE(received.responses.empty());
    ASSERT_TRUE(waitUntil([&] { return !received.responses.empty(); }));
    EXPECT_EQ(received.responses[0].status, BinaryResponse::Status::NoReply);
    EXPECT_FALSE(handled);
}

TEST(LocalMessengerLifetime, ReplyKeptPastThePairIsInert) {
    auto pair = std::make_unique<LocalMessengerPair>();
    std::optional<BinaryReply> kept;
    pair->app().setMessageHandler(
        kChannel, [&](QByteArray, BinaryReply reply) { kept.emplace(std::move(reply)); });
    Received received;
    pair->host().send(kChannel, QByteArray("m"), received.handler());
    ASSERT_TRUE(waitUntil([&] { return kept.has_value(); }));
    pair.reset();
    // The sender gets NoReply although the reply object still exists, so from here on that reply
    // has nothing left to answer.
    ASSERT_TRUE(waitUntil([&] { return !received.responses.empty(); }));
    kept->send(QByteArray("too late"));
    // Dropping an unanswered reply would normally give NoReply, so both the late send and this
    // drop have to stay without effect.
    kept.reset();
    QCoreApplication::processEvents();
    ASSERT_EQ(received.responses.size(), 1U);
    EXPECT_EQ(received.responses[0].status, BinaryResponse::Status::NoReply);
}

TEST(LocalMessengerLifetime, ReplyHandlerMayDestroyThePair) {
    auto pair = std::make_unique<LocalMessengerPair>();
    pair->app().setMessageHandler(
        kChannel, [](QByteArray, BinaryReply reply) { reply.send(QByteArray("x")); });
    bool done = false;
    pair->host().send(kChannel, QByteArray(), [&](BinaryResponse) {
        // The pair is destroyed inside a callback it started. The lambda still writes done
        // afterwards, so neither the closure nor the delivery under way may depend on the pair
        // from here on.
        pair.reset();
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(pair, nullptr);
}

} // namespace
