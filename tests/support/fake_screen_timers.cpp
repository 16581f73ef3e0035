/*
 * Runs timers off the fake clock through an Entry that each timer shares with the factory's list.
 * A timer's start() and stop() only write to its Entry; each advance of the clock makes fireDue()
 * read the entries and run the callbacks. Timers hold references to the clock and the factory's
 * order counter, so start() needs both still alive.
 */
#include "tests/support/fake_screen_timers.h"

#include <algorithm>

namespace testing_support {

namespace {

class FakeScreenTimer final : public ScreenTimer {
public:
    FakeScreenTimer(std::shared_ptr<FakeScreenTimers::Entry> entry, FakeClock& clock,
                    quint64& nextOrder)
        : m_entry(std::move(entry)), m_clock(clock), m_nextOrder(nextOrder) {}
    // Only marks the entry dead, since the list and a running fireDue() may still share it.
    ~FakeScreenTimer() override {
        m_entry->alive = false;
        m_entry->active = false;
    }
    void start(std::chrono::milliseconds interval) override {
        m_entry->interval = std::max(interval, std::chrono::milliseconds{0});
        m_entry->deadline = m_clock.now() + m_entry->interval;
        // Breaks ties: of two timers with the same deadline, the one started first fires first.
        m_entry->order = m_nextOrder++;
        m_entry->active = true;
    }
    void stop() override { m_entry->active = false; }
    bool isActive() const override { return m_entry->active; }

private:
    std::shared_ptr<FakeScreenTimers::Entry> m_entry;
    FakeClock& m_clock;
    quint64& m_nextOrder;
};

} // namespace

FakeScreenTimers::FakeScreenTimers(FakeClock& clock) : m_clock(clock) {
    connect(&m_clock, &FakeClock::advanced, this, &FakeScreenTimers::fireDue);
}

FakeScreenTimers::~FakeScreenTimers() = default;

std::unique_ptr<ScreenTimer> FakeScreenTimers::create(bool repeating,
                                                      std::function<void()> callback) {
    auto entry = std::make_shared<Entry>();
    entry->repeating = repeating;
    entry->callback = std::move(callback);
    // Dead entries leave the list here; until then the alive flag keeps them from firing or being
    // counted.
    m_entries.remove_if([](const std::shared_ptr<Entry>& e) { return !e->alive; });
    m_entries.push_back(entry);
    return std::make_unique<FakeScreenTimer>(entry, m_clock, m_nextOrder);
}

int FakeScreenTimers::activeCount() const {
    return static_cast<int>(std::count_if(m_entries.cbegin(), m_entries.cend(),
                                          [](const auto& e) { return e->alive && e->active; }));
}

// Fires one timer per pass and then searches the list again, because a callback may start, stop,
// create or destroy timers.
void FakeScreenTimers::fireDue() {
    for (;;) {
        std::shared_ptr<Entry> due;
        for (const auto& entry : m_entries) {
            if (!entry->alive || !entry->active || entry->deadline > m_clock.now()) {
                continue;
            }
            if (!due || entry->deadline < due->deadline ||
                (entry->deadline == due->deadline && entry->order < due->order)) {
                due = entry;
            }
        }
        if (!due) {
            return;
        }
        if (due->repeating && due->interval > std::chrono::milliseconds{0}) {
            // Counts from the old deadline, not from now: with deadline 100, interval 100 and the
            // clock at 250, it fires for 100 and 200 and stays due at 300.
            due->deadline += due->interval;
        } else {
            // Cleared before the callback, so a start() in there holds. A repeating timer of
            // interval zero ends here too, as its deadline would never pass now.
            due->active = false;
        }
        // A copy: the callback may restart or stop its own timer.
        const std::function<void()> callback = due->callback;
        callback();
    }
}

} // namespace testing_support
