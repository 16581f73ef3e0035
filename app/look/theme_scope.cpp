#include "app/look/theme_scope.h"

#include "app/look/app_theme.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

// The controls style (app/look/style) draws with the scopes of this file.
Q_IMPORT_QML_PLUGIN(VexaluneStylePlugin)

namespace {

// Chooses the controls style as the application object starts, so before any engine imports
// QtQuick.Controls, in every program that has this module (the application, its tests, the
// gallery): a plain Menu, TextField or Button then follows the theme without code of its own.
// QT_QUICK_CONTROLS_STYLE still picks another style, to compare.
void chooseControlsStyle() {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE")) {
        QQuickStyle::setStyle(QString::fromLatin1(ThemeScope::kControlsStyle));
    }
}

// Every scope object, so that a written value makes each look again. Writes are rare (a player
// screen or a sheet being made), so this costs less than tracking who depends on whom.
QList<ThemeScope*>& allScopes() {
    static QList<ThemeScope*> scopes;
    return scopes;
}

void resolveAll() {
    // Resolving runs bindings that may make or destroy scope objects.
    QList<QPointer<ThemeScope>> scopes;
    scopes.reserve(allScopes().size());
    for (ThemeScope* scope : std::as_const(allScopes())) {
        scopes.append(scope);
    }
    for (const QPointer<ThemeScope>& scope : std::as_const(scopes)) {
        if (scope) {
            scope->resolve();
        }
    }
}

bool isPopup(const QObject* object) {
    return object->inherits("QQuickPopup");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(chooseControlsStyle)

ThemeScope::ThemeScope(QObject* attachee) : QObject(attachee), m_attachee(attachee) {
    allScopes().append(this);
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, &ThemeScope::colorsChanged);
    resolve();
}

ThemeScope::~ThemeScope() {
    allScopes().removeOne(this);
}

ThemeScope* ThemeScope::qmlAttachedProperties(QObject* object) {
    return new ThemeScope(object);
}

QObject* ThemeScope::above(QObject* object) {
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        // A popup's own item lies in the window's overlay; the popup (its QObject parent) is
        // where it belongs.
        if (item->inherits("QQuickPopupItem") && item->parent() && isPopup(item->parent())) {
            return item->parent();
        }
        return item->parentItem();
    }
    if (isPopup(object)) {
        return object->property("parent").value<QQuickItem*>();
    }
    return nullptr;
}

void ThemeScope::setDark(bool dark) {
    if (m_own == dark) {
        return;
    }
    m_own = dark;
    resolveAll();
}

void ThemeScope::resetDark() {
    if (!m_own) {
        return;
    }
    m_own.reset();
    resolveAll();
}

void ThemeScope::resolve() {
    for (const QMetaObject::Connection& connection : std::as_const(m_watched)) {
        disconnect(connection);
    }
    m_watched.clear();

    std::optional<bool> found = m_own;
    QObject* object = m_attachee;
    while (!found && object != nullptr) {
        // Any change of the way up makes this object look again.
        if (auto* item = qobject_cast<QQuickItem*>(object)) {
            m_watched.append(connect(item, &QQuickItem::parentChanged, this, &ThemeScope::resolve));
        } else if (isPopup(object)) {
            m_watched.append(connect(object, SIGNAL(parentChanged()), this, SLOT(resolve())));
        }
        object = above(object);
        if (object != nullptr) {
            const auto* scope =
                qobject_cast<ThemeScope*>(qmlAttachedPropertiesObject<ThemeScope>(object, false));
            if (scope != nullptr) {
                found = scope->m_own;
            }
        }
    }

    const bool dark = found.value_or(false);
    if (dark != m_dark) {
        m_dark = dark;
        Q_EMIT darkChanged();
        Q_EMIT colorsChanged();
    }
}

ColorScheme ThemeScope::scheme() const {
    return m_dark ? AppTheme::shownDark() : AppTheme::shownScheme();
}

GlassStyle ThemeScope::glass() const {
    return m_dark ? AppTheme::shownDarkGlass() : AppTheme::shownGlass();
}
