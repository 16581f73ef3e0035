#pragma once

// The window's place for the file and folder pickers. The root item holds one; the latest
// completed host is the current one. QuickPickers makes its Qt Quick dialogs through it, so that
// they live in the window's QML context and are shown over that window; a dialog still open when
// the host goes is deleted with it. UI thread.

#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class PickerHost : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The colours of the dialogs that Qt draws in the window (where the desktop offers none of its
    // own) by palette role ("window", "text", ...), so they follow the app's theme; the desktop's
    // own dialogs keep the desktop's look.
    Q_PROPERTY(QVariantMap dialogPalette READ dialogPalette WRITE setDialogPalette NOTIFY
                   dialogPaletteChanged FINAL)

public:
    enum class Kind { Folder, File };

    explicit PickerHost(QQuickItem* parent = nullptr);
    ~PickerHost() override;

    // The latest completed host that still exists, or nullptr.
    static PickerHost* current();

    // Makes the dialog of the kind (the module's FolderPicker.qml or FilePicker.qml) for this
    // item's window, not yet open; it is a child of the host. Throws std::runtime_error when the
    // host is in no window or the dialog cannot be made (for instance without the Qt Quick
    // Dialogs module).
    QObject* makeDialog(Kind kind);

    // The dialog's property that holds the chosen URL once it was accepted.
    static const char* chosenProperty(Kind kind);

    const QVariantMap& dialogPalette() const { return m_dialogPalette; }
    void setDialogPalette(const QVariantMap& colours);
    // Gives the drawn dialogs now shown in the window the colours of dialogPalette.
    void colourDrawnDialogs();

Q_SIGNALS:
    void dialogPaletteChanged();

protected:
    void componentComplete() override;

private:
    QVariantMap m_dialogPalette;
};
