#pragma once

#include "app/look/color_scheme.h"
#include "app/look/glass_style.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Which scheme of the theme an object and everything below it are drawn in: the scheme in use
// (by mode), or the dark scheme whatever the mode, as the video player and its sheets are.
// Written on an Item or a Popup (`ThemeScope.dark: true`) it makes that object a scope; read on
// any object it gives the scope the object lies in, found by walking up through parent items and
// from a popup's items to the popup and its parent, and it follows every reparenting on that way
// (a delegate placed after it was made, a sheet's content put in its sheet, a tool tip moved to
// the item it explains). `scheme` and `glass` are that scope's colours as they are on screen,
// so they move with the theme's animation. The controls style ("Vexalune.Style", chosen when the
// application object starts) draws with them. UI thread.
class ThemeScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ThemeScope is an attached property")
    QML_ATTACHED(ThemeScope)
    Q_PROPERTY(bool dark READ dark WRITE setDark RESET resetDark NOTIFY darkChanged FINAL)
    Q_PROPERTY(ColorScheme scheme READ scheme NOTIFY colorsChanged FINAL)
    Q_PROPERTY(GlassStyle glass READ glass NOTIFY colorsChanged FINAL)

public:
    // The Qt Quick Controls style of the application.
    static constexpr const char* kControlsStyle = "Vexalune.Style";

    explicit ThemeScope(QObject* attachee);
    ~ThemeScope() override;

    static ThemeScope* qmlAttachedProperties(QObject* object);

    // The object's own value when it was written, else that of the nearest scope above it, else
    // false (the scheme in use).
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    void resetDark();

    ColorScheme scheme() const;
    GlassStyle glass() const;

    // Looks for the scope again (after a write anywhere or a change on the way up).
    Q_SLOT void resolve();

Q_SIGNALS:
    void darkChanged();
    void colorsChanged();

private:
    // The next object up from `object` on the way a scope is looked for: the parent item, the
    // popup of a popup's own item, a popup's parent item; nullptr at the top.
    static QObject* above(QObject* object);

    QObject* m_attachee;
    std::optional<bool> m_own;
    bool m_dark = false;
    // The parent-change signals of the objects between this one and its scope.
    QList<QMetaObject::Connection> m_watched;
};
