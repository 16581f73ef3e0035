#pragma once

// What the controls' subtitle and audio-track sheets show, decided in C++ and bound by their QML
// (SubtitleSheet.qml, AudioTrackSheet.qml). Each is made when its sheet opens; its list of
// entries is fixed then (a track list that changes while the sheet is open is not re-read), while
// the sync row and the style rows of the subtitle sheet redraw in place.
//
// Owns: its entries and the row texts. Made and kept by TrackSheets while its sheet is open; the
// controls and the screen it acts on outlive it, or detach() cuts it loose first (the sheet then
// closes). UI thread.

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class PlayerControlsState;
struct MediaTracks;
struct SelectedTracks;

// One choice of a sheet: the value chosen, its label and whether it is the one in force.
struct TrackSheetEntry {
    QString value;
    QString label;
    bool marked = false;

    bool operator==(const TrackSheetEntry&) const = default;
};

// The element after the value in the list, cyclically; the first for a value not in it.
template <class T> T nextIn(const QList<T>& list, const T& value) {
    const qsizetype at = list.indexOf(value);
    return at < 0 || at + 1 >= list.size() ? list.first() : list.at(at + 1);
}

class SubtitleSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controls make the subtitle sheet's model")
    // Maps of value, label, marked.
    Q_PROPERTY(QVariantList entries READ entriesValue CONSTANT)
    Q_PROPERTY(bool canPick READ canPick CONSTANT)
    Q_PROPERTY(bool canFind READ canFind CONSTANT)
    Q_PROPERTY(QString pickValue READ pickValue CONSTANT)
    Q_PROPERTY(QString findValue READ findValue CONSTANT)
    // The sync and style rows show (a subtitle was active when the sheet opened).
    Q_PROPERTY(bool rowsShown READ rowsShown CONSTANT)
    Q_PROPERTY(QString syncText READ syncText NOTIFY changed)
    Q_PROPERTY(QString fontSizeText READ fontSizeText NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(bool background READ background NOTIFY changed)
    Q_PROPERTY(bool outline READ outline NOTIFY changed)
    Q_PROPERTY(bool bold READ bold NOTIFY changed)

public:
    static constexpr double kSyncStep = 0.5;
    static const QList<double>& fontSizes();

    // The entries for the inputs: "Off", each file, each embedded track (not "auto", not a file
    // of the list that libmpv also lists as an external track), then the two actions when
    // canAdd. onStyleChanged runs after each style change has been saved.
    SubtitleSheetModel(PlayerControlsState& controls, const QStringList& files,
                       const std::optional<QString>& chosenFile, bool canAdd,
                       std::function<void()> onStyleChanged, QObject* parent = nullptr);

    const QList<TrackSheetEntry>& entries() const { return m_entries; }
    QVariantList entriesValue() const;
    bool canPick() const { return m_canAdd; }
    bool canFind() const { return m_canAdd; }
    QString pickValue() const;
    QString findValue() const;
    bool rowsShown() const { return m_rowsShown; }
    // The value marked in the list.
    const QString& markedValue() const { return m_marked; }

    QString syncText() const;
    QString fontSizeText() const;
    QColor color() const;
    QString positionText() const;
    bool background() const;
    bool outline() const;
    bool bold() const;

    // The sync row's buttons: the delay by the step (±kSyncStep).
    Q_INVOKABLE void adjustSubDelay(double step);
    // The style rows.
    Q_INVOKABLE void nextFontSize();
    Q_INVOKABLE void nextColor();
    Q_INVOKABLE void nextPosition();
    Q_INVOKABLE void setBackground(bool on);
    Q_INVOKABLE void setOutline(bool on);
    Q_INVOKABLE void setBold(bool on);

    // The controls and the screen are going: the sheet closes and nothing acts any more.
    void detach();

    // The marked value for the inputs: "file:" + the chosen file when the list holds it, else
    // the selected subtitle track's id.
    static QString markedValueFor(const QStringList& files, const std::optional<QString>& chosen,
                                  const SelectedTracks& selected);
    // The embedded tracks' entries: each subtitle track but "auto" and "no" and the external
    // tracks of files already listed; label its title, else its language, else "Subtitle " and
    // its id.
    static QList<TrackSheetEntry> trackEntries(const MediaTracks& tracks, const QStringList& files);

Q_SIGNALS:
    void changed();
    // The sheet closes without a choice.
    void dismissRequested();

private:
    void styleChanged();

    PlayerControlsState* m_controls;
    std::function<void()> m_onStyleChanged;
    QList<TrackSheetEntry> m_entries;
    QString m_marked;
    bool m_canAdd = false;
    bool m_rowsShown = false;
};

class AudioTrackSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controls make the audio-track sheet's model")
    Q_PROPERTY(QVariantList entries READ entriesValue CONSTANT)

public:
    AudioTrackSheetModel(const MediaTracks& tracks, const SelectedTracks& selected,
                         QObject* parent = nullptr);

    const QList<TrackSheetEntry>& entries() const { return m_entries; }
    QVariantList entriesValue() const;

    void detach() { Q_EMIT dismissRequested(); }

    // One entry per audio track but "no", "auto" included; label its title, else its language,
    // else "Track " and its id; the selected one marked.
    static QList<TrackSheetEntry> audioEntries(const MediaTracks& tracks,
                                               const SelectedTracks& selected);

Q_SIGNALS:
    void dismissRequested();

private:
    QList<TrackSheetEntry> m_entries;
};
