// The cast device picker's state alone, against a fake discovery: "Searching..." until the first
// search ends, then its receivers as rows in its order or "Nothing found on this network"; a
// refresh keeps the rows before until its result replaces them; a search that fails in any way
// ends the spinner with nothing found; a search ending after the sheet went changes nothing.

#include "app/network/cast_target.h"
#include "app/player/cast_device_picker_state.h"

#include "support/gate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVariantMap>

#include <memory>
#include <stdexcept>

namespace {

// Drives the picker state through searches whose ends the test decides. The fixture hands the
// picker a discover function; a search takes the next number, waits at the gate of that number and
// then gives the answer stored under it. Opening a gate and running the event loop brings the
// result into the picker, whose rows, texts and targets are then checked. Opening gates out of
// order, or after the picker was closed or destroyed, plays out the late endings.
CastTarget chromecast(const QString& name, const QString& address) {
    return CastTarget::forChromecast(
        ChromecastDevice{.name = name, .address = address, .port = 8009});
}

// The host appears only inside the control URL, so the address in a row's subtitle has to be taken
// from there. Without a host the AVTransport service is still present but its URL stays empty.
CastTarget renderer(const QString& name, std::optional<QString> host) {
    UpnpDevice device;
    device.name = name;
    device.udn = u"uuid:"_qs + name;
    UpnpService transport;
    transport.serviceType = u"urn:schemas-upnp-org:service:AVTransport:1"_qs;
    if (host) {
        transport.controlUrl =
            QUrl(u"http://"_qs + *host + u":49152/upnp/control/rendertransport1"_qs);
    }
    device.avTransport = transport;
    return CastTarget::forDlna(device);
}

// The search number is the index into both gates and answers, and it keeps counting across pickers
// within one test. There are four gates, so a test can run at most four searches.
class CastDevicePickerTest : public ::testing::Test {
protected:
    // Each search waits at its own gate and answers the next answer (a throw when none is left).
    CastDevicePickerState::Discover discover() {
        return [this]() -> QCoro::Task<QList<CastTarget>> {
            // The number is taken before the wait, so overlapping searches keep their own gate and
            // answer, and the counter shows how many have started, not ended.
            const int search = searches++;
            co_await gates.at(search)->wait();
            // Answers are looked up only after the gate opens, so a test may set them while the
            // search waits. The throw also comes after the wait, as a failure in mid-search.
            if (search >= answers.size()) {
                throw std::runtime_error("the search broke");
            }
            const QList<CastTarget> answer = answers.at(search);
            co_return answer;
        };
    }

    // Handling one event can post another, as when a resumed coroutine wakes the one awaiting it,
    // so the loop is run several times.
    static void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    static QStringList names(const CastDevicePickerState& picker) {
        QStringList result;
        for (const QVariant& row : picker.rows()) {
            result.append(row.toMap().value(u"name"_qs).toString());
        }
        return result;
    }

    void open(int gate) {
        gates.at(gate)->open();
        settle();
    }

