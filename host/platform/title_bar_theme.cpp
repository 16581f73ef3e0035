/*
 * Reads the desktop's colour preference over D-Bus and passes it to an applier as dark or light.
 * start subscribes to changes and then asks for the present value without waiting; the answer and
 * later change signals both end in set, which drops repeats, applies the look and announces it.
 * known_ tells whether any value has arrived yet, and so settles the race between the first answer
 * and a change signal.
 */
#include "host/platform/title_bar_theme.h"

#include "host/platform/host_log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
constexpr uint kPreferDark = 1;

// Read() answers the value wrapped in one variant more than it announces.
QVariant unwrap(QVariant value) {
    // Each pass removes one layer, either a plain variant or one still inside an undecoded
    // argument. The limit of three bounds the work on a deeply nested value.
    for (int depth = 0; depth < 3; ++depth) {
        if (value.canConvert<QDBusVariant>() &&
            value.metaType() == QMetaType::fromType<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        } else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const auto argument = value.value<QDBusArgument>();
            // Only a variant may be extracted here; an argument of another type is left as it is
            // and later fails the number conversion.
            if (argument.currentType() != QDBusArgument::VariantType) {
                break;
            }
            QDBusVariant inner;
            argument >> inner;
            value = inner.variant();
        } else {
            break;
        }
    }
    return value;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // The 0 asks the server to create the atom when it does not exist yet.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // xcb allocates the reply and leaves freeing it to the caller; freeing null after an error is
    // harmless.
    std::free(reply);
    return result;
}
} // namespace

// The default applier holds a reference to the window, so the window must outlive this object.
// With an applier passed in, the window is not used.
TitleBarTheme::TitleBarTheme(QWindow& window, QDBusConnection bus, Applier apply, QObject* parent)
    : QObject(parent), bus_(std::move(bus)),
      apply_(apply ? std::move(apply)
                   : Applier([&window](bool dark) { applyToX11Window(window, dark); })) {}

bool TitleBarTheme::prefersDark(const QVariant& colorScheme) {
    const QVariant value = unwrap(colorScheme);
    bool ok = false;
    // The conversion flag separates a real number from a missing or unusable value: 1 means dark,
    // while 0, 2 and an empty variant mean light.
    const uint scheme = value.toUInt(&ok);
    return ok && scheme == kPreferDark;
}

void TitleBarTheme::start() {
    if (!bus_.isConnected()) {
        set(false);
        return;
    }
    qDBusRegisterMetaType<QDBusVariant>();
    // Subscribing comes before the read, so a change made while the answer is under way is not
    // missed. The slot is looked up by its text, which must match the declaration in the header.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    read << kGroup << kKey;
    // The call waits at most 5 seconds for its answer, without blocking the UI thread. The watcher
    // is a child of this object, so it goes with it if no answer has come.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(read, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](auto* finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        if (known_) {
            return; // a change signal came first and is newer
        }
        // An error, such as a timeout or an absent portal, counts as light.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            set(false);
            return;
        }
        set(prefersDark(reply.arguments().constFirst()));
    });
}

void TitleBarTheme::onSettingChanged(const QString& group, const QString& key,
                                     const QDBusVariant& value) {
    // The portal sends this signal for other settings too; those are ignored.
    if (group == kGroup && key == kKey) {
        set(prefersDark(value.variant()));
    }
}

void TitleBarTheme::set(bool dark) {
    // dark_ starts out false, so a first value of light looks like a repeat. It must still be
    // applied, as the window has been given no look yet.
    const bool first = !known_;
    known_ = true;
    if (!first && dark == dark_) {
        return;
    }
    // Stored before the applier and the signal run, so a receiver that asks isDark gets the new
    // value.
    dark_ = dark;
    apply_(dark);
    Q_EMIT changed(dark);
}

bool TitleBarTheme::applyToX11Window(QWindow& window, bool dark) {
    // The X11 interface is null when the application runs on another platform, such as Wayland.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        return false;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t variant = atom(connection, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) {
        return false;
    }
    const char* value = dark ? "dark" : "light";
    // The value is replaced, not appended to, and sent as 8-bit units without a closing zero: 4
    // for "dark", 5 for "light".
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), variant,
                        utf8, 8, uint32_t(std::strlen(value)), value);
    // xcb only queues requests; without the flush the change could sit in the buffer until
    // something else is sent.
    xcb_flush(connection);
    return true;
}
