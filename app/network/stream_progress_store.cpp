/*
 * Remembers playback positions in one JSON object, using the order of its members as the record of
 * age. A save rereads the object, moves the address to the end, trims from the front and writes it
 * all back; the shared queue keeps two saves from overwriting each other.
 */
#include "app/network/stream_progress_store.h"

#include "app/async/serial_queue.h"
#include "app/stores/preference_batch.h"
#include "app/stores/preference_keys.h"
#include "app/stores/stored_value.h"

using Json = nlohmann::ordered_json;

namespace {
async::SerialQueue& queue() {
    static async::SerialQueue value;
    return value;
}
} // namespace

std::optional<StreamProgress> StreamProgressStore::progressFor(const QString& address) {
    const StoredValue::JsonRead stored =
        StoredValue::readJson(PreferenceKeys::streamProgress, StoredValue::Kind::Object);
    const Json* pair = StoredValue::member(stored.value, address.toStdString());
    if (!pair || !pair->is_array() || pair->size() != 2) {
        return std::nullopt;
    }
    const auto position = StoredValue::asInteger((*pair)[0]);
    const auto duration = StoredValue::asInteger((*pair)[1]);
    if (!position || !duration) {
        return std::nullopt;
    }
    return StreamProgress{*position, *duration};
}

QCoro::Task<void> StreamProgressStore::save(QString address, qint64 positionMs, qint64 durationMs) {
    // The address is moved into the job, which may run after this call has returned.
    return queue().run([address = std::move(address), positionMs, durationMs] {
        StoredValue::JsonRead stored =
            StoredValue::readJson(PreferenceKeys::streamProgress, StoredValue::Kind::Object);
        Json& object = stored.value;
        const std::string name = address.toStdString();
        // Assigning to an existing member would leave it at its old place in the ordered object;
        // erasing it first puts it at the end, as the newest.
        object.erase(name);
        object[name] = Json::array({positionMs, durationMs});
        // A new address on top of 100 makes 101, so one goes; the loop also shortens a longer
        // stored object.
        while (object.size() > static_cast<std::size_t>(kMaxAddresses)) {
            object.erase(object.begin());
        }
        PreferenceBatch batch;
        batch.keepAsideIf(stored.damaged, PreferenceKeys::streamProgress);
        batch.set(PreferenceKeys::streamProgress, StoredValue::encode(object));
        batch.commit();
    });
}