    // Gates are built in a loop because unique_ptr cannot be copied out of an initializer list.
    std::vector<std::unique_ptr<testing_support::Gate>> gates = [] {
        std::vector<std::unique_ptr<testing_support::Gate>> made;
        for (int i = 0; i < 4; ++i) {
            made.push_back(std::make_unique<testing_support::Gate>());
        }
        return made;
    }();
    QList<QList<CastTarget>> answers;
    int searches = 0;
};

TEST_F(CastDevicePickerTest, SearchesAtOnceThenSaysNothingWasFoundOnAnEmptyNetwork) {
    answers = {{}};
    CastDevicePickerState picker(discover());
    EXPECT_EQ(searches, 1);
    EXPECT_TRUE(picker.searching());
    EXPECT_EQ(picker.emptyText(), u"Searching..."_qs);
    open(0);
    EXPECT_FALSE(picker.searching());
    EXPECT_EQ(picker.emptyText(), u"Nothing found on this network"_qs);
    EXPECT_TRUE(picker.rows().isEmpty());
}

TEST_F(CastDevicePickerTest, ListsTheReceiversInTheSearchsOrderWithTheirKindAndHost) {
    answers = {{chromecast(u"Living Room"_qs, u"192.168.1.20"_qs),
                renderer(u"Bedroom TV"_qs, u"192.168.1.31"_qs),
                renderer(u"Kitchen"_qs, std::nullopt)}};
    CastDevicePickerState picker(discover());
    open(0);
    ASSERT_EQ(picker.rows().size(), 3);
    EXPECT_EQ(picker.emptyText(), QString());
    const QVariantMap cast = picker.rows().at(0).toMap();
    EXPECT_EQ(cast.value(u"name"_qs).toString(), u"Living Room"_qs);
    EXPECT_EQ(cast.value(u"subtitle"_qs).toString(), u"Google Cast \u2022 192.168.1.20"_qs);
    EXPECT_TRUE(cast.value(u"chromecast"_qs).toBool());
    EXPECT_EQ(picker.rows().at(1).toMap().value(u"subtitle"_qs).toString(),
              u"DLNA \u2022 192.168.1.31"_qs);
    EXPECT_FALSE(picker.rows().at(1).toMap().value(u"chromecast"_qs).toBool());
    EXPECT_EQ(picker.rows().at(2).toMap().value(u"subtitle"_qs).toString(), u"DLNA"_qs)
        << "a renderer without a host shows its kind alone";
    // A target is found by its row's index, and an index on either side of the list gives none
    // instead of failing.
    EXPECT_EQ(picker.target(1), answers.at(0).at(1));
    EXPECT_EQ(picker.target(3), std::nullopt);
    EXPECT_EQ(picker.target(-1), std::nullopt);
}

TEST_F(CastDevicePickerTest, ARefreshKeepsTheRowsBeforeUntilItsResultReplacesThem) {
    answers = {{chromecast(u"Living Room"_qs, u"192.168.1.20"_qs)},
               {renderer(u"Bedroom TV"_qs, u"192.168.1.31"_qs)}};
    CastDevicePickerState picker(discover());
    open(0);
    picker.refresh();
    EXPECT_TRUE(picker.searching());
    EXPECT_EQ(names(picker), QStringList{u"Living Room"_qs});
    EXPECT_EQ(picker.emptyText(), QString()) << "rows are listed: no searching text";
    open(1);
    EXPECT_FALSE(picker.searching());
    EXPECT_EQ(names(picker), QStringList{u"Bedroom TV"_qs});
}

TEST_F(CastDevicePickerTest, AFailedSearchEndsTheSpinnerWithNothingFound) {
    answers = {};
    CastDevicePickerState picker(discover());
    open(0);
    EXPECT_FALSE(picker.searching());
    EXPECT_EQ(picker.emptyText(), u"Nothing found on this network"_qs);
    // The refresh button is back, and it searches again.
    answers = {{}, {chromecast(u"Living Room"_qs, u"192.168.1.20"_qs)}};
    // This is search 1, so it takes the second answer; the empty list at index 0 only fills the
    // place of the search that already failed.
    picker.refresh();
    open(1);
    EXPECT_EQ(names(picker), QStringList{u"Living Room"_qs});
}

TEST_F(CastDevicePickerTest, OnlyTheLatestSearchIsListed) {
    answers = {{chromecast(u"Old"_qs, u"192.168.1.2"_qs)},
               {chromecast(u"New"_qs, u"192.168.1.3"_qs)}};
    CastDevicePickerState picker(discover());
    picker.refresh();
    // The gates open in reverse: the newer search ends first and its row is listed, then the older
    // one ends and its result must be dropped, without bringing back the spinner.
    open(1);
    open(0);
    EXPECT_EQ(names(picker), QStringList{u"New"_qs});
    EXPECT_FALSE(picker.searching());
}

TEST_F(CastDevicePickerTest, ASearchEndingAfterTheSheetWentChangesNothing) {
    answers = {{chromecast(u"Living Room"_qs, u"192.168.1.20"_qs)}};
    auto picker = std::make_unique<CastDevicePickerState>(discover());
    picker->close();
    picker->refresh();
    EXPECT_EQ(searches, 1) << "no search starts after the close";
    // Search 0 began before the close and ends only now, with a receiver in its answer, yet the
    // closed picker must stay without rows.
    open(0);
    EXPECT_TRUE(picker->rows().isEmpty());
    // Gone altogether while its search runs: the search ends without touching it (the address
    // checker sees a late write).
    answers.append(QList<CastTarget>{});
    // The constructor starts search 1, which is still waiting at its gate when the picker is
    // destroyed on the next line. The final count of 2 proves that this search really began.
    auto gone = std::make_unique<CastDevicePickerState>(discover());
    gone.reset();
    open(1);
    EXPECT_EQ(searches, 2);
}

} // namespace
