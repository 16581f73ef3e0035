#pragma once

// What the song and the album tag editors share: the text fields they show (labels and texts),
// the cover row (the current cover, a new one the user picked, or its removal), whether loading
// and saving run, and their messages. The screens say what their caption is, when they may
// save, and how they load and save.
//
// Owns: the texts and the covers. UI thread.

#include "app/async/alive_guard.h"
#include "app/models/media_asset.h"
#include "app/music/tag_field.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TagEditorState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    QML_UNCREATABLE("the frame of the tag editors")
    Q_PROPERTY(QStringList labels READ labels CONSTANT FINAL)
    // The fields' texts as loaded; edits go through setText and do not notify.
    Q_PROPERTY(QStringList texts READ texts NOTIFY textsChanged FINAL)
    // The index of the "Year" field, -1 without one.
    Q_PROPERTY(int yearField READ yearField CONSTANT FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(bool saving READ saving NOTIFY changed FINAL)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed FINAL)
    Q_PROPERTY(QString caption READ caption NOTIFY changed FINAL)
    // The picture the cover row shows, as a data URL; empty for the placeholder.
    Q_PROPERTY(QString coverUrl READ coverUrl NOTIFY changed FINAL)
    Q_PROPERTY(bool canRemoveCover READ canRemoveCover NOTIFY changed FINAL)

public:
    // The size the current cover is asked for at.
    static constexpr int kArtSize = 300;

    QStringList labels() const;
    const QStringList& texts() const { return m_texts; }
    int yearField() const { return int(m_fields.indexOf(TagField::year)); }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    virtual bool canSave() const = 0;
    virtual QString caption() const = 0;
    const QString& coverUrl() const { return m_coverUrl; }
    bool canRemoveCover() const { return !m_removeCover && (m_newCover || m_currentCover); }

    // The bytes the cover row shows: none after a removal, else the new cover, else the current.
    std::optional<QByteArray> shownCover() const;
    const std::optional<QByteArray>& newCover() const { return m_newCover; }
    bool coverRemoved() const { return m_removeCover; }

    // The field's text as it stands (an edit of the view).
    Q_INVOKABLE void setText(int index, const QString& text);
    // Picks a picture for the new cover ("That file can't be used as a cover" when it cannot).
    Q_INVOKABLE void changeCover();
    // Forgets the new cover and marks the cover for removal.
    Q_INVOKABLE void removeCover();
    // Saves; nothing while a save runs or when the screen cannot save.
    Q_INVOKABLE virtual void save() = 0;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    void textsChanged();
    // A save succeeded: the page closes with the result true.
    void closeRequested();

protected:
    // What the screen is, for its log lines ("tag editor").
    TagEditorState(QList<TagField> fields, QString name, QObject* parent);

    // Runs once the component is complete (its arguments set); it may throw, and returns early
    // once the screen is gone. Loading ends after it, also when it failed.
    virtual QCoro::Task<void> load() = 0;
    // The screen's save; startSave runs it.
    virtual QCoro::Task<void> saveTask() = 0;
    // Starts saveTask as the detached task named so, unless a save runs or the screen cannot save.
    void startSave(const QString& taskName);
    // After a write: reloads the library, so that its screens show the new tags also when the
    // editor was left meanwhile. A failed reload is logged.
    static QCoro::Task<void> reloadLibrary();
    // Ends the save of the screen still shown: after a write the saved text and the page closes,
    // else "Couldn't save the tags. The file is unchanged.".
    void finishSave(bool written, const QString& savedText);

    QMap<TagField, QString> fieldTexts() const;
    // Each field that is still empty takes the text of the map, when it has one.
    void fillEmpty(const QMap<TagField, QString>& texts);
    bool allFilled() const;
    void setTexts(QStringList texts);
    void setCurrentCover(std::optional<QByteArray> cover);
    // Asks the library for the song's art and shows it as the current cover, while the screen is
    // still shown.
    QCoro::Task<void> loadCurrentCover(QString songId);
    void endLoading();
    void setSaving(bool saving);
    // A snackbar replacing the one shown.
    static void showMessage(const QString& text);
    // The library's song with the id, else the one the library service makes of the file.
    static QCoro::Task<MediaAssetPtr> songWithId(QString id);

    // Its tokens tell a wait whether the screen is still shown.
    async::AliveToken aliveToken() const { return m_alive.token(); }

private:
    QCoro::Task<void> runLoad();
    QCoro::Task<void> pickCover();
    void updateCoverUrl();

    QList<TagField> m_fields;
    QString m_name;
    QStringList m_texts;
    std::optional<QByteArray> m_currentCover;
    std::optional<QByteArray> m_newCover;
    bool m_removeCover = false;
    QString m_coverUrl;
    bool m_loading = true;
    bool m_saving = false;
    bool m_picking = false;
    async::AliveGuard m_alive;
};
