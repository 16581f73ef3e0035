#pragma once

// The state of the online subtitle search sheet (SubtitleSearchSheet.qml): the query, the
// language, the busy flag, the error and the hits of the last successful search. One search or
// download runs at a time; while busy, searching and choosing a hit do nothing, and a language
// change is taken and stored but starts no search. A download that succeeds while the sheet is
// still shown finishes the sheet with the file (finished); work still running when the sheet
// goes finishes without touching it.
//
// Made by the sheet's QML, and lives as long as the sheet. UI thread.

#include "app/async/alive_guard.h"
#include "app/player/subtitle_error.h"
#include "app/player/subtitle_result.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// How the sheet reaches the service (OpenSubtitles by default; tests give others).
struct SubtitleSearchServices {
    std::function<QCoro::Task<std::optional<QString>>()> apiKey;
    std::function<QString()> language;
    std::function<void(const QString& code)> setLanguage;
    std::function<QCoro::Task<QList<SubtitleResult>>(QString query, QString language)> search;
    std::function<QCoro::Task<QString>(SubtitleResult result)> download;

    static SubtitleSearchServices defaults();
};

class SubtitleSearchState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The query field's text.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The language code in force, and the table of codes and names (maps of code, name).
    Q_PROPERTY(QString language READ language NOTIFY changed)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY changed)
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // A search succeeded with no hits and no error is shown.
    Q_PROPERTY(bool noResultsShown READ noResultsShown NOTIFY changed)
    // The hits: maps of name and downloads (the count's text).
    Q_PROPERTY(QVariantList results READ resultsValue NOTIFY changed)

public:
    explicit SubtitleSearchState(QObject* parent = nullptr);
    SubtitleSearchState(SubtitleSearchServices services, QObject* parent = nullptr);
    ~SubtitleSearchState() override;

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    const QString& language() const { return m_language; }
    int languageIndex() const;
    QVariantList languages() const;
    bool busy() const { return m_busy; }
    const std::optional<SubtitleError>& error() const { return m_error; }
    bool hasError() const { return m_error.has_value(); }
    QString errorText() const;
    bool noResultsShown() const;
    const std::optional<QList<SubtitleResult>>& results() const { return m_results; }
    QVariantList resultsValue() const;

    // The sheet shows: the stored language, the key's presence, and the first search when
    // there is a key and a query. Once only.
    Q_INVOKABLE void start();
    // The search button or the field's submit.
    Q_INVOKABLE void search();
    // Another language in the drop-down (by its index in the table).
    Q_INVOKABLE void chooseLanguage(int index);
    // A hit of the list was chosen: its download.
    Q_INVOKABLE void choose(int index);
    // The sheet is gone: whatever still runs applies nothing.
    Q_INVOKABLE void close();

    // The same as tasks, for tests (each completes when its work has ended).
    QCoro::Task<void> startTask();
    QCoro::Task<void> searchTask();
    QCoro::Task<void> downloadTask(int index);

    // Set by setServicesForTesting: what sheets made by QML use (none restores the defaults).
    static void setServicesForTesting(std::optional<SubtitleSearchServices> services);

Q_SIGNALS:
    void queryChanged();
    void changed();
    // A download succeeded while the sheet was shown: the sheet closes with the file.
    void finished(const QString& file);

private:
    SubtitleSearchServices m_services;
    QString m_query;
    QString m_language = QStringLiteral("en");
    bool m_busy = false;
    std::optional<SubtitleError> m_error;
    std::optional<QList<SubtitleResult>> m_results;
    bool m_started = false;
    bool m_closed = false;
    async::AliveGuard m_alive; // last: dies first
};
