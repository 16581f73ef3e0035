#pragma once

// The player menu while its sheet is open: which rows it shows for the playing item (by kind,
// queue size and tracks), their trailing texts, and the rows that change the running playback
// in place (aspect, repeat, volume boost, shuffle, background play), which refresh the menu.
// The rows that lead elsewhere close the sheet with their row, and the screen's sheets act on it
// (PlayerSheets) as soon as it is dismissed. The menu's one value of its own is the volume boost,
// the player's volume (100..200) read when it opens.
//
// Made by PlayerSheets for each opening, over the screen that outlives the sheet or tells it to
// close. UI thread.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PlayerEqualiser;
class PlayerScreenState;
enum class PlayRepeat;

class PlayerMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player screen opens its menu")

    Q_PROPERTY(QVariantList rows READ rowValues NOTIFY changed)
    Q_PROPERTY(QString aspectLabel READ aspectLabel NOTIFY changed)
    Q_PROPERTY(QString repeatLabel READ repeatLabel NOTIFY changed)
    Q_PROPERTY(QString sleepLabel READ sleepLabel NOTIFY changed)
    Q_PROPERTY(double volume READ volume NOTIFY changed)
    Q_PROPERTY(QString volumeTitle READ volumeTitle NOTIFY changed)
    Q_PROPERTY(bool shuffled READ shuffled NOTIFY changed)
    Q_PROPERTY(QString queueLabel READ queueLabel NOTIFY changed)
    Q_PROPERTY(bool background READ background NOTIFY changed)
    Q_PROPERTY(PlayerEqualiser* equaliser READ equaliser CONSTANT)

public:
    // In the order the menu lists them.
    enum Row {
        AspectRatio,
        Repeat,
        SleepTimer,
        VolumeBoost,
        Equalizer,
        Shuffle,
        Queue,
        AudioTrack,
        Background,
        PictureInPicture,
        PictureAndSync,
        Bookmarks,
        FindSubtitles,
        ChooseSubtitle,
        Screenshot,
        SaveClip,
        Cast,
        OpenWith,
    };
    Q_ENUM(Row)

    // What decides the rows.
    struct Facts {
        bool audio = false;        // the item is a song
        bool libraryVideo = false; // a video of the library (media asset, not audio)
        int queueLength = 1;
        bool hasAudioChoice = false; // the controls offer an audio-track choice
        bool pipSupported = false;   // the platform has picture-in-picture
    };

    static constexpr double kMinVolume = 100;
    static constexpr double kMaxVolume = 200;

    PlayerMenu(PlayerScreenState& screen, double playerVolume, QObject* parent = nullptr);

    static QList<Row> rowsFor(const Facts& facts);
    // "Off", "This one", "Whole list".
    static QString repeatLabel(PlayRepeat repeat);
    // The volume as the menu shows it: "Volume boost", two spaces, the whole percent and "%".
    static QString volumeTitle(double volume);

    QList<Row> rows() const;
    QVariantList rowValues() const;
    Q_INVOKABLE QString title(int row) const;
    QString aspectLabel() const;
    QString repeatLabel() const;
    QString sleepLabel() const;
    double volume() const { return m_volume; }
    QString volumeTitle() const { return volumeTitle(m_volume); }
    bool shuffled() const;
    // The position of the playing item from 1, " / ", the queue's length ("3 / 12").
    QString queueLabel() const;
    bool background() const;
    PlayerEqualiser* equaliser() const;

    // The rows acting in place.
    Q_INVOKABLE void cycleAspect();
    Q_INVOKABLE void cycleRepeat();
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void setShuffled(bool on);
    Q_INVOKABLE void setBackground(bool on);
    // The sleep row: its sheet over the menu; the menu refreshes once it has closed.
    Q_INVOKABLE void openSleepSheet();
    // A row that leads elsewhere, chosen as the menu is dismissed.
    Q_INVOKABLE void choose(int row);

Q_SIGNALS:
    void changed();
    // The menu was dismissed with a row that leads elsewhere (before it has slid away).
    void chosen(int row);

private:
    QPointer<PlayerScreenState> m_screen;
    double m_volume;
};
