#pragma once

// The state of the DLNA browse page: one container of a media server, read in pages of up to
// 100 entries as the list's end comes into view. A search or a name sort works on the whole
// folder, so then every page is read, up to 2000 entries in all. A newer load supersedes the
// pages of every older one (a generation), and nothing applies after the page has gone.
//
// Owns: the entries read so far, the row model and the view's choices. Made by its view, given
// its route (DlnaBrowseRoute); UI thread; reaches the server through networkScreenServices().

#include "app/async/alive_guard.h"
#include "app/async/generation.h"
#include "app/network/dlna_entry.h"
#include "app/network/network_routes.h"
#include "app/network/variant_row_model.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class DlnaBrowseScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A DlnaBrowseRoute; setting it starts the first load.
    Q_PROPERTY(QVariant route READ route WRITE setRoute NOTIFY routeChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY routeChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(bool failed READ failed NOTIFY changed FINAL)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed FINAL)
    Q_PROPERTY(QString query READ query NOTIFY changed FINAL)
    Q_PROPERTY(int sort READ sort NOTIFY changed FINAL)
    // The entries shown, each row with the roles id, title, subtitle, glyph (the symbol's name),
    // isContainer, art and downloadable, and how many there are.
    Q_PROPERTY(QObject* rowModel READ rowModel CONSTANT FINAL)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY changed FINAL)

public:
    enum Sort { ServerOrder = 0, NameAZ = 1, NameZA = 2 };
    Q_ENUM(Sort)

    static constexpr qsizetype kMaxEntries = 2000;

    explicit DlnaBrowseScreenState(QObject* parent = nullptr);

    QVariant route() const { return QVariant::fromValue(m_route); }
    void setRoute(const QVariant& route);
    const QString& title() const { return m_route.title; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool hasMore() const { return m_hasMore; }
    const QString& query() const { return m_query; }
    int sort() const { return m_sort; }
    // The rows the model holds, each a QVariantMap of its roles.
    const QVariantList& rows() const { return m_rows; }
    VariantRowModel* rowModel() { return &m_rowModel; }
    int rowCount() const { return int(m_rows.size()); }

    // The entries shown: those matching the query, sorted by the choice (folders first).
    QList<DlnaEntry> visible() const;
    // Every entry read so far.
    const QList<DlnaEntry>& entries() const { return m_entries; }

    Q_INVOKABLE void load();
    // The next page, or every page while a search or name sort is on.
    Q_INVOKABLE void loadMore();
    // The trimmed text becomes the query.
    Q_INVOKABLE void setQuery(const QString& text);
    Q_INVOKABLE void setSort(int sort);
    // Opens the shown entry at the index: a folder's page, or the shown items in the player.
    Q_INVOKABLE void open(int index);
    Q_INVOKABLE void download(int index);

    // ---- the same, awaitable (tests) ----
    QCoro::Task<void> runLoad();
    QCoro::Task<void> runLoadMore();
    QCoro::Task<void> runOpen(int index);
    QCoro::Task<void> runDownload(int index);

Q_SIGNALS:
    void routeChanged();
    void changed();

private:
    bool needsAll() const { return !m_query.isEmpty() || m_sort != ServerOrder; }
    // The rows shown again after the entries, the query or the sort changed; emits changed.
    void refresh();
    // Appends entries with their lower-cased titles and rows.
    void addEntries(const QList<DlnaEntry>& entries);
    QVariantMap rowOf(const DlnaEntry& entry) const;
    QList<qsizetype> visibleIndices() const;
    static std::optional<QString> downloadName(const DlnaEntry& entry);

    DlnaBrowseRoute m_route;
    QList<DlnaEntry> m_entries;
    // Beside each entry: its lower-cased title and its row, made once.
    QList<QString> m_lowerTitles;
    QList<QVariant> m_entryRows;
    QVariantList m_rows;
    VariantRowModel m_rowModel{
        {"id", "title", "subtitle", "glyph", "isContainer", "art", "downloadable"}};
    qint64 m_nextStart = 0;
    bool m_loading = true;
    bool m_failed = false;
    bool m_hasMore = false;
    bool m_loadingMore = false;
    QString m_query;
    int m_sort = ServerOrder;
    async::Generation m_generation;
    async::AliveGuard m_alive;
};
