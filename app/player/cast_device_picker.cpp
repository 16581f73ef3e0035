#include "app/player/cast_device_picker.h"

#include "app/player/player_log.h"
#include "app/player/player_sheet.h"

#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

#include <memory>

namespace {
const QString kPicker = QStringLiteral("qrc:/Vexalune/player/CastDevicePicker.qml");

// Built outside the coroutine (GCC 12 miscompiles some brace lists inside one).
QVariantMap pickerProperties(CastDevicePickerState* state) {
    return {{QStringLiteral("picker"), QVariant::fromValue<QObject*>(state)}};
}
} // namespace

QCoro::Task<std::optional<CastTarget>> pickCastDevice(CastPickerTheme theme,
                                                      CastDevicePickerState::Discover discover) {
    // Each opening searches afresh; nothing is remembered. The sheet's content holds the state
    // and QML deletes it once the content has gone, after its closing animation: deleted here,
    // the sheet would lose its rows while it slides away.
    auto* state = new CastDevicePickerState(std::move(discover));
    QQmlEngine::setObjectOwnership(state, QQmlEngine::JavaScriptOwnership);
    const QPointer<CastDevicePickerState> picker(state);
    // The targets as the sheet lists them, for the row chosen.
    const auto listed = std::make_shared<QList<CastTarget>>();
    QObject::connect(state, &CastDevicePickerState::changed, state,
                     [state, listed] { *listed = state->targets(); });
    // The first search may have ended already (a discovery that answers at once).
    *listed = state->targets();
    QVariant answer;
    bool shown = true;
    try {
        answer = co_await showPlayerSheet(QUrl(kPicker), pickerProperties(state),
                                          theme == CastPickerTheme::Dark);
    } catch (const std::exception& error) {
        qCWarning(lcPlayerScreen) << "the cast device picker could not be shown:" << error.what();
        shown = false;
    }
    if (picker) {
        // A search still running ends without effect.
        picker->close();
        if (!shown) {
            // No content holds it.
            picker->deleteLater();
        }
    }
    bool isIndex = false;
    const int index = answer.toInt(&isIndex);
    if (!answer.isValid() || !isIndex || index < 0 || index >= listed->size()) {
        co_return std::nullopt;
    }
    co_return listed->at(index);
}
